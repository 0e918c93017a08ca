// King danger: contested squares around a king. Each contested square adds a quarter
// of the danger found so far, so a few contested squares together weigh far more than
// the same squares one by one; the ascending walk order is therefore part of the score.
#include "eval/eval.h"
#include "protocol/protocol.h"

int kingDanger(const Board& b, Colour a) {
    const Colour o = opposite(a);
    const Square k = b.kingSquare[a];
    const int kingHere = squareTable[a][kKing][k];
    int total = 0, relief = 0;
    for (Bitboard zone = kingZone[k][a]; zone; zone &= zone - 1) {
        const Square s = lowestSquare(zone);
        const int enemy = b.attackCount[o][s], own = b.attackCount[a][s];
        const int d = enemy - own;
        if (b.pieceOn[s] == kNone) {
            if (d >= 0)
                total += total / 4 + d + 2;
            else if (d == -1 && squareTable[a][kKing][s] + 10 < kingHere)
                // A flight square the king would rather not need still counts a little.
                total += total / 4 + 1;
            if (enemy == 0 && own > 1) relief += own;
        } else if (d >= 0) {
            total += total / 4 + d + 1;
        }
    }
    const int danger = total - relief;
    return danger > 0 ? danger * nkfactor : 0;
}
