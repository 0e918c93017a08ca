// The UCI front end through the real executable, as a UCI interface drives it: the
// hand-shake without a banner, a game of the engine against itself with drops whose
// every move the engine's own generator finds legal, a timed move, "stop" and
// "isready" during a search, pondering, set-ups with holdings and promoted pieces,
// and malformed lines answered with "info string".
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "movegen/movegen.h"
#include "position/board.h"
#include "protocol/engine_process.h"
#include "protocol/xboard_fixture.h"
#include "search/gameboard.h"
#include "support.h"
#include "uci/uci.h"
#include "uci/uci_session.h"

namespace {

// The Threads option reaches up to the machine's hardware threads.
std::string threadsOption() {
    const unsigned n = std::thread::hardware_concurrency();
    return "option name Threads type spin default 1 min 1 max " + std::to_string(n ? n : 1);
}

TEST(UciSession, AnswersUciWithIdentityAndOptionsAndNoBanner) {
    EngineProcess e;
    EngineProcess::Options options;
    options.directory = makeTemporaryDirectory();
    ASSERT_FALSE(options.directory.empty());
    // The settings file's replies must not reach the interface either.
    {
        FILE* f = std::fopen((options.directory + "/mw-5k.q.HollowMR.Brisk83.ini").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("xyzzy\nsd 40\n", f);
        std::fclose(f);
    }
    Lines hello;
    ASSERT_TRUE(startUci(e, &hello, options));
    EXPECT_EQ(
        hello,
        (Lines{"id name Marrowick 5k.q.HollowMR.Brisk83", "id author the Marrowick developers",
               "option name UCI_Variant type combo default crazyhouse var crazyhouse",
               "option name Hash type spin default 16 min 16 max 4095",
               "option name Ponder type check default false",
               "option name MultiPV type spin default 1 min 1 max 64",
               "option name Search type combo default classic var classic var strong",
               "option name Evaluation type combo default strong var classic var strong",
               threadsOption(), "uciok"}));
    EXPECT_TRUE(ready(e));
    e.send("ucinewgame");
    e.send("position startpos");
    e.send("go depth 2");
    const Bestmove b = nextBestmove(e);
    EXPECT_FALSE(b.move.empty());
    for (const std::string& line : b.before) EXPECT_TRUE(startsWith(line, "info ")) << line;
    EXPECT_EQ(e.quit(), 0);
    // The banner and the settings file's replies went to standard error.
    EXPECT_NE(e.errorOutput().find(" Marrowick 5k.q.HollowMR.Brisk83 "), std::string::npos);
    EXPECT_NE(e.errorOutput().find("Illegal move: xyzzy"), std::string::npos);
    EXPECT_NE(e.errorOutput().find("Error (out of range): sd"), std::string::npos);
    const Lines all = e.allLines();
    for (const std::string& line : all)
        EXPECT_TRUE(startsWith(line, "id ") || startsWith(line, "option ") || line == "uciok" ||
                    line == "readyok" || startsWith(line, "info ") || startsWith(line, "bestmove "))
            << line;
}

// The engine plays both sides, a move at a time from the whole game's move list, as an
// interface sends it; each move must be legal by the engine's own generator.
TEST(UciSession, PlaysAGameAgainstItselfWithDrops) {
    initXboardForTests();
    EngineProcess e;
    ASSERT_TRUE(startUci(e));
    e.send("ucinewgame");
    static Board b;  // the reset reads the board it resets: never one of stack garbage
    newGame(b);
    selectCrazyhouse(b);
    std::string moves;
    int drops = 0, plies = 0;
    bool ended = false;
    for (; plies < 120; ++plies) {
        e.send("position startpos" + (moves.empty() ? "" : " moves" + moves));
        e.send(plies % 2 ? "go depth 3" : "go movetime 40");
        const Bestmove best = nextBestmove(e);
        ASSERT_FALSE(best.move.empty()) << "no bestmove after" << moves;
        Move list[kMaxMoves];
        if (legalMoves(b, list) == 0) {
            EXPECT_EQ(best.move, "0000");
            ended = true;
            break;
        }
        const Move m = legalMoveOf(b, best.move);
        ASSERT_TRUE(isMove(m)) << best.move << " is not legal after" << moves;
        if (!best.ponder.empty()) {
            Board after;
            copyBoard(b, after);
            makeMove(after, m);
            EXPECT_TRUE(isMove(legalMoveOf(after, best.ponder)))
                << best.ponder << " after" << moves;
        }
        drops += best.move[1] == '@';
        makeMove(b, m);
        moves += " " + best.move;
    }
    EXPECT_GT(drops, 0);
    EXPECT_TRUE(ended || plies == 120);
    EXPECT_EQ(e.quit(), 0);
}

TEST(UciSession, MovetimeReturnsABestmove) {
    EngineProcess e;
    ASSERT_TRUE(startUci(e));
    e.send("position startpos moves e2e4 e7e5");
    const auto start = std::chrono::steady_clock::now();
    e.send("go movetime 300");
    const Bestmove b = nextBestmove(e);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    EXPECT_FALSE(b.move.empty());
    EXPECT_LT(ms, 10000);  // generous: the test times nothing
    std::string last;      // the last line of the search
    for (const std::string& l : b.before)
        if (startsWith(l, "info depth ")) last = l;
    EXPECT_NE(last.find(" seldepth "), std::string::npos) << last;
    EXPECT_NE(last.find(" score cp "), std::string::npos) << last;
    EXPECT_NE(last.find(" nodes "), std::string::npos) << last;
    EXPECT_NE(last.find(" nps "), std::string::npos) << last;
    EXPECT_NE(last.find(" pv " + b.move), std::string::npos) << last;
    EXPECT_EQ(e.quit(), 0);
}

// "go infinite" and "go ponder" search until told: isready is answered during the
// search, and bestmove comes only after stop (or ponderhit).
TEST(UciSession, InfiniteAndPonderSearchesWaitForStopOrPonderhit) {
    struct Case {
        const char* go;
        const char* end;
    } const cases[] = {
        {"go infinite", "stop"},
        {"go ponder wtime 2000 btime 2000", "ponderhit"},
        {"go ponder wtime 2000 btime 2000", "stop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.go) + ", " + c.end);
        EngineProcess e;
        ASSERT_TRUE(startUci(e));
        e.send("position startpos moves e2e4");
        e.send(c.go);
        bool found = false;
        e.readUntil("info depth ", 20000, &found);
        EXPECT_TRUE(found);
        e.send("isready");
        Lines lines = e.readUntil("readyok", 20000, &found, true);
        EXPECT_TRUE(found);
        for (const std::string& l : lines) EXPECT_FALSE(startsWith(l, "bestmove")) << l;
        e.send(c.end);
        const Bestmove b = nextBestmove(e);
        EXPECT_FALSE(b.move.empty());
        EXPECT_TRUE(ready(e));
        EXPECT_EQ(e.quit(), 0);
    }
}

TEST(UciSession, QuitEndsASearchAtOnce) {
    EngineProcess e;
    ASSERT_TRUE(startUci(e));
    e.send("go infinite");
    bool found = false;
    e.readUntil("info depth ", 20000, &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(e.quit(), 0);
    for (const std::string& l : e.allLines()) EXPECT_FALSE(startsWith(l, "bestmove")) << l;
}

// Set-ups with holdings and promoted pieces: the engine finds the drop that mates, and a
// position without a legal move gets "bestmove 0000".
TEST(UciSession, SetUpsWithHoldingsAndPromotedPieces) {
    struct Case {
        const char* position;
        const char* go;
        const char* bestmove;  // how the bestmove line begins
        bool mate;             // the last info line scores "mate 1"
    } const cases[] = {
        // A rook from the hand mates on the back rank; a promoted knight stands by.
        {"fen 7k/6pp/8/8/8/2N~5/8/K7[R] w - - 0 1", "go depth 2", "bestmove R@", true},
        // The same with the holdings as a ninth rank.
        {"fen 7k/6pp/8/8/8/2N~5/8/K7/R w - - 0 1", "go depth 2", "bestmove R@", true},
        // The drop made by the move list: Black is mated.
        {"fen 7k/6pp/8/8/8/2N~5/8/K7[R] w - - 0 1 moves R@e8", "go depth 1", "bestmove 0000",
         false},
    };
    EngineProcess e;
    ASSERT_TRUE(startUci(e));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        e.send(std::string("position ") + c.position);
        e.send(c.go);
        bool found = false;
        const Lines lines = e.readUntil("bestmove ", 20000, &found);
        ASSERT_TRUE(found);
        EXPECT_TRUE(startsWith(lines.back(), c.bestmove)) << lines.back();
        std::string lastInfo;
        for (const std::string& l : lines) {
            EXPECT_FALSE(startsWith(l, "info string position")) << l;
            if (startsWith(l, "info depth ")) lastInfo = l;
        }
        if (c.mate) {
            EXPECT_NE(lastInfo.find(" score mate 1 "), std::string::npos) << lastInfo;
        }
    }
    EXPECT_EQ(e.quit(), 0);
}

TEST(UciSession, MalformedLinesAreAnsweredWithInfoString) {
    struct Case {
        const char* line;
        const char* reason;  // part of the info string
    } const cases[] = {
        {"position", "position needs startpos or fen"},
        {"position fen 8/8/8 w - - 0 1", "bad FEN"},
        {"position startpos moves e2e5", "illegal move e2e5; the moves before it stand"},
        {"go wtime abc depth 1", "go: wtime needs a number, not \"abc\""},
        {"go depth 0", "go: depth takes 1 to 30; 0 is taken as 1"},
        {"go nodes -5 depth 1", "go: nodes takes 1"},
        {"go mate 0 depth 1", "go: mate takes 1 to 999; 0 is taken as 1"},
        {"go searchmoves e2e5 d2d4 depth 1", "go: searchmoves: e2e5 is not a legal move"},
        {"setoption", "setoption needs \"name NAME [value VALUE]\""},
        {"setoption name Hash value 1", "Hash takes 16 to 4095 MiB; 1 is refused"},
        {"setoption name Hash value lots", "Hash needs a number of MiB, not \"lots\""},
        {"setoption name UCI_Variant value bughouse", "UCI_Variant bughouse is not played"},
        {"setoption name Ponder value maybe", "Ponder is true or false"},
        {"setoption name MultiPV value 0", "MultiPV takes 1 to 64, not \"0\""},
        {"setoption name Contempt value 20", "no option \"Contempt\""},
        {"xyzzy plugh", "unknown command \"xyzzy\""},
    };
    EngineProcess e;
    ASSERT_TRUE(startUci(e));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        e.send(c.line);
        Lines lines;
        // A go that was answered with info string still searches.
        if (startsWith(c.line, "go ")) {
            const Bestmove b = nextBestmove(e);
            EXPECT_FALSE(b.move.empty());
            lines = b.before;
        }
        e.send("isready");
        bool found = false;
        const Lines rest = e.readUntil("readyok", 20000, &found, true);
        lines.insert(lines.end(), rest.begin(), rest.end());
        ASSERT_TRUE(found);
        bool said = false;
        for (const std::string& l : lines)
            said = said || (startsWith(l, "info string ") && l.find(c.reason) != std::string::npos);
        EXPECT_TRUE(said) << (lines.empty() ? "" : lines[0]);
    }
    // Options in range are taken without a word.
    e.send("setoption name Hash value 32");
    e.send("setoption name UCI_Variant value crazyhouse");
    e.send("setoption name Ponder value true");
    e.send("setoption name MultiPV value 64");
    e.send("isready");
    bool found = false;
    EXPECT_EQ(e.readUntil("readyok", 20000, &found, true), Lines{"readyok"});
    EXPECT_EQ(e.quit(), 0);
}

// A line too long for the xboard ring: a long game in one "position" line.
TEST(UciSession, TakesAWholeLongGameInOneLine) {
    EngineProcess e;
    ASSERT_TRUE(startUci(e));
    std::string line = "position startpos moves";
    for (int i = 0; i < 150; ++i)
        line += i % 2 ? (i % 4 == 1 ? " g8f6" : " f6g8") : (i % 4 == 0 ? " g1f3" : " f3g1");
    ASSERT_GT(line.size(), 600u);
    e.send(line);
    e.send("go depth 2");
    const Bestmove b = nextBestmove(e);
    EXPECT_FALSE(b.move.empty());
    for (const std::string& l : b.before) EXPECT_FALSE(startsWith(l, "info string")) << l;
    EXPECT_EQ(e.quit(), 0);
}

}  // namespace
