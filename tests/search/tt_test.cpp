#include <gtest/gtest.h>

#include <string>

#include "search/search.h"
#include "support.h"

namespace {

class Table : public ::testing::Test {
   protected:
    void SetUp() override {
        initEngineForTests();
        if (ttEntries != 524288) {
            ASSERT_EQ(ttAllocate(kDefaultHashBytes), kTablesMade);
        }
        ttClear();
    }
    Board& b = gameBoard;
};

TEST_F(Table, StoresBoundsAndExactResultsPerSideToMove) {
    Move m = makeMoveWord(sq("e2"), sq("e4"), kPawn);
    ttStore(b, 12, m, 50, -100, 100);
    TTEntry* e = ttProbe(b);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(ttBound(*e), kExact);
    EXPECT_EQ(e->depth, 12);
    EXPECT_EQ(e->score, 50);
    EXPECT_EQ(e->move, m);
    b.sideToMove = kBlack;  // the other side's table holds nothing for this key
    EXPECT_EQ(ttProbe(b), nullptr);
    ttStore(b, 8, kNoMove, 150, -100, 100);
    e = ttProbe(b);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(ttBound(*e), kLowerBound);
    EXPECT_GE(e->move, kNoMove);
    b.sideToMove = kWhite;
}

TEST_F(Table, MateScoresAreExactAtDepth128) {
    ttStore(b, 8, kNoMove, 29990, -100, 100);
    TTEntry* e = ttProbe(b);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(ttBound(*e), kExact);
    EXPECT_EQ(e->depth, 128);
    ttClear();
    ttStore(b, 8, kNoMove, -29990, -100, 100);
    e = ttProbe(b);
    EXPECT_EQ(ttBound(*e), kExact);
    EXPECT_EQ(e->depth, 128);
}

// The kind of entry a result makes, by where it lies in the node's window. The shallow
// floor inside the window is what a node that may not stand pat keeps when nothing it
// tried lifted it: no value, so never an exact one.
TEST_F(Table, ResultsAgainstTheWindow) {
    const struct {
        int score, alpha, beta, bound;
    } cases[] = {
        {50, -100, 100, kExact},
        {150, -100, 100, kLowerBound},
        {-150, -100, 100, kUpperBound},
        {-10000, -32000, 32000, kUpperBound},
        {-10000, -10001, -9999, kUpperBound},
        {-9999, -32000, 32000, kExact},
    };
    for (const auto& c : cases) {
        ttClear();
        ttStore(b, 8, kNoMove, c.score, c.alpha, c.beta);
        const TTEntry* e = ttProbe(b);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(ttBound(*e), c.bound) << c.score << " in " << c.alpha << ".." << c.beta;
        EXPECT_EQ(e->score, c.score);
        EXPECT_EQ(e->depth, 8);
    }
}

TEST_F(Table, CurrentEntriesAreProtected) {
    ttStore(b, 20, kNoMove, 10, -100, 100);  // exact, depth 20
    ttStore(b, 20, kNoMove, 30, -100, 100);
    ttStore(b, 16, kNoMove, 500, -100, 100);
    EXPECT_EQ(ttProbe(b)->score, 10);
    ttStore(b, 24, kNoMove, 40, -100, 100);  // deeper replaces
    EXPECT_EQ(ttProbe(b)->score, 40);

    ttClear();
    ttStore(b, 20, kNoMove, 150, -100, 100);  // lower bound, depth 20
    ttStore(b, 20, kNoMove, 160, -100, 100);  // another bound of the same depth: kept out
    EXPECT_EQ(ttProbe(b)->score, 150);
    ttStore(b, 20, kNoMove, 60, -100, 100);  // an exact result of the same depth replaces
    EXPECT_EQ(ttBound(*ttProbe(b)), kExact);
    EXPECT_EQ(ttProbe(b)->score, 60);
}

TEST_F(Table, OldEntriesGiveWayUntilAProbeMakesThemCurrent) {
    ttStore(b, 20, kNoMove, 10, -100, 100);
    ttAge = (ttAge + 1) % 8;
    ttFreshStores = 0;
    ttStore(b, 4, kNoMove, 20, -100, 100);  // the old entry does not block
    EXPECT_EQ(ttFreshStores, 1);
    EXPECT_EQ(ttProbe(b)->score, 20);

    ttStore(b, 20, kNoMove, 10, -100, 100);
    ttAge = (ttAge + 1) % 8;
    ASSERT_NE(ttProbe(b), nullptr);         // the probe makes it current...
    ttStore(b, 4, kNoMove, 20, -100, 100);  // ...so a shallower store no longer replaces it
    EXPECT_EQ(ttProbe(b)->score, 10);
}

TEST_F(Table, ClearEmptiesLogically) {
    ttStore(b, 20, kNoMove, 10, -100, 100);
    ttClear();
    EXPECT_EQ(ttProbe(b), nullptr);
    ttStore(b, 4, kNoMove, 20, -100, 100);  // the cleared entry is of an older age
    EXPECT_EQ(ttProbe(b)->score, 20);
}

}  // namespace
