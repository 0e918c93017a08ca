/*
 * Plays single moves on the global board and checks what each changes: pieces, hands, promoted
 * marks, castling rights, en-passant square, key and sums. Most moves go through makeCheckUnmake,
 * which tests making and taking back together and leaves the move made, so a test can inspect the
 * result and play on from it. The expected numbers are then worked out by hand, so that a mistake
 * shared by the incremental update and the rebuild still shows.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "eval/eval.h"
#include "support.h"

namespace {

class MakeMove : public ::testing::Test {
   protected:
    void SetUp() override { initEngineForTests(); }
    Board& b = gameBoard;
    // Holds only the position before the latest checked move; the next call overwrites it.
    static Board before;

    // Makes the move, checks the board against a from-scratch rebuild, takes it back
    // and checks that everything is as it was.
    void makeCheckUnmake(const char* move) {
        copyBoard(b, before);
        playRaw(b, move);
        EXPECT_EQ(boardProblem(b), "") << "after " << move;
        unmakeMove(b);
        EXPECT_EQ(restoreProblem(before, b), "") << "after taking back " << move;
        // Made again so that the caller sees the position after the move and can chain the next
        // one. A single unmakeMove then returns to the position in before.
        playRaw(b, move);
    }
};
Board MakeMove::before;

TEST_F(MakeMove, EnPassantInCrazyhouse) {
    setUpFen(b, "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR[] w KQkq d6 0 1");
    makeCheckUnmake("e5d6");
    EXPECT_EQ(b.hand[kWhite][kPawn], 1);
    // The index has already moved on, so the record of the last move lies one below it. The
    // captured pawn stood on d5, not on the target square d6, which is why taking back must refill
    // d5 and leave d6 empty.
    EXPECT_EQ(b.undo[b.historyIndex - 1].capturedPiece, kPawn);
    EXPECT_EQ(b.pieceOn[sq("d5")], kNone);
    EXPECT_EQ(b.material, 100);
    unmakeMove(b);
    EXPECT_EQ(b.pieceOn[sq("d5")], kPawn);
    EXPECT_EQ(colourOn(b, sq("d5")), kBlack);
    EXPECT_EQ(b.pieceOn[sq("d6")], kNone);
}

TEST_F(MakeMove, PromotedPieceReturnsAsAPawn) {
    setUpFen(b, "rn2kbnr/ppP2ppp/8/8/8/8/PPP2PPP/RNBQKBNR[] w KQkq - 0 1");
    const int material = b.material;
    makeCheckUnmake("c7b8Q");  // takes the knight
    EXPECT_EQ(b.hand[kWhite][kKnight], 1);
    EXPECT_EQ(b.promotedPieces, squareBit[sq("b8")]);
    // The sum rises by 192 for the knight taken and by 390 - 100 for the pawn that became a queen,
    // 482 in all.
    EXPECT_EQ(b.material, material + 192 + 390 - 100);
    makeCheckUnmake("a8b8");  // the rook takes the promoted queen
    EXPECT_EQ(b.hand[kBlack][kPawn], 1);
    EXPECT_EQ(b.hand[kBlack][kQueen], 0);
    // The undo record has to remember the mark: the hand got only a pawn, so taking back could not
    // otherwise tell that b8 held a promoted queen.
    EXPECT_EQ(b.undo[b.historyIndex - 1].capturedWasPromoted, 1);
    EXPECT_EQ(b.promotedPieces, 0u);
}

TEST_F(MakeMove, PromotedMarkTravelsWithThePiece) {
    setUpFen(b, "4k3/1Q~6/8/8/8/8/8/r3K3[] w - - 0 1");
    // The queen steps in front of the rook's check on e1, and its mark must go from b7 to b1, or
    // the recapture would hand over a queen.
    makeCheckUnmake("b7b1");
    EXPECT_EQ(b.promotedPieces, squareBit[sq("b1")]);
    makeCheckUnmake("a1b1");
    EXPECT_EQ(b.hand[kBlack][kPawn], 1);
    EXPECT_EQ(b.hand[kBlack][kQueen], 0);
}

TEST_F(MakeMove, BughouseCapturesLeaveTheHands) {
    setUpFen(b, "rn2kbnr/ppP2ppp/8/8/8/8/PPP2PPP/RNBQKBNR[] w KQkq - 0 1", true);
    const int material = b.material;
    makeCheckUnmake("c7b8Q");
    makeCheckUnmake("a8b8");
    for (auto& c : b.hand)
        for (int v : c) EXPECT_EQ(v, 0);
    // The new queen comes and goes, +390 and -390, so what remains is the knight won and the pawn
    // spent: 192 - 100 = 92.
    EXPECT_EQ(b.material, material + 192 - 100);
    setUpFen(b, "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR[] w KQkq d6 0 1", true);
    makeCheckUnmake("e5d6");
    EXPECT_EQ(b.hand[kWhite][kPawn], 0);
}

TEST_F(MakeMove, CastlingMovesTheRookAndDropsBothRights) {
    setUpFen(b, "r3k2r/8/8/8/8/8/8/R3K2R[] w KQkq - 0 1");
    const HashKey key = b.hashKey;
    makeCheckUnmake("e1g1");
    EXPECT_EQ(b.pieceOn[sq("f1")], kRook);
    EXPECT_EQ(b.pieceOn[sq("h1")], kNone);
    EXPECT_EQ(b.kingSquare[kWhite], sq("g1"));
    // Index 0 is the queen side and 1 the king side. One castling move spends both of White's
    // rights, so both of their keys leave the hash below.
    EXPECT_FALSE(b.castleRight[kWhite][0] || b.castleRight[kWhite][1]);
    EXPECT_TRUE(b.castleRight[kBlack][0] && b.castleRight[kBlack][1]);
    EXPECT_EQ(b.hashKey, key ^ castleKey[0] ^ castleKey[1] ^ pieceKey[kWhite][kKing][sq("e1")] ^
                             pieceKey[kWhite][kKing][sq("g1")] ^ pieceKey[kWhite][kRook][sq("h1")] ^
                             pieceKey[kWhite][kRook][sq("f1")]);
    // The king has already left e1 when the rook steps: from f1 it sees the f-file and
    // the first rank up to a1, from h1 it saw g1 and the h-file.
    Bitboard expect = 0;
    for (const char* s : {"f2", "f3", "f4", "f5", "f6", "f7", "f8", "e1", "d1", "c1", "b1", "a1"})
        expect |= squareBit[sq(s)];
    // Only the rook's new squares count: g2 and h1, which the king newly attacks from g1, are not
    // in the set.
    EXPECT_EQ(b.touchedSquares[b.historyIndex], expect);
    makeCheckUnmake("e8c8");
    EXPECT_EQ(b.pieceOn[sq("d8")], kRook);
    EXPECT_EQ(b.pieceOn[sq("a8")], kNone);
}

TEST_F(MakeMove, CastlingRookKeepsItsPromotedMark) {
    // A promoted rook that may castle (only a FEN sets one up): both ways, both sides.
    struct {
        const char* fen;
        const char* castle;
        const char* rookFrom;
        const char* rookTo;
    } cases[] = {
        {"4k3/8/8/8/4n3/8/P7/4K2R~[] w K - 0 1", "e1g1", "h1", "f1"},
        {"4k3/8/8/8/8/8/8/R~3K3[] w Q - 0 1", "e1c1", "a1", "d1"},
        {"r~3k3/8/8/8/8/8/8/4K3[] b q - 0 1", "e8c8", "a8", "d8"},
        {"4k2r~/8/8/8/8/8/8/4K3[] b k - 0 1", "e8g8", "h8", "f8"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.fen);
        setUpFen(b, c.fen);
        makeCheckUnmake(c.castle);
        // Taking the move back must return the mark to the rook's corner as well, which the second
        // comparison checks.
        EXPECT_EQ(b.promotedPieces, squareBit[sq(c.rookTo)]);
        unmakeMove(b);
        EXPECT_EQ(b.promotedPieces, squareBit[sq(c.rookFrom)]);
    }
    // The capture of the castled rook gives a pawn, as the same capture without castling.
    setUpFen(b, "4k3/8/8/8/4n3/8/P7/4K2R~[] w K - 0 1");
    // a2a3 only passes the turn, so that the black knight can go e4-g3-f1 and take the castled
    // rook.
    for (const char* m : {"e1g1", "e4g3", "a2a3"}) makeCheckUnmake(m);
    makeCheckUnmake("g3f1");
    EXPECT_EQ(b.hand[kBlack][kPawn], 1);
    EXPECT_EQ(b.hand[kBlack][kRook], 0);
    EXPECT_EQ(b.undo[b.historyIndex - 1].capturedWasPromoted, 1);
}

TEST_F(MakeMove, RookMovesAndCapturesCostOnlyTheirOwnRight) {
    setUpFen(b, "r3k2r/8/8/8/8/8/6b1/R3K2R[] b KQkq - 0 1");
    makeCheckUnmake("h8h5");
    EXPECT_TRUE(b.castleRight[kBlack][0]);
    EXPECT_FALSE(b.castleRight[kBlack][1]);
    // One capture costs two rights: White's because its rook left a1, Black's because its rook on
    // a8 is gone.
    makeCheckUnmake("a1a8");  // White's rook takes Black's queen-side rook
    EXPECT_FALSE(b.castleRight[kBlack][0]);
    EXPECT_FALSE(b.castleRight[kWhite][0]);
    EXPECT_TRUE(b.castleRight[kWhite][1]);
    makeCheckUnmake("g2h1");  // the bishop takes the h1 rook
    EXPECT_FALSE(b.castleRight[kWhite][1]);
    EXPECT_EQ(b.hand[kBlack][kRook], 1);
}

TEST_F(MakeMove, DropsAndTheirSums) {
    setUpFen(b, "4k3/8/8/8/8/8/8/4K3[QNpp] w - - 0 1");
    const int material = b.material;
    makeCheckUnmake("Q@d5");
    // A drop only shifts the queen from hand to board, so the balance stays. Before it only the
    // two kings stood there, and the square sum is now the queen's entry alone.
    EXPECT_EQ(b.material, material);
    EXPECT_EQ(b.hand[kWhite][kQueen], 0);
    EXPECT_EQ(b.squareBonus, squareTable[kWhite][kQueen][sq("d5")]);
    // A drop newly attacks everything it attacks.
    EXPECT_EQ(b.touchedSquares[b.historyIndex], attacksFrom(b, kQueen, sq("d5")));
    makeCheckUnmake("P@e2");
    EXPECT_EQ(b.hand[kBlack][kPawn], 1);
    makeCheckUnmake("d5e4");
    makeCheckUnmake("P@d2");
    EXPECT_EQ(boardProblem(b), "");
}

TEST_F(MakeMove, DoublePushSetsTheEnPassantSquareAndAnyMoveClearsIt) {
    setUpFen(b, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[Pp] w KQkq - 0 1");
    makeCheckUnmake("e2e4");
    EXPECT_EQ(b.epSquare, sq("e3"));
    makeCheckUnmake("g8f6");
    EXPECT_EQ(b.epSquare, kNoEp);
    makeCheckUnmake("d2d4");
    // Black's drop answers d2d4, which had set d3.
    makeCheckUnmake("P@e5");  // a drop clears it too
    EXPECT_EQ(b.epSquare, kNoEp);
}

TEST_F(MakeMove, NullMoveKeepsTheKeyAndRestoresEnPassant) {
    playRaw(b, "e2e4");
    copyBoard(b, before);
    makeNullMove(b);
    // The key is left alone even though epSquare is cleared, so during a null move it still
    // contains the e3 term. Taking back must restore the square for the two to agree again.
    EXPECT_EQ(b.hashKey, before.hashKey);
    EXPECT_EQ(b.epSquare, kNoEp);
    EXPECT_EQ(b.sideToMove, kWhite);
    // No piece moved, so nothing is newly attacked; the entry must be written as empty, not left
    // from an earlier line.
    EXPECT_EQ(b.touchedSquares[b.historyIndex], 0u);
    unmakeNullMove(b);
    EXPECT_EQ(b.epSquare, sq("e3"));
    EXPECT_EQ(restoreProblem(before, b), "");
}

TEST_F(MakeMove, HistoryIndexAndTouchedSquaresOfTheFirstMove) {
    playRaw(b, "g1f3");
    EXPECT_EQ(b.historyIndex, 2);
    // The move is stored at the old index, 1, but its touched squares at the new one, 2.
    EXPECT_EQ(b.moveHistory[1], makeMoveWord(sq("g1"), sq("f3"), kKnight));
    // The squares attacked from g1 (e2, f3, h3) and from f3 do not overlap, so all eight from f3
    // count as new.
    Bitboard fromF3 = knightAttacks[sq("f3")] & ~knightAttacks[sq("g1")];
    EXPECT_EQ(b.touchedSquares[2], fromF3);
}

}  // namespace
