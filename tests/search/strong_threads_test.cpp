// The strong search on several threads, in process: the shared table never hands out
// an entry whose two words come from two different stores (one torn by hand, and
// threads storing and probing the same few clusters at once); the thread setting's
// range; searches on several threads in both variants, the thread count changed
// between them, that play legal moves and count the helpers' nodes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "movegen/movegen.h"
#include "search/strong/strong.h"
#include "search/strong/table.h"
#include "search/strong/threads.h"
#include "search/strong/worker.h"
#include "support.h"

namespace {

// A table of the default size.
struct TableHolder {
    StrongTable* t = makeTable();
    ~TableHolder() {
        tableRelease(*t);
        std::free(t);
    }
    static StrongTable* makeTable() {
        StrongTable* t = static_cast<StrongTable*>(std::calloc(1, sizeof(StrongTable)));
        EXPECT_TRUE(tableResize(*t, tableClustersFor(kDefaultStrongTableMiB)));
        return t;
    }
};

// Moves to store: the start position's.
std::vector<Move> someMoves() {
    initEngineForTests();
    static Board b;
    setUpFen(b, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1");
    Move list[kMaxMoves];
    const int n = legalMoves(b, list);
    return std::vector<Move>(list, list + n);
}

TEST(StrongThreadsTable, AnEntryMadeOfTwoStoresIsNeverUsed) {
    const std::vector<Move> moves = someMoves();
    TableHolder h;
    // Two keys of one cluster: the second store takes the cluster's second entry.
    const HashKey a = 0x123456789ABC0007ull, b = 0xFEDCBA9876540007ull;
    tableStore(*h.t, a, moves[0], 100, 20, 5, kBoundExact);
    tableStore(*h.t, b, moves[1], -50, 10, 7, kBoundLower);
    TableHit hit{};
    ASSERT_TRUE(tableProbe(*h.t, a, hit));
    EXPECT_EQ(hit.move, moves[0]);
    EXPECT_EQ(hit.score, 100);
    EXPECT_EQ(hit.eval, 20);
    EXPECT_EQ(hit.depth, 5);
    EXPECT_EQ(hit.bound, kBoundExact);
    StrongCluster& c = h.t->clusters[a & h.t->mask];
    // a's check word over b's data, as a store of b racing a store of a could leave it.
    c.entry[0].data.store(c.entry[1].data.load());
    EXPECT_FALSE(tableProbe(*h.t, a, hit));
    ASSERT_TRUE(tableProbe(*h.t, b, hit));
    EXPECT_EQ(hit.move, moves[1]);
    EXPECT_EQ(hit.score, -50);
    EXPECT_EQ(hit.bound, kBoundLower);
}

// Every field of a key's entry is made from the key: a hit whose fields do not fit its
// key was read half from another store.
struct Made {
    Move move;
    int score, eval, depth, bound;
};
Made madeFrom(HashKey k, const std::vector<Move>& moves) {
    return Made{moves[k % moves.size()], int((k >> 20) % 20000) - 10000, int((k >> 40) % 10000),
                int((k >> 8) % 100), int(1 + (k >> 4) % 3)};
}

TEST(StrongThreadsTable, ThreadsRacingOnTheSameClustersReadWholeEntries) {
    const std::vector<Move> moves = someMoves();
    TableHolder h;
    // 48 keys over 4 clusters: every store replaces another's entry.
    std::vector<HashKey> keys;
    HashKey x = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 48; ++i) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        keys.push_back((x & ~HashKey(h.t->mask)) | HashKey(i % 4));
    }
    constexpr int kThreads = 4, kRounds = 200000;
    int wrong[kThreads] = {}, hits[kThreads] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                const HashKey k = keys[(i / 2 * 7 + t * 13) % keys.size()];
                const Made m = madeFrom(k, moves);
                if ((i + t) % 2) {
                    tableStore(*h.t, k, m.move, m.score, m.eval, m.depth, m.bound);
                    continue;
                }
                TableHit hit{};
                if (!tableProbe(*h.t, k, hit)) continue;
                ++hits[t];
                wrong[t] += hit.move != m.move || hit.score != m.score || hit.eval != m.eval ||
                            hit.depth != m.depth || hit.bound != m.bound;
            }
        });
    for (std::thread& t : threads) t.join();
    int allHits = 0;
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(wrong[t], 0) << "thread " << t;
        allHits += hits[t];
    }
    EXPECT_GT(allHits, 0);
}

TEST(StrongThreads, TheSettingTakesOneToTheHardwareThreads) {
    const int max = strongMaxThreads();
    EXPECT_GE(max, 1);
    const struct {
        int n;
        bool taken;
    } cases[] = {{1, true}, {max, true}, {0, false}, {-2, false}, {max + 1, false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(setStrongThreads(3 > max ? 1 : 3));
        const int before = strongThreads();
        EXPECT_EQ(setStrongThreads(c.n), c.taken) << c.n;
        EXPECT_EQ(strongThreads(), c.taken ? c.n : before) << c.n;
    }
    setStrongThreads(1);
}

// The thread count changes between the searches: helpers are made, ended and made again.
TEST(StrongThreads, SearchesOnSeveralThreadsPlayLegalMovesInBothVariants) {
    initEngineForTests();
    ASSERT_EQ(selectSearchKind("strong"), SearchChoice::done);
    const struct {
        const char* fen;
        bool bughouse;
        int threads;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1", false, 4},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R[] w KQkq - 0 1", false, 2},
        {"r3k2r/1pp1pp2/1N1p2bp/p7/4n3/1P3pN1/PbPB1P1P/RN2K1R1[QBPqpp] b Qkq - 0 24", true, 4},
        {"r4k1r/p1pQ1Ppp/1p2p3/4pn2/1P1Pn2q/3P1KnP/PP4PN/R1B1BBR1[Pb] w - - 0 21", false, 3},
    };
    static Board b;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(setStrongThreads(c.threads > strongMaxThreads() ? 1 : c.threads));
        setUpFen(b, c.fen, c.bughouse);
        // Long enough for the first iteration on a slow (sanitizer) build: the clock may
        // stop the search inside it.
        const StrongTimedResult r = strongSearchForTime(b, 1000);
        Move list[kMaxMoves];
        const int n = legalMoves(b, list);
        bool legal = false;
        for (int i = 0; i < n; ++i) legal |= list[i] == r.move;
        EXPECT_TRUE(legal);
        EXPECT_GT(r.nodes, 0);
        const HelperCounts h = helperCounts();
        if (strongThreads() > 1) {
            EXPECT_GT(h.nodes + h.quiesces, 0);
            EXPECT_GT(r.nodes, h.nodes + h.quiesces);
        }
    }
    setStrongThreads(1);
    selectSearchKind("classic");
}

}  // namespace
