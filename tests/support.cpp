#include "support.h"

#include <gtest/gtest.h>

#include "eval/eval.h"
#include "protocol/protocol.h"
#include "search/search.h"

void initEngineForTests() {
    static bool built = false;
    if (!built) {
        seedRandom(12345);
        defaultPersonality();
        defactor = 3;
        nkfactor = 5;
        nullreduct = 2;
        buildTables();
        buildSquareTables();
        built = true;
    }
    newGame(gameBoard);
    selectCrazyhouse(gameBoard);
    crazyhouseMode = 1;
}

void setUpFen(Board& b, const std::string& fen, bool bughouse) {
    initEngineForTests();
    newGame(b);
    if (bughouse)
        selectBughouse(b);
    else
        selectCrazyhouse(b);
    char error[256];
    ASSERT_EQ(setupFen(b, fen.c_str(), error, sizeof error), 0) << error << " for " << fen;
}

std::string boardProblem(const Board& b) {
    char why[128];
    return verifyBoard(b, why, sizeof why) ? std::string() : std::string(why);
}

Square sq(const char* name) { return (name[0] - 'a') * 8 + (name[1] - '1'); }
