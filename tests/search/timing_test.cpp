#include <gtest/gtest.h>

#include "protocol/protocol.h"
#include "search/search.h"
#include "support.h"

namespace {

TEST(AllotTime, CrazyhouseFiguresFromTheClocks) {
    initEngineForTests();
    struct Case {
        int own, opp;
        double allotted;
    } cases[] = {{60000, 60000, 750}, {20000, 20000, 400}, {20001, 20001, 250}, {4000, 4000, 100},
                 {4001, 4001, 80},    {800, 800, 20},      {801, 801, 100},     {800, 900, 10},
                 {60000, 70000, 375}, {0, 0, 20}};
    Board& b = searchBoard;
    copyBoard(gameBoard, b);
    b.engineColour = kBlack;
    for (const Case& c : cases) {
        b.clock[kBlack] = c.own;
        b.clock[kWhite] = c.opp;
        allotTime();
        EXPECT_EQ(timeAllotted, c.allotted) << c.own << " against " << c.opp;
    }
}

TEST(AllotTime, DepthLimitAnalysisAndBughouse) {
    initEngineForTests();
    copyBoard(gameBoard, searchBoard);
    searchBoard.clock[kBlack] = 1000;
    searchBoard.clock[kWhite] = 90000;
    sd = 5;
    allotTime();
    EXPECT_EQ(timeAllotted, 2000000000);
    sd = 0;
    analyzeMode = 1;
    allotTime();
    EXPECT_EQ(timeAllotted, 2000000000);
    analyzeMode = 0;
    crazyhouseMode = 0;
    allotTime();
    EXPECT_EQ(timeAllotted, 90);  // not halved although behind on the clock
    crazyhouseMode = 1;
}

TEST(TimeUp, MeasuresFromTheGameBoardsStamp) {
    initEngineForTests();
    gameBoard.timeStamp = nowMs() - 500;
    timeAllotted = 100;
    EXPECT_TRUE(timeUp(gameBoard));
    timeAllotted = 100000;
    EXPECT_FALSE(timeUp(gameBoard));
    timeAllotted = -5;  // after large learned bonuses
    gameBoard.timeStamp = nowMs();
    EXPECT_TRUE(timeUp(gameBoard));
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
