// Harness module: owns the perft counter with its command-line mode, the bughouse
// game-file reader and the command-line test and speed-test modes.
#pragma once

#include <cstdint>

#include "position/board.h"

// Leaves of the legal move tree of the given depth (1 = the number of legal moves).
std::uint64_t perft(Board& b, int depth);
// "marrowick perft [bughouse] DEPTH [FEN]"; returns the exit status.
int runPerftMode(int argc, char** argv);
