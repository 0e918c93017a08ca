// The xboard front end's game moves: each move and take-back of the interface starts the
// engine's next turn, and a move past the end of the game record is refused aloud.
#include <gtest/gtest.h>

#include <string>

#include "movegen/notation.h"
#include "protocol/protocol.h"
#include "protocol/xboard.h"
#include "protocol/xboard_fixture.h"
#include "search/gameboard.h"
#include "support.h"

namespace {

class GameTurn : public ::testing::Test {
   protected:
    Board& b = gameBoard;
    void SetUp() override {
        initXboardForTests();
        gameActive = 1;
        control.forceMode = 1;
    }
    void TearDown() override {
        gameActive = 0;
        control.forceMode = 0;
    }
    Move read(const char* t) { return coordinateToMove(b, t); }
};

// The search's allotment runs from the turn's start, not from an earlier turn's.
TEST_F(GameTurn, MovesAndTakeBacksOfTheInterfaceStartTheTurn) {
    const struct Case {
        const char* what;
        void (*act)();
    } cases[] = {
        {"a move", [] { playGameMove(gameBoard, coordinateToMove(gameBoard, "g1f3"), 0); }},
        {"undo", [] { handleCommand("undo"); }},
        {"remove", [] { handleCommand("remove"); }},
    };
    ASSERT_EQ(playGameMove(b, read("e2e4"), 0), 0);
    ASSERT_EQ(playGameMove(b, read("e7e5"), 0), 0);
    for (const Case& c : cases) {
        gameTurnStartMs = -1000;
        testing::internal::CaptureStdout();
        c.act();
        testing::internal::GetCapturedStdout();
        EXPECT_GE(gameTurnStartMs, 0) << c.what;
    }
    EXPECT_EQ(b.historyIndex, 1);
}

TEST_F(GameTurn, AFullGameRecordIsRefusedAloudAndKeepsTheTurn) {
    b.historyIndex = kMaxGameHistory;
    gameTurnStartMs = -1000;
    testing::internal::CaptureStdout();
    const int played = playGameMove(b, read("e2e4"), 1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("game too long"), std::string::npos);
    EXPECT_EQ(played, -1);
    EXPECT_EQ(gameTurnStartMs, -1000);
    EXPECT_EQ(b.historyIndex, kMaxGameHistory);
    b.historyIndex = 1;
}

}  // namespace
