// Quiet moves and drops: moves to empty squares, pawn pushes short of the last rank,
// drops, king steps and castling. Preferred target squares (the history table's
// choice) come first, so that the search tries them first.
#include "movegen/movegen.h"
#include "search/search.h"

Bitboard clipTargets(Bitboard targets, int room) {
    Bitboard kept = 0;
    for (; targets && room > 0; targets &= targets - 1, --room) kept |= targets & -targets;
    return kept;
}

namespace {

template <PieceType type>
inline Bitboard pieceTargets(const Board& b, Square s) {
    if constexpr (type == kBishop) return bishopAttacksFrom(b, s);
    if constexpr (type == kRook) return rookAttacksFrom(b, s);
    if constexpr (type == kQueen) return rookAttacksFrom(b, s) | bishopAttacksFrom(b, s);
    if constexpr (type == kKnight) return knightAttacks[s];
}

template <PieceType type>
inline int emitPieceMoves(const Board& b, Move* list, int n, Bitboard pieces, Bitboard to) {
    for (; pieces; pieces &= pieces - 1) {
        const Square s = lowestSquare(pieces);
        n = emitMoves(list, n, s, type, pieceTargets<type>(b, s) & to);
    }
    return n;
}

// One pass over the position: moves onto E & filter, drops onto E & dropFilter, where
// `keep` says whether the preferred sets are taken as they are (first pass) or
// complemented (second pass).
inline int quietPass(const Board& b, Move* list, int n, Colour S, Bitboard empty, bool keep) {
    const Bitboard own = b.colourPieces[S];
    const Bitboard* tp = b.typePieces;
    auto moveFilter = [&](PieceType t) {
        Bitboard p = preferredSquares[t][S][0];
        return empty & (keep ? p : ~p);
    };
    auto dropFilter = [&](PieceType t) {
        Bitboard p = preferredSquares[t][S][1];
        return empty & (keep ? p : ~p);
    };
    n = emitPieceMoves<kBishop>(b, list, n, tp[kBishop] & own, moveFilter(kBishop));
    n = emitPieceMoves<kRook>(b, list, n, tp[kRook] & own, moveFilter(kRook));
    n = emitPieceMoves<kQueen>(b, list, n, tp[kQueen] & own, moveFilter(kQueen));
    n = emitPieceMoves<kKnight>(b, list, n, tp[kKnight] & own, moveFilter(kKnight));

    const Bitboard pawns = tp[kPawn] & own;
    const Bitboard pawnTo = moveFilter(kPawn);
    const Move pawnBase = Move(kPawn) << 16;
    if (S == kWhite) {
        n = emitPawnTargets(list, n, 1, pawnBase, (pawns << 1) & pawnTo & ~kRank8);
        n = emitPawnTargets(list, n, 2, pawnBase,
                            ((((pawns & kRank2) << 1) & empty) << 1) & pawnTo);
    } else {
        n = emitPawnTargets(list, n, -1, pawnBase, (pawns >> 1) & pawnTo & ~kRank1);
        n = emitPawnTargets(list, n, -2, pawnBase,
                            ((((pawns & kRank7) >> 1) & empty) >> 1) & pawnTo);
    }

    const std::int32_t* hand = b.hand[S];
    if (hand[kPawn])
        n = emitTargets(list, n, kDropFrom | Move(kPawn) << 16,
                        dropFilter(kPawn) & kPawnDropSquares);
    for (PieceType t = kRook; t <= kKing; ++t)
        if (hand[t]) n = emitTargets(list, n, kDropFrom | Move(t) << 16, dropFilter(t));
    return n;
}

}  // namespace

int generateQuietMoves(const Board& b, Move* list) {
    const Colour S = b.sideToMove, O = opposite(S);
    const Bitboard empty = ~occupied(b);
    int n = quietPass(b, list, 0, S, empty, true);
    n = quietPass(b, list, n, S, empty, false);

    const Square k = b.kingSquare[S];
    n = emitMoves(list, n, k, kKing, kingAttacks[k] & empty);

    // The rights stand for king and rook on their home squares (make keeps them so).
    const std::int16_t* enemy = b.attackCount[O];
    if (enemy[k] == 0 && n < kMaxListMoves - 1) {
        const Bitboard occ = occupied(b);
        const std::uint8_t* rights = b.castleRight[S];
        const Square e = S == kWhite ? 32 : 39;
        // King side: f and g empty and safe; queen side: b, c, d empty, c and d safe.
        const Square f = e + 8, g = e + 16, d = e - 8, c = e - 16, bSq = e - 24;
        if (rights[1] && !(occ & (squareBit[f] | squareBit[g])) && !enemy[f] && !enemy[g])
            list[n++] = Move(e) | Move(g) << 8 | Move(kKing) << 16;
        if (rights[0] && !(occ & (squareBit[d] | squareBit[c] | squareBit[bSq])) && !enemy[d] &&
            !enemy[c])
            list[n++] = Move(e) | Move(c) << 8 | Move(kKing) << 16;
    }
    return endList(list, n);
}
