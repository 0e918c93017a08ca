// Game end (xboard front end): owns the line that gives the engine's move, the mate
// test after every move played on the game board, the result line, the error line
// for a move refused because the game record is full, and when the turn of the side to
// move began on the game board.
#pragma once

#include "position/board.h"
#include "search/gameboard.h"
#include "search/limits.h"

void giveMove(Move m);  // "move %s\n"
// playMove with the error line for a full game record; the same results. A move
// played starts the next turn (startGameTurn).
int playGameMove(Board& b, Move m, int print);

// When the side to move's turn on the game board began (nowMs): a move played or taken
// back, a new game, "go", a bughouse re-decision's fresh allotment. The search's
// allotment runs from it (SearchLimits::turnStartMs).
extern double gameTurnStartMs;
// The game's clocks ("time", "otim", "level") and the side the engine plays; a new game
// resets them.
extern GameClock gameClock;
void startGameTurn();  // the turn begins now

void announceResult(int kind);  // 0 white has mated, 1 black has mated
void gameEndStep(Board& b);     // after every move played on the game board
