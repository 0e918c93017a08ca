// Quiet moves and drops: moves to empty squares, pawn pushes short of the last rank,
// drops, king steps and castling. Preferred target squares (the history table's
// choice) come first, so that the search tries them first.
#include "movegen/movegen.h"

namespace {

// d3, d4, d5, d6, e3, e4, e5, e6
constexpr Bitboard kCentre = 0x3C3C000000ull;

}  // namespace

const PreferredSquares kStartingPreferredSquares = {
    {{0, 0}, {0, 0}},
    {{kCentre, 0}, {kCentre, 0}},
    {{kCentre, 0}, {kCentre, 0}},
    {{kCentre, 0}, {kCentre, 0}},
    {{kCentre, 0}, {kCentre, 0}},
    {{kCentre, 0}, {kCentre, 0}},
    {{kCentre, 0}, {kCentre, 0}},
};

Bitboard clipTargets(Bitboard targets, int room) {
    Bitboard kept = 0;
    for (; targets && room > 0; targets &= targets - 1, --room) kept |= targets & -targets;
    return kept;
}

namespace {

// A piece's quiet targets, taken once and filtered by each pass.
struct Source {
    Move base;
    Bitboard targets;
    PieceType type;
};

template <PieceType type>
inline int collect(const Board& b, Source* src, int m, Bitboard pieces, Bitboard empty) {
    for (; pieces; pieces &= pieces - 1) {
        const Square s = lowestSquare(pieces);
        const Bitboard a = attacksFrom(b, type, s);  // the type is fixed: the switch folds away
        src[m++] = {Move(s) | Move(type) << 16, a & empty, type};
    }
    return m;
}

// One pass: every group onto the preferred squares (keep = 0: no bits flipped) or
// onto the others (keep = all bits: the sets complemented).
inline int quietPass(Move* list, int n, const Source* src, int m, const Bitboard* pawnPushes,
                     const Bitboard* drops, const Bitboard (*preferred)[2][2], Colour S,
                     Bitboard flip) {
    for (int i = 0; i < m; ++i)
        n = emitTargets(list, n, src[i].base,
                        src[i].targets & (preferred[src[i].type][S][0] ^ flip));
    const Bitboard pawnTo = preferred[kPawn][S][0] ^ flip;
    const int step = S == kWhite ? 1 : -1;
    n = emitPawnTargets(list, n, step, Move(kPawn) << 16, pawnPushes[0] & pawnTo);
    n = emitPawnTargets(list, n, 2 * step, Move(kPawn) << 16, pawnPushes[1] & pawnTo);
    for (PieceType t = kPawn; t <= kKing; ++t)
        if (drops[t])
            n = emitTargets(list, n, kDropFrom | Move(t) << 16,
                            drops[t] & (preferred[t][S][1] ^ flip));
    return n;
}

}  // namespace

int generateQuietMoves(const Board& b, Move* list) {
    return generateQuietMoves(b, list, kStartingPreferredSquares);
}

int generateQuietMoves(const Board& b, Move* list, const PreferredSquares& preferred) {
    const Colour S = b.sideToMove, O = opposite(S);
    const Bitboard empty = ~occupied(b);
    const Bitboard own = b.colourPieces[S];
    const Bitboard* tp = b.typePieces;
    Source src[64];
    int m = collect<kBishop>(b, src, 0, tp[kBishop] & own, empty);
    m = collect<kRook>(b, src, m, tp[kRook] & own, empty);
    m = collect<kQueen>(b, src, m, tp[kQueen] & own, empty);
    m = collect<kKnight>(b, src, m, tp[kKnight] & own, empty);

    const Bitboard pawns = tp[kPawn] & own;
    Bitboard pushes[2];
    if (S == kWhite) {
        pushes[0] = (pawns << 1) & empty & ~kRank8;
        pushes[1] = ((((pawns & kRank2) << 1) & empty) << 1) & empty;
    } else {
        pushes[0] = (pawns >> 1) & empty & ~kRank1;
        pushes[1] = ((((pawns & kRank7) >> 1) & empty) >> 1) & empty;
    }
    Bitboard drops[7] = {};
    const std::int32_t* hand = b.hand[S];
    if (hand[kPawn]) drops[kPawn] = empty & kPawnDropSquares;
    for (PieceType t = kRook; t <= kKing; ++t)
        if (hand[t]) drops[t] = empty;

    int n = quietPass(list, 0, src, m, pushes, drops, preferred, S, 0);
    n = quietPass(list, n, src, m, pushes, drops, preferred, S, ~Bitboard(0));

    const Square k = b.kingSquare[S];
    n = emitMoves(list, n, k, kKing, kingAttacks[k] & empty);

    // The rights stand for king and rook on their home squares (make keeps them so).
    const std::int16_t* enemy = b.attackCount[O];
    if (enemy[k] == 0) {
        const Bitboard occ = occupied(b);
        const std::uint8_t* rights = b.castleRight[S];
        const Square e = S == kWhite ? 32 : 39;
        // King side: f and g empty and safe; queen side: b, c, d empty, c and d safe.
        const Square f = e + 8, g = e + 16, d = e - 8, c = e - 16, bSq = e - 24;
        if (rights[1] && !(occ & (squareBit[f] | squareBit[g])) && !enemy[f] && !enemy[g] &&
            n < kMaxListMoves)
            list[n++] = Move(e) | Move(g) << 8 | Move(kKing) << 16;
        if (rights[0] && !(occ & (squareBit[d] | squareBit[c] | squareBit[bSq])) && !enemy[d] &&
            !enemy[c] && n < kMaxListMoves)
            list[n++] = Move(e) | Move(c) << 8 | Move(kKing) << 16;
    }
    return endList(list, n);
}
