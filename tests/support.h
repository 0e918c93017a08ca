// Shared set-up for the engine's unit tests.
#pragma once

#include <string>
#include <vector>

#include "position/board.h"

// Builds the tables once with a fixed personality (defactor 3, nkfactor 5, nullreduct
// 2) and installs the xboard front end's hooks, then resets gameBoard to a new
// crazyhouse game.
void initEngineForTests();

// Allocates the default hash tables once, without their report line on the output.
void ensureHashTables();

// Sets up b (crazyhouse unless bughouse is true) from a FEN; fails the test on error.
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
