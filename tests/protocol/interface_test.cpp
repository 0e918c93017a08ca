// The engine as an interface sees it: XBoard reads the engine's output line by line,
// split at line feeds only; in analysis it sends "." every few seconds to ask for a
// status update; before every "go" it sends the engine's clock and its opponent's.
// These tests replay what XBoard sends and read the answers the way it reads them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "protocol/engine_process.h"
#include "protocol/protocol.h"
#include "protocol/xboard_fixture.h"
#include "search/search.h"
#include "search/worker.h"
#include "support.h"

namespace {

using Lines = std::vector<std::string>;

const std::string kTablesLine =
    "Created 16777216 byte transposition table and 4194304 byte learn table.";
// Both sides hold a pawn; White to move with castling still open.
const std::string kPosition =
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R[Pp] w KQkq - 4 5";

// The iteration of a thinking line as an interface parses it (iteration, score, time,
// nodes, then the moves); 0 for any other line.
int iterationOf(const std::string& line) {
    int iteration = 0, score, centis, nodes, end = 0;
    if (std::sscanf(line.c_str(), "%d %d %d %d %n", &iteration, &score, &centis, &nodes, &end) !=
            4 ||
        end == 0)
        return 0;
    return iteration;
}

// Reads lines until a thinking line of at least the given iteration; all lines read.
Lines readUntilIteration(EngineProcess& e, int iteration, bool* reached) {
    Lines read;
    *reached = false;
    for (bool found = true; found && !*reached;) {
        Lines more = e.readUntil("", 20000, &found);
        for (const std::string& line : more) {
            read.push_back(line);
            *reached = *reached || iterationOf(line) >= iteration;
        }
    }
    return read;
}

// The analysis session XBoard runs for a position set up with holdings, with its
// status request, a move, a take-back and the end of the analysis.
TEST(XboardAnalysis, EveryPostIsAWholeLineAndTheStatusRequestIsNoMove) {
    EngineProcess e;
    ASSERT_TRUE(e.start());
    e.readUntil(kTablesLine);
    for (const std::string& line :
         {std::string("xboard"), std::string("protover 2"), std::string("new"),
          std::string("variant crazyhouse"), std::string("level 40 5 0"), std::string("post"),
          std::string("hard"), std::string("force"), "setboard " + kPosition,
          std::string("analyze")})
        e.send(line);
    bool reached = false;
    // The first iterations come a few milliseconds apart: on a console each overwrote
    // the one before; an interface must get every one of them.
    Lines seen = readUntilIteration(e, 8, &reached);
    ASSERT_TRUE(reached);
    int iterationsSeen = 0;
    for (const std::string& line : seen)
        if (iterationOf(line) > 0) ++iterationsSeen;
    EXPECT_GE(iterationsSeen, 8);

    e.send(".");
    e.send("P@d5");  // the analysis goes on for Black
    Lines more = readUntilIteration(e, 6, &reached);
    EXPECT_TRUE(reached);
    seen.insert(seen.end(), more.begin(), more.end());
    e.send("undo");
    e.send("e1g1");
    e.send("exit");
    more = e.sync();
    seen.insert(seen.end(), more.begin(), more.end());
    for (const std::string& line : seen) {
        EXPECT_EQ(line.find('\r'), std::string::npos) << line;
        EXPECT_NE(line.rfind("Illegal move", 0), 0u) << line;
        EXPECT_NE(line.rfind("Error", 0), 0u) << line;
    }
    // Out of analysis the engine only follows moves: Black's reply is taken silently
    // and nothing is searched any more.
    e.send("e8g8");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(e.sync(), Lines{});
    EXPECT_EQ(e.quit(), 0);
}

// The same two line ends inside the engine: a quick analysis post and the status
// line, which end in a carriage return for a console user.
class InterfaceLineEnds : public ::testing::Test {
   protected:
    void SetUp() override {
        initXboardForTests();
        copyBoard(gameBoard, searchWorker().board);
        control.analyzeMode = 1;
        searchWorker().stop = 0;
        searchWorker().state.iterationNumber = 5;
        searchWorker().state.pvTable[0][0] = makeMoveWord(sq("g1"), sq("f3"), kKnight);
        searchWorker().state.pvLength[0] = 1;
        searchWorker().state.plyMoveLists[0][0] = searchWorker().state.pvTable[0][0];
        searchWorker().state.rootMoveIndex = 0;
    }
    void TearDown() override { control.analyzeMode = xboardMode = 0; }

    static std::string quickPost() {
        searchWorker().time.lastPostTime = nowMs();
        testing::internal::CaptureStdout();
        postThinking(searchWorker(), 30);
        return testing::internal::GetCapturedStdout();
    }
    static std::string status() {
        searchWorker().time.searchStartTime = nowMs() - 10000;
        searchWorker().time.lastStatusTime = searchWorker().time.lastPostTime =
            searchWorker().time.searchStartTime + 300;
        testing::internal::CaptureStdout();
        postStatus(searchWorker());
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(InterfaceLineEnds, LineFeedsUnderAnInterfaceCarriageReturnsOnAConsole) {
    struct {
        int xboard;
        char end;
    } cases[] = {{0, '\r'}, {1, '\n'}};
    for (const auto& c : cases) {
        xboardMode = c.xboard;
        const std::string post = quickPost(), line = status();
        ASSERT_FALSE(post.empty());
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(post.back(), c.end) << "xboard " << c.xboard << ": " << post;
        EXPECT_EQ(line.back(), c.end) << "xboard " << c.xboard << ": " << line;
        EXPECT_NE(line.find("searching: g1f3 .."), std::string::npos) << line;
        // Only the last character differs.
        EXPECT_EQ(post.find_first_of("\r\n"), post.size() - 1) << post;
    }
}

std::string run(const std::string& line) {
    testing::internal::CaptureStdout();
    handleCommand(line.c_str());
    return testing::internal::GetCapturedStdout();
}

// XBoard starts every game with "new", "variant" and "force" (the engine then holds
// Black), and hands the engine its side with "time", "otim" and "go". The engine's
// clock must be the one it plays with, whichever colour "go" gives it.
TEST(XboardClocks, TimeBeforeGoBelongsToTheColourGoHandsTheEngine) {
    struct {
        const char* name;
        std::vector<std::string> moves;  // played in force mode before the clocks
        Colour engine;
    } cases[] = {{"the engine takes White at the start", {}, kWhite},
                 {"the engine keeps Black", {"e2e4"}, kBlack},
                 {"the engine takes White in the middle of a game", {"e2e4", "e7e5"}, kWhite}};
    initXboardForTests();
    ensureHashTables();
    for (const auto& c : cases) {
        for (const char* line : {"new", "variant crazyhouse", "force"}) run(line);
        for (const std::string& move : c.moves) EXPECT_EQ(run(move), "") << c.name;
        run("time 300");
        run("otim 5900");
        run("go");
        EXPECT_EQ(gameClock.engine, c.engine) << c.name;
        EXPECT_EQ(gameClock.ms[c.engine], 3000) << c.name;
        EXPECT_EQ(gameClock.ms[opposite(c.engine)], 59000) << c.name;
        // The next clocks arrive with the engine's colour settled.
        run("time 250");
        run("otim 5800");
        EXPECT_EQ(gameClock.ms[c.engine], 2500) << c.name;
        EXPECT_EQ(gameClock.ms[opposite(c.engine)], 58000) << c.name;
    }
    run("force");
    gameActive = control.forceMode = 0;
    searchWorker().stop = control.searchAgain = control.moveNow = 0;
}

}  // namespace
