// The strong search's transposition table: owns its clusters of four 16-byte entries
// (a power of two of them, made and freed between searches), its generation (one step a
// search) and the probe and store. The classic table keeps
// other bounds and depths; the two never share an entry. The key tells the side to
// move and the variant apart (the board's key does neither). The workers of a search
// share it without locks: an entry is two words written and read one at a time, and
// the check word holds the key mixed with the data word, so an entry whose two words
// come from two different stores fails the key test and is never used.
#pragma once

#include <atomic>
#include <cstdint>

#include "position/board.h"

enum : std::uint8_t { kBoundNone = 0, kBoundUpper = 1, kBoundLower = 2, kBoundExact = 3 };

// The data word: bits 0-31 the move, 32-47 the score (relative to the node for mates,
// scoreToTable), 48-63 the static evaluation (or kNoEval's stand-in). The check word:
// bits 16-63 the key's bits 16-63 XOR the data word's, bits 8-15 the depth (plies, 0 for
// the quiescence search), bits 0-1 the bound and 2-7 the generation.
struct StrongEntry {
    std::atomic<std::uint64_t> check;
    std::atomic<std::uint64_t> data;
};
static_assert(sizeof(StrongEntry) == 16);

constexpr int kClusterEntries = 4;
// One cache line: a probe reads one line only (the clusters are aligned to it).
struct alignas(64) StrongCluster {
    StrongEntry entry[kClusterEntries];
};
static_assert(sizeof(StrongCluster) == 64);

// Zero-initialised it has no clusters: tableResize makes them.
struct StrongTable {
    StrongCluster* clusters;  // clusterCount of them, cache-line aligned, within memory
    std::uint64_t mask;       // clusterCount - 1: a key's low bits pick its cluster
    std::uint64_t clusterCount;
    void* memory;             // as allocated, for the free
    std::uint8_t generation;  // 0..63; changed only while no worker searches
    bool used;                // searched since the last clear
};

// The clusters of a table of mib MiB: the largest power of two that fits (one, at least).
std::uint64_t tableClustersFor(std::int64_t mib);
// t with count clusters (a power of two), empty, its old ones freed; when count is what it
// has, t is left as it is. Without the memory t keeps the clusters it had and the answer
// is false. Only while no worker searches.
bool tableResize(StrongTable& t, std::uint64_t count);
void tableRelease(StrongTable& t);  // no clusters left
inline std::int64_t tableBytes(const StrongTable& t) {
    return std::int64_t(t.clusterCount * sizeof(StrongCluster));
}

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
    __builtin_prefetch(&t.clusters[tableKey(b) & t.mask]);
}
bool tableProbe(StrongTable& t, HashKey key, TableHit& hit);
void tableStore(StrongTable& t, HashKey key, Move move, int score, int eval, int depth, int bound);
void tableNewSearch(StrongTable& t);
void tableClear(StrongTable& t);  // only while no worker searches
// The current generation's share of the entries, counted in the first clusters.
int tablePerMille(const StrongTable& t);
