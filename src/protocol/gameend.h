// Game end (xboard front end): owns the line that gives the engine's move, the mate
// test after every move played on the game board, the result line, the error line
// for a move refused because the game record is full (playGameMove), the game's clocks
// and when the turn of the side to move began on the game board (protocol/xboard.h).
#pragma once

#include "position/board.h"
#include "protocol/xboard.h"  // playGameMove, the game's clocks and turn
#include "search/gameboard.h"

void giveMove(Move m);          // "move %s\n"
void announceResult(int kind);  // 0 white has mated, 1 black has mated
void gameEndStep(Board& b);     // after every move played on the game board
