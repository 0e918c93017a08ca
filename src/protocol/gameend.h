// Game end (xboard front end): owns the line that gives the engine's move, the mate
// test after every move played on the game board and the result line.
#pragma once

#include "position/board.h"

void giveMove(Move m);  // "move %s\n"

void announceResult(int kind);  // 0 white has mated, 1 black has mated
void gameEndStep(Board& b);     // after every move played on the game board
