// The UCI front end through the real executable on the lines analysis and game
// interfaces send that go beyond a plain game: position lines it cannot take whole, a go
// without a limit for the side to move, searchmoves and mate, a fixed move time beside a
// clock, several best lines, the depth and selective depth, the end of the input during a search,
// and the progress of a long search.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "movegen/movegen.h"
#include "position/board.h"
#include "protocol/engine_process.h"
#include "protocol/xboard_fixture.h"
#include "support.h"
#include "uci/uci_session.h"

namespace {

const char* const kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1";
// White mates in two moves; the search may find a mate in three first.
const char* const kMateInTwo = "k7/p7/8/8/8/8/8/K6R[RB] w - - 0 1";

bool said(const Lines& lines, const std::string& text) {
    for (const std::string& l : lines)
        if (startsWith(l, "info string ") && l.find(text) != std::string::npos) return true;
    return false;
}

// The info lines that report a line of the search.
Lines lineReports(const Lines& lines) {
    Lines out;
    for (const std::string& l : lines)
        if (startsWith(l, "info depth ") && l.find(" pv ") != std::string::npos) out.push_back(l);
    return out;
}

// True when move is legal in the position of fen with the moves made.
bool legalIn(const std::string& fen, const std::vector<std::string>& moves,
             const std::string& move) {
    static Board b;  // the reset reads the board it resets: never one of stack garbage
    setUpFen(b, fen);
    for (const std::string& m : moves) {
        const Move legal = legalMoveOf(b, m);
        if (!isMove(legal)) return false;
        makeMove(b, legal);
    }
    return isMove(legalMoveOf(b, move));
}

// A position line the engine cannot take whole: it plays in the position the line
// gives as far as it can be read, or, when it gives none, answers bestmove 0000 until
// a good line comes; never a move of the position before the line.
TEST(UciGui, APositionLineIsTakenAsFarAsItGoesOrNotAtAll) {
    initXboardForTests();
    struct Case {
        const char* line;
        const char* reason;  // part of an info string
        const char* fen;     // the position searched; nullptr: none
        std::vector<std::string> moves;
    } const cases[] = {
        {"position startpos moves e2e4 e7e5 e1g1",
         "illegal move e1g1; the moves before it stand",
         kStartFen,
         {"e2e4", "e7e5"}},
        {"position startpos moves e2e4 e7e5 g1f3 Q@e4",
         "illegal move Q@e4",
         kStartFen,
         {"e2e4", "e7e5", "g1f3"}},
        {"position fen 4k3/8/8/8/8/8/8/4K3[] w KQkq - 0 1",
         "castling rights KQkq dropped",
         "4k3/8/8/8/8/8/8/4K3[] w - - 0 1",
         {}},
        {"position fen xyz w - - 0 1", "bad FEN", nullptr, {}},
        {"position fen 4k3/8/8/8/8/8/8/4K3[] w KQkq e9 0 1", "bad FEN", nullptr, {}},
        {"position startpos e2e4", "\"e2e4\" where \"moves\" or the end belongs", nullptr, {}},
        {"position middlegame", "position needs startpos or fen", nullptr, {}},
    };
    EngineProcess e;
    ASSERT_TRUE(startUci(e));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Black is to move in the position before.
        e.send("position startpos moves e2e4");
        e.send("go depth 2");
        ASSERT_TRUE(legalIn(kStartFen, {"e2e4"}, nextBestmove(e).move));
        e.send(c.line);
        e.send("go depth 3");
        Bestmove b = nextBestmove(e);
        EXPECT_TRUE(said(b.before, c.reason)) << (b.before.empty() ? "" : b.before[0]);
        if (c.fen) {
            EXPECT_TRUE(legalIn(c.fen, c.moves, b.move)) << b.move;
            continue;
        }
        EXPECT_EQ(b.move, "0000");
        EXPECT_TRUE(said(b.before, "no position to search"));
        e.send("go depth 2");  // still none
        EXPECT_EQ(nextBestmove(e).move, "0000");
        e.send("position startpos");
        e.send("go depth 2");
        b = nextBestmove(e);
        EXPECT_TRUE(legalIn(kStartFen, {}, b.move)) << b.move;
    }
    EXPECT_EQ(e.quit(), 0);
}

// Without a limit for the side to move (only the other side's clock, an increment, or
// nothing at all) the engine plays at once, as on an empty clock, without a "stop".
TEST(UciGui, AGoWithoutALimitForTheSideToMovePlaysAtOnce) {
    initXboardForTests();
    struct Case {
        std::vector<std::string> moves;
        const char* go;
        bool limited;  // the side to move has a limit of its own
    } const cases[] = {
        {{"e2e4"}, "go wtime 3000", false}, {{}, "go btime 3000 binc 100", false},
        {{}, "go winc 1000", false},        {{"e2e4"}, "go", false},
        {{"e2e4"}, "go btime 3000", true},  {{"e2e4"}, "go wtime 3000 movetime 200", true},
    };
    EngineProcess e;
    ASSERT_TRUE(startUci(e));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.go);
        std::string position = "position startpos";
        if (!c.moves.empty()) position += " moves";
        for (const std::string& m : c.moves) position += " " + m;
        e.send(position);
        e.send(c.go);
        // Long enough for any machine; the search without a limit never ended before.
        const Bestmove b = nextBestmove(e, 15000);
        ASSERT_FALSE(b.move.empty()) << "no bestmove without a stop";
        EXPECT_TRUE(legalIn(kStartFen, c.moves, b.move)) << b.move;
        EXPECT_EQ(said(b.before, "no limit for the side to move; it plays at once"), !c.limited);
    }
    EXPECT_EQ(e.quit(), 0);
}

// searchmoves: only the listed moves are searched and reported, with several lines too;
// a list without a legal move searches them all.
TEST(UciGui, SearchmovesRestrictsTheRootMoves) {
    initXboardForTests();
    struct Case {
        const char* multiPv;
        const char* go;
        std::set<std::string> allowed;  // empty: every legal move
        const char* reason;             // part of an info string; "" for none
        int depth;                      // of the last line
    } const cases[] = {
        {"1", "go depth 5 searchmoves a2a3 b2b3 h2h4", {"a2a3", "b2b3", "h2h4"}, "", 5},
        // A single move asked for is searched to the depth, unlike a single legal move.
        {"1", "go searchmoves g1h3 depth 4", {"g1h3"}, "", 4},
        {"3", "go searchmoves a2a3 b2b3 e2e5 depth 4", {"a2a3", "b2b3"}, "e2e5 is not a legal", 4},
        {"1", "go depth 3 searchmoves e2e5 P@e4", {}, "holds no legal move; every move is", 3},
    };
    EngineProcess e;
    ASSERT_TRUE(startUci(e));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.go);
        e.send(std::string("setoption name MultiPV value ") + c.multiPv);
        e.send("position startpos");
        e.send(c.go);
        const Bestmove b = nextBestmove(e);
        EXPECT_TRUE(legalIn(kStartFen, {}, b.move)) << b.move;
        if (*c.reason) {
            EXPECT_TRUE(said(b.before, c.reason));
        }
        const Lines lines = lineReports(b.before);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(infoNumber(lines.back(), "depth"), c.depth) << lines.back();
        if (c.allowed.empty()) continue;
        EXPECT_TRUE(c.allowed.count(b.move)) << b.move;
        std::set<std::string> reported;
        for (const std::string& l : lines) {
            const std::string first = infoField(l, "pv");
            EXPECT_TRUE(c.allowed.count(first)) << l;
            reported.insert(first);
            EXPECT_LE(infoNumber(l, "multipv"), int(c.allowed.size())) << l;
        }
        // With as many lines as moves, each move has its line.
        if (std::string(c.multiPv) != "1") {
            EXPECT_EQ(reported, c.allowed);
        }
    }
    EXPECT_EQ(e.quit(), 0);
}

// go mate N searches until it finds a mate in N moves or fewer, and a longer mate does
// not end it; a limit that came with it ends it too.
TEST(UciGui, GoMateSearchesUntilAMateThatNear) {
    initXboardForTests();
    struct Case {
        const char* go;
        int mateMoves;       // the last line's mate is in this many moves or fewer
        int deepestAtLeast;  // the last line's depth is at least this
    } const cases[] = {
        {"go mate 2", 2, 0},
        {"go mate 3", 3, 0},
        // The mate in two is found, but the search goes on to its depth limit.
        {"go mate 1 depth 9", 2, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.go);
        EngineProcess e;
        ASSERT_TRUE(startUci(e));
        e.send(std::string("position fen ") + kMateInTwo);
        e.send(c.go);
        const Bestmove b = nextBestmove(e);
        EXPECT_TRUE(legalIn(kMateInTwo, {}, b.move)) << b.move;
        const Lines lines = lineReports(b.before);
        ASSERT_FALSE(lines.empty());
        const int mate = infoNumber(lines.back(), "mate");
        EXPECT_GE(mate, 1) << lines.back();
        EXPECT_LE(mate, c.mateMoves) << lines.back();
        EXPECT_EQ(infoField(lines.back(), "pv"), b.move);
        EXPECT_GE(infoNumber(lines.back(), "depth"), c.deepestAtLeast) << lines.back();
        EXPECT_FALSE(said(b.before, "mate"));
        EXPECT_EQ(e.quit(), 0);
    }
    // No mate to find: the move time ends the search.
    EngineProcess e;
    ASSERT_TRUE(startUci(e));
    e.send("position startpos");
    e.send("go mate 1 movetime 300");
    EXPECT_TRUE(legalIn(kStartFen, {}, nextBestmove(e).move));
    EXPECT_EQ(e.quit(), 0);
}

// A fixed move time beside the own clock stays within what the clock gives a move: a
// tenth of it at the most. Alone it is searched as it is.
TEST(UciGui, AMoveTimeStaysWithinTheOwnClock) {
    EngineProcess e;
    ASSERT_TRUE(startUci(e));
    struct Case {
        const char* go;
        int atLeastMs, belowMs;  // the time of the search's last line
    } const cases[] = {
        {"go wtime 1000 btime 1000 movetime 3000", 0, 1000},
        {"go wtime 60000 btime 1000 movetime 300", 150, 3000},
        {"go movetime 300", 150, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.go);
        e.send("position startpos");
        e.send(c.go);
        const Bestmove b = nextBestmove(e);
        const Lines lines = lineReports(b.before);
        ASSERT_FALSE(lines.empty());
        const int ms = infoNumber(lines.back(), "time");
        EXPECT_GE(ms, c.atLeastMs) << lines.back();
        EXPECT_LT(ms, c.belowMs) << lines.back();
    }
    EXPECT_EQ(e.quit(), 0);
}

// MultiPV N: after every iteration the best N lines, ranked 1 to N, the best first, each
// with its own first move; never more lines than legal moves. MultiPV 1 reports as ever.
TEST(UciGui, MultiPvReportsTheBestLinesRankedAtEveryDepth) {
    struct Case {
        int multiPv;
        const char* position;
        int lines;  // per depth
    } const cases[] = {
        {3, "position startpos moves e2e4", 3},
        {5, "position fen 7k/8/8/8/8/8/8/K7[] w - - 0 1", 3},  // three legal moves
        {1, "position startpos moves e2e4", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        EngineProcess e;
        ASSERT_TRUE(startUci(e));
        e.send("setoption name MultiPV value " + std::to_string(c.multiPv));
        e.send(c.position);
        e.send("go depth 5");
        const Bestmove b = nextBestmove(e);
        const Lines lines = lineReports(b.before);
        ASSERT_FALSE(lines.empty());
        if (c.multiPv == 1) {
            for (const std::string& l : b.before) EXPECT_EQ(l.find("multipv"), std::string::npos);
            EXPECT_EQ(infoField(lines.back(), "pv"), b.move);
            EXPECT_EQ(e.quit(), 0);
            continue;
        }
        // The lines come in sets, one for each depth from 1 to 5, ranked in order.
        ASSERT_EQ(lines.size() % c.lines, 0u) << lines.back();
        std::set<int> depths;
        for (std::size_t set = 0; set < lines.size(); set += c.lines) {
            std::set<std::string> firsts;
            int previous = 100000;
            for (int k = 0; k < c.lines; ++k) {
                const std::string& l = lines[set + k];
                EXPECT_EQ(infoNumber(l, "multipv"), k + 1) << l;
                EXPECT_EQ(infoNumber(l, "depth"), infoNumber(lines[set], "depth")) << l;
                firsts.insert(infoField(l, "pv"));
                const int score = infoNumber(l, "cp");
                EXPECT_LE(score, previous) << l;
                previous = score;
            }
            EXPECT_EQ(int(firsts.size()), c.lines);
            depths.insert(infoNumber(lines[set], "depth"));
        }
        EXPECT_EQ(depths, (std::set<int>{1, 2, 3, 4, 5}));
        EXPECT_EQ(infoField(lines[lines.size() - c.lines], "pv"), b.move);
        EXPECT_EQ(e.quit(), 0);
    }
}

// The selective depth is the deepest ply the search reached, and an iteration reaches
// its own depth, even where the table answers before. The depth is that of the
// iteration searched: "go depth N" ends with depth N, however long the search took.
TEST(UciGui, DepthAndSeldepthAreThoseSearched) {
    EngineProcess e;
    ASSERT_TRUE(startUci(e));
    struct Case {
        const char* go;
        int depth;  // of the last line and the deepest; 0: any
    } const cases[] = {{"go depth 8", 8}, {"go depth 10", 10}, {"go movetime 300", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.go);
        e.send("position startpos moves e2e4");
        e.send(c.go);
        const Lines lines = lineReports(nextBestmove(e).before);
        ASSERT_FALSE(lines.empty());
        for (const std::string& l : lines) {
            EXPECT_GE(infoNumber(l, "seldepth"), infoNumber(l, "depth")) << l;
            if (c.depth) {
                EXPECT_LE(infoNumber(l, "depth"), c.depth) << l;
            }
        }
        if (c.depth) {
            EXPECT_EQ(infoNumber(lines.back(), "depth"), c.depth) << lines.back();
        }
    }
    EXPECT_EQ(e.quit(), 0);
}

// The end of the input during a search ends it: its bestmove still goes out, the last
// line, and the engine ends with status 0. "quit" ends it without one (UciSession).
TEST(UciGui, EndOfInputDuringASearchStillGivesItsBestmove) {
    initXboardForTests();
    for (const char* go : {"go movetime 1000", "go infinite", "go ponder wtime 1000 btime 1000",
                           "go depth 30", "go mate 5"}) {
        SCOPED_TRACE(go);
        EngineProcess e;
        ASSERT_TRUE(startUci(e));
        e.send("position startpos moves e2e4");
        e.send(go);
        e.closeInput();
        EXPECT_EQ(e.waitExit(), 0);
        const Lines all = e.allLines();
        ASSERT_FALSE(all.empty());
        int bestmoves = 0;
        for (const std::string& l : all) bestmoves += startsWith(l, "bestmove ");
        EXPECT_EQ(bestmoves, 1);
        ASSERT_TRUE(startsWith(all.back(), "bestmove ")) << all.back();
        EXPECT_TRUE(legalIn(kStartFen, {"e2e4"}, all.back().substr(9, all.back().find(' ', 9) - 9)))
            << all.back();
    }
}

// A long search that finds no new line says where it stands about once a second: the
// root move it searches and the figures of the search.
TEST(UciGui, ALongSearchReportsItsProgressAboutOnceASecond) {
    initXboardForTests();
    EngineProcess e;
    ASSERT_TRUE(startUci(e));
    e.send("position startpos moves e2e4");
    e.send("go infinite");
    e.readUntil("never printed", 4000);
    e.send("stop");
    const Bestmove b = nextBestmove(e);
    ASSERT_FALSE(b.move.empty());
    int currmoves = 0, figures = 0, lastMs = 0, widestGapMs = 0;
    for (const std::string& l : b.before) {
        if (startsWith(l, "info depth ") && l.find(" currmove ") != std::string::npos) {
            ++currmoves;
            EXPECT_TRUE(legalIn(kStartFen, {"e2e4"}, infoField(l, "currmove"))) << l;
            EXPECT_GE(infoNumber(l, "currmovenumber"), 1) << l;
        }
        if (startsWith(l, "info nodes ")) {
            ++figures;
            EXPECT_GE(infoNumber(l, "nps"), 0) << l;
            EXPECT_GE(infoNumber(l, "hashfull"), 0) << l;
        }
        const int ms = infoNumber(l, "time");
        if (ms < 0) continue;
        if (ms - lastMs > widestGapMs) widestGapMs = ms - lastMs;
        lastMs = ms;
    }
    EXPECT_GE(currmoves, 1);
    EXPECT_GE(figures, 1);
    // Once a second, with room for a loaded machine; the gaps were five seconds before.
    EXPECT_LT(widestGapMs, 2500);
    EXPECT_EQ(e.quit(), 0);
}

}  // namespace
