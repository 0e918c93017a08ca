// The legal-move counter against the legal list, and the list bound: generators and
// the legal list never write past kMaxMoves words, however full the hands.
#include <gtest/gtest.h>

#include <algorithm>

#include "walk.h"

namespace {

class Counting : public ::testing::Test {
   protected:
    void SetUp() override { initEngineForTests(); }
    Board& b = gameBoard;
};

TEST_F(Counting, CountEqualsLegalListInBothVariants) {
    for (bool bughouse : {false, true}) {
        int positions = 0, inCheck = 0;
        forEachWalkPosition(b, bughouse, 8, 70, [&](Board& b) {
            const HashKey key = b.hashKey;
            Move list[kMaxMoves];
            const int expected = legalMoves(b, list);
            ASSERT_EQ(countLegalMoves(b), expected) << "bughouse " << bughouse;
            ASSERT_EQ(b.hashKey, key);
            ++positions;
            inCheck += checkCount(b, b.sideToMove) != 0;
        });
        EXPECT_GT(positions, 1000);
        EXPECT_GT(inCheck, 100);
    }
    EXPECT_EQ(boardProblem(b), "");
}

TEST_F(Counting, EmitStopsAtTheListBound) {
    Move list[kMaxMoves + 8];
    std::fill(list, list + kMaxMoves + 8, 0xDEADBEEFu);
    const Bitboard twenty = 0xFFFFF;
    EXPECT_EQ(emitMoves(list, 500, sq("e4"), kQueen, twenty), kMaxListMoves);
    EXPECT_EQ(moveTo(list[510]), 10);
    EXPECT_EQ(list[kMaxListMoves], 0xDEADBEEFu);
    EXPECT_EQ(emitMoves(list, kMaxListMoves, sq("e4"), kQueen, twenty), kMaxListMoves);
    EXPECT_EQ(list[kMaxListMoves], 0xDEADBEEFu);

    setUpFen(b, "8/PPPPPPPP/8/4k3/8/8/8/4K3[] w - - 0 1");
    EXPECT_EQ(generatePawnMoves(b, list, 508, kWhite, kRank8, kQueen), kMaxListMoves);
    EXPECT_EQ(list[kMaxListMoves], 0xDEADBEEFu);
}

TEST_F(Counting, CrowdedBoardWithHugeHoldingsStaysInBounds) {
    // Nine queens give 218 board moves; 40 pieces of each type in both hands give
    // 4 x 45 piece drops and 37 pawn drops. Words past the list bound stay untouched.
    setUpFen(b, "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1[] w - - 0 1", true);
    for (Colour c : {kWhite, kBlack})
        for (PieceType t = kPawn; t <= kQueen; ++t) setHandCount(b, c, t, 40);
    ASSERT_EQ(boardProblem(b), "");

    constexpr Move kUntouched = 0xDEADBEEFu;
    Move list[kMaxMoves + 16];
    auto fresh = [&] { std::fill(list, list + kMaxMoves + 16, kUntouched); };
    auto untouched = [&] {
        return std::all_of(list + kMaxMoves, list + kMaxMoves + 16,
                           [&](Move m) { return m == kUntouched; });
    };
    for (auto generate : {generateQuietMoves, generateCaptures, generateUnderpromotions,
                          generateChecks, generateEvasionCaptures, generateEvasionMoves}) {
        fresh();
        const int n = generate(b, list);
        EXPECT_LE(n, kMaxListMoves);
        EXPECT_FALSE(isMove(list[n]));
        EXPECT_TRUE(untouched());
    }
    fresh();
    const int n = legalMoves(b, list);
    EXPECT_EQ(n, 218 + 4 * 45 + 37);
    EXPECT_TRUE(untouched());
    std::sort(list, list + n);
    EXPECT_EQ(std::adjacent_find(list, list + n), list + n);
    EXPECT_EQ(countLegalMoves(b), n);
    EXPECT_EQ(boardProblem(b), "");

    // Black to move: hemmed in on the board, but every drop is there.
    setSideToMove(b, kBlack);
    EXPECT_EQ(countLegalMoves(b), legalMoves(b, list));
    EXPECT_GE(countLegalMoves(b), 4 * 45 + 37);
}

TEST_F(Counting, PositionsBeyondTheBoundCountThroughTheLegalList) {
    // Twelve queens and full hands: the cheap bound says a list might overflow, so the
    // counter takes legalMoves' (possibly cut) list; both agree.
    setUpFen(b, "3k4/8/Q1Q1Q1Q1/8/Q1Q1Q1Q1/8/Q1Q1Q1Q1/K7[QRBNPqrbnp] w - - 0 1", true);
    EXPECT_EQ(movesFitList(b), 0);
    Move list[kMaxMoves];
    EXPECT_EQ(countLegalMoves(b), legalMoves(b, list));
}

}  // namespace
