#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "protocol/protocol.h"
#include "protocol/xboard_fixture.h"
#include "search/gameboard.h"
#include "support.h"

namespace {

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1";

class GameEnd : public ::testing::Test {
   protected:
    Board& b = gameBoard;
    void SetUp() override {
        initXboardForTests();
        gameActive = 1;
        control.forceMode = 0;
        control.analyzeMode = 0;
    }
    void TearDown() override {
        gameActive = 0;
        control.forceMode = 0;
        control.analyzeMode = 0;
    }
    void setUp(const char* fen, bool bughouse = false) { setUpFen(b, fen, bughouse); }
    // Plays the moves on the game board as the interface's moves (the last one with
    // print as given) and returns what was printed.
    std::string play(std::initializer_list<const char*> moves, int printLast = 0) {
        testing::internal::CaptureStdout();
        int n = 0;
        for (const char* t : moves) {
            int print = ++n == int(moves.size()) ? printLast : 0;
            EXPECT_EQ(playMove(b, coordinateToMove(b, t), print), 0) << t;
        }
        return testing::internal::GetCapturedStdout();
    }
};

TEST(AnnounceResult, Lines) {
    testing::internal::CaptureStdout();
    announceResult(0);
    announceResult(1);
    announceResult(2);
    announceResult(-1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1-0 {White Mates}\n0-1 {Black Mates}\n");
}

TEST_F(GameEnd, MateByTheInterfaceIsAnnouncedAndStopsTheEngine) {
    setUp(kStart);
    EXPECT_EQ(play({"f2f3", "e7e5", "g2g4", "d8h4"}), "0-1 {Black Mates}\n");
    EXPECT_EQ(control.forceMode, 1);
    EXPECT_EQ(gameActive, 0);
}

TEST_F(GameEnd, EnginesMatingMoveComesBeforeTheResult) {
    setUp(kStart);
    EXPECT_EQ(play({"f2f3", "e7e5", "g2g4", "d8h4"}, 1), "move d8h4\n0-1 {Black Mates}\n");
    setUp(kStart);
    gameActive = 1;
    EXPECT_EQ(play({"e2e4", "e7e5", "f1c4", "b8c6", "d1h5", "g8f6", "h5f7"}, 1),
              "move h5f7\n1-0 {White Mates}\n");
    EXPECT_EQ(gameActive, 0);
}

TEST_F(GameEnd, NothingEndsInAnalysis) {
    control.analyzeMode = 1;
    setUp(kStart);
    EXPECT_EQ(play({"f2f3", "e7e5", "g2g4", "d8h4"}, 1), "move d8h4\n");
    EXPECT_EQ(gameActive, 1);
    EXPECT_EQ(control.forceMode, 0);
}

TEST_F(GameEnd, StalemateEndsNothing) {
    for (bool bughouse : {false, true}) {
        setUp("7k/8/8/6Q1/8/8/8/K7[] w - - 0 1", bughouse);
        EXPECT_EQ(play({"g5g6"}), "");
        EXPECT_EQ(gameActive, 1);
        EXPECT_EQ(control.forceMode, 0);
    }
}

TEST_F(GameEnd, CheckMovesThatAreNotMate) {
    setUp(kStart);
    EXPECT_EQ(play({"e2e4", "f7f6", "d1h5"}), "");  // ...g6 blocks
    EXPECT_EQ(gameActive, 1);
    // A crazyhouse back-rank check that a dropped piece could block is still mate when
    // the hand is empty; with a knight in hand it is not.
    setUp("7k/6pp/8/8/8/8/8/R5K1[n] w - - 0 1");
    EXPECT_EQ(play({"a1a8"}), "");
    EXPECT_EQ(gameActive, 1);
}

TEST_F(GameEnd, BughouseMateNeedsACheckNoDropCouldBlock) {
    struct {
        const char* fen;
        const char* move;
        bool bughouse;
        const char* printed;
    } cases[] = {
        // Back-rank rook check, Black holds nothing.
        {"7k/6pp/8/8/8/8/8/R5K1[] w - - 0 1", "a1a8", false, "1-0 {White Mates}\n"},
        {"7k/6pp/8/8/8/8/8/R5K1[] w - - 0 1", "a1a8", true, ""},
        // Smothered by a knight.
        {"6rk/6pp/8/6N1/8/8/8/6K1[] w - - 0 1", "g5f7", true, "1-0 {White Mates}\n"},
        // Double check by two distant pieces, the bishop uncovering the rook.
        {"6rk/8/8/8/7B/8/8/K6R[] w - - 0 1", "h4f6", true, "1-0 {White Mates}\n"},
        // Black mates: the queen next to the king, covered by the knight.
        {"6k1/q7/8/8/8/5n2/6PP/7K[] b - - 0 1", "a7g1", true, "0-1 {Black Mates}\n"},
        {"6k1/q7/8/8/8/5n2/6PP/7K[] b - - 0 1", "a7g1", false, "0-1 {Black Mates}\n"},
    };
    for (auto& c : cases) {
        setUp(c.fen, c.bughouse);
        gameActive = 1;
        control.forceMode = 0;
        EXPECT_EQ(play({c.move}), c.printed) << c.fen << (c.bughouse ? " bughouse" : "");
        EXPECT_EQ(gameActive, *c.printed ? 0 : 1) << c.fen;
        EXPECT_EQ(control.forceMode, *c.printed ? 1 : 0) << c.fen;
    }
}

// The game board refuses a move once its record is full; the front end says why.
TEST_F(GameEnd, AFullGameRecordIsReported) {
    b.historyIndex = kMaxGameHistory;
    testing::internal::CaptureStdout();
    const int played = playGameMove(b, coordinateToMove(b, "e2e4"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error (game too long): the game record is full, no further moves are taken\n");
    EXPECT_EQ(played, -1);
    EXPECT_EQ(b.historyIndex, kMaxGameHistory);
}

}  // namespace
