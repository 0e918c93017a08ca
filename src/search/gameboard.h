// The game board's moves and a whole new game: owns playing a move on the game board
// (its legality, the front end's hooks, the table age), taking one back, and the new
// game that resets the board and what the search keeps from game to game (history,
// counters, the table age, force mode).
#pragma once

#include "position/board.h"

// The start position on b (resetBoard), and a new game for the search: history table
// and counters cleared, the table a generation older, force mode left.
void newGame(Board& b);

// 0 played, -1 refused: illegal, or the game record is full (historyIndex at
// kMaxGameHistory: the per-move arrays keep room for the deepest search line).
int playMove(Board& b, Move m, int print);
// What the front end does with a move played on the game board, set by the front end
// before any game: giveMove announces a move played with print 1, gameEndStep runs
// after every move played (the mate test and the game's end).
struct GameBoardHooks {
    void (*giveMove)(Move m);
    void (*gameEndStep)(Board& b);
};
extern GameBoardHooks gameBoardHooks;
int takeBack(Board& b);  // 0 taken back, -1 nothing to take back
