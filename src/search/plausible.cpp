// The test a transposition-table move passes before the search makes it: the move
// must be one the generators could have produced in this position. Entries are found
// by 48 key bits, so a move of another position can turn up.
#include "search/search.h"

namespace {

// Castling as the quiet-move generator allows it: the right, empty squares between
// king and rook, and no attack on the king or the squares it passes or lands on.
bool castlingPlausible(const Board& b, Colour S, Square from, Square to) {
    const Colour O = opposite(S);
    const Square home = S == kWhite ? 32 : 39;
    if (from != home || b.attackCount[O][from]) return false;
    const Bitboard occ = occupied(b);
    if (to == from + 16) {
        Square f1 = from + 8, g1 = from + 16;
        return b.castleRight[S][1] && !(occ & (squareBit[f1] | squareBit[g1])) &&
               !b.attackCount[O][f1] && !b.attackCount[O][g1];
    }
    if (to == from - 16) {
        Square d1 = from - 8, c1 = from - 16, b1 = from - 24;
        return b.castleRight[S][0] && !(occ & (squareBit[d1] | squareBit[c1] | squareBit[b1])) &&
               !b.attackCount[O][d1] && !b.attackCount[O][c1];
    }
    return false;
}

bool pawnMovePlausible(const Board& b, Colour S, Square f, Square t, PieceType q) {
    const int dir = S == kWhite ? 1 : -1;
    const int lastRank = S == kWhite ? 7 : 0, startRank = S == kWhite ? 1 : 6;
    if ((rankOf(t) == lastRank) != (q != kNone)) return false;
    const Bitboard occ = occupied(b);
    if (fileOf(t) == fileOf(f)) {
        if (t == f + dir) return !(occ & squareBit[t]);
        if (t == f + 2 * dir)
            return rankOf(f) == startRank && !(occ & (squareBit[f + dir] | squareBit[t]));
        return false;
    }
    if (!(pawnAttacks[S][f] & squareBit[t])) return false;
    return (b.colourPieces[opposite(S)] & squareBit[t]) || t == b.epSquare;
}

}  // namespace

bool isPlausibleMove(const Board& b, Move m) {
    if (!isMove(m) || (m >> 22)) return false;
    const Square f = moveFrom(m), t = moveTo(m);
    const PieceType p = movePiece(m), q = movePromotion(m);
    const Colour S = b.sideToMove;
    if (t > 63 || p < kPawn || p > kKing) return false;
    if (q != kNone && (p != kPawn || q < kRook || q > kQueen)) return false;
    if (b.colourPieces[S] & squareBit[t]) return false;
    if (f == kDropFrom) {
        if (q != kNone || p == kKing || b.hand[S][p] <= 0 || b.pieceOn[t] != kNone) return false;
        return p != kPawn || (rankOf(t) != 0 && rankOf(t) != 7);
    }
    if (f > 63 || b.pieceOn[f] != p || !(b.colourPieces[S] & squareBit[f])) return false;
    if (p == kPawn) return pawnMovePlausible(b, S, f, t, q);
    if (p == kKing) return (kingAttacks[f] & squareBit[t]) || castlingPlausible(b, S, f, t);
    return attacksFrom(b, p, f) & squareBit[t];
}
