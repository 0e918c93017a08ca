#include "search/reporter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eval/params.h"
#include "search/control.h"
#include "search/search.h"
#include "search/worker.h"
#include "support.h"

namespace {

// A front end of its own: it keeps what the search reports and prints nothing.
struct Received {
    std::vector<ThinkingReport> lines;
    std::vector<int> linePlies;  // the search board's moves made at each line
    std::vector<FoundMoveReport> found;
    int others = 0;
    Move move = kNoMove;  // what rootSearch returned
    int score = 0;
};
Received received;
int rootPlies = 0;

const SearchReporter kRecorder = {
    [](const ThinkingReport& r) {
        received.lines.push_back(r);
        received.linePlies.push_back(r.after->historyIndex - rootPlies);
    },
    [](const StatusReport&) { ++received.others; },
    [] { ++received.others; },
    [](int, int, Move) { ++received.others; },
    [](const FoundMoveReport& r) { received.found.push_back(r); },
    [](Move, int, int, int) { ++received.others; },
    [] { ++received.others; },
};

class Reporter : public ::testing::Test {
   protected:
    void SetUp() override {
        initEngineForTests();
        ensureHashTables();
        ttClear();
        saved = searchReporter;
        searchReporter = kRecorder;
        // An analysis at its depth limit waits for a command: here one comes at once.
        savedHooks = searchHooks;
        searchHooks.waitForInput = [] {};
        received = Received{};
        searchWorker().stop = control.searchAgain = control.moveNow = 0;
        control.analyzeMode = control.forceMode = 0;
    }
    void TearDown() override {
        searchReporter = saved;
        searchHooks = savedHooks;
        personality.sd = 0;
    }
    SearchReporter saved{};
    SearchHooks savedHooks{};
};

// The search hands its results to the front end that is set, and writes nothing itself.
std::string search(bool analysis) {
    setUpFen(gameBoard, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R[] w KQkq - 2 3");
    GameClock clock;  // a new game's clocks, the engine to move
    clock.engine = gameBoard.sideToMove;
    copyBoard(gameBoard, searchWorker().board);
    rootPlies = searchWorker().board.historyIndex;
    searchWorker().state.searchNodes = searchWorker().state.quiesceNodes = searchWorker().ttHits =
        ttFreshStores = 0;
    personality.sd = analysis ? 10 : 6;  // analysis deep enough for lines of several moves
    control.analyzeMode = analysis;
    Move move;
    int score;
    testing::internal::CaptureStdout();
    searchPrepared(searchWorker(), interfaceLimits(searchWorker().board, clock), move, score);
    received.move = move;
    received.score = score;
    control.analyzeMode = 0;
    return testing::internal::GetCapturedStdout();
}

// The found move carries the search's own figures.
TEST_F(Reporter, TheFoundMoveWithTheSearchFigures) {
    EXPECT_EQ(search(false), "");
    ASSERT_EQ(received.found.size(), 1u);
    const FoundMoveReport& f = received.found[0];
    EXPECT_EQ(f.move, received.move);
    EXPECT_EQ(f.score, received.score);
    EXPECT_EQ(f.iterations, searchWorker().state.iterationNumber - 1);
    EXPECT_EQ(f.nodes, searchWorker().state.searchNodes);
    EXPECT_EQ(f.quiesces, searchWorker().state.quiesceNodes);
    EXPECT_EQ(f.ttHits, searchWorker().ttHits);
    EXPECT_EQ(f.percentFull, ttPercentFull());
    EXPECT_GE(f.elapsedMs, 0);
    EXPECT_EQ(received.others, 0);
}

// Analysis posts every line (no 20 ms spacing), each with the search board standing
// after the line's reported moves, and no found move.
TEST_F(Reporter, AnalysisLinesWithTheBoardAfterTheirMoves) {
    EXPECT_EQ(search(true), "");
    EXPECT_TRUE(received.found.empty());
    ASSERT_GE(received.lines.size(), 9u);
    int longest = 0;
    for (std::size_t i = 0; i < received.lines.size(); ++i) {
        const ThinkingReport& r = received.lines[i];
        EXPECT_EQ(r.shownMoves, r.lineLength < 9 ? r.lineLength : 9);
        EXPECT_EQ(received.linePlies[i], r.shownMoves);
        EXPECT_EQ(r.after, &searchWorker().board);
        EXPECT_FALSE(r.crazyhouseEnd);
        if (r.shownMoves > longest) longest = r.shownMoves;
    }
    EXPECT_GE(longest, 4);
    EXPECT_EQ(received.lines.back().score, received.score);
    EXPECT_EQ(searchWorker().board.historyIndex, rootPlies);  // every line taken back
}

}  // namespace
