// The strong transposition table: four entries a cluster, a probe that copies the entry
// out, and a replacement that keeps deep entries of the running search. Every word is
// read and written on its own (relaxed atomics): the workers of a search race on the
// entries, and the check word turns a torn entry into a miss.
#include "search/strong/table.h"

#include <cstdlib>

#include "search/strong/worker.h"

namespace {

// Mixed into the board's key: the side to move and the variant.
constexpr HashKey kBlackToMove = 0x9E3779B97F4A7C15ull;
constexpr HashKey kBughouseKey = 0xC2B2AE3D27D4EB4Full;

constexpr std::uint64_t kKeyBits = ~std::uint64_t(0xFFFF);  // of the check word
constexpr std::uint64_t kGenBoundBits = 0xFF;
// The fill figure counts this many clusters at the front of the table.
constexpr int kSampledClusters = 1000;

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr std::int64_t kMiB = 1048576;

// One entry as two words, loaded once.
struct Words {
    std::uint64_t check, data;
};

inline Words load(const StrongEntry& e) {
    return Words{e.check.load(kRelaxed), e.data.load(kRelaxed)};
}
inline int boundOf(const Words& w) { return int(w.check & 3); }
inline int generationOf(const Words& w) { return int((w.check & kGenBoundBits) >> 2); }
inline int depthOf(const Words& w) { return std::int8_t(w.check >> 8); }
inline Move moveOf(const Words& w) { return Move(w.data); }
inline bool holds(const Words& w, HashKey k) {
    return ((w.check ^ w.data) & kKeyBits) == (k & kKeyBits) && boundOf(w) != kBoundNone;
}

// How many generations back the entry was written (0: this search).
inline int ageOf(const StrongTable& t, const Words& w) {
    return (t.generation - generationOf(w)) & 63;
}

}  // namespace

HashKey tableKey(const Board& b) {
    HashKey k = b.hashKey;
    if (b.sideToMove == kBlack) k ^= kBlackToMove;
    if (!isCrazyhouse(b)) k ^= kBughouseKey;
    return k;
}

bool tableProbe(StrongTable& t, HashKey key, TableHit& hit) {
    StrongCluster& c = t.clusters[key & t.mask];
    for (StrongEntry& e : c.entry) {
        const Words w = load(e);
        if (!holds(w, key)) continue;
        hit.move = moveOf(w);
        hit.score = std::int16_t(w.data >> 32);
        hit.eval = std::int16_t(w.data >> 48);
        hit.depth = depthOf(w);
        hit.bound = boundOf(w);
        // Found again by this search: it counts as this search's. A store in between
        // leaves a check word that no longer fits its data: a miss, nothing worse.
        if (generationOf(w) != t.generation)
            e.check.store((w.check & ~kGenBoundBits) | std::uint64_t(hit.bound | t.generation << 2),
                          kRelaxed);
        return true;
    }
    return false;
}

void tableStore(StrongTable& t, HashKey key, Move move, int score, int eval, int depth, int bound) {
    StrongCluster& c = t.clusters[key & t.mask];
    StrongEntry* slot = &c.entry[0];
    int worst = 1 << 30;
    for (StrongEntry& e : c.entry) {
        const Words w = load(e);
        if (holds(w, key)) {
            slot = &e;
            // A shallower result of the same position keeps the deeper one, unless it is
            // exact or the old one is from an earlier search.
            if (bound != kBoundExact && depth + 2 < depthOf(w) && ageOf(t, w) == 0) return;
            if (!isMove(move)) move = moveOf(w);  // the old move still orders this node
            break;
        }
        // The least worth keeping: empty, old, or shallow.
        const int worth = boundOf(w) == kBoundNone ? -(1 << 20) : depthOf(w) - 8 * ageOf(t, w);
        if (worth < worst) {
            worst = worth;
            slot = &e;
        }
    }
    const std::uint16_t s16 = std::uint16_t(std::int16_t(score));
    const std::uint16_t e16 =
        std::uint16_t(std::int16_t(eval < -kEvalBound || eval > kEvalBound ? 0 : eval));
    const std::uint64_t data = std::uint64_t(isMove(move) ? move : kNoMove) |
                               std::uint64_t(s16) << 32 | std::uint64_t(e16) << 48;
    const std::uint8_t d8 = std::uint8_t(depth < 0 ? 0 : depth > 127 ? 127 : depth);
    const std::uint64_t check = ((key ^ data) & kKeyBits) | std::uint64_t(d8) << 8 |
                                std::uint64_t(bound | t.generation << 2);
    slot->data.store(data, kRelaxed);
    slot->check.store(check, kRelaxed);
}

std::uint64_t tableClustersFor(std::int64_t mib) {
    const std::uint64_t fit = mib > 0 ? std::uint64_t(mib * kMiB) / sizeof(StrongCluster) : 1;
    std::uint64_t count = 1;
    while (count * 2 <= fit) count *= 2;
    return count;
}

bool tableResize(StrongTable& t, std::uint64_t count) {
    if (count == t.clusterCount && t.clusters) return true;
    // calloc hands over pages that read as zero without touching them; the line's worth
    // beyond lets the clusters start on a cache line.
    void* memory = std::calloc(1, count * sizeof(StrongCluster) + alignof(StrongCluster));
    if (!memory) return false;
    tableRelease(t);
    const std::uintptr_t start = (std::uintptr_t(memory) + alignof(StrongCluster) - 1) &
                                 ~std::uintptr_t(alignof(StrongCluster) - 1);
    t.memory = memory;
    t.clusters = reinterpret_cast<StrongCluster*>(start);
    t.clusterCount = count;
    t.mask = count - 1;
    t.used = false;
    t.generation = 0;
    return true;
}

void tableRelease(StrongTable& t) {
    std::free(t.memory);
    t.memory = nullptr;
    t.clusters = nullptr;
    t.clusterCount = 0;
    t.mask = 0;
}

void tableNewSearch(StrongTable& t) {
    t.generation = std::uint8_t((t.generation + 1) & 63);
    t.used = true;
}

void tableClear(StrongTable& t) {
    if (t.used)
        for (std::uint64_t i = 0; i < t.clusterCount; ++i)
            for (StrongEntry& e : t.clusters[i].entry) {
                e.check.store(0, kRelaxed);
                e.data.store(0, kRelaxed);
            }
    t.used = false;
    t.generation = 0;
}

int tablePerMille(const StrongTable& t) {
    int fresh = 0;
    const int sampled =
        t.clusterCount < std::uint64_t(kSampledClusters) ? int(t.clusterCount) : kSampledClusters;
    if (sampled == 0) return 0;
    for (int i = 0; i < sampled; ++i)
        for (const StrongEntry& e : t.clusters[i].entry) {
            const Words w = load(e);
            fresh += boundOf(w) != kBoundNone && generationOf(w) == t.generation;
        }
    return fresh * 1000 / (sampled * kClusterEntries);
}
