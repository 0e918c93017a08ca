// The learn tables as the tests of learning see them: an entry planted or read back,
// the amounts a result teaches, and a fixture with cleared tables, learning on, a game
// played on the game board and a fresh current directory (the learn file's).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "movegen/movegen.h"
#include "search/control.h"
#include "search/gameboard.h"
#include "search/search.h"
#include "search/worker.h"
#include "support.h"

inline LearnEntry& entryOf(const Board& b) {
    return learnTable[b.sideToMove][b.hashKey & learnMask];
}

inline void plant(const Board& b, int value) {
    LearnEntry& e = entryOf(b);
    e.keyMid = std::uint32_t(b.hashKey >> 16);
    e.keyHigh = std::uint16_t(b.hashKey >> 48);
    e.value = std::int16_t(value);
}

// The learned value of a position, or 0 when its entry holds another position.
inline int learnedValue(const Board& b) {
    const LearnEntry& e = entryOf(b);
    if (e.keyMid != std::uint32_t(b.hashKey >> 16) || e.keyHigh != std::uint16_t(b.hashKey >> 48))
        return 0;
    return e.value;
}

// The amounts a result teaches: each learned position gets the previous amount minus
// previous / (t / 2); then every value decays by v / 100.
inline std::vector<int> amountsFrom(int first, int t, int count) {
    std::vector<int> amounts;
    int a = first;
    for (int i = 0; i < count; ++i) {
        amounts.push_back(a);
        a -= a / (t / 2 > 0 ? t / 2 : 1);
    }
    return amounts;
}

// Each test runs in a fresh directory of its own (the learn file lives in the current
// directory) with cleared learn tables and learning on in crazyhouse.
class LearnTables : public ::testing::Test {
   protected:
    void SetUp() override {
        initEngineForTests();
        if (!learnTable[0] || ttEntries != 524288) {
            testing::internal::CaptureStdout();
            ttAllocate(kDefaultHashBytes);
            testing::internal::GetCapturedStdout();
        }
        for (int i = 0; i < 2; ++i)
            std::memset(learnTable[i], 0, kLearnEntries * sizeof(LearnEntry));
        savedLearnOn = control.learnOn;
        control.learnOn = 1;
        ASSERT_NE(getcwd(oldDir, sizeof oldDir), nullptr);
        char pattern[] = "/tmp/marrowick-learn-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override {
        control.learnOn = savedLearnOn;
        searchWorker().state.decisiveMoveNumber = 0;
        EXPECT_EQ(chdir(oldDir), 0);
        std::string rm = "rm -rf '" + dir + "'";
        EXPECT_EQ(std::system(rm.c_str()), 0);
    }

    // Plays plies moves on the game board from a new game, each one to a position not
    // met before in the game, and returns the positions' keys by historyIndex.
    std::vector<HashKey> playGame(int plies) {
        newGame(gameBoard);
        selectCrazyhouse(gameBoard);
        std::vector<HashKey> keys(plies + 2, 0);
        std::set<HashKey> seen{gameBoard.hashKey};
        keys[1] = gameBoard.hashKey;
        Move list[kMaxMoves];
        for (int p = 0; p < plies; ++p) {
            const int n = legalMoves(gameBoard, list);
            Move chosen = kNoMove;
            for (int k = 0; k < n && !isMove(chosen); ++k) {
                Move m = list[(p * 7 + k) % n];
                makeMove(gameBoard, m);
                if (!seen.count(gameBoard.hashKey)) chosen = m;
                unmakeMove(gameBoard);
            }
            EXPECT_TRUE(isMove(chosen)) << "no new position at ply " << p;
            EXPECT_EQ(playMove(gameBoard, chosen, 0), 0);
            seen.insert(gameBoard.hashKey);
            keys[gameBoard.historyIndex] = gameBoard.hashKey;
        }
        return keys;
    }

    // The learned value of the position the game had at historyIndex h.
    int valueAt(const std::vector<HashKey>& keys, int h) {
        Board probe = gameBoard;
        probe.hashKey = keys[h];
        probe.sideToMove = (h - 1) % 2;
        return learnedValue(probe);
    }

    char oldDir[4096];
    std::string dir;
    int savedLearnOn = 0;
};
