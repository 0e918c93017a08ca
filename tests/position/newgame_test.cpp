/*
 * Checks what a new game leaves in the shared gameBoard and that a copy of it is independent. Each
 * test begins with initEngineForTests and relies on the start position it leaves. One then resets
 * again and compares with a saved copy; another plays a move on the search worker's board and
 * looks for traces in gameBoard.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "search/gameboard.h"
#include "search/search.h"
#include "search/worker.h"
#include "support.h"

namespace {

TEST(NewGame, StartState) {
    initEngineForTests();
    const Board& b = gameBoard;
    EXPECT_EQ(b.historyIndex, 1);
    EXPECT_EQ(b.sideToMove, kWhite);
    for (auto& c : b.castleRight) EXPECT_TRUE(c[0] && c[1]);
    EXPECT_EQ(b.epSquare, kNoEp);
    for (auto& c : b.hand)
        for (int v : c) EXPECT_EQ(v, 0);
    EXPECT_EQ(b.material, 0);
    EXPECT_EQ(b.squareBonus, 0);
    EXPECT_EQ(b.promotedPieces, 0u);
    EXPECT_EQ(b.hashKey, 0xDFF2B3838D4147F1ull);
    // Attackers of a square count even when it holds their own piece: d2 has 4, from the b1
    // knight, c1 bishop, d1 queen and e1 king.
    struct {
        const char* square;
        int count;
    } white[] = {{"c3", 3}, {"f3", 3}, {"d2", 4}, {"e2", 4}, {"a1", 0},
                 {"h1", 0}, {"a2", 1}, {"b1", 1}, {"g1", 1}, {"h2", 1}};
    for (auto& w : white) EXPECT_EQ(b.attackCount[kWhite][sq(w.square)], w.count) << w.square;
    EXPECT_EQ(boardProblem(b), "");
}

TEST(NewGame, TwoResetsGiveIdenticalBoardsAndAgeTheTableTwice) {
    initEngineForTests();
    static Board first;
    copyBoard(gameBoard, first);
    int age = ttAge;
    newGame(gameBoard);
    selectCrazyhouse(gameBoard);
    EXPECT_EQ(ttAge, (age + 1) % 8);
    // Bytes from moveHistory onwards are left out of this comparison.
    EXPECT_EQ(std::memcmp(&first, &gameBoard, offsetof(Board, moveHistory)), 0);
    EXPECT_EQ(first.hashKey, gameBoard.hashKey);
}

TEST(NewGame, CopyCarriesTheVariantAndLeavesTheGameBoardAlone) {
    initEngineForTests();
    selectBughouse(gameBoard);
    copyBoard(gameBoard, searchWorker().board);
    EXPECT_EQ(searchWorker().board.makeMove, makeBughouse);
    makeMove(searchWorker().board, makeMoveWord(sq("e2"), sq("e4"), kPawn));
    EXPECT_EQ(gameBoard.historyIndex, 1);
    EXPECT_EQ(gameBoard.pieceOn[sq("e2")], kPawn);
    unmakeMove(searchWorker().board);
    // gameBoard outlives the test, so the variant is put back.
    selectCrazyhouse(gameBoard);
}

}  // namespace
