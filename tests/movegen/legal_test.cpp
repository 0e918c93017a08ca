// The legal move list and its order, the legality of one word, check and mate in
// both variants.
#include <gtest/gtest.h>

#include "eval/eval.h"
#include "search/worker.h"
#include "walk.h"

namespace {

class Legal : public ::testing::Test {
   protected:
    void SetUp() override { initEngineForTests(); }
    Board& b = gameBoard;
    std::string legal(const std::string& fen, bool bughouse = false) {
        setUpFen(b, fen, bughouse);
        Move list[kMaxMoves];
        return listText(list, legalMoves(b, list));
    }
    bool has(const std::string& list, const char* move) {
        return (" " + list + " ").find(std::string(" ") + move + " ") != std::string::npos;
    }
};

TEST_F(Legal, StartPositionIsTheQuietList) {
    setUpFen(b, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1");
    Move quiet[kMaxMoves], list[kMaxMoves];
    int q = generateQuietMoves(b, quiet);
    ASSERT_EQ(legalMoves(b, list), 20);
    EXPECT_EQ(listText(list, 20), listText(quiet, q));
    EXPECT_EQ(boardProblem(b), "");
}

TEST_F(Legal, OrderCapturesByValueThenQuietThenRookThenBishopPromotions) {
    setUpFen(b, "k4r1r/6P1/8/8/8/8/8/4K3[Nn] w - - 0 1");
    Move list[kMaxMoves];
    const int n = orderedLegalMoves(b, list);
    ASSERT_EQ(n, 74);
    // Push promotions score the knight value (192); the captures win a rook for a pawn.
    EXPECT_EQ(listText(list, 6), "g7g8Q g7g8N g7f8Q g7h8Q g7f8N g7h8N");
    for (int i = 6; i < 65; ++i) EXPECT_EQ(moveFrom(list[i]), kDropFrom);
    // f1 and f2 lie on the rook's file.
    EXPECT_EQ(listText(list + 65, 3), "e1d1 e1d2 e1e2");
    EXPECT_EQ(listText(list + 68, 6), "g7g8R g7f8R g7h8R g7g8B g7f8B g7h8B");
    // The search's own list is the same, and keeps the best gain for the threat test.
    SearchWorker& w = searchWorker();
    copyBoard(b, w.board);
    Move searchList[kMaxMoves];
    ASSERT_EQ(searchLegalMoves(w, searchList), n);
    EXPECT_EQ(listText(searchList, n), listText(list, n));
    EXPECT_EQ(w.captureGain[b.historyIndex], 192);
}

TEST_F(Legal, TheLegalListKeepsTheGeneratorsOrder) {
    // The position above: the plain legal list holds the same moves, its captures and
    // push promotions as the capture generator wrote them, then the rest in order.
    setUpFen(b, "k4r1r/6P1/8/8/8/8/8/4K3[Nn] w - - 0 1");
    Move list[kMaxMoves], ordered[kMaxMoves], captures[kMaxMoves];
    const int n = legalMoves(b, list);
    ASSERT_EQ(orderedLegalMoves(b, ordered), n);
    const int c = generateCaptures(b, captures);
    ASSERT_EQ(c, 6);
    EXPECT_EQ(listText(list, c), listText(captures, c));
    EXPECT_NE(listText(list, c), listText(ordered, c));
    EXPECT_EQ(listText(list + c, n - c), listText(ordered + c, n - c));
    EXPECT_EQ(boardProblem(b), "");
}

TEST_F(Legal, MovesLeavingTheKingAttackedAreAbsent) {
    struct Case {
        const char* fen;
        const char* absent;
        const char* present;
    } cases[] = {
        {"4k3/4r3/8/8/8/8/4N3/4K3[] w - - 0 1", "e2c3", "e1d1"},     // pinned knight
        {"4k3/4r3/8/8/8/8/4R3/4K3[] w - - 0 1", "e2d2", "e2e7"},     // pinned rook
        {"3rk3/8/8/8/8/8/8/4K3[] w - - 0 1", "e1d2", "e1e2"},        // attacked square
        {"4k3/8/8/8/8/8/8/r3K3[] w - - 0 1", "e1f1", "e1e2"},        // behind the king
        {"r3k1r1/8/8/8/8/8/8/R3K2R[] w KQq - 0 1", "e1g1", "e1c1"},  // castling into check
        {"8/8/8/KPp4r/8/8/8/4k3[] w - c6 0 1", "b5c6", "b5b6"},      // en passant uncovers
        {"4k3/8/8/8/1b6/8/3P4/4K3[] w - - 0 1", "d2d3", "e1e2"},     // pinned pawn
    };
    for (const Case& c : cases) {
        std::string list = legal(c.fen);
        EXPECT_FALSE(has(list, c.absent)) << c.fen << ": " << list;
        EXPECT_TRUE(has(list, c.present)) << c.fen << ": " << list;
        EXPECT_EQ(boardProblem(b), "");
    }
    EXPECT_EQ(legal("3rk3/8/8/8/8/8/8/4K3[] w - - 0 1"), "e1e2 e1f1 e1f2");
}

TEST_F(Legal, IsLegalMoveComparesAllBits) {
    setUpFen(b, "k4r1r/6P1/8/8/8/8/8/4K3[Nn] w - - 0 1");
    const Move promo = makeMoveWord(sq("g7"), sq("g8"), kPawn, kQueen);
    EXPECT_EQ(isLegalMove(b, promo), 1);
    EXPECT_EQ(isLegalMove(b, makeMoveWord(sq("g7"), sq("g8"), kPawn)), 0);
    EXPECT_EQ(isLegalMove(b, makeMoveWord(sq("g7"), sq("g8"), kKnight, kQueen)), 0);
    EXPECT_EQ(isLegalMove(b, makeMoveWord(kDropFrom, sq("c3"), kKnight)), 1);
    EXPECT_EQ(isLegalMove(b, makeMoveWord(kDropFrom, sq("c3"), kBishop)), 0);
    EXPECT_EQ(isLegalMove(b, makeMoveWord(sq("e1"), sq("f1"), kKing)), 0);
    EXPECT_EQ(isLegalMove(b, promo | kNoMove), 0);
    EXPECT_EQ(isLegalMove(b, kNoMove), 0);
    EXPECT_EQ(isLegalMove(b, promo | 0x80000000u), 0);
    EXPECT_EQ(boardProblem(b), "");
}

TEST_F(Legal, CheckCountAndBlockability) {
    struct Case {
        const char* fen;
        int checks;
        int notBlockable;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1", 0, 0},
        {"4k3/8/8/8/4q3/8/8/4K3[] w - - 0 1", 1, 0},    // distant queen
        {"4k3/8/8/8/8/8/4q3/4K3[] w - - 0 1", 1, 1},    // queen next to the king
        {"4k3/8/8/8/8/3n4/8/4K3[] w - - 0 1", 1, 1},    // knight
        {"4k3/8/8/8/8/8/3p4/4K3[] w - - 0 1", 1, 1},    // pawn
        {"4r1k1/8/8/8/8/3n4/8/4K3[] w - - 0 1", 2, 1},  // double check
    };
    for (const Case& c : cases) {
        setUpFen(b, c.fen);
        EXPECT_EQ(checkCount(b, kWhite), c.checks) << c.fen;
        EXPECT_EQ(checkCount(b, kBlack), 0) << c.fen;
        EXPECT_EQ(checkNotBlockable(b), c.notBlockable) << c.fen;
    }
}

TEST_F(Legal, MateInBothVariants) {
    struct Case {
        const char* fen;
        int crazyhouse, bughouse;
    } cases[] = {
        // Queen two squares off on the file: a dropped piece could block in bughouse.
        {"k7/8/8/8/8/7q/6N1/6RK[] w - - 0 1", 1, 0},
        {"k6r/8/8/8/8/8/5nN1/6RK[] w - - 0 1", 1, 1},  // double check
        {"k7/8/8/8/8/8/5nNP/6RK[] w - - 0 1", 1, 1},   // knight check
        {"k7/8/8/8/4b3/8/6q1/7K[] w - - 0 1", 1, 1},   // defended queen next to the king
        {"7k/5Q2/6K1/8/8/8/8/8[] b - - 0 1", 0, 0},    // stalemate
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR[] w KQkq - 1 3", 1, 0},
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR[N] w KQkq - 1 3", 0, 0},
        {"4k3/8/8/8/8/8/8/4K2r[] w - - 0 1", 0, 0},  // check with an escape
    };
    for (const Case& c : cases) {
        setUpFen(b, c.fen);
        EXPECT_EQ(isMated(b), c.crazyhouse) << c.fen;
        setUpFen(b, c.fen, true);
        EXPECT_EQ(isMated(b), c.bughouse) << c.fen;
        EXPECT_EQ(boardProblem(b), "");
    }
}

}  // namespace
