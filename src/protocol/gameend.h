// Game end (xboard front end): owns the line that gives the engine's move, the mate
// test after every move played on the game board, the result line, and the error line
// for a move refused because the game record is full.
#pragma once

#include "position/board.h"
#include "search/gameboard.h"

void giveMove(Move m);  // "move %s\n"
// playMove with the error line for a full game record; the same results.
int playGameMove(Board& b, Move m, int print);

void announceResult(int kind);  // 0 white has mated, 1 black has mated
void gameEndStep(Board& b);     // after every move played on the game board
