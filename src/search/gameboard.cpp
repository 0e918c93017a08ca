// The moves played on and taken back from the game board, and the whole new game.
#include "search/gameboard.h"

#include "movegen/movegen.h"
#include "platform/platform.h"
#include "search/control.h"
#include "search/search.h"
#include "search/worker.h"

GameBoardHooks gameBoardHooks = {nullptr, nullptr};

void newGame(Board& b) {
    historyReset(searchWorker());
    resetBoard(b);
    searchWorker().state.clockTicksUsed = 0;
    searchWorker().state.overallSearches = 0;
    searchWorker().state.overallQuiesces = 0;
    searchWorker().state.decisiveMoveNumber = 0;
    ttAge = (ttAge + 1) % 8;
    control.forceMode = 0;
}

int playMove(Board& b, Move m, int print) {
    if (b.historyIndex >= kMaxGameHistory) return -1;
    if (!isLegalMove(b, m)) return -1;
    makeMove(b, m);
    if (print == 1) gameBoardHooks.giveMove(m);
    gameBoardHooks.gameEndStep(b);
    ttAge = (ttAge + 1) % 8;
    return 0;
}

int takeBack(Board& b) {
    if (b.historyIndex <= 1) return -1;
    // A colour command may have handed the move to the side that made the last move.
    // The take-back undoes that move all the same: the unmake takes the mover from the
    // side to move, so the side to move is first set to the mover's opponent (the mover
    // is the owner of the piece on the move's to-square, since every later move has
    // been taken back). The unmake restores the en-passant square and key from the
    // move's own record.
    const Colour mover = colourOn(b, moveTo(b.moveHistory[b.historyIndex - 1]));
    b.sideToMove = opposite(mover);
    unmakeMove(b);
    ttAge = (ttAge + 7) % 8;
    return 0;
}
