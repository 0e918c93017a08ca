/*
 * Checks the hash key as moves and hand changes update it, against fixed numbers and against sums
 * built by hand from the key tables. The key is an XOR of terms, so a term applied twice vanishes,
 * and undoing a change brings the old key back.
 */
#include <gtest/gtest.h>

#include "search/gameboard.h"
#include "support.h"

namespace {

class Keys : public ::testing::Test {
   protected:
    void SetUp() override { initEngineForTests(); }
    Board& b = gameBoard;
    void play(const char* from, const char* to, PieceType piece) {
        makeMove(b, makeMoveWord(sq(from), sq(to), piece));
        // ASSERT leaves only this helper on failure; the calling test goes on.
        ASSERT_EQ(boardProblem(b), "");
    }
};

TEST_F(Keys, FixedStartKeyAndFirstDrawnKey) {
    // Exact values catch a change in how the tables are filled, even one that leaves all keys
    // consistent with each other.
    EXPECT_EQ(pieceKey[kWhite][kPawn][0], 0x7EF0409F3D4A4A94ull);
    EXPECT_EQ(b.hashKey, 0xDFF2B3838D4147F1ull);
    newGame(b);
    EXPECT_EQ(b.hashKey, 0xDFF2B3838D4147F1ull);
}

TEST_F(Keys, KnightsOutAndBackGiveTheStartKey) {
    play("g1", "f3", kKnight);
    play("g8", "f6", kKnight);
    play("f3", "g1", kKnight);
    play("f6", "g8", kKnight);
    EXPECT_EQ(b.hashKey, 0xDFF2B3838D4147F1ull);
}

TEST_F(Keys, EnPassantTermsComeAndGo) {
    const HashKey start = b.hashKey;
    play("e2", "e4", kPawn);
    // Having no en-passant square is a term of its own, swapped here for e3. The side to move has
    // none.
    EXPECT_EQ(b.hashKey, start ^ pieceKey[kWhite][kPawn][sq("e2")] ^
                             pieceKey[kWhite][kPawn][sq("e4")] ^ epKey[sq("e3")] ^ epKey[kNoEp]);
    play("g8", "f6", kKnight);
    EXPECT_EQ(b.hashKey,
              start ^ pieceKey[kWhite][kPawn][sq("e2")] ^ pieceKey[kWhite][kPawn][sq("e4")] ^
                  pieceKey[kBlack][kKnight][sq("g8")] ^ pieceKey[kBlack][kKnight][sq("f6")]);
}

TEST_F(Keys, HandCountsRoundTrip) {
    const HashKey start = b.hashKey;
    const int material = b.material;
    addToHand(b, kWhite, kKnight, true);
    addToHand(b, kWhite, kKnight, true);
    EXPECT_EQ(b.material, material + 2 * 192);
    setHandCount(b, kWhite, kKnight, 2);  // unchanged count changes nothing
    EXPECT_EQ(b.material, material + 2 * 192);
    setHandCount(b, kWhite, kKnight, 0);
    EXPECT_EQ(b.hashKey, start);
    EXPECT_EQ(b.material, material);
    setHandCount(b, kBlack, kQueen, 1);
    EXPECT_EQ(b.material, material - 390);
    // The term depends on the count, not on one key per piece held; an empty hand adds nothing.
    EXPECT_EQ(b.hashKey, start ^ handKey[kBlack][kQueen][1]);
}

TEST_F(Keys, LargeBughouseHandsStayInsideTheKeyTable) {
    selectBughouse(b);
    setHandCount(b, kWhite, kPawn, 40);
    EXPECT_EQ(b.hand[kWhite][kPawn], 40);
    setHandCount(b, kWhite, kPawn, 500);
    // The count indexes handKey, so 500 is cut to the limit, and adding one more at the limit
    // leaves it there.
    EXPECT_EQ(b.hand[kWhite][kPawn], kMaxHandCount);
    addToHand(b, kWhite, kPawn, true);
    EXPECT_EQ(b.hand[kWhite][kPawn], kMaxHandCount);
    EXPECT_EQ(boardProblem(b), "");
    // Extended keys are distinct and the same in every run.
    EXPECT_NE(handKey[kWhite][kPawn][17], handKey[kWhite][kPawn][18]);
    EXPECT_NE(handKey[kWhite][kPawn][17], 0u);
}

}  // namespace
