#include <gtest/gtest.h>

#include <utility>

#include "eval/params.h"
#include "platform/platform.h"
#include "search/search.h"
#include "search/worker.h"
#include "support.h"

namespace {

class Timing : public ::testing::Test {
   protected:
    GameClock clock;  // the interface's clocks, as a front end keeps them
    void SetUp() override {
        initEngineForTests();
        copyBoard(gameBoard, searchWorker().board);
        clock.engine = kBlack;
        personality.sd = 0;
        control.analyzeMode = 0;
        searchTime.movesPerSession = searchTime.incrementMs = searchTime.fixedMoveMs = 0;
    }
    void TearDown() override {
        personality.sd = 0;
        control.analyzeMode = 0;
        searchTime.movesPerSession = searchTime.incrementMs = searchTime.fixedMoveMs = 0;
    }
    // The allotment for the engine (Black) with these clocks, the game at historyIndex.
    double allot(int own, int opp, int history = 1) {
        clock.ms[kBlack] = own;
        clock.ms[kWhite] = opp;
        searchWorker().board.historyIndex = history;
        searchWorker().limits = interfaceLimits(searchWorker().board, clock);
        allotTime(searchWorker());
        return searchWorker().time.timeAllotted;
    }
};

// The engine's own sudden-death figures wherever they are below the ceiling of a tenth
// of the clock less 60 ms (at least 10 ms); the ceiling where they are not.
TEST_F(Timing, SuddenDeathFiguresAndTheCeiling) {
    struct Case {
        int own, opp;
        double allotted, ceiling;
    } cases[] = {
        {60000, 60000, 750, 5940},
        {20000, 20000, 400, 1940},
        {20001, 20001, 250, 1940},
        {4000, 4000, 100, 340},
        {4001, 4001, 80, 340},
        {800, 800, 20, 20},
        {800, 900, 10, 20},
        {60000, 70000, 375, 5940},
        // Below the ceiling no more: 100 ms would be an eighth of the clock.
        {801, 801, 20, 20},
        {1500, 1500, 90, 90},
        {1600, 1600, 100, 100},
        // The last moments: the minimum, not nothing.
        {0, 0, 10, 10},
        {300, 300, 10, 10},
        {-500, 100, 10, 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(allot(c.own, c.opp), c.allotted) << c.own << " against " << c.opp;
        EXPECT_EQ(searchWorker().time.timeCeiling, c.ceiling) << c.own;
        EXPECT_EQ(clockCeiling(c.own), c.ceiling) << c.own;
    }
}

// "level 0 1 1": the increment comes on top of the share; a small clock keeps to its
// ceiling, so that the clock grows back by what the move did not use.
TEST_F(Timing, IncrementIsSpentOnTopOfTheShare) {
    searchTime.incrementMs = 1000;
    EXPECT_EQ(allot(60000, 60000), 1750);
    EXPECT_EQ(allot(60000, 70000), 1375);  // the halved share, the whole increment
    EXPECT_EQ(allot(10000, 10000), 940);   // 200 + 1000 above the ceiling
    EXPECT_EQ(allot(3000, 3000), 240);
}

// "level 40 1 0": the clock is spread over the moves to the control; each side counts
// its own moves, whoever began, and the session starts again after 40.
TEST_F(Timing, MovesPerSessionSpreadsTheClockToTheControl) {
    searchTime.movesPerSession = 40;
    struct Case {
        int history, left;
    } cases[] = {{1, 40}, {2, 40}, {3, 39}, {4, 39}, {79, 1}, {80, 1}, {81, 40}, {82, 40}};
    for (const Case& c : cases) EXPECT_EQ(movesToControl(c.history), c.left) << c.history;
    EXPECT_EQ(allot(60000, 60000, 1), 1500);
    EXPECT_EQ(allot(30000, 30000, 41), 1500);  // move 21: 20 to go
    EXPECT_EQ(allot(12000, 12000, 71), 1140);  // 5 to go: the ceiling, not 2400
    EXPECT_EQ(allot(3000, 3000, 81), 100);     // a new session: the share is larger
    searchTime.movesPerSession = 0;
    EXPECT_EQ(movesToControl(5), 0);
}

// "st 1": the whole second less the margin, whatever the clocks say; the increment
// and the session do not count. Shorter fixed times keep nine tenths.
TEST_F(Timing, FixedTimePerMove) {
    searchTime.fixedMoveMs = 1000;
    searchTime.incrementMs = 5000;
    searchTime.movesPerSession = 40;
    EXPECT_EQ(allot(60000, 60000), 900);
    EXPECT_EQ(allot(1000, 1000), 900);
    EXPECT_EQ(searchWorker().time.timeCeiling, 900);
    // Under a second the margin is a tenth of the time (a UCI "go movetime 100").
    for (auto [fixed, ceiling] : {std::pair{999, 900}, {300, 270}, {100, 90}, {50, 45}, {5, 10}}) {
        searchTime.fixedMoveMs = fixed;
        EXPECT_EQ(allot(60000, 60000), ceiling) << fixed;
    }
    selectBughouse(searchWorker().board);  // bughouse keeps its 90 ms below the ceiling
    searchTime.fixedMoveMs = 5000;
    EXPECT_EQ(allot(60000, 60000), 90);
}

// A depth limit leaves the clock in charge; analysis has no limit; bughouse takes
// 90 ms unless the clock is short, or the depth limit ends its search instead.
TEST_F(Timing, DepthLimitAnalysisAndBughouse) {
    personality.sd = 5;
    EXPECT_EQ(allot(60000, 60000), 750);
    EXPECT_EQ(allot(2000, 60000), 50);
    personality.sd = 0;
    control.analyzeMode = 1;
    EXPECT_EQ(allot(1000, 90000), 2000000000);
    EXPECT_EQ(searchWorker().time.timeCeiling, 2000000000);
    control.analyzeMode = 0;
    selectBughouse(searchWorker().board);
    EXPECT_EQ(allot(1000, 90000), 40);  // not halved although behind on the clock
    EXPECT_EQ(allot(60000, 60000), 90);
    personality.sd = 6;
    EXPECT_EQ(allot(60000, 60000), 5940);
    EXPECT_EQ(allot(1000, 1000), 40);
}

// Without an interface's clock (the test modes) a depth limit alone ends the search, in
// both variants; without a depth limit the clock rules stand.
TEST_F(Timing, TheTestModesHaveNoClockUnderADepthLimit) {
    searchTime.noInterfaceClock = 1;
    for (bool bughouse : {false, true}) {
        SCOPED_TRACE(bughouse);
        if (bughouse) selectBughouse(searchWorker().board);
        personality.sd = 6;
        EXPECT_EQ(allot(60000, 60000), 2000000000);
        EXPECT_EQ(searchWorker().time.timeCeiling, 2000000000);
        EXPECT_EQ(allot(1000, 1000), 2000000000);
        personality.sd = 0;
        EXPECT_EQ(allot(60000, 60000), bughouse ? 90 : 750);
    }
    searchTime.noInterfaceClock = 0;
    selectCrazyhouse(searchWorker().board);
}

// However the root search lengthens the allotment, it stays at the ceiling.
TEST_F(Timing, LimitHoldsTheAllotmentAtTheCeiling) {
    allot(20000, 20000);
    for (int i = 0; i < 40; ++i) {
        searchWorker().time.timeAllotted *= 2;
        limitAllotment(searchWorker());
    }
    EXPECT_EQ(searchWorker().time.timeAllotted, 1940);
    searchWorker().time.timeAllotted -= 4 * -3000;  // a learned value of -30000
    limitAllotment(searchWorker());
    EXPECT_EQ(searchWorker().time.timeAllotted, 1940);
    searchWorker().time.timeAllotted = -20;  // learned good values may still end the search early
    limitAllotment(searchWorker());
    EXPECT_EQ(searchWorker().time.timeAllotted, -20);
}

TEST(TimeUp, MeasuresFromTheWorkersTurnStart) {
    initEngineForTests();
    startTurnClock(searchWorker(), nowMs() - 500);
    searchWorker().time.timeAllotted = 100;
    EXPECT_TRUE(timeUp(searchWorker()));
    searchWorker().time.timeAllotted = 100000;
    EXPECT_FALSE(timeUp(searchWorker()));
    searchWorker().time.timeAllotted = -5;  // after large learned bonuses
    startTurnClock(searchWorker(), nowMs());
    EXPECT_TRUE(timeUp(searchWorker()));
    // A clock that has not started ("go ponder" before "ponderhit") spends nothing.
    startTurnClock(searchWorker(), kClockNotStarted);
    EXPECT_FALSE(timeUp(searchWorker()));
}

TEST(Clock, IsMonotonicWallTime) {
    std::int32_t a = nowMs();
    // Spin without sleeping: CPU time and wall time advance together here, but a
    // sleep must count too.
    struct timespec ts = {0, 30 * 1000 * 1000};
    nanosleep(&ts, nullptr);
    std::int32_t b = nowMs();
    EXPECT_GE(b - a, 25);
    EXPECT_LT(b - a, 2000);
}

}  // namespace
