// King danger: contested squares around a king. Each contested square adds a quarter
// of the danger found so far, so a few contested squares together weigh far more than
// the same squares one by one; the ascending walk order is therefore part of the score.
#include "eval/eval.h"
#include "eval/params.h"

int kingDanger(const Board& b, Colour a) {
    const Colour o = opposite(a);
    const Square k = b.kingSquare[a];
    const std::int32_t* kingTable = squareTable[a][kKing];
    const int flightLimit = kingTable[k] - 10;
    const Bitboard occ = occupied(b);
    int total = 0, relief = 0;
    for (Bitboard zone = kingZone[k][a]; zone; zone &= zone - 1) {
        const Square s = lowestSquare(zone);
        const int enemy = b.attackCount[o][s], own = b.attackCount[a][s];
        const int d = enemy - own;
        int step;
        if (occ & squareBit[s]) {
            step = d >= 0 ? d + 1 : 0;
        } else {
            // A defended empty square still counts a little when the king would be
            // worse off there than where it stands.
            step = d >= 0 ? d + 2 : (d == -1 && kingTable[s] < flightLimit);
            relief += (enemy == 0 && own > 1) ? own : 0;
        }
        // total never goes negative, so the shift is the quarter.
        if (step) total += (total >> 2) + step;
    }
    const int danger = total - relief;
    return danger > 0 ? danger * personality.nkfactor : 0;
}
