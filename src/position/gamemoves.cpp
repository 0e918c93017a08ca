// The moves played on and taken back from the game board.
#include "movegen/movegen.h"
#include "position/board.h"
#include "protocol/protocol.h"
#include "search/search.h"

int playMove(Board& b, Move m, int print) {
    // The per-move arrays must keep room for the deepest search line.
    if (b.historyIndex >= kMaxGameHistory) {
        output("Error (game too long): the game record is full, no further moves are taken\n");
        return -1;
    }
    if (!isLegalMove(b, m)) return -1;
    makeMove(b, m);
    if (print == 1) giveMove(m);
    gameEndStep(b);
    b.timeStamp = nowMs();
    ttAge = (ttAge + 1) % 8;
    return 0;
}

int takeBack(Board& b) {
    if (b.historyIndex <= 1) return -1;
    unmakeMove(b);
    b.timeStamp = nowMs();
    ttAge = (ttAge + 7) % 8;
    return 0;
}
