// Move facts the strong search asks before it makes a move: whether it checks, what
// the exchange on its target square is worth (drops and quiet moves too: a dropped
// piece on an attacked square is often simply lost), and how near a king it lands.
#include "eval/eval.h"
#include "eval/params.h"
#include "search/strong/worker.h"

namespace {

inline Bitboard straightMovers(const Board& b) {
    return b.typePieces[kRook] | b.typePieces[kQueen];
}
inline Bitboard diagonalMovers(const Board& b) {
    return b.typePieces[kBishop] | b.typePieces[kQueen];
}

// The slider of either colour that stands next beyond s on the line from t through s
// (s is about to be emptied), as a set of at most one square.
inline Bitboard nextOnLine(const Board& b, Square t, Square s) {
    const int line = slidingType[t][s];
    if (line == kRook) return rookAttacksFrom(b, s) & beyond[t][s] & straightMovers(b);
    if (line == kBishop) return bishopAttacksFrom(b, s) & beyond[t][s] & diagonalMovers(b);
    return 0;
}

// The cheapest of the colour's attackers in the set, or 0.
inline Bitboard cheapest(const Board& b, Bitboard attackers, Colour c) {
    constexpr PieceType kOrder[6] = {kPawn, kKnight, kBishop, kRook, kQueen, kKing};
    const Bitboard mine = attackers & b.colourPieces[c];
    for (PieceType t : kOrder)
        if (const Bitboard x = mine & b.typePieces[t]) return x & -x;
    return 0;
}

}  // namespace

bool givesCheck(const Board& b, Move m) {
    const Colour us = b.sideToMove;
    const Square k = b.kingSquare[opposite(us)];
    const Square f = moveFrom(m), t = moveTo(m);
    const PieceType p = movePromotion(m) ? movePromotion(m) : movePiece(m);
    const Bitboard kingBit = squareBit[k];
    switch (p) {
        case kPawn:
            if (pawnAttacks[us][t] & kingBit) return true;
            break;
        case kKnight:
            if (knightAttacks[t] & kingBit) return true;
            break;
        case kKing:
            break;
        default: {
            const int line = slidingType[t][k];
            const bool reaches = (line == kRook && p != kBishop) || (line == kBishop && p != kRook);
            // The from-square is empty once the piece has left it.
            const Bitboard between = pathTo[t][k] & ~kingBit & ~squareBit[f];
            if (reaches && !(between & occupied(b))) return true;
        }
    }
    // A slider of ours behind the from-square, with the piece leaving its line.
    if (f == kDropFrom || !slidingType[k][f] || (lineThrough(k, f) & squareBit[t])) return false;
    if (pathTo[k][f] & ~squareBit[f] & occupied(b)) return false;
    return (nextOnLine(b, k, f) & b.colourPieces[us]) != 0;
}

int moveExchange(const Board& b, Move m) {
    const Colour us = b.sideToMove, them = opposite(us);
    const Square f = moveFrom(m), t = moveTo(m);
    const std::int32_t* value = pieceValue;
    if (b.pieceOn[t] != kNone && f != kDropFrom) return staticExchange(b, us, m);

    const PieceType lands = movePromotion(m) ? movePromotion(m) : movePiece(m);
    int gain[40];
    gain[0] = movePromotion(m) ? value[lands] - value[kPawn] : 0;
    if (movePiece(m) == kPawn && t == b.epSquare && f != kDropFrom) gain[0] = value[kPawn];
    if (b.attackCount[them][t] == 0) return gain[0];

    // The attackers once the piece has left f (a slider behind it joins), kings too.
    const Bitboard kings = b.typePieces[kKing] & kingAttacks[t];
    Bitboard attackers = (attackersOf(b, t) | kings) & ~squareBit[f];
    if (f != kDropFrom) attackers |= nextOnLine(b, t, f);
    int onSquare = value[lands];  // what the next capture wins
    int n = 1;
    Colour side = them;
    while (n < 40) {
        const Bitboard from = cheapest(b, attackers, side);
        if (!from) break;
        const Square s = lowestSquare(from);
        // The king takes only what is no longer defended.
        if (b.pieceOn[s] == kKing && (attackers & b.colourPieces[opposite(side)])) break;
        gain[n] = onSquare - gain[n - 1];
        onSquare = b.pieceOn[s] == kKing ? 0 : value[b.pieceOn[s]];
        attackers ^= from;
        attackers |= nextOnLine(b, t, s);
        side = opposite(side);
        ++n;
    }
    // Either side may stop taking when going on would cost it.
    while (--n > 0)
        if (-gain[n] < gain[n - 1]) gain[n - 1] = -gain[n];
    return gain[0];
}

int kingDistance(const Board& b, Colour c, Square s) {
    const Square k = b.kingSquare[c];
    const int df = fileOf(k) - fileOf(s), dr = rankOf(k) - rankOf(s);
    const int f = df < 0 ? -df : df, r = dr < 0 ? -dr : dr;
    return f > r ? f : r;
}
