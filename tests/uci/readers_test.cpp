// The UCI readers in-process: "position" with holdings, promoted pieces, drops and
// promotions, the position kept after a bad line, the words of "go", and the move text.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "movegen/movegen.h"
#include "position/board.h"
#include "protocol/xboard_fixture.h"
#include "support.h"
#include "uci/uci.h"

namespace {

std::string fenOf(const Board& b) {
    char fen[512];
    boardToFen(b, fen, sizeof fen);
    return fen;
}

// A FEN without its two move counters.
std::string withoutCounters(const std::string& fen) {
    std::string s = fen;
    for (int i = 0; i < 2 && s.rfind(' ') != std::string::npos; ++i) s.erase(s.rfind(' '));
    return s;
}

TEST(UciPosition, ReadsHoldingsPromotedPiecesDropsAndPromotions) {
    initXboardForTests();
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
        ASSERT_EQ(uciPosition(c.args, why, sizeof why), kPositionSet) << why;
        EXPECT_EQ(boardProblem(gameBoard), "");
        if (c.fen) {
            EXPECT_EQ(fenOf(gameBoard), c.fen);
        }
    }
    char why[160];
    ASSERT_EQ(uciPosition("fen 4k3/1P6/8/8/8/8/7q~/4K3[Nn] w - - 0 1 moves b7b8q N@d8 N@f3 h2h1",
                          why, sizeof why),
              kPositionSet);
    EXPECT_EQ(fenOf(gameBoard).rfind("1Q~1nk3/8/8/8/8/5N2/8/4K2q~[] w ", 0), 0u)
        << fenOf(gameBoard);
    // Taking the promoted queen gives White a pawn, not a queen.
    ASSERT_EQ(uciPosition("fen 4k3/8/8/8/8/8/8/4K1Rq~[] w - - 0 1 moves g1h1", why, sizeof why),
              kPositionSet);
    EXPECT_EQ(handCount(gameBoard, kWhite, kPawn), 1);
    EXPECT_EQ(handCount(gameBoard, kWhite, kQueen), 0);
}

// A line that gives no position changes nothing; an illegal move keeps the moves before
// it, and castling rights whose king or rook is not on its square are dropped, each
// named in why.
TEST(UciPosition, TakesWhatItCanOfABadLineAndSaysWhy) {
    initXboardForTests();
    char why[320];
    const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1";
    struct Case {
        const char* args;
        int result;
        const char* reason;  // part of the reason
        const char* fen;     // the game board afterwards; nullptr: as before the line
    } const cases[] = {
        {"", kPositionNone, "startpos or fen", nullptr},
        {"middlegame", kPositionNone, "startpos or fen", nullptr},
        {"fen", kPositionNone, "needs a FEN", nullptr},
        {"fen 8/8/8 w - - 0 1", kPositionNone, "bad FEN", nullptr},
        {"startpos e2e4", kPositionNone, "\"e2e4\" where \"moves\"", nullptr},
        // Letters that are no castling rights make the FEN unreadable.
        {"fen 4k3/8/8/8/8/8/8/4K3[] w KX - 0 1", kPositionNone, "bad FEN", nullptr},
        {"fen 4k3/8/8/8/8/8/8/4K3[] w KK - 0 1", kPositionNone, "bad FEN", nullptr},
        // Without the rights the other field is still wrong.
        {"fen 4k3/8/8/8/8/8/8/4K3[] w KQkq e9 0 1", kPositionNone, "bad FEN", nullptr},
        {"startpos moves e2e4 e7e5 e1e2 e8e7 P@e4", kPositionPartly,
         "illegal move P@e4; the moves before it stand",
         "rnbq1bnr/ppppkppp/8/4p3/4P3/8/PPPPKPPP/RNBQ1BNR[] w - - 0 3"},
        {"startpos moves e2e5", kPositionPartly, "illegal move e2e5", kStart},
        {"startpos moves e2e4 e7e5 e1g1", kPositionPartly, "illegal move e1g1",
         "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR[] w KQkq e6 0 2"},
        {"startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1x", kPositionPartly,
         "illegal move e1g1x",
         "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R[] w KQkq - 4 4"},
        {"fen 4k3/8/8/8/8/8/8/4K3[] w - - 0 1 moves Q@e4", kPositionPartly, "illegal move Q@e4",
         "4k3/8/8/8/8/8/8/4K3[] w - - 0 1"},
        {"fen 4k3/8/8/8/8/8/8/4K3[] w KQkq - 0 1", kPositionPartly,
         "castling rights KQkq dropped: the king or the rook is not on its square",
         "4k3/8/8/8/8/8/8/4K3[] w - - 0 1"},
        {"fen r3k3/8/8/8/8/8/8/4K2R[] w KQkq - 0 1", kPositionPartly, "castling rights Qk dropped",
         "r3k3/8/8/8/8/8/8/4K2R[] w Kq - 0 1"},
        // Both at once: two reasons.
        {"fen r3k3/8/8/8/8/8/8/4K2R[] w KQkq - 0 1 moves e1g1 e8c8 a1a2", kPositionPartly,
         "castling rights Qk dropped: the king or the rook is not on its square\n"
         "position: illegal move a1a2; the moves before it stand",
         "2kr4/8/8/8/8/8/8/5RK1[] w - - 2 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        ASSERT_EQ(uciPosition("startpos moves d2d4", why, sizeof why), kPositionSet);
        const std::string before = fenOf(gameBoard);
        EXPECT_EQ(uciPosition(c.args, why, sizeof why), c.result);
        EXPECT_NE(std::string(why).find(c.reason), std::string::npos) << why;
        EXPECT_EQ(withoutCounters(fenOf(gameBoard)), withoutCounters(c.fen ? c.fen : before));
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
    GoLimits restricted;  // the moves run up to the next limit's name
    restricted.depth = 3;
    restricted.searchMoveCount = 3;
    std::snprintf(restricted.searchMoves[0], kMaxMoveTextChars, "e2e4");
    std::snprintf(restricted.searchMoves[1], kMaxMoveTextChars, "P@e4");
    std::snprintf(restricted.searchMoves[2], kMaxMoveTextChars, "nonsens");  // cut at 7
    GoLimits mate;
    mate.mate = 3;
    mate.moveTime = 500;
    GoLimits nearestMate;
    nearestMate.mate = 1;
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
        {"searchmoves e2e4 P@e4 nonsense depth 3", true, "", restricted},
        {"depth 3 searchmoves e2e4 P@e4 nonsense", true, "", restricted},
        {"searchmoves", true, "", GoLimits{}},
        {"mate 3 movetime 500", true, "", mate},
        {"mate 0", false, "mate takes 1 to 999; 0 is taken as 1", nearestMate},
        {"mate", false, "mate needs a number", GoLimits{}},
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
        EXPECT_EQ(g.mate, c.expected.mate);
        ASSERT_EQ(g.searchMoveCount, c.expected.searchMoveCount);
        for (int i = 0; i < g.searchMoveCount; ++i)
            EXPECT_STREQ(g.searchMoves[i], c.expected.searchMoves[i]);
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
