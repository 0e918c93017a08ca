// UCI front end: owns the session that takes over when the interface's first line is
// "uci" (crazyhouse only: UCI has no partner channel for bughouse). It reads the UCI
// commands through the console's input ring, sets the game board from "position",
// maps the clocks of "go" onto the engine's own time rules, installs its own search
// hooks and reporter (info lines, bestmove) and prints nothing else.
#pragma once

#include <cstdint>

#include "position/board.h"

// Answers the "uci" line that was read, then runs the session until "quit" or the end
// of the input.
[[noreturn]] void runUci();

// ---- The readers (in-process for the tests) -------------------------------------------
// Sets the game board from "startpos|fen FEN [moves M ...]" (coordinates, drops as
// "P@e4", promotions as "e7e8q"). A malformed line or an illegal move leaves the game
// board as it was before the command and returns false with the reason in why.
bool uciPosition(const char* args, char* why, int whySize);

// The limits of one "go"; -1 for a clock that was not given.
struct GoLimits {
    std::int32_t clock[2] = {-1, -1};    // wtime, btime
    std::int32_t increment[2] = {0, 0};  // winc, binc
    std::int32_t movesToGo = 0;
    std::int32_t moveTime = 0;
    std::int32_t depth = 0;  // plies; 0 for none
    std::int64_t nodes = 0;  // 0 for none
    bool infinite = false;
    bool ponder = false;
};
// Reads the words after "go". Every word it cannot use is skipped and named in why
// (one "info string" line each, without the prefix); false when there was one.
bool uciReadGo(const char* args, GoLimits& limits, char* why, int whySize);

// A move as UCI writes it: coordinates, lower-case promotion letter, drops as "P@e4".
void uciMoveText(Move m, char* text);  // at least 6 bytes
