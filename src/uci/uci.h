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
// "P@e4", promotions as "e7e8q"). What it could not take is named in why (a line for
// each, without the "info string" prefix):
// - kPositionSet: the whole line was taken;
// - kPositionPartly: the position stands without the castling rights whose king and
//   rook are not on their squares, or with the moves before an illegal one;
// - kPositionNone: no position could be read (a malformed line or FEN); the game board
//   is left as it was, and the session has no position until the next good line.
enum : int { kPositionSet, kPositionPartly, kPositionNone };
int uciPosition(const char* args, char* why, int whySize);

// The limits of one "go"; -1 for a clock that was not given.
constexpr int kMaxMoveTextChars = 8;
struct GoLimits {
    std::int32_t clock[2] = {-1, -1};    // wtime, btime
    std::int32_t increment[2] = {0, 0};  // winc, binc
    std::int32_t movesToGo = 0;
    std::int32_t moveTime = 0;
    std::int32_t depth = 0;  // plies; 0 for none
    std::int64_t nodes = 0;  // 0 for none
    std::int32_t mate = 0;   // a mate in this many moves or fewer ends the search; 0 for none
    bool infinite = false;
    bool ponder = false;
    // The words after "searchmoves" up to the next limit's name (cut at 7 characters),
    // for the session to match against the legal moves.
    int searchMoveCount = 0;
    char searchMoves[kMaxMoves][kMaxMoveTextChars];
};
// Reads the words after "go". Every word it cannot use is skipped and named in why
// (one "info string" line each, without the prefix); false when there was one.
bool uciReadGo(const char* args, GoLimits& limits, char* why, int whySize);

// A move as UCI writes it: coordinates, lower-case promotion letter, drops as "P@e4".
void uciMoveText(Move m, char* text);  // at least 6 bytes
// The legal move of b that text writes in UCI's form, or kNoMove.
Move uciLegalMove(Board& b, const char* text);
