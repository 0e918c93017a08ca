/*
 * Checks how historyUpdate and historyAge keep the worker's move counts and its sets of preferred
 * squares. Both are indexed by piece type, colour and a last index that is 0 for board moves and 1
 * for drops. A credit raises a count and can bring the square into its set, at the cost of a
 * membership held elsewhere by the same colour. Each test starts from a fresh engine and reads the
 * tables directly.
 */
#include <gtest/gtest.h>

#include "search/search.h"
#include "search/worker.h"
#include "support.h"

namespace {

class History : public ::testing::Test {
   protected:
    // historyUpdate is given no colour; the tests look in White's tables because White is to move
    // in the copied start position.
    void SetUp() override {
        initEngineForTests();
        copyBoard(gameBoard, searchWorker().board);
    }
};

TEST_F(History, ResetPrefersTheCentreForMovesAndNothingForDrops) {
    const Bitboard centre = squareBit[sq("d3")] | squareBit[sq("d4")] | squareBit[sq("d5")] |
                            squareBit[sq("d6")] | squareBit[sq("e3")] | squareBit[sq("e4")] |
                            squareBit[sq("e5")] | squareBit[sq("e6")];
    for (PieceType t = kPawn; t <= kKing; ++t)
        for (Colour c = 0; c < 2; ++c) {
            EXPECT_EQ(searchWorker().preferredSquares[t][c][0], centre);
            EXPECT_EQ(searchWorker().preferredSquares[t][c][1], 0u);
        }
}

TEST_F(History, FirstCreditTakesThePawnsD3Membership) {
    // g5 is new to the knight's drop set, and the pawn's d3, which has no credit, makes room for
    // it. A membership can therefore pass between piece types and from board moves to drops.
    historyUpdate(searchWorker(), makeMoveWord(kDropFrom, sq("g5"), kKnight), 8);
    EXPECT_EQ(searchWorker().historyCount[sq("g5")][kKnight][kWhite][1], 8u);
    EXPECT_TRUE(searchWorker().preferredSquares[kKnight][kWhite][1] & squareBit[sq("g5")]);
    EXPECT_FALSE(searchWorker().preferredSquares[kPawn][kWhite][0] & squareBit[sq("d3")]);
    EXPECT_TRUE(searchWorker().preferredSquares[kPawn][kWhite][0] & squareBit[sq("d4")]);
    // A second credit to a preferred square only counts.
    historyUpdate(searchWorker(), makeMoveWord(kDropFrom, sq("g5"), kKnight), 4);
    // 8 + 4 = 12, and d4 would be the next pawn square to go if this credit moved a membership
    // too.
    EXPECT_EQ(searchWorker().historyCount[sq("g5")][kKnight][kWhite][1], 12u);
    EXPECT_TRUE(searchWorker().preferredSquares[kPawn][kWhite][0] & squareBit[sq("d4")]);
    // Black's sets are separate.
    EXPECT_TRUE(searchWorker().preferredSquares[kPawn][kBlack][0] & squareBit[sq("d3")]);
}

TEST_F(History, ZeroCreditChangesNoSet) {
    // h3 still has a count of 0, no more than the squares already in the sets, so it displaces
    // none of them.
    historyUpdate(searchWorker(), makeMoveWord(sq("g1"), sq("h3"), kKnight), 0);
    EXPECT_FALSE(searchWorker().preferredSquares[kKnight][kWhite][0] & squareBit[sq("h3")]);
    EXPECT_TRUE(searchWorker().preferredSquares[kPawn][kWhite][0] & squareBit[sq("d3")]);
}

TEST_F(History, KingMembershipsAreNeverGivenUp) {
    // Every pawn..queen membership beats nothing: a credited king square comes first
    // from the pawn's set, and the king's own centre squares stay.
    historyUpdate(searchWorker(), makeMoveWord(sq("e1"), sq("f1"), kKing), 4);
    EXPECT_TRUE(searchWorker().preferredSquares[kKing][kWhite][0] & squareBit[sq("f1")]);
    // The eight centre squares plus f1 make 9, and the pawn's eight less the one given up make 7.
    EXPECT_EQ(popCount(searchWorker().preferredSquares[kKing][kWhite][0]), 9);
    EXPECT_EQ(popCount(searchWorker().preferredSquares[kPawn][kWhite][0]), 7);
}

TEST_F(History, AgeingDividesByFive) {
    // The division drops the remainder: 4 becomes 0 and 27 becomes 5.
    historyUpdate(searchWorker(), makeMoveWord(sq("g1"), sq("f3"), kKnight), 4);
    historyUpdate(searchWorker(), makeMoveWord(sq("b1"), sq("c3"), kKnight), 27);
    historyAge(searchWorker());
    EXPECT_EQ(searchWorker().historyCount[sq("f3")][kKnight][kWhite][0], 0u);
    EXPECT_EQ(searchWorker().historyCount[sq("c3")][kKnight][kWhite][0], 5u);
    // c3 is outside the centre, so it was preferred only through its credit, and ageing the count
    // leaves it in the set.
    EXPECT_TRUE(searchWorker().preferredSquares[kKnight][kWhite][0] & squareBit[sq("c3")]);
}

}  // namespace
