// The strong search's transposition table: owns its clusters of four 16-byte entries,
// its generation (one step a search) and the probe and store. The classic table keeps
// other bounds and depths; the two never share an entry. The key tells the side to
// move and the variant apart (the board's key does neither).
#pragma once

#include <cstdint>

#include "position/board.h"

enum : std::uint8_t { kBoundNone = 0, kBoundUpper = 1, kBoundLower = 2, kBoundExact = 3 };

struct StrongEntry {
    std::uint32_t keyLow;  // key bits 32-63
    Move move;
    std::int16_t score;     // relative to the node for mates (scoreToTable)
    std::int16_t eval;      // the static evaluation, or kNoEval's stand-in
    std::int8_t depth;      // plies; 0 for the quiescence search
    std::uint8_t genBound;  // bits 0-1 bound, bits 2-7 generation
    std::uint16_t keyHigh;  // key bits 16-31
};
static_assert(sizeof(StrongEntry) == 16);

constexpr int kClusterEntries = 4;
struct StrongCluster {
    StrongEntry entry[kClusterEntries];
};
// 16 MiB: a quarter of a million clusters.
constexpr std::uint32_t kStrongClusters = 1u << 18;

struct StrongTable {
    StrongCluster clusters[kStrongClusters];
    std::uint8_t generation;   // 0..63
    bool used;                 // stored since the last clear
    std::int32_t freshStores;  // entries of this generation, for the fill figure
};

// What a probe found, copied out of the table.
struct TableHit {
    Move move;
    int score;  // as stored: scoreFromTable gives the root-relative score
    int eval;
    int depth;
    int bound;
};

HashKey tableKey(const Board& b);
// Asks the processor for the cluster of b's position ahead of the probe: a move just
// made, its node probes a few steps later.
inline void tablePrefetch(const StrongTable& t, const Board& b) {
    __builtin_prefetch(&t.clusters[tableKey(b) & (kStrongClusters - 1)]);
}
bool tableProbe(StrongTable& t, HashKey key, TableHit& hit);
void tableStore(StrongTable& t, HashKey key, Move move, int score, int eval, int depth, int bound);
void tableNewSearch(StrongTable& t);
void tableClear(StrongTable& t);
int tablePerMille(const StrongTable& t);  // the current generation's share of the entries
