// The UCI readers in-process: "position" with holdings, promoted pieces, drops and
// promotions, the position kept after a bad line, the words of "go", and the move text.
#include <gtest/gtest.h>

#include <string>

#include "movegen/movegen.h"
#include "position/board.h"
#include "support.h"
#include "uci/uci.h"

namespace {

std::string fenOf(const Board& b) {
    char fen[512];
    boardToFen(b, fen, sizeof fen);
    return fen;
}

TEST(UciPosition, ReadsHoldingsPromotedPiecesDropsAndPromotions) {
    initEngineForTests();
    struct Case {
        const char* args;
        const char* fen;  // the game board afterwards, as the engine writes it
    } const cases[] = {
        {"startpos", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1"},
        {"startpos moves e2e4 d7d5 e4d5 d8d5", nullptr},
        // Holdings in brackets, a promotion, a drop of each side (the letter is the
        // piece's, whoever drops it), promoted queens on both sides.
        {"fen 4k3/1P6/8/8/8/8/7q~/4K3[Nn] w - - 0 1 moves b7b8q N@d8 N@f3 h2h1", nullptr},
        // The holdings as a ninth rank.
        {"fen 4k3/8/8/8/8/8/8/4K3/QPqp w - - 0 1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        char why[160] = "";
        ASSERT_TRUE(uciPosition(c.args, why, sizeof why)) << why;
        EXPECT_EQ(boardProblem(gameBoard), "");
        if (c.fen) {
            EXPECT_EQ(fenOf(gameBoard), c.fen);
        }
    }
    char why[160];
    ASSERT_TRUE(uciPosition("fen 4k3/1P6/8/8/8/8/7q~/4K3[Nn] w - - 0 1 moves b7b8q N@d8 N@f3 h2h1",
                            why, sizeof why));
    EXPECT_EQ(fenOf(gameBoard).rfind("1Q~1nk3/8/8/8/8/5N2/8/4K2q~[] w ", 0), 0u)
        << fenOf(gameBoard);
    // Taking the promoted queen gives White a pawn, not a queen.
    ASSERT_TRUE(uciPosition("fen 4k3/8/8/8/8/8/8/4K1Rq~[] w - - 0 1 moves g1h1", why, sizeof why));
    EXPECT_EQ(handCount(gameBoard, kWhite, kPawn), 1);
    EXPECT_EQ(handCount(gameBoard, kWhite, kQueen), 0);
}

// A bad line changes nothing: the game board stays the position before the command.
TEST(UciPosition, BadLinesLeaveThePositionAndSayWhy) {
    initEngineForTests();
    char why[160];
    ASSERT_TRUE(uciPosition("startpos moves e2e4", why, sizeof why));
    const std::string before = fenOf(gameBoard);
    struct Case {
        const char* args;
        const char* reason;  // part of the reason
    } const cases[] = {
        {"", "startpos or fen"},
        {"middlegame", "startpos or fen"},
        {"fen", "needs a FEN"},
        {"fen 8/8/8 w - - 0 1", "bad FEN"},
        {"startpos e2e4", "\"e2e4\" where \"moves\""},
        {"startpos moves e2e4 e7e5 e1e2 e8e7 P@e4", "illegal move P@e4"},
        {"startpos moves e2e5", "illegal move e2e5"},
        {"startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1x", "illegal move e1g1x"},
        {"startpos moves e7e8q", "illegal move"},
        {"fen 4k3/8/8/8/8/8/8/4K3[] w - - 0 1 moves Q@e4", "illegal move Q@e4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        why[0] = 0;
        EXPECT_FALSE(uciPosition(c.args, why, sizeof why));
        EXPECT_NE(std::string(why).find(c.reason), std::string::npos) << why;
        EXPECT_EQ(fenOf(gameBoard), before);
    }
}

TEST(UciGo, ReadsTheLimitsAndNamesWhatItSkips) {
    struct Case {
        const char* args;
        bool clean;
        const char* reason;  // part of the first reason; "" for none
        GoLimits expected;
    };
    GoLimits clocks;
    clocks.clock[kWhite] = 60000;
    clocks.clock[kBlack] = 55000;
    clocks.increment[kWhite] = 1000;
    clocks.increment[kBlack] = 2000;
    clocks.movesToGo = 20;
    GoLimits lag;  // a clock below zero is empty
    lag.clock[kWhite] = 0;
    lag.clock[kBlack] = 100;
    GoLimits deep;
    deep.depth = 30;
    GoLimits fixed;
    fixed.moveTime = 300;
    fixed.nodes = 5000;
    GoLimits endless;
    endless.infinite = true;
    GoLimits ponder;
    ponder.ponder = true;
    ponder.clock[kWhite] = 1000;
    const Case cases[] = {
        {"wtime 60000 btime 55000 winc 1000 binc 2000 movestogo 20", true, "", clocks},
        {"wtime -20 btime 100", true, "", lag},
        {"depth 99", false, "depth takes 1 to 30; 99 is taken as 30", deep},
        {"movetime 300 nodes 5000", true, "", fixed},
        {"infinite", true, "", endless},
        {"ponder wtime 1000", true, "", ponder},
        {"wtime abc", false, "wtime needs a number, not \"abc\"", GoLimits{}},
        {"depth", false, "depth needs a number, not \"\"", GoLimits{}},
        {"depth infinite", false, "depth needs a number", endless},
        {"searchmoves e2e4", false, "\"searchmoves\" is not supported", GoLimits{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        GoLimits g;
        char why[512];
        EXPECT_EQ(uciReadGo(c.args, g, why, sizeof why), c.clean);
        EXPECT_NE(std::string(why).find(c.reason), std::string::npos) << why;
        EXPECT_EQ(g.clock[0], c.expected.clock[0]);
        EXPECT_EQ(g.clock[1], c.expected.clock[1]);
        EXPECT_EQ(g.increment[0], c.expected.increment[0]);
        EXPECT_EQ(g.increment[1], c.expected.increment[1]);
        EXPECT_EQ(g.movesToGo, c.expected.movesToGo);
        EXPECT_EQ(g.moveTime, c.expected.moveTime);
        EXPECT_EQ(g.depth, c.expected.depth);
        EXPECT_EQ(g.nodes, c.expected.nodes);
        EXPECT_EQ(g.infinite, c.expected.infinite);
        EXPECT_EQ(g.ponder, c.expected.ponder);
    }
}

TEST(UciMoveText, LowerCasePromotionsAndUpperCaseDrops) {
    char t[8];
    uciMoveText(makeMoveWord(sq("e7"), sq("e8"), kPawn, kQueen), t);
    EXPECT_EQ(std::string(t), "e7e8q");
    uciMoveText(makeMoveWord(kDropFrom, sq("e4"), kKnight), t);
    EXPECT_EQ(std::string(t), "N@e4");
    uciMoveText(makeMoveWord(sq("e1"), sq("g1"), kKing), t);
    EXPECT_EQ(std::string(t), "e1g1");
}

}  // namespace
