// The strong evaluation in bughouse: the counts that follow what may still arrive from
// the partner's board, the checks only a drop could parry, the trace adding up with
// them, and crazyhouse untouched by any of them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "eval/eval.h"
#include "eval/strong/strong_eval.h"
#include "position/bughouse.h"
#include "search/gameboard.h"
#include "support.h"

namespace {

using namespace strongeval;

enum class Feed { crazyhouse, arrive, still };

class StrongEvalBughouse : public ::testing::Test {
   protected:
    Board& b = gameBoard;
    void SetUp() override { initEngineForTests(); }
    void TearDown() override {
        bughouseState.partnerBoardStill = 0;
        strongWeights = kDefaultStrongWeights;
    }
    StrongTrace trace(const std::string& fen, Feed feed) {
        setUpFen(b, fen, feed != Feed::crazyhouse);
        bughouseState.partnerBoardStill = feed == Feed::still;
        StrongTrace t;
        strongEvalTraced(b, t);
        return t;
    }
    static int unit(const StrongTrace& t, Colour king, int weight) { return t.units[king][weight]; }
};

constexpr int kBughouseUnits[] = {kDangerArriveRing, kDangerNoDefenceStill, kDangerDropMate,
                                  kDangerParryHeld,  kDangerParryArrive,    kDangerParryNone};

// The king on g1 behind its pawns: f1 and h1 are empty ring squares the king alone guards;
// Black's king on e8 has five. Neither side holds anything.
TEST_F(StrongEvalBughouse, WhatMayArriveFollowsThePartnersBoard) {
    const char* fen = "4k3/8/8/8/8/8/5PPP/6K1[] w - - 0 1";
    const struct {
        Feed feed;
        int partner, arriveRing, noDefenceStill, blackKingCentre;
    } cases[] = {
        {Feed::crazyhouse, 0, 0, 0, 0},
        {Feed::arrive, 1, 2, 0, 1},
        {Feed::still, 0, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.feed));
        const StrongTrace t = trace(fen, c.feed);
        EXPECT_EQ(unit(t, kWhite, kDangerPartner), c.partner);
        EXPECT_EQ(unit(t, kBlack, kDangerPartner), c.partner);
        EXPECT_EQ(unit(t, kWhite, kDangerArriveRing), c.arriveRing);
        EXPECT_EQ(unit(t, kBlack, kDangerArriveRing), c.arriveRing ? 5 : 0);
        EXPECT_EQ(unit(t, kWhite, kDangerNoDefenceStill), c.noDefenceStill);
        EXPECT_EQ(unit(t, kBlack, kDangerNoDefenceStill), c.noDefenceStill);
        // White's king is off the centre files; Black's on e8 counts while pieces may come.
        EXPECT_EQ(t.coef[kKingCentre], -c.blackKingCentre);
    }
    // A piece already in Black's hand: the drop squares are the crazyhouse count.
    const StrongTrace held = trace("4k3/8/8/8/8/8/5PPP/6K1[n] w - - 0 1", Feed::arrive);
    EXPECT_EQ(unit(held, kWhite, kDangerArriveRing), 0);
    EXPECT_EQ(unit(held, kWhite, kDangerDropRing), 2);
}

// White's king in the corner, Black to drop: the check each position allows, how it is met.
TEST_F(StrongEvalBughouse, ChecksOnlyADropCouldParryAreCounted) {
    const struct {
        const char* fen;
        Feed feed;
        int dropMate, parryHeld, parryArrive, parryNone;
    } cases[] = {
        // Smothered: N@f2 mates; with g1 empty the king steps there.
        {"4k3/8/8/8/8/8/6PP/6RK[n] b - - 0 1", Feed::arrive, 1, 0, 0, 0},
        {"4k3/8/8/8/8/8/6PP/7K[n] b - - 0 1", Feed::arrive, 0, 0, 0, 0},
        // A bishop on the long diagonal takes g2 from the king; only a drop on g2 blocks it:
        // held by White, on its way, or nothing can come.
        {"4k3/8/8/8/8/8/7P/6BK[Pb] b - - 0 1", Feed::arrive, 0, 1, 0, 0},
        {"4k3/8/8/8/8/8/7P/6BK[b] b - - 0 1", Feed::arrive, 0, 0, 1, 0},
        {"4k3/8/8/8/8/8/7P/6BK[b] b - - 0 1", Feed::still, 0, 0, 0, 1},
        // The back rank: a rook from e1 to a1 takes f1 and, behind the king, h1.
        {"4k3/8/8/8/8/8/5PPP/6K1[r] b - - 0 1", Feed::arrive, 0, 0, 1, 0},
        {"4k3/8/8/8/8/8/5PPP/6K1[Nr] b - - 0 1", Feed::arrive, 0, 1, 0, 0},
        // A knight on e1 reaches f3 and g2: the board blocks.
        {"4k3/8/8/8/8/8/7P/4N1BK[b] b - - 0 1", Feed::arrive, 0, 0, 0, 0},
        // Without the bishop on g1 the king steps there.
        {"4k3/8/8/8/8/8/7P/7K[b] b - - 0 1", Feed::arrive, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        const StrongTrace t = trace(c.fen, c.feed);
        EXPECT_EQ(unit(t, kWhite, kDangerDropMate), c.dropMate);
        EXPECT_EQ(unit(t, kWhite, kDangerParryHeld), c.parryHeld);
        EXPECT_EQ(unit(t, kWhite, kDangerParryArrive), c.parryArrive);
        EXPECT_EQ(unit(t, kWhite, kDangerParryNone), c.parryNone);
        // The same position in crazyhouse counts none of them.
        const StrongTrace zh = trace(c.fen, Feed::crazyhouse);
        for (int w : kBughouseUnits) {
            EXPECT_EQ(unit(zh, kWhite, w), 0) << weightName(w);
            EXPECT_EQ(unit(zh, kBlack, w), 0) << weightName(w);
        }
    }
}

// Each pair is one position seen from both sides.
const char* const kPairs[][2] = {
    {"4k3/8/8/8/8/8/7P/6BK[b] b - - 0 1", "6bk/7p/8/8/8/8/8/4K3[B] w - - 0 1"},
    {"4k3/8/8/8/8/8/6PP/6RK[n] b - - 0 1", "6rk/6pp/8/8/8/8/8/4K3[N] w - - 0 1"},
    {"4k3/8/8/8/8/8/5PPP/6K1[] w - - 0 1", "6k1/5ppp/8/8/8/8/8/4K3[] b - - 0 1"},
    {"2kr3r/ppp2ppp/8/3n4/8/2N5/PPP2PPP/2KR3R[QRBNPPqrbnpp] w - - 0 20",
     "2kr3r/ppp2ppp/2n5/8/3N4/8/PPP2PPP/2KR3R[QRBNPPqrbnpp] b - - 0 20"},
};

TEST_F(StrongEvalBughouse, TheTraceAddsUpAndMirrorsWhateverMayArrive) {
    for (Feed feed : {Feed::arrive, Feed::still}) {
        for (const auto& pair : kPairs) {
            SCOPED_TRACE(pair[0]);
            const StrongTrace t = trace(pair[0], feed);
            int sum = 0;
            for (int g = 0; g < kTermCount; ++g) sum += termContribution(t, g);
            EXPECT_EQ(sum, t.score);
            EXPECT_EQ(strongEval(b), b.sideToMove == kWhite ? t.score : -t.score);
            EXPECT_EQ(trace(pair[1], feed).score, -t.score) << pair[1];
        }
    }
}

// The new units move the score: a king that only a drop could save costs its owner more
// when nothing can come than when a piece may.
TEST_F(StrongEvalBughouse, NothingToComeCostsTheKingMore) {
    // The bughouse weights wait for a fit (their defaults are 0): give the one that prices
    // an empty hand with nothing to come the weight of the unit it stands in for.
    strongWeights.w[kDangerNoDefenceStill] = 2 * strongWeights.w[kDangerPartner];
    const char* fen = "4k3/8/8/8/8/8/7P/6BK[b] b - - 0 1";
    const StrongTrace arrive = trace(fen, Feed::arrive);
    const StrongTrace still = trace(fen, Feed::still);
    EXPECT_GT(still.danger[kWhite], arrive.danger[kWhite]);
}

}  // namespace
