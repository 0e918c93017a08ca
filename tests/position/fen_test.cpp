/*
 * Turns FEN text into boards and back, and holds the result against a board reached another way:
 * the new game, the same position played move by move, or a second reading of the written text.
 * The tests work on the one global gameBoard, which SetUp prepares before each of them. Setting up
 * a position overwrites that board in place, so a board needed for comparison is copied away
 * first. Refused input is judged by its error text and by the board staying as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "eval/eval.h"
#include "support.h"

namespace {

// boardToFen must give back exactly this text, so the empty holdings "[]" and both counters have
// to be written out.
const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1";

class Fen : public ::testing::Test {
   protected:
    void SetUp() override { initEngineForTests(); }
    Board& b = gameBoard;
};

TEST_F(Fen, StartPositionGivesTheNewGameBoard) {
    static Board reset;
    // The copy has to be taken before setUpFen overwrites gameBoard; afterwards there would be
    // nothing independent to compare with.
    copyBoard(gameBoard, reset);
    setUpFen(b, kStart);
    EXPECT_EQ(b.hashKey, reset.hashKey);
    EXPECT_EQ(std::memcmp(b.attackCount, reset.attackCount, sizeof b.attackCount), 0);
    EXPECT_EQ(b.material, 0);
    EXPECT_EQ(b.squareBonus, 0);
    // History starts at 1, not 0: a position without moves has index 1.
    EXPECT_EQ(b.historyIndex, 1);
    char out[128];
    boardToFen(b, out, sizeof out);
    EXPECT_STREQ(out, kStart);
}

TEST_F(Fen, PositionReachedByMovesHasTheKeyOfItsFen) {
    // 1. e4 d5 2. exd5 Qxd5: White holds a pawn, Black a pawn, en passant gone.
    const Move moves[] = {
        makeMoveWord(sq("e2"), sq("e4"), kPawn), makeMoveWord(sq("d7"), sq("d5"), kPawn),
        makeMoveWord(sq("e4"), sq("d5"), kPawn), makeMoveWord(sq("d8"), sq("d5"), kQueen)};
    // The two captures put one pawn in each hand, which is the [Pp] of the FEN below. The double
    // push d7d5 set d6, and the later moves cleared it, hence the "-".
    for (Move m : moves) makeMove(b, m);
    ASSERT_EQ(boardProblem(b), "");
    static Board played;
    copyBoard(b, played);
    setUpFen(b, "rnb1kbnr/ppp1pppp/8/3q4/8/8/PPPP1PPP/RNBQKBNR[Pp] w KQkq - 0 3");
    EXPECT_EQ(b.hashKey, played.hashKey);
    EXPECT_EQ(b.material, played.material);
    EXPECT_EQ(b.squareBonus, played.squareBonus);
    EXPECT_EQ(std::memcmp(b.attackCount, played.attackCount, sizeof b.attackCount), 0);
}

// No black pawn can take on e3 here, yet the square is set and keyed: a double push records it
// whether or not a capture is possible, and the FEN reader must do the same.
TEST_F(Fen, EnPassantSquareEntersTheKey) {
    makeMove(b, makeMoveWord(sq("e2"), sq("e4"), kPawn));
    HashKey played = b.hashKey;
    setUpFen(b, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR[] b KQkq e3 0 1");
    EXPECT_EQ(b.hashKey, played);
    EXPECT_EQ(b.epSquare, sq("e3"));
}

// The text after the eighth rank is read as holdings, the letter's case giving the owner: QRbn is
// a queen and a rook for White, a bishop and a knight for Black. The "~" marks the piece before
// it, here the queen on b7.
TEST_F(Fen, HoldingsAsNinthRankAndPromotedPieces) {
    setUpFen(b, "4k3/1Q~6/8/8/4b3/8/Kpp5/8/QRbn w - - 0 1");
    EXPECT_EQ(b.hand[kWhite][kQueen], 1);
    EXPECT_EQ(b.hand[kWhite][kRook], 1);
    EXPECT_EQ(b.hand[kBlack][kBishop], 1);
    EXPECT_EQ(b.hand[kBlack][kKnight], 1);
    EXPECT_EQ(b.promotedPieces, squareBit[sq("b7")]);
    EXPECT_EQ(boardProblem(b), "");
    // In bughouse promoted pieces are not tracked.
    setUpFen(b, "4k3/1Q~6/8/8/4b3/8/Kpp5/8[] w - - 0 1", true);
    EXPECT_EQ(b.promotedPieces, 0u);
    EXPECT_EQ(boardProblem(b), "");
}

TEST_F(Fen, MalformedFensAreRefusedAndLeaveTheBoardUnchanged) {
    struct Case {
        const char* fen;
        // A piece of the expected message, not the whole of it, so the wording around it may
        // change.
        const char* fault;
    } cases[] = {
        {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1", "unknown letter"},
        {"rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1", "rank 7"},
        {"rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1", "rank 7"},
        {"rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1", "fewer than 8 ranks"},
        {"rnbqkbnr/ppxppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1", "unknown letter 'x'"},
        {"rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQ - 0 1", "black has 0 kings"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKKBNR[] w kq - 0 1", "white has 2 kings"},
        {"rnbqkbnP/pppppppp/8/8/8/8/PPPPPPP1/RNBQKBNR[] w KQkq - 0 1", "pawn on rank 1 or 8"},
        {"4k3/8/8/8/8/8/8/4K3[PPPPPPPPPPPPPPPPP] w - - 0 1", "more than 16 pawns in white's hand"},
        {"4k3/8/8/8/8/8/8/4K3[K] w - - 0 1", "unknown letter 'K' in the holdings"},
        {"4k3/8/8/8/8/8/8/4K3[Q w - - 0 1", "closing ']'"},
        {"4k3/8/8/8/8/8/8/4K3[] x - - 0 1", "bad side to move"},
        {"4k3/8/8/8/8/8/8/4K3[]", "missing side to move"},
        {"4k3/8/8/8/8/8/8/4K2R[] w KX - 0 1", "bad castling field"},
        {"4k3/8/8/8/8/8/8/4K2R[] w KK - 0 1", "bad castling field"},
        {"4k3/8/8/8/8/8/8/4K3[] w K - 0 1", "castling right without king and rook"},
        {"4k3/8/8/8/8/8/8/4K3[] w - e9 0 1", "bad en-passant field"},
        {"4k3/8/8/8/4P3/8/8/4K3[] w - e3 0 1", "bad en-passant field"},
        {"4k3/8/8/8/8/8/8/4K3[] w - - x 1", "bad move counter"},
        {"4k3/8/8/8/8/8/8/4K3[] w - - 0 1 extra", "text after"},
        {"4k3/4R3/8/8/8/8/8/4K3[] w - - 0 1", "the side not to move is in check"},
        {"", "empty"},
    };
    setUpFen(b, kStart);
    for (const Case& c : cases) {
        static Board before;
        copyBoard(b, before);
        char error[256];
        // setupFen reports a refusal through its result and the error buffer; setUpFen, one
        // capital apart, is the call used for positions that must be accepted.
        EXPECT_EQ(setupFen(b, c.fen, error, sizeof error), -1) << c.fen;
        EXPECT_EQ(std::string(error).rfind("Error (bad FEN): ", 0), 0u) << error;
        EXPECT_NE(std::string(error).find(c.fault), std::string::npos) << c.fen << " -> " << error;
        // The whole struct is compared byte for byte. A reader that had already written the pieces
        // when it met a late fault, such as the text after the counters, would fail here.
        EXPECT_EQ(std::memcmp(&before, &b, sizeof(Board)), 0) << c.fen;
    }
}

TEST_F(Fen, EveryReferencePositionIsAcceptedAndConsistent) {
    int rows = 0;
    for (const std::string& fen : referenceFens()) {
        setUpFen(b, fen);
        EXPECT_EQ(boardProblem(b), "") << fen;
        char out[256];
        boardToFen(b, out, sizeof out);
        static Board first;
        // Reading the written text back goes into the same board, so the first reading must be
        // kept aside.
        copyBoard(b, first);
        setUpFen(b, out);  // what we write reads back as the same position
        EXPECT_EQ(b.hashKey, first.hashKey) << fen << " / " << out;
        ++rows;
    }
    // Without this an empty or cut-down list would pass with hardly anything tested.
    EXPECT_GT(rows, 100);
}

}  // namespace
