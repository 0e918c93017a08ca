// The search's thinking posts as the core sees them: when a line is reported and what
// the report carries (the front ends' formats are tested with them).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "search/control.h"
#include "search/search.h"
#include "search/worker.h"
#include "support.h"

namespace {

class ThinkingPosts : public ::testing::Test {
   protected:
    void SetUp() override {
        initEngineForTests();
        SearchWorker& w = searchWorker();
        copyBoard(gameBoard, w.board);
        control.analyzeMode = w.stop = 0;
        w.state.decisiveMoveNumber = 0;
        w.state.iterationNumber = 5;
        w.state.searchNodes = 1234;
    }
    void TearDown() override {
        control.analyzeMode = searchWorker().stop = 0;
        selectCrazyhouse(searchWorker().board);
    }
    // A line of n knight moves out and back from the start position.
    void setLine(int n) {
        const Move shuffle[4] = {
            makeMoveWord(sq("g1"), sq("f3"), kKnight), makeMoveWord(sq("g8"), sq("f6"), kKnight),
            makeMoveWord(sq("f3"), sq("g1"), kKnight), makeMoveWord(sq("f6"), sq("g8"), kKnight)};
        for (int i = 0; i < n; ++i) searchWorker().state.pvTable[0][i] = shuffle[i % 4];
        searchWorker().state.pvLength[0] = n;
    }
};

// A line is reported unless the last one went out less than 20 ms ago (analysis and
// bughouse report it all the same); at most nine of its moves are shown, the whole
// line is carried, and the board is left as it was.
TEST_F(ThinkingPosts, WhenALineIsReportedAndWhatItCarries) {
    const struct {
        const char* name;
        int length, ageMs;
        bool analysis, bughouseStopped;
        std::int64_t nodes;
        int reports, shown;
    } cases[] = {
        {"short line", 3, 1000, false, false, 1234, 1, 3},
        {"long line", 12, 1000, false, false, 1234, 1, 9},
        {"too soon", 2, 0, false, false, 1234, 0, 0},
        {"too soon, analysis", 2, 0, true, false, 1234, 1, 2},
        {"bughouse, stopped", 1, 1000, false, true, 1234, 1, 1},
        {"beyond 32 bits", 1, 1000, false, false, 5000000000, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SearchWorker& w = searchWorker();
        setLine(c.length);
        control.analyzeMode = c.analysis;
        w.stop = c.bughouseStopped;
        if (c.bughouseStopped) selectBughouse(w.board);
        w.state.searchNodes = c.nodes;
        w.time.lastPostTime = nowMs() - c.ageMs;
        installCoreTestHooks();
        testing::internal::CaptureStdout();
        postThinking(w, 42);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(w.board.historyIndex, 1);
        ASSERT_EQ(reportLog.thinking, c.reports);
        if (c.reports == 1) {
            const ThinkingReport& r = reportLog.lastThinking;
            EXPECT_EQ(r.iteration, 5);
            EXPECT_EQ(r.score, 42);
            EXPECT_EQ(r.nodes, c.nodes);
            EXPECT_EQ(r.lineLength, c.length);
            EXPECT_EQ(r.shownMoves, c.shown);
            for (int i = 0; i < c.length; ++i)
                EXPECT_EQ(r.line[i], w.state.pvTable[0][i]) << "move " << i;
        }
        selectCrazyhouse(w.board);
        control.analyzeMode = w.stop = 0;
    }
}

// The analysis status goes out only once a line was posted later than 200 ms after
// the search began.
TEST_F(ThinkingPosts, StatusOnlyAfterAPostLaterThanTheStart) {
    SearchWorker& w = searchWorker();
    const Move e4 = makeMoveWord(sq("e2"), sq("e4"), kPawn);
    w.state.plyMoveLists[0][0] = e4;
    w.state.rootMoveIndex = 0;
    w.time.searchStartTime = nowMs() - 10000;
    w.time.lastStatusTime = w.time.searchStartTime + 100;
    installCoreTestHooks();
    postStatus(w);
    EXPECT_EQ(reportLog.status, 0);
    w.time.lastStatusTime = w.time.searchStartTime + 300;
    w.time.lastPostTime = w.time.lastStatusTime;
    testing::internal::CaptureStdout();
    postStatus(w);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(reportLog.status, 1);
}

}  // namespace
