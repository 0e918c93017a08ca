// Exchange evaluation: what a capture wins if both sides keep taking on the target
// square with their cheapest pieces and each may stop when going on would cost it.
// Worked on the board as it stands; pieces behind a capturer join as x-rays.
#include "eval/eval.h"
#include "eval/params.h"

namespace {

constexpr PieceType kCheapestFirst[5] = {kPawn, kKnight, kBishop, kRook, kQueen};

// The rook- or bishop-like slider standing behind s as seen from t, if any.
inline Bitboard xrayBehind(const Board& b, Square t, Square s) {
    const Bitboard* tp = b.typePieces;
    switch (slidingType[t][s]) {
        case kRook:
            return rookAttacksFrom(b, s) & beyond[t][s] & (tp[kRook] | tp[kQueen]);
        case kBishop:
            return bishopAttacksFrom(b, s) & beyond[t][s] & (tp[kBishop] | tp[kQueen]);
        default:
            return 0;
    }
}

}  // namespace

int staticExchange(const Board& b, Colour c, Move m) {
    const Square f = moveFrom(m), t = moveTo(m);
    const Bitboard xray = f < 64 ? xrayBehind(b, t, f) : 0;
    // Nothing of the opponent's reaches t, not even through f (the board's attack
    // counts are exact): no recapture, the capture wins the piece. About a third of
    // the captures the search scores end here, without building the attacker set.
    const Colour o = opposite(c);
    if (b.attackCount[o][t] == 0 && !(xray & b.colourPieces[o])) return pieceValue[b.pieceOn[t]];

    // One balance per capture; every capture uses up a distinct piece of the board.
    int balance[65];
    balance[0] = pieceValue[b.pieceOn[t]];
    int victim = pieceValue[b.pieceOn[f & 63]];
    Bitboard attackers = (attackersOf(b, t) & ~squareBit[f]) | xray;
    const Bitboard* tp = b.typePieces;
    int sign = -1, n = 1;
    Colour side = c;
    while (attackers && n < 65) {
        side = opposite(side);
        const Bitboard mine = attackers & b.colourPieces[side];
        Bitboard chosen = 0;
        for (PieceType type : kCheapestFirst) {
            if (Bitboard x = mine & tp[type]) {
                chosen = x & -x;
                break;
            }
        }
        if (!chosen) break;
        balance[n] = balance[n - 1] + sign * victim;
        ++n;
        const Square s = lowestSquare(chosen);
        victim = pieceValue[b.pieceOn[s]];
        attackers ^= chosen;
        sign = -sign;
        attackers |= xrayBehind(b, t, s);
    }
    for (int k = n - 1; k >= 1; --k) {
        if (k & 1)
            balance[k - 1] = balance[k] < balance[k - 1] ? balance[k] : balance[k - 1];
        else
            balance[k - 1] = balance[k] > balance[k - 1] ? balance[k] : balance[k - 1];
    }
    return balance[0];
}
