// Captures and promotions: every capture, en passant, and promotions to queen and
// knight (the search's list), and the rook and bishop promotions that only the legal
// move list wants. Pawns of all files are moved at once by shifting their set.
#include "movegen/movegen.h"

namespace {

template <PieceType type>
inline int emitCaptures(const Board& b, Move* list, int n, Bitboard pieces, Bitboard targets) {
    for (; pieces; pieces &= pieces - 1) {
        const Square s = lowestSquare(pieces);
        const Bitboard a = attacksFrom(b, type, s);  // the type is fixed: the switch folds away
        n = emitMoves(list, n, s, type, a & targets);
    }
    return n;
}

// The two capture groups of a colour's pawns onto mask (towards the a-file, then
// towards the h-file), each word carrying base (piece and promotion bits).
inline int pawnCaptureGroups(Move* list, int n, Colour c, Bitboard pawns, Bitboard mask,
                             Move base) {
    if (c == kWhite) {
        n = emitPawnTargets(list, n, -7, base, ((pawns & ~kFileA) >> 7) & mask);
        n = emitPawnTargets(list, n, 9, base, ((pawns & ~kFileH) << 9) & mask);
    } else {
        n = emitPawnTargets(list, n, -9, base, ((pawns & ~kFileA) >> 9) & mask);
        n = emitPawnTargets(list, n, 7, base, ((pawns & ~kFileH) << 7) & mask);
    }
    return n;
}

}  // namespace

int generatePawnMoves(const Board& b, Move* list, int n, Colour c, Bitboard mask, PieceType promo) {
    const Bitboard pawns = b.typePieces[kPawn] & b.colourPieces[c];
    const Bitboard empty = ~occupied(b);
    const Move base = Move(kPawn) << 16 | Move(promo) << 19;
    if (c == kWhite) {
        n = emitPawnTargets(list, n, 1, base, (pawns << 1) & empty & mask);
        n = emitPawnTargets(list, n, 2, base,
                            ((((pawns & kRank2) << 1) & empty) << 1) & empty & mask);
    } else {
        n = emitPawnTargets(list, n, -1, base, (pawns >> 1) & empty & mask);
        n = emitPawnTargets(list, n, -2, base,
                            ((((pawns & kRank7) >> 1) & empty) >> 1) & empty & mask);
    }
    return pawnCaptureGroups(list, n, c, pawns, mask & b.colourPieces[opposite(c)], base);
}

int generatePawnCaptures(const Board& b, Move* list, int n, Colour c, Bitboard mask) {
    const Bitboard pawns = b.typePieces[kPawn] & b.colourPieces[c];
    return pawnCaptureGroups(list, n, c, pawns, mask, Move(kPawn) << 16);
}

int generateCaptures(const Board& b, Move* list) {
    const Colour S = b.sideToMove, O = opposite(S);
    const Bitboard own = b.colourPieces[S], enemy = b.colourPieces[O];
    const Bitboard* tp = b.typePieces;
    int n = emitCaptures<kBishop>(b, list, 0, tp[kBishop] & own, enemy);
    n = emitCaptures<kRook>(b, list, n, tp[kRook] & own, enemy);
    n = emitCaptures<kQueen>(b, list, n, tp[kQueen] & own, enemy);
    n = emitCaptures<kKnight>(b, list, n, tp[kKnight] & own, enemy);

    const Bitboard last = S == kWhite ? kRank8 : kRank1;
    n = generatePawnMoves(b, list, n, S, last, kQueen);
    const Bitboard targets = enemy | (b.epSquare < 64 ? squareBit[b.epSquare] : 0);
    n = generatePawnCaptures(b, list, n, S, targets & ~last);
    n = generatePawnMoves(b, list, n, S, last, kKnight);

    const Square k = b.kingSquare[S];
    n = emitMoves(list, n, k, kKing, kingAttacks[k] & enemy);
    return endList(list, n);
}

int generateUnderpromotions(const Board& b, Move* list) {
    const Colour S = b.sideToMove;
    const Bitboard last = S == kWhite ? kRank8 : kRank1;
    int n = generatePawnMoves(b, list, 0, S, last, kRook);
    n = generatePawnMoves(b, list, n, S, last, kBishop);
    return endList(list, n);
}
