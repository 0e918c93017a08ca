#include "search/gameboard.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "movegen/notation.h"
#include "search/control.h"
#include "search/search.h"
#include "support.h"

namespace {

class GameMoves : public ::testing::Test {
   protected:
    Board& b = gameBoard;
    static Board before;
    int ageBefore = 0;
    void SetUp() override {
        initEngineForTests();
        control.forceMode = 1;
        ttAge = 3;
    }
    void TearDown() override {
        control.forceMode = 0;
        ttAge = 0;
    }
    void remember() {
        copyBoard(b, before);
        ageBefore = ttAge;
    }
    Move read(const char* t) { return coordinateToMove(b, t); }
    // The board and the age are unchanged. (The legality test makes moves, so per-move
    // entries above the history index may hold scratch.)
    void expectUnchanged(const char* what) {
        EXPECT_EQ(restoreProblem(before, b), "") << what;
        EXPECT_EQ(ttAge, ageBefore) << what;
    }
};
Board GameMoves::before;

TEST_F(GameMoves, PlayAndTakeBackRestoreBoardAndAge) {
    setUpFen(b, "r3k2r/pPp2ppp/8/3pP3/8/8/PPPP1PPP/R3K2R[Nb] w KQkq d6 0 1");
    for (const char* t : {"e5d6", "b7a8Q", "b7b8N", "e1g1", "e1c1", "N@e6", "a2a4", "h1f1"}) {
        remember();
        testing::internal::CaptureStdout();
        const int played = playMove(b, read(t), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << t;
        ASSERT_EQ(played, 0) << t;
        EXPECT_EQ(b.historyIndex, before.historyIndex + 1);
        EXPECT_EQ(ttAge, (ageBefore + 1) % 8);
        EXPECT_EQ(boardProblem(b), "") << t;
        ASSERT_EQ(takeBack(b), 0) << t;
        EXPECT_EQ(ttAge, ageBefore) << t;
        EXPECT_EQ(restoreProblem(before, b), "") << t;
    }
}

TEST_F(GameMoves, AgeWrapsBothWays) {
    ttAge = 7;
    ASSERT_EQ(playMove(b, read("e2e4"), 0), 0);
    EXPECT_EQ(ttAge, 0);
    ASSERT_EQ(takeBack(b), 0);
    EXPECT_EQ(ttAge, 7);
    // Eight moves and eight take-backs go round once each way.
    const char* moves[] = {"g1f3", "g8f6", "f3g1", "f6g8", "b1c3", "b8c6", "c3b1", "c6b8"};
    for (const char* t : moves) ASSERT_EQ(playMove(b, read(t), 0), 0) << t;
    EXPECT_EQ(ttAge, 7);
    EXPECT_EQ(b.historyIndex, 9);
    for (int i = 0; i < 8; ++i) ASSERT_EQ(takeBack(b), 0);
    EXPECT_EQ(ttAge, 7);
    EXPECT_EQ(b.historyIndex, 1);
}

TEST_F(GameMoves, PlayAnnouncesOnRequest) {
    const Move e4 = read("e2e4");
    testing::internal::CaptureStdout();
    const int first = playMove(b, e4, 1);
    const int second = playMove(b, read("e7e5"), 0);
    // The announcement is the front end's: the game board hands it the move and prints
    // nothing itself.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(reportLog.givenMoves, std::vector<Move>{e4});
    ASSERT_EQ(first, 0);
    ASSERT_EQ(second, 0);
}

TEST_F(GameMoves, RefusalsChangeNothing) {
    setUpFen(b, "r3k2r/pPp2ppp/8/3pP3/8/8/PPPP1PPP/R3K2R[Nb] w KQkq d6 0 1");
    const Move refused[] = {
        read("e2e5"),                                    // no such move
        read("a1a3"),                                    // blocked by the a2 pawn
        makeMoveWord(sq("d2"), sq("d4"), kKnight),       // wrong piece type
        makeMoveWord(sq("b7"), sq("b8"), kPawn),         // promotion without a piece
        makeMoveWord(sq("b7"), sq("b8"), kPawn, kKing),  // promotion to a king
        read("B@e6"),                                    // White holds no bishop
        read("N@e8"),                                    // occupied
        read("h7h6"),                                    // not White's pawn
        makeMoveWord(sq("e8"), sq("g8"), kKing),         // Black's castling
        kNoMove,
        read("e5d6") | kNoMove,  // a legal move marked as no move
        0xFFFFFFFFu,
    };
    for (Move m : refused) {
        remember();
        testing::internal::CaptureStdout();
        EXPECT_EQ(playMove(b, m, 1), -1) << std::hex << m;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << std::hex << m;
        EXPECT_TRUE(reportLog.givenMoves.empty()) << std::hex << m;
        expectUnchanged("refused move");
    }
}

TEST_F(GameMoves, NothingToTakeBackAtTheStart) {
    remember();
    EXPECT_EQ(takeBack(b), -1);
    expectUnchanged("take-back at the start");
    // The "black" command makes Black the side to move without any move made.
    setSideToMove(b, kBlack);
    remember();
    EXPECT_EQ(takeBack(b), -1);
    expectUnchanged("take-back with Black to move");
    // After one move and its take-back the start is reached again.
    initEngineForTests();
    ASSERT_EQ(playMove(b, read("d2d4"), 0), 0);
    ASSERT_EQ(takeBack(b), 0);
    remember();
    EXPECT_EQ(takeBack(b), -1);
    expectUnchanged("second take-back");
}

TEST_F(GameMoves, FullGameRecordRefusesFurtherMoves) {
    // The per-move arrays keep room for the deepest search line behind the game.
    b.historyIndex = kMaxGameHistory;
    remember();
    EXPECT_EQ(playMove(b, read("e2e4"), 1), -1);
    EXPECT_TRUE(reportLog.givenMoves.empty());
    expectUnchanged("full record");
    b.historyIndex = kMaxGameHistory - 1;
    EXPECT_EQ(playMove(b, read("e2e4"), 0), 0);
}

}  // namespace
