// The strong evaluation's threats, board-piece king attacks and full square tables on
// small positions, and the split of the weights into linear and king-danger ones.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "eval/strong/strong_eval.h"
#include "search/gameboard.h"
#include "support.h"

namespace {

using namespace strongeval;

class StrongTerms : public ::testing::Test {
   protected:
    Board& b = gameBoard;
    void SetUp() override { initEngineForTests(); }
    StrongTrace trace(const std::string& fen, bool bughouse = false) {
        setUpFen(b, fen, bughouse);
        StrongTrace t;
        strongEvalTraced(b, t);
        return t;
    }
};

constexpr int kE4 = 4 * 8 + 3;
constexpr int kE1 = 4 * 8;

// Every threat count is as listed (White's minus Black's) and the others are zero.
TEST_F(StrongTerms, ThreatsAreCountedByVictimAndByWhoIsToMove) {
    const struct {
        const char* fen;
        std::vector<std::pair<int, int>> counts;
    } cases[] = {
        // The e4 pawn attacks the knight on d5, which nothing defends.
        {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1",
         {{kThreatLesser + kKnight - 1, 1}, {kThreatHanging + kKnight - 1, 1}}},
        // The same with Black to move: White's threats wait.
        {"4k3/8/8/3n4/4P3/8/8/4K3 b - - 0 1",
         {{kThreatLesserWaiting + kKnight - 1, 1}, {kThreatHangingWaiting + kKnight - 1, 1}}},
        // The e7 pawn defends the knight on d6: attacked by a lesser piece, not hanging.
        {"4k3/4p3/3n4/4P3/8/8/8/4K3 w - - 0 1", {{kThreatLesser + kKnight - 1, 1}}},
        // Black to move: its d4 pawn attacks the lone bishop, which attacks the lone pawn.
        {"4k3/8/8/8/3p4/4B3/8/4K3 b - - 0 1",
         {{kThreatLesser + kBishop - 1, -1},
          {kThreatHanging + kBishop - 1, -1},
          {kThreatHangingWaiting + kPawn - 1, 1}}},
        // A rook attacks the queen, each defended by its king; the queen is no lesser
        // piece than the rook.
        {"3qk3/8/8/8/8/8/8/3RK3 w - - 0 1", {{kThreatLesser + kQueen - 1, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        const StrongTrace t = trace(c.fen);
        for (int i = kThreatLesser; i < kThreatHangingWaiting + 5; ++i) {
            int expected = 0;
            for (const auto& [index, n] : c.counts)
                if (index == i) expected = n;
            EXPECT_EQ(t.coef[i], expected) << weightName(i);
        }
    }
}

// White holds the piece to drop; the counts for the side to move and for the other side.
TEST_F(StrongTerms, DropForksAreCountedWhereTheDroppedPieceLives) {
    const struct {
        const char* fen;
        int knight, knightWaiting, pawn;
    } cases[] = {
        // A knight on c7 would attack the king and the rook.
        {"r3k3/8/8/8/8/8/8/4K3[N] w - - 0 1", 1, 0, 0},
        {"r3k3/8/8/8/8/8/8/4K3[N] b - - 0 1", 0, 1, 0},
        // The b8 bishop guards c7 and nothing of White's does.
        {"rb2k3/8/8/8/8/8/8/4K3[N] w - - 0 1", 0, 0, 0},
        {"r3k3/8/8/8/8/8/8/4K3[] w - - 0 1", 0, 0, 0},  // nothing to drop
        // A pawn on d5 would attack both knights (knights are no knight's targets).
        {"4k3/8/2n1n3/8/8/8/8/4K3[PN] w - - 0 1", 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        const StrongTrace t = trace(c.fen);
        EXPECT_EQ(t.coef[kForkKnight], c.knight);
        EXPECT_EQ(t.coef[kForkKnightWaiting], c.knightWaiting);
        EXPECT_EQ(t.coef[kForkPawn], c.pawn);
        EXPECT_EQ(t.coef[kForkPawnWaiting], 0);
    }
}

// Black's king on e8; the danger counts of White's board pieces against it.
TEST_F(StrongTerms, BoardPiecesCountTheirSafeChecksAndTheirAttacksOnTheRing) {
    const struct {
        const char* fen;
        int rookChecks, knightChecks, rookAttackers, bishopAttackers;
    } cases[] = {
        // The rook checks safely from a8 and does not reach the ring.
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 1, 0, 0, 0},
        // From d1 it attacks d7 and d8, and its check on d8 loses it to the king.
        {"4k3/8/8/8/8/8/8/3RK3 w - - 0 1", 0, 0, 1, 0},
        // With the a5 bishop behind d8 the king cannot take there.
        {"4k3/8/8/B7/8/8/8/3RK3 w - - 0 1", 1, 0, 1, 1},
        // The e4 knight checks from d6 and f6, neither guarded.
        {"4k3/8/8/8/4N3/8/8/4K3 w - - 0 1", 0, 2, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        const StrongTrace t = trace(c.fen);
        EXPECT_EQ(t.units[kBlack][kDangerBoardCheck + kRook - kRook], c.rookChecks);
        EXPECT_EQ(t.units[kBlack][kDangerBoardCheck + kKnight - kRook], c.knightChecks);
        EXPECT_EQ(t.units[kBlack][kDangerAttackers + kRook - kRook], c.rookAttackers);
        EXPECT_EQ(t.units[kBlack][kDangerAttackers + kBishop - kRook], c.bishopAttackers);
        EXPECT_EQ(t.units[kWhite][kDangerBoardCheck + kRook - kRook], 0);
        EXPECT_EQ(t.units[kWhite][kDangerAttackers + kRook - kRook], 0);
    }
}

// Each side's square table counts from its own first rank: Black's king on e8 and
// knight on e5 stand where White's on e1 and e4 do, and cancel them.
TEST_F(StrongTerms, TheSquareTableSeesEachSideFromItsOwnFirstRank) {
    const int knightE4 = kSquareTable + (kKnight - 1) * 64 + kE4;
    const int kingE1 = kSquareTable + (kKing - 1) * 64 + kE1;
    const StrongTrace one = trace("4k3/8/8/8/4N3/8/8/4K3 w - - 0 1");
    EXPECT_EQ(one.coef[knightE4], 1);
    EXPECT_EQ(one.coef[kingE1], 0);
    const StrongTrace both = trace("4k3/8/8/4n3/4N3/8/8/4K3 w - - 0 1");
    EXPECT_EQ(both.coef[knightE4], 0);
    EXPECT_EQ(trace("4k3/8/8/4n3/8/8/8/4K3 w - - 0 1").coef[knightE4], -1);
}

// The search's path reads the square weights through its piece table: it must give the
// trace's score under any weights.
TEST_F(StrongTerms, TheSearchPathWeighsTheSquareTableAsTheTraceDoes) {
    StrongWeights w{};
    w.w[kSquareTable + (kKnight - 1) * 64 + kE4] = 50;
    w.w[kSquareTable + (kKing - 1) * 64 + kE1 + 1] = -30;  // e2
    w.w[kThreatHanging + kKnight - 1] = 70;
    PieceTable table;
    buildPieceTable(w, table);
    for (const char* fen : {"4k3/8/8/8/4N3/8/4K3/8 w - - 0 1", "8/4k3/8/4n3/8/8/4K3/8 b - - 0 1",
                            "4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1"}) {
        SCOPED_TRACE(fen);
        StrongTrace t = trace(fen);
        EXPECT_EQ(scoreBoard(b, w, table), scoreCounts(t, w));
    }
    StrongTrace t = trace("4k3/8/8/8/4N3/8/4K3/8 w - - 0 1");
    EXPECT_EQ(scoreCounts(t, w), 50 - 30);
}

// A count of a danger weight is units on a king, any other a linear count: never both.
TEST_F(StrongTerms, DangerWeightsTakeUnitsAndTheOthersCounts) {
    for (bool bughouse : {false, true})
        for (const char* fen :
             {"r1b1k2r/ppp2ppp/2n5/3qp3/1b6/2N2N2/PPPP1PPP/R1BQKB1R[Pnp] w KQkq - 0 7",
              "2kr3r/ppp2ppp/8/3n4/8/2N5/PPP2PPP/2KR3R[QRBNPPqrbnpp] w - - 0 20",
              "4k3/8/8/B7/8/8/8/3RK3 w - - 0 1"}) {
            SCOPED_TRACE(fen);
            const StrongTrace t = trace(fen, bughouse);
            for (int i = 0; i < kWeightCount; ++i) {
                if (isDangerWeight(i))
                    EXPECT_EQ(t.coef[i], 0) << weightName(i);
                else
                    EXPECT_TRUE(t.units[kWhite][i] == 0 && t.units[kBlack][i] == 0)
                        << weightName(i);
            }
        }
}

TEST_F(StrongTerms, TheNewWeightsAreNamedAndTheirTermShown) {
    EXPECT_STREQ(weightName(kSquareTable + (kKnight - 1) * 64 + kE4), "square.N.e4");
    EXPECT_STREQ(weightName(kSquareTable + (kKing - 1) * 64 + 63), "square.K.h8");
    EXPECT_STREQ(weightName(kThreatHangingWaiting + kQueen - 1), "threat.hangingWaiting.Q");
    EXPECT_STREQ(weightName(kDangerBoardCheck + kKnight - kRook), "danger.boardCheck.N");
    EXPECT_STREQ(weightName(kDangerAttackers + kQueen - kRook), "danger.attackers.Q");
    EXPECT_STREQ(termName(kTermThreats), "threats");
}

}  // namespace
