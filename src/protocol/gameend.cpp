// Game end: the line that gives the engine's move, the mate test after every move
// played on the game board and the result line. The engine never claims a draw or
// resigns, so a mate is the only ending it finds itself; results and resignations
// from the interface are handled by the command interpreter.
#include "protocol/gameend.h"

#include "movegen/movegen.h"
#include "protocol/protocol.h"
#include "search/gameboard.h"

int playGameMove(Board& b, Move m, int print) {
    if (b.historyIndex >= kMaxGameHistory)
        output("Error (game too long): the game record is full, no further moves are taken\n");
    if (playMove(b, m, print) != 0) return -1;
    startGameTurn();
    return 0;
}

double gameTurnStartMs = 0;
GameClock gameClock;

void startGameTurn() { gameTurnStartMs = nowMs(); }

void giveMove(Move m) {
    char text[8];
    if (!moveToText(m, text)) output(kBadPieceComplaint);
    if (text[0] != '\0')
        outputf("move %s\n", text);
    else
        outputf("Illegal move: %02X to %02X in giveMove()\n", unsigned(moveFrom(m)),
                unsigned(moveTo(m)));
}

void announceResult(int kind) {
    if (kind == 0)
        output("1-0 {White Mates}\n");
    else if (kind == 1)
        output("0-1 {Black Mates}\n");
}

void gameEndStep(Board& b) {
    // Analysis explores positions; it never ends the game it explores.
    if (control.analyzeMode) return;
    if (!isMated(b)) return;
    control.forceMode = 1;
    announceResult(b.sideToMove == kWhite ? 1 : 0);
    gameActive = 0;
}
