// Shared set-up for the engine's unit tests: the core alone, without a front end. The
// tests of a front end install theirs on top (tests/protocol/xboard_fixture.h).
#pragma once

#include <string>
#include <vector>

#include "position/board.h"
#include "search/reporter.h"

// What the search reported and the game board gave out while the core fixture's hooks
// were installed: a test of the core reads the reports here instead of a front end's
// printed lines.
struct ReportLog {
    int thinking = 0, status = 0, noMove = 0, alreadySearched = 0, foundMove = 0;
    int pondering = 0, ponderEnd = 0;
    ThinkingReport lastThinking{};  // its line points into lastLine
    std::vector<Move> lastLine;
    FoundMoveReport lastFound{};
    std::vector<Move> givenMoves;  // the game-board moves announced (played with print 1)
};
extern ReportLog reportLog;

// Builds the tables once with a fixed personality (defactor 3, nkfactor 5, nullreduct
// 2), installs the core fixture's hooks (below) with an empty report log, then resets
// gameBoard to a new crazyhouse game.
void initEngineForTests();
// The core fixture's hooks: the search's reports and the game board's announced moves
// go to reportLog, the poll reads no input, and a wait for input, which no command will
// end, stops the search instead.
void installCoreTestHooks();

// Allocates the default hash tables once, without their report line on the output.
void ensureHashTables();

// Sets up b (crazyhouse unless bughouse is true) from a FEN; fails the test on error.
// The tables are built if they were not; the hooks stay as they are.
void setUpFen(Board& b, const std::string& fen, bool bughouse = false);

// Returns "" when the board is consistent, else what is wrong.
std::string boardProblem(const Board& b);

// The FEN of every row of the perft reference file, in file order (a position comes
// once per depth it has counts for); empty when the file cannot be read.
std::vector<std::string> referenceFens();

// A square from its name ("e4").
Square sq(const char* name);

// "" when b equals before in every byte except the per-move entries at and above
// before's historyIndex (which a move made and taken back leaves as it wrote them).
std::string restoreProblem(const Board& before, const Board& b);

// Makes a move given in coordinates ("e2e4", "P@e4", "e7e8Q") on the board, without
// any legality test.
void playRaw(Board& b, const char* text);
