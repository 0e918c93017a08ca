// Learning from a game's result: the amounts, their decay, and the probe.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "search/learn_tables.h"

namespace {

using Learning = LearnTables;

TEST_F(Learning, WinAsWhiteTeachesTheEngineMovesUpToTheDecisivePointNewestFirst) {
    std::vector<HashKey> keys = playGame(46);  // historyIndex 47 at the end
    searchWorker().state.decisiveMoveNumber = 41;
    Board unrelated = gameBoard;
    unrelated.hashKey ^= 0x123456789ABCDEFull;
    plant(unrelated, 500);

    learnFromResult(gameBoard, kWhite, 120);

    EXPECT_EQ(gameBoard.historyIndex, 1);  // the whole game has been taken back
    EXPECT_EQ(boardProblem(gameBoard), "");
    EXPECT_EQ(searchWorker().state.decisiveMoveNumber, 41);
    const std::vector<int> amounts = amountsFrom(120, 41, 20);
    ASSERT_EQ(std::vector<int>(amounts.begin(), amounts.begin() + 4),
              (std::vector<int>{120, 114, 109, 104}));
    for (int i = 0; i < 20; ++i) {
        const int h = 40 - 2 * i;  // black to move: after an engine (white) move
        EXPECT_EQ(valueAt(keys, h), amounts[i] - amounts[i] / 100) << "historyIndex " << h;
    }
    for (int h = 42; h <= 47; ++h) EXPECT_EQ(valueAt(keys, h), 0) << "after the decisive point";
    for (int h = 1; h <= 41; h += 2) EXPECT_EQ(valueAt(keys, h), 0) << "white to move " << h;
    EXPECT_EQ(learnedValue(unrelated), 495);  // decay reaches every entry
}

TEST_F(Learning, VerdictSignAndDecisivePointShapeTheAmounts) {
    struct Case {
        int decisive;  // decisiveMoveNumber before the result
        int amount;    // as the result command computes it
        Colour engine;
        int storedDecisive;
        int firstLearned;  // historyIndex of the newest learned position
        int first;         // the amount it receives, before decay
    };
    const Case cases[] = {
        {41, -120, kWhite, 41, 30, -40},    // a loss after ":-))": a third
        {-41, 120, kWhite, 41, 30, 40},     // a win after ":-((": a third
        {-41, -120, kWhite, 41, 30, -120},  // a loss after ":-((": in full
        {0, 120, kWhite, 31, 30, 120},      // no verdict: the whole game, t = 31
        {0, 20, kBlack, 31, 29, 20},      // rating difference +500, a win; 31 is the final position
        {0, -220, kBlack, 31, 29, -220},  // rating difference +500, a loss
        {-20, 120, kBlack, 20, 19, 40},   // ":-((" at 20: a third, up to move 20
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "decisive " << c.decisive << " amount " << c.amount);
        for (int i = 0; i < 2; ++i)
            std::memset(learnTable[i], 0, kLearnEntries * sizeof(LearnEntry));
        std::vector<HashKey> keys = playGame(30);
        searchWorker().state.decisiveMoveNumber = c.decisive;
        learnFromResult(gameBoard, c.engine, c.amount);
        EXPECT_EQ(searchWorker().state.decisiveMoveNumber, c.storedDecisive);
        const std::vector<int> amounts = amountsFrom(c.first, c.storedDecisive, 16);
        for (int i = 0; c.firstLearned - 2 * i >= 1; ++i) {
            const int h = c.firstLearned - 2 * i;
            EXPECT_EQ(valueAt(keys, h), amounts[i] - amounts[i] / 100) << "historyIndex " << h;
        }
        EXPECT_EQ(valueAt(keys, c.firstLearned + 1), 0);
    }
}

TEST_F(Learning, DecisivePointAtTheFirstMoveLearnsOnlyTheStartPosition) {
    std::vector<HashKey> keys = playGame(10);
    searchWorker().state.decisiveMoveNumber = 1;  // t / 2 is 0: the shrinking must not divide by it
    learnFromResult(gameBoard, kBlack, 120);
    EXPECT_EQ(valueAt(keys, 1), 119);
    for (int h = 2; h <= 11; ++h) EXPECT_EQ(valueAt(keys, h), 0);
}

TEST_F(Learning, DecayLeavesSmallValuesAndTakesOnePercentOfLargeOnes) {
    const int before[] = {250, 99, -99, -250, 1000, 0, 32767, -32768};
    const int after[] = {248, 99, -99, -248, 990, 0, 32440, -32441};
    for (int i = 0; i < 8; ++i) learnTable[i % 2][1000 + i].value = std::int16_t(before[i]);
    learnDecay();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(learnTable[i % 2][1000 + i].value, after[i]) << before[i];
}

TEST_F(Learning, LearnedValuesHoldAtTheEndsOfTheirRange) {
    std::vector<HashKey> keys = playGame(4);
    Board top = gameBoard;
    top.hashKey = keys[4];
    top.sideToMove = kBlack;
    plant(top, 32700);  // receives the full 120
    searchWorker().state.decisiveMoveNumber = 0;
    learnFromResult(gameBoard, kWhite, 120);
    EXPECT_EQ(learnedValue(top), 32767 - 32767 / 100);  // not wrapped to a negative value
}

TEST_F(Learning, ProbeGivesATenthOfTheValueOnlyForItsOwnPositionAndSide) {
    Board& b = gameBoard;
    plant(b, 250);
    EXPECT_EQ(learnProbe(b), 25);
    plant(b, -255);
    EXPECT_EQ(learnProbe(b), -25);  // truncated toward zero
    control.learnOn = 0;
    EXPECT_EQ(learnProbe(b), 0);
    control.learnOn = 1;
    selectBughouse(b);
    EXPECT_EQ(learnProbe(b), 0);  // bughouse learns nothing and uses nothing
    selectCrazyhouse(b);
    Board other = b;
    other.sideToMove = kBlack;
    EXPECT_EQ(learnProbe(other), 0);
    other = b;
    other.hashKey ^= HashKey(1) << 40;  // same index, other key bits
    EXPECT_EQ(learnProbe(other), 0);
}

}  // namespace
