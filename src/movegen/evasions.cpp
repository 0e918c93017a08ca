// Checking moves and drops for the shallow end of the search, and check evasions:
// captures of the checker and king captures first, then blocks, blocking drops and
// king steps. They touch only the checker, the line to the king and its neighbours.
#include "movegen/movegen.h"

namespace {

// Support rule: S already covers t and O defends it exactly once (the king, next to
// it). Knight rule: O does not cover t at all.
inline Bitboard supported(const Board& b, Colour S, Bitboard targets) {
    const std::int16_t* own = b.attackCount[S];
    const std::int16_t* enemy = b.attackCount[opposite(S)];
    Bitboard kept = 0;
    for (Bitboard x = targets; x; x &= x - 1) {
        const Square t = lowestSquare(x);
        if (own[t] != 0 && enemy[t] == 1) kept |= squareBit[t];
    }
    return kept;
}
inline Bitboard unguarded(const Board& b, Colour O, Bitboard targets) {
    const std::int16_t* enemy = b.attackCount[O];
    Bitboard kept = 0;
    for (Bitboard x = targets; x; x &= x - 1) {
        const Square t = lowestSquare(x);
        if (enemy[t] == 0) kept |= squareBit[t];
    }
    return kept;
}

template <PieceType type>
inline Bitboard targetsOf(const Board& b, Square s) {
    if constexpr (type == kBishop) return bishopAttacksFrom(b, s);
    if constexpr (type == kRook) return rookAttacksFrom(b, s);
    if constexpr (type == kQueen) return rookAttacksFrom(b, s) | bishopAttacksFrom(b, s);
    if constexpr (type == kKnight) return knightAttacks[s];
}

// Moves of every piece of the type onto its own targets & mask, filtered per target.
template <PieceType type, typename Filter>
inline int emitFiltered(const Board& b, Move* list, int n, Bitboard pieces, Bitboard mask,
                        Filter filter) {
    for (; pieces; pieces &= pieces - 1) {
        const Square s = lowestSquare(pieces);
        n = emitMoves(list, n, s, type, filter(targetsOf<type>(b, s) & mask));
    }
    return n;
}

inline Bitboard checkersOf(const Board& b, Colour S) {
    return attackersOf(b, b.kingSquare[S]) & b.colourPieces[opposite(S)];
}

}  // namespace

int generateChecks(const Board& b, Move* list) {
    const Colour S = b.sideToMove, O = opposite(S);
    const Square K = b.kingSquare[O];
    const Bitboard empty = ~occupied(b), own = b.colourPieces[S];
    const Bitboard* tp = b.typePieces;
    auto support = [&](Bitboard t) { return supported(b, S, t); };
    auto knightRule = [&](Bitboard t) { return unguarded(b, O, t); };
    const Bitboard around = kingAttacks[K] & empty, straight = rookSteps[K] & empty,
                   diagonal = bishopSteps[K] & empty, jumps = knightAttacks[K] & empty;

    int n = emitFiltered<kQueen>(b, list, 0, tp[kQueen] & own, around, support);
    n = emitFiltered<kRook>(b, list, n, tp[kRook] & own, straight, support);
    n = emitFiltered<kKnight>(b, list, n, tp[kKnight] & own, jumps, knightRule);
    n = emitFiltered<kBishop>(b, list, n, tp[kBishop] & own, diagonal, support);

    const std::int32_t* hand = b.hand[S];
    auto drop = [](PieceType t) { return kDropFrom | Move(t) << 16; };
    if (hand[kQueen]) n = emitTargets(list, n, drop(kQueen), support(around));
    if (hand[kRook]) n = emitTargets(list, n, drop(kRook), support(straight));
    if (hand[kKnight]) n = emitTargets(list, n, drop(kKnight), knightRule(jumps));
    if (hand[kBishop]) n = emitTargets(list, n, drop(kBishop), support(diagonal));
    if (hand[kPawn])
        n = emitTargets(list, n, drop(kPawn),
                        support(pawnAttacks[O][K] & empty & kPawnDropSquares));
    return endList(list, n);
}

int generateEvasionCaptures(const Board& b, Move* list) {
    const Colour S = b.sideToMove, O = opposite(S);
    const Square k = b.kingSquare[S];
    const Bitboard checkers = checkersOf(b, S);
    int n = 0;
    if (checkers && !(checkers & (checkers - 1))) {
        const Square c = lowestSquare(checkers);
        const Bitboard pinned = pinnedPieces(b, S);
        const Bitboard candidates = attackersOf(b, c) & b.colourPieces[S] & ~pinned;
        const Bitboard pawns = candidates & b.typePieces[kPawn];
        const bool lastRank = (kRank1 | kRank8) & squareBit[c];
        for (Bitboard x = lastRank ? candidates & ~pawns : candidates; x; x &= x - 1) {
            const Square s = lowestSquare(x);
            if (n < kMaxListMoves) list[n++] = makeMoveWord(s, c, b.pieceOn[s]);
        }
        if (lastRank) {
            for (Bitboard x = pawns; x; x &= x - 1) {
                const Square s = lowestSquare(x);
                if (n < kMaxListMoves) list[n++] = makeMoveWord(s, c, kPawn, kQueen);
                if (n < kMaxListMoves) list[n++] = makeMoveWord(s, c, kPawn, kKnight);
            }
        }
        const Square ep = b.epSquare;
        if (ep < 64 && b.pieceOn[c] == kPawn && c == (S == kWhite ? ep - 1 : ep + 1)) {
            const Bitboard takers = pawnAttacks[O][ep] & b.typePieces[kPawn] & b.colourPieces[S];
            for (Bitboard x = takers & ~pinned; x; x &= x - 1)
                if (n < kMaxListMoves) list[n++] = makeMoveWord(lowestSquare(x), ep, kPawn);
        }
    }
    n = emitMoves(list, n, k, kKing, unguarded(b, O, kingAttacks[k] & b.colourPieces[O]));
    return endList(list, n);
}

int generateEvasionMoves(const Board& b, Move* list) {
    const Colour S = b.sideToMove, O = opposite(S);
    const Square k = b.kingSquare[S];
    const Bitboard checkers = checkersOf(b, S);
    const Bitboard empty = ~occupied(b);
    int n = 0;
    if (checkers && !(checkers & (checkers - 1))) {
        const Square c = lowestSquare(checkers);
        const Bitboard between = pathTo[k][c] & ~squareBit[c] & empty;
        if (between) {
            const Bitboard own = b.colourPieces[S];
            const Bitboard* tp = b.typePieces;
            auto all = [](Bitboard t) { return t; };
            n = emitFiltered<kKnight>(b, list, n, tp[kKnight] & own, between, all);
            n = emitFiltered<kBishop>(b, list, n, tp[kBishop] & own, between, all);
            n = emitFiltered<kRook>(b, list, n, tp[kRook] & own, between, all);
            n = emitFiltered<kQueen>(b, list, n, tp[kQueen] & own, between, all);
            const Bitboard last = S == kWhite ? kRank8 : kRank1;
            n = generatePawnMoves(b, list, n, S, between & ~last, kNone);
            n = generatePawnMoves(b, list, n, S, between & last, kQueen);
            n = generatePawnMoves(b, list, n, S, between & last, kKnight);
            const std::int32_t* hand = b.hand[S];
            if (hand[kPawn])
                n = emitTargets(list, n, kDropFrom | Move(kPawn) << 16, between & kPawnDropSquares);
            for (PieceType t = kRook; t <= kQueen; ++t)
                if (hand[t]) n = emitTargets(list, n, kDropFrom | Move(t) << 16, between);
        }
    }
    n = emitMoves(list, n, k, kKing, unguarded(b, O, kingAttacks[k] & empty));
    return endList(list, n);
}
