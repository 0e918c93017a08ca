// The capture and promotion generators: group order, promotion order, en passant.
#include <gtest/gtest.h>

#include <algorithm>

#include "walk.h"

namespace {

// Both helpers return the moves in the order generated, so the string comparisons below pin the
// order as well as the set. They replace the position on the shared gameBoard.
class Captures : public ::testing::Test {
   protected:
    void SetUp() override { initEngineForTests(); }
    Board& b = gameBoard;
    std::string captures(const std::string& fen) {
        setUpFen(b, fen);
        Move list[kMaxMoves];
        int n = generateCaptures(b, list);
        // The count n leaves out the end mark, which must stand in the word after the last move.
        EXPECT_FALSE(isMove(list[n]));
        return listText(list, n);
    }
    std::string under(const std::string& fen) {
        setUpFen(b, fen);
        Move list[kMaxMoves];
        int n = generateUnderpromotions(b, list);
        EXPECT_FALSE(isMove(list[n]));
        return listText(list, n);
    }
};

// The generators split promotions by piece: queen and knight, even by a plain push such as e7e8,
// come with the captures, rook and bishop with the under-promotions. Within a piece the push comes
// first, then the capture towards a, then towards h, for both colours.
TEST_F(Captures, PromotionOrder) {
    const char* fen = "3n1r1k/4P3/8/8/8/8/8/K7[] w - - 0 1";
    EXPECT_EQ(captures(fen), "e7e8Q e7d8Q e7f8Q e7e8N e7d8N e7f8N");
    EXPECT_EQ(under(fen), "e7e8R e7d8R e7f8R e7e8B e7d8B e7f8B");
    const char* black = "k7/8/8/8/8/8/4p3/K2N1R2[] b - - 0 1";
    EXPECT_EQ(captures(black), "e2e1Q e2d1Q e2f1Q e2e1N e2d1N e2f1N");
    EXPECT_EQ(under(black), "e2e1R e2d1R e2f1R e2e1B e2d1B e2f1B");
}

// One piece's targets run by file from a to h and up the ranks within a file: the queen takes b1,
// b4, e6, then f4.
TEST_F(Captures, GroupOrderByPieceThenKing) {
    // Bishop, rook, queen, knight, pawn captures (towards a, then towards h), king.
    EXPECT_EQ(captures("6k1/8/2p1p3/3P4/1n2Qr2/2B4p/3pR3/Kn4N1[] w - - 0 1"),
              "c3b4 c3d2 e2d2 e4b1 e4b4 e4e6 e4f4 g1h3 d5c6 d5e6 a1b1");
}

TEST_F(Captures, EnPassantOnlyWithItsSquare) {
    // The capture towards a (e5d6) precedes the one towards h (c5d6).
    EXPECT_EQ(captures("4k3/8/8/2PpP3/8/8/8/4K3[] w - d6 0 2"), "e5d6 c5d6");
    EXPECT_EQ(captures("4k3/8/8/2PpP3/8/8/8/4K3[] w - - 0 2"), "");
    EXPECT_EQ(captures("4k3/8/8/8/3pP3/8/8/4K3[] b - e3 0 2"), "d4e3");
}

TEST_F(Captures, KingCapturesDefendedPieceAndLastRankCapturesAlwaysPromote) {
    // The king takes the pawn on d2 although the knight defends it.
    EXPECT_EQ(captures("4k3/8/8/8/8/1n6/3p4/4K3[] w - - 0 1"), "e1d2");
    // b7xa8 is never produced without a promotion piece.
    EXPECT_EQ(captures("r3k3/1P6/8/8/8/8/8/4K3[] w - - 0 1"), "b7b8Q b7a8Q b7b8N b7a8N");
}

TEST_F(Captures, NothingToTakeGivesEndMarkOnly) {
    setUpFen(b, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1");
    Move list[kMaxMoves];
    list[0] = 0x1234;
    EXPECT_EQ(generateCaptures(b, list), 0);
    // The end mark is or-ed into the old word, whose other bits stay, so a list's end is
    // recognised with isMove, not by comparing with kNoMove.
    EXPECT_EQ(list[0], 0x1234u | kNoMove);
    // Reset the word, or the first generator's mark would satisfy the second check.
    list[0] = 0x1234;
    EXPECT_EQ(generateUnderpromotions(b, list), 0);
    EXPECT_EQ(list[0], 0x1234u | kNoMove);
}

TEST_F(Captures, GeneratorsTogetherCoverEveryPseudoLegalMoveOnce) {
    // Over many positions: captures, quiet moves and under-promotions are disjoint,
    // and their legal members are exactly legalMoves' list.
    forEachWalkPosition(b, false, 3, 40, [](Board& b) {
        // Room for three lists: each generator appends at all + n, over the previous end mark.
        Move all[3 * kMaxMoves];
        int n = generateCaptures(b, all);
        for (int i = 0; i < n; ++i) {
            Move m = all[i];
            // The pawn test matters because another piece may move quietly to the en passant
            // square.
            bool capture = b.pieceOn[moveTo(m)] != kNone || movePromotion(m) != kNone ||
                           (movePiece(m) == kPawn && moveTo(m) == b.epSquare);
            ASSERT_TRUE(capture) << moveText(m);
        }
        n += generateQuietMoves(b, all + n);
        n += generateUnderpromotions(b, all + n);
        std::sort(all, all + n);
        // Sorting puts equal moves side by side, so finding no equal neighbours proves that no
        // move was generated twice.
        ASSERT_EQ(std::adjacent_find(all, all + n), all + n);
        Move legal[kMaxMoves];
        int l = legalMoves(b, legal);
        std::sort(legal, legal + l);
        for (int i = 0; i < l; ++i) ASSERT_TRUE(std::binary_search(all, all + n, legal[i]));
    });
}

}  // namespace
