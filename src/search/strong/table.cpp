// The strong transposition table: four entries a cluster, a probe that copies the entry
// out, and a replacement that keeps deep entries of the running search.
#include "search/strong/table.h"

#include <cstring>

#include "search/strong/worker.h"

namespace {

// Mixed into the board's key: the side to move and the variant.
constexpr HashKey kBlackToMove = 0x9E3779B97F4A7C15ull;
constexpr HashKey kBughouseKey = 0xC2B2AE3D27D4EB4Full;

inline std::uint32_t keyLowOf(HashKey k) { return std::uint32_t(k >> 32); }
inline std::uint16_t keyHighOf(HashKey k) { return std::uint16_t(k >> 16); }
inline int generationOf(const StrongEntry& e) { return e.genBound >> 2; }
inline bool holds(const StrongEntry& e, HashKey k) {
    return e.keyLow == keyLowOf(k) && e.keyHigh == keyHighOf(k) && (e.genBound & 3) != kBoundNone;
}

// How many generations back the entry was written (0: this search).
inline int ageOf(const StrongTable& t, const StrongEntry& e) {
    return (t.generation - generationOf(e)) & 63;
}

}  // namespace

HashKey tableKey(const Board& b) {
    HashKey k = b.hashKey;
    if (b.sideToMove == kBlack) k ^= kBlackToMove;
    if (!isCrazyhouse(b)) k ^= kBughouseKey;
    return k;
}

bool tableProbe(StrongTable& t, HashKey key, TableHit& hit) {
    StrongCluster& c = t.clusters[key & (kStrongClusters - 1)];
    for (StrongEntry& e : c.entry) {
        if (!holds(e, key)) continue;
        hit.move = e.move;
        hit.score = e.score;
        hit.eval = e.eval;
        hit.depth = e.depth;
        hit.bound = e.genBound & 3;
        // Found again by this search: it counts as this search's.
        if (generationOf(e) != t.generation) {
            e.genBound = std::uint8_t((e.genBound & 3) | t.generation << 2);
            ++t.freshStores;
        }
        return true;
    }
    return false;
}

void tableStore(StrongTable& t, HashKey key, Move move, int score, int eval, int depth, int bound) {
    StrongCluster& c = t.clusters[key & (kStrongClusters - 1)];
    StrongEntry* slot = &c.entry[0];
    int worst = 1 << 30;
    for (StrongEntry& e : c.entry) {
        if (holds(e, key)) {
            slot = &e;
            // A shallower result of the same position keeps the deeper one, unless it is
            // exact or the old one is from an earlier search.
            if (bound != kBoundExact && depth + 2 < e.depth && ageOf(t, e) == 0) return;
            if (!isMove(move)) move = e.move;  // the old move still orders this node
            break;
        }
        // The least worth keeping: empty, old, or shallow.
        const int worth = (e.genBound & 3) == kBoundNone ? -(1 << 20) : e.depth - 8 * ageOf(t, e);
        if (worth < worst) {
            worst = worth;
            slot = &e;
        }
    }
    if (generationOf(*slot) != t.generation || (slot->genBound & 3) == kBoundNone) ++t.freshStores;
    slot->keyLow = keyLowOf(key);
    slot->keyHigh = keyHighOf(key);
    slot->move = isMove(move) ? move : kNoMove;
    slot->score = std::int16_t(score);
    slot->eval = std::int16_t(eval < -kEvalBound || eval > kEvalBound ? 0 : eval);
    slot->depth = std::int8_t(depth < 0 ? 0 : depth > 127 ? 127 : depth);
    slot->genBound = std::uint8_t(bound | t.generation << 2);
    t.used = true;
}

void tableNewSearch(StrongTable& t) {
    t.generation = std::uint8_t((t.generation + 1) & 63);
    t.freshStores = 0;
}

void tableClear(StrongTable& t) {
    if (t.used) std::memset(t.clusters, 0, sizeof t.clusters);
    t.used = false;
    t.generation = 0;
    t.freshStores = 0;
}

int tablePerMille(const StrongTable& t) {
    const std::int64_t all = std::int64_t(kStrongClusters) * kClusterEntries;
    const std::int64_t n = t.freshStores > all ? all : t.freshStores;
    return int(n * 1000 / all);
}
