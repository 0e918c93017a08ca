// Capture ordering: exchange-value order with stable ties, the end of the good
// captures, and the best gain recorded at the history index.
#include <gtest/gtest.h>

#include "eval/eval.h"
#include "movegen/movegen.h"
#include "movegen/notation.h"
#include "support.h"

namespace {

class Ordering : public ::testing::Test {
   protected:
    void SetUp() override { initEngineForTests(); }
    void TearDown() override { pieceValue[kRook] = 200; }
    Board& b = gameBoard;
    Move list[kMaxMoves];
    int count = 0;
    int order(const std::string& fen) {
        setUpFen(b, fen);
        count = generateCaptures(b, list);
        bestGain = 77;
        return orderCaptures(b, list, bestGain);
    }
    std::string text() {
        std::string s;
        char move[8];
        for (int i = 0; i < count; ++i) {
            EXPECT_TRUE(moveToText(list[i], move));
            if (i) s += ' ';
            s += move;
        }
        return s;
    }
    int bestGain = 0;
    int gain() { return bestGain; }
};

TEST_F(Ordering, EmptyList) {
    EXPECT_EQ(order("4k3/8/8/8/8/8/8/4K3[] w - - 0 1"), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(gain(), 0);
}

TEST_F(Ordering, BestFirstTiesInGenerationOrder) {
    // Bishop and rook each win a pawn (100), generated before the knight's rook (200).
    EXPECT_EQ(order("4k3/8/8/1p1p4/7r/5N2/3R4/4KB2[] w - - 0 1"), 3);
    EXPECT_EQ(text(), "f3h4 f1b5 d2d5");
    EXPECT_EQ(gain(), 200);
}

TEST_F(Ordering, LosingCapturesStayBehindTheGoodOnes) {
    EXPECT_EQ(order("4k3/8/2p1n3/3p4/8/4N2B/8/3QK3[] w - - 0 1"), 1);
    EXPECT_EQ(text(), "h3e6 e3d5 d1d5");
    EXPECT_EQ(gain(), 192);
    // Only a losing capture: no good one, and the recorded gain is 0, not negative.
    EXPECT_EQ(order("4k3/8/2p5/3p4/8/8/8/3QK3[] w - - 0 1"), 0);
    EXPECT_EQ(text(), "d1d5");
    EXPECT_EQ(gain(), 0);
}

TEST_F(Ordering, GoodCaptureMarginIsInclusive) {
    // Knight takes a rook defended by a pawn: rook value - 192.
    const char* fen = "4k3/8/2p5/3r4/8/4N3/8/4K3[] w - - 0 1";
    EXPECT_EQ(order(fen), 0);  // 8
    EXPECT_EQ(gain(), 8);
    pieceValue[kRook] = 192 + goodCaptureMargin;
    EXPECT_EQ(order(fen), 1);
    pieceValue[kRook] = 192 + goodCaptureMargin - 1;
    EXPECT_EQ(order(fen), 0);
    EXPECT_EQ(gain(), goodCaptureMargin - 1);
}

TEST_F(Ordering, EnPassantAndPushPromotionsScoreTheKnightValue) {
    EXPECT_EQ(order("4k3/8/8/3pP3/8/8/8/4K3[] w - d6 0 2"), 1);
    EXPECT_EQ(text(), "e5d6");
    EXPECT_EQ(gain(), 192);
    // The king's capture of the rook (200) passes the push promotions (192), which
    // keep their order.
    EXPECT_EQ(order("1k6/6P1/8/8/8/8/8/Kr6[] w - - 0 1"), 3);
    EXPECT_EQ(text(), "a1b1 g7g8Q g7g8N");
}

}  // namespace
