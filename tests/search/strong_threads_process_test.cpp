// The strong search on four threads in the real executable: every way to set the
// thread count (xboard's "cores", the command line, the settings file, UCI's Threads)
// and its refusals; UCI's stop and ponderhit, xboard's "?" and "force", and "quit",
// answered at once during a search on four threads, also after a command that changes
// the weights inside it; and self-play on four threads in both variants with every move
// refereed. The sanitizer builds run the engine too: a race is an error line.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "movegen/movegen.h"
#include "movegen/notation.h"
#include "protocol/engine_session.h"
#include "search/selfplay_driver.h"
#include "support.h"

namespace {

// Far more than a stop takes on a loaded machine, far less than any search here would
// run without one.
constexpr int kPromptMs = 3000;
const std::string kIni = "mw-5k.q.HollowMR.Brisk83.ini";

int hardwareThreads() {
    const unsigned n = std::thread::hardware_concurrency();
    return n ? int(n) : 1;
}
int fourOrFewer() { return hardwareThreads() < 4 ? hardwareThreads() : 4; }

void pauseMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

double msSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// Under UCI the banner goes to the error output; a sanitizer's report would follow it.
bool sanitizerQuiet(EngineProcess& e) {
    const std::string err = e.errorOutput();
    return err.find("Sanitizer") == std::string::npos &&
           err.find("runtime error") == std::string::npos;
}

// The UCI hand-shake, "isready" and the next bestmove's move ("" when none came).
bool startUci(EngineProcess& e) {
    if (!e.start()) return false;
    e.send("uci");
    bool found = false;
    e.readUntil("uciok", 20000, &found, true);
    return found;
}
bool ready(EngineProcess& e) {
    e.send("isready");
    bool found = false;
    e.readUntil("readyok", 20000, &found, true);
    return found;
}
std::string nextBestmove(EngineProcess& e, int timeoutMs) {
    bool found = false;
    const Lines lines = e.readUntil("bestmove ", timeoutMs, &found);
    if (!found) return "";
    const std::string& l = lines.back();
    const std::size_t from = l.find("bestmove ") + 9;
    return l.substr(from, l.find(' ', from) - from);
}
bool isLegal(Board& b, const std::string& text) {
    const Move m = textToMove(b, text.c_str());
    Move list[kMaxMoves];
    const int n = legalMoves(b, list);
    for (int i = 0; i < n; ++i)
        if (list[i] == m) return true;
    return false;
}

bool startStrongUci(EngineProcess& e) {
    if (!startUci(e)) return false;
    e.send("setoption name Search value strong");
    e.send("setoption name Threads value " + std::to_string(fourOrFewer()));
    return ready(e);
}

TEST(StrongThreadsProcess, UciStopAndPonderhitEndTheSearchAtOnce) {
    const struct {
        const char* go;
        const char* end;
    } cases[] = {
        {"go infinite", "stop"},
        {"go ponder wtime 2000 btime 2000", "ponderhit"},
        {"go ponder wtime 2000 btime 2000", "stop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.go) + ", " + c.end);
        EngineProcess e;
        ASSERT_TRUE(startStrongUci(e));
        e.send("position startpos moves e2e4");
        e.send(c.go);
        bool found = false;
        e.readUntil("info depth ", 20000, &found);
        EXPECT_TRUE(found);
        pauseMs(300);
        e.send("isready");
        const Lines during = e.readUntil("readyok", 20000, &found, true);
        EXPECT_TRUE(found);
        for (const std::string& l : during) EXPECT_FALSE(startsWith(l, "bestmove")) << l;
        const auto sent = std::chrono::steady_clock::now();
        e.send(c.end);
        const std::string move = nextBestmove(e, kPromptMs);
        EXPECT_LT(msSince(sent), kPromptMs);
        static Board board;
        initEngineForTests();
        setUpFen(board, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR[] b KQkq - 0 1");
        EXPECT_TRUE(isLegal(board, move)) << move;
        EXPECT_TRUE(ready(e));
        EXPECT_EQ(e.quit(), 0);
        EXPECT_TRUE(sanitizerQuiet(e)) << e.errorOutput();
    }
}

// "quit" in the middle of a search on four threads: gone at once, with status 0.
TEST(StrongThreadsProcess, QuitEndsTheSearchAtOnce) {
    const struct {
        const char* name;
        bool uci;
        Lines lines;
        const char* sign;  // a line of the running search
    } cases[] = {
        {"uci go infinite", true, {"position startpos", "go infinite"}, "info depth "},
        {"xboard analysis", false, {"search strong", "variant crazyhouse", "post", "analyze"}, " "},
        {"xboard own search",
         false,
         {"search strong", "variant crazyhouse", "post", "time 360000", "otim 360000", "go"},
         " "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineProcess e;
        if (c.uci) {
            ASSERT_TRUE(startStrongUci(e));
        } else {
            ASSERT_TRUE(e.start());
            e.send("xboard");
            e.send("cores " + std::to_string(fourOrFewer()));
        }
        for (const std::string& l : c.lines) e.send(l);
        pauseMs(500);
        const auto sent = std::chrono::steady_clock::now();
        EXPECT_EQ(e.quit(kPromptMs), 0);
        EXPECT_LT(msSince(sent), kPromptMs);
        EXPECT_TRUE(c.uci ? sanitizerQuiet(e) : e.errorOutput().empty()) << e.errorOutput();
    }
}

// The engine's own search on four threads, then commands inside it: the weights change
// (the helpers stop first), then "?" plays the move at once, or "force" ends the search
// without one.
TEST(StrongThreadsProcess, XboardMoveNowAndForceEndTheSearchAtOnce) {
    const struct {
        const char* name;
        Lines inside;
        int moves;
    } cases[] = {
        {"move now", {"?"}, 1},
        {"weights, then move now", {"nvalue 310", "qvalue 1000", "?"}, 1},
        {"force", {"force"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineSession e;
        ASSERT_TRUE(e.start());
        e.send({"xboard", "cores " + std::to_string(fourOrFewer()), "search strong",
                "variant crazyhouse", "time 360000", "otim 360000", "go"});
        pauseMs(500);
        const Lines before = e.sync();
        for (const std::string& l : before) EXPECT_FALSE(startsWith(l, "move ")) << l;
        const auto sent = std::chrono::steady_clock::now();
        e.send(c.inside);
        const Lines after = e.sync();
        EXPECT_LT(msSince(sent), kPromptMs);
        int moves = 0;
        for (const std::string& l : after) moves += startsWith(l, "move ");
        EXPECT_EQ(moves, c.moves);
        pauseMs(300);
        for (const std::string& l : e.sync()) EXPECT_FALSE(startsWith(l, "move ")) << l;
        e.finish();
        EXPECT_EQ(e.process.errorOutput(), "");
    }
}

// Every path to the thread count takes 1 to the hardware's threads and refuses the rest
// with one error line; a search follows on the threads set.
TEST(StrongThreadsProcess, EveryPathSetsTheThreadsAndRefusesOtherNumbers) {
    const std::string n = std::to_string(fourOrFewer());
    const std::string refusal =
        "Error (cores): use 1 to " + std::to_string(hardwareThreads()) + ", not ";
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string settings;
        Lines lines;
        std::string error;  // "" for none
    } cases[] = {
        {"protocol command", {}, "", {"cores " + n}, ""},
        {"command line", {"-cores", n}, "", {}, ""},
        {"settings file", {}, "cores " + n + "\n", {}, ""},
        {"none", {}, "", {"cores 0"}, refusal + "0"},
        {"too many",
         {},
         "",
         {"cores " + std::to_string(hardwareThreads() + 1)},
         refusal + std::to_string(hardwareThreads() + 1)},
        {"a word", {}, "", {"cores many"}, refusal + "many"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineSession e;
        EngineProcess::Options options;
        options.directory = makeTemporaryDirectory();
        options.args = c.args;
        if (!c.settings.empty())
            std::ofstream(options.directory + "/" + kIni, std::ios::binary) << c.settings;
        ASSERT_TRUE(e.start(options));
        e.send({"xboard"});
        e.upTo("tellics gameend4");
        e.send(c.lines);
        const Lines lines = e.sync();
        EXPECT_EQ(lines, c.error.empty() ? Lines{} : Lines{c.error});
        e.send({"search strong", "variant crazyhouse", "sd 5", "go"});
        EXPECT_NE(e.nextMove(), "");
        e.finish();
        EXPECT_EQ(e.process.errorOutput(), "");
    }
    EngineProcess u;
    ASSERT_TRUE(startUci(u));
    for (const std::string& v : {std::string("0"), std::to_string(hardwareThreads() + 1)}) {
        u.send("setoption name Threads value " + v);
        bool found = false;
        EXPECT_EQ(u.readUntil("info string", 20000, &found).back(),
                  "info string Threads takes 1 to " + std::to_string(hardwareThreads()) +
                      ", not \"" + v + "\"");
    }
    EXPECT_EQ(u.quit(), 0);
}

// The end of the input inside a UCI search on four threads: its bestmove goes out, last,
// and the engine ends with status 0.
TEST(StrongThreadsProcess, EndOfInputStillGivesTheBestmove) {
    EngineProcess e;
    ASSERT_TRUE(startStrongUci(e));
    e.send("position startpos moves e2e4");
    e.send("go infinite");
    bool found = false;
    e.readUntil("info depth ", 20000, &found);
    EXPECT_TRUE(found);
    pauseMs(300);
    e.closeInput();
    EXPECT_EQ(e.waitExit(kPromptMs), 0);
    const Lines all = e.allLines();
    ASSERT_FALSE(all.empty());
    EXPECT_TRUE(startsWith(all.back(), "bestmove ")) << all.back();
    EXPECT_TRUE(sanitizerQuiet(e)) << e.errorOutput();
}

// Analysis on four threads: lines come, a move made in it starts the analysis of the new
// position, "exit" ends it, and no line follows.
TEST(StrongThreadsProcess, AnalysisFollowsTheMovesAndEndsAtExit) {
    EngineSession e;
    ASSERT_TRUE(e.start());
    e.send({"xboard", "cores " + std::to_string(fourOrFewer()), "search strong",
            "variant crazyhouse", "post", "analyze"});
    pauseMs(500);
    EXPECT_GT(countThinking(e.sync()), 0);
    e.send({"e2e4"});
    pauseMs(500);
    const Lines after = e.sync();
    EXPECT_GT(countThinking(after), 0);
    // The last line is the new analysis': the pawn has left e2, no line of it holds e2e4.
    std::string last;
    for (const std::string& l : after)
        if (isThinkingLine(l)) last = l;
    EXPECT_EQ(last.find(" e2e4"), std::string::npos) << last;
    e.send({"exit"});
    e.sync();
    pauseMs(300);
    EXPECT_EQ(countThinking(e.sync()), 0);
    e.finish();
    EXPECT_EQ(e.process.errorOutput(), "");
}

// Slowed by a sanitizer, two engines pondering on four threads each while the other
// thinks would leave the thinker too little of a small machine for a 3-second game: there
// they think only on their own time (the pondering on four threads has its test above).
TEST(StrongThreadsSelfPlay, CrazyhouseGamesOnFourThreads) {
    std::vector<std::string> setup = {"search strong", "cores " + std::to_string(fourOrFewer())};
#ifdef MARROWICK_SANITIZED
    setup.push_back("easy");
#endif
    selfPlay(false, setup);
}
TEST(StrongThreadsSelfPlay, BughouseGamesOnFourThreadsWithHoldingsFedByTheDriver) {
    selfPlay(true, {"search strong", "cores " + std::to_string(fourOrFewer())}, 30);
}

}  // namespace
