// xboard interface (for the partner and the test modes): owns the declarations of what
// the front ends that run inside the xboard one use of it: whether a game runs and the
// game board's version, the game's clocks and the start of the turn, the game move
// with its end test, and the console's polls. Nothing else of the xboard front end is
// theirs to reach.
#pragma once

#include <cstdint>

#include "platform/channel.h"
#include "position/board.h"
#include "search/limits.h"

extern std::int32_t gameActive;  // a game is running: the engine plays its side
// Counts the commands that changed the game board (new games, moves, take-backs,
// colours), so that the main loop can tell whether a search result still applies.
extern std::int32_t gameBoardVersion;

// The game's clocks ("time", "otim", "level") and the side the engine plays; a new game
// resets them.
extern GameClock gameClock;
// When the side to move's turn on the game board began (nowMs): a move played or taken
// back, a new game, "go", a bughouse re-decision's fresh allotment. The search's
// allotment runs from it (SearchLimits::turnStartMs).
extern double gameTurnStartMs;
void startGameTurn();  // the turn begins now

// playMove with the error line for a full game record; the same results. A move
// played starts the next turn (startGameTurn).
int playGameMove(Board& b, Move m, int print);

bool pollInput();  // runs every complete waiting line; true when one ran
// Blocks (without using the processor) until a line has run, or returns at once while a
// move is pending (protocol/console.h).
void waitForInput();
