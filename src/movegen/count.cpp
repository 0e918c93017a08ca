// Counting legal moves without listing them: perft's last ply. A move is legal when
// it does not leave the mover's king attacked; the attack counts and the pins decide
// that for every move but en passant, which is made and unmade. The count equals the
// length of legalMoves' list as long as no list reaches its bound (movesFitList).
#include "movegen/movegen.h"

int movesFitList(const Board& b) {
    const Colour S = b.sideToMove;
    const Bitboard own = b.colourPieces[S];
    const Bitboard* tp = b.typePieces;
    const Bitboard empty = ~occupied(b);
    const Bitboard seventh = S == kWhite ? kRank7 : kRank2;
    const int pawns = popCount(tp[kPawn] & own);
    // Most moves each piece can have: queen 27, rook 14, bishop 13, knight 8, a pawn 4
    // (12 on its seventh rank, three targets with four promotions), king 8 + 2 castles.
    int bound = 27 * popCount(tp[kQueen] & own) + 14 * popCount(tp[kRook] & own) +
                13 * popCount(tp[kBishop] & own) + 8 * popCount(tp[kKnight] & own) + 4 * pawns +
                8 * popCount(tp[kPawn] & own & seventh) + 10;
    const std::int32_t* hand = b.hand[S];
    if (hand[kPawn]) bound += popCount(empty & kPawnDropSquares);
    const int emptyCount = popCount(empty);
    for (PieceType t = kRook; t <= kKing; ++t)
        if (hand[t]) bound += emptyCount;
    return bound <= kMaxListMoves ? 1 : 0;
}

namespace {

// Board-move and drop count onto mask (every target must also be empty or enemy) for
// the side to move's pieces other than the king, with pinned pieces kept on their line.
inline int countPieceMoves(const Board& b, Colour S, Bitboard mask, Bitboard pinned) {
    const Square k = b.kingSquare[S];
    const Bitboard own = b.colourPieces[S];
    const Bitboard* tp = b.typePieces;
    const Bitboard to = ~own & mask;
    int n = 0;
    for (Bitboard x = tp[kKnight] & own & ~pinned; x; x &= x - 1)
        n += popCount(knightAttacks[lowestSquare(x)] & to);
    for (Bitboard x = (tp[kBishop] | tp[kQueen]) & own; x; x &= x - 1) {
        const Square s = lowestSquare(x);
        Bitboard t = bishopAttacksFrom(b, s) & to;
        if (pinned & squareBit[s]) t &= lineThrough(k, s);
        n += popCount(t);
    }
    for (Bitboard x = (tp[kRook] | tp[kQueen]) & own; x; x &= x - 1) {
        const Square s = lowestSquare(x);
        Bitboard t = rookAttacksFrom(b, s) & to;
        if (pinned & squareBit[s]) t &= lineThrough(k, s);
        n += popCount(t);
    }
    return n;
}

// Pawn pushes and captures onto mask (en passant aside). A move onto the last rank
// counts four times: queen and knight from the capture list, rook and bishop from the
// under-promotions.
template <Colour S>
inline int countPawnMoves(const Board& b, Bitboard pawns, Bitboard mask) {
    const Bitboard empty = ~occupied(b);
    const Bitboard enemy = b.colourPieces[opposite(S)];
    Bitboard single, twice, left, right;
    if constexpr (S == kWhite) {
        single = (pawns << 1) & empty;
        twice = (((pawns & kRank2) << 1 & empty) << 1) & empty & mask;
        left = ((pawns & ~kFileA) >> 7) & enemy;
        right = ((pawns & ~kFileH) << 9) & enemy;
    } else {
        single = (pawns >> 1) & empty;
        twice = (((pawns & kRank7) >> 1 & empty) >> 1) & empty & mask;
        left = ((pawns & ~kFileA) >> 9) & enemy;
        right = ((pawns & ~kFileH) << 7) & enemy;
    }
    single &= mask, left &= mask, right &= mask;
    constexpr Bitboard last = S == kWhite ? kRank8 : kRank1;
    return popCount(single) + popCount(left) + popCount(right) + popCount(twice) +
           3 * (popCount(single & last) + popCount(left & last) + popCount(right & last));
}

template <Colour S>
int countPawns(const Board& b, Bitboard mask, Bitboard pinned) {
    const Bitboard pawns = b.typePieces[kPawn] & b.colourPieces[S];
    int n = countPawnMoves<S>(b, pawns & ~pinned, mask);
    const Square k = b.kingSquare[S];
    for (Bitboard x = pawns & pinned; x; x &= x - 1) {
        const Square s = lowestSquare(x);
        n += countPawnMoves<S>(b, squareBit[s], mask & lineThrough(k, s));
    }
    return n;
}

// Piece drops of `kinds` types (rook to king) and pawn drops onto the squares.
inline int countDrops(const Board& b, Colour S, int kinds, Bitboard squares) {
    int n = kinds * popCount(squares);
    if (b.hand[S][kPawn]) n += popCount(squares & kPawnDropSquares);
    return n;
}

// King steps and captures onto safe squares; `away` holds the squares behind the king
// on the lines of sliding checkers, which the counts cannot see as attacked.
inline int countKingMoves(const Board& b, Colour S, Bitboard away) {
    const Square k = b.kingSquare[S];
    const std::int16_t* enemy = b.attackCount[opposite(S)];
    int n = 0;
    for (Bitboard x = kingAttacks[k] & ~b.colourPieces[S] & ~away; x; x &= x - 1)
        n += enemy[lowestSquare(x)] == 0;
    return n;
}

// En-passant captures, judged by making them.
int countEnPassant(Board& b, Colour S) {
    const Square ep = b.epSquare;
    if (ep >= 64) return 0;
    int n = 0;
    for (Bitboard x = pawnAttacks[opposite(S)][ep] & b.typePieces[kPawn] & b.colourPieces[S]; x;
         x &= x - 1) {
        makeMove(b, makeMoveWord(lowestSquare(x), ep, kPawn));
        n += checkCount(b, S) == 0;
        unmakeMove(b);
    }
    return n;
}

// The generator's castling conditions leave the king on a safe square: lines through
// the king's and rook's home squares reach the target squares only along the back
// rank, from where a slider would already check the king.
inline int countCastling(const Board& b, Colour S) {
    const std::uint8_t* rights = b.castleRight[S];
    if (!(rights[0] | rights[1])) return 0;
    const std::int16_t* enemy = b.attackCount[opposite(S)];
    const Bitboard occ = occupied(b);
    const Square e = S == kWhite ? 32 : 39;
    const Square f = e + 8, g = e + 16, d = e - 8, c = e - 16, bSq = e - 24;
    int n = 0;
    if (rights[1] && !(occ & (squareBit[f] | squareBit[g])) && !enemy[f] && !enemy[g]) ++n;
    if (rights[0] && !(occ & (squareBit[d] | squareBit[c] | squareBit[bSq])) && !enemy[d] &&
        !enemy[c])
        ++n;
    return n;
}

}  // namespace

int countLegalMoves(Board& b) {
    const Colour S = b.sideToMove, O = opposite(S);
    const Bitboard empty = ~occupied(b);
    const std::int32_t* hand = b.hand[S];
    int kinds = 0;
    for (PieceType t = kRook; t <= kKing; ++t) kinds += hand[t] != 0;
    {
        // A quick upper bound first (27 for any piece, 12 for a pawn); only a crowded
        // position needs the finer one.
        const Bitboard own = b.colourPieces[S], pawns = b.typePieces[kPawn] & own;
        const int quick = 27 * popCount(own & ~pawns) + 12 * popCount(pawns) +
                          (kinds + (hand[kPawn] != 0)) * popCount(empty);
        if (quick > kMaxListMoves && !movesFitList(b)) [[unlikely]] {
            Move list[kMaxMoves];
            return legalMoves(b, list);
        }
    }
    const Square k = b.kingSquare[S];
    const Bitboard pinned = pinnedPieces(b, S);
    int n;
    if (b.attackCount[O][k] == 0) {
        n = countPieceMoves(b, S, ~Bitboard(0), pinned) + countDrops(b, S, kinds, empty) +
            countKingMoves(b, S, 0) + countCastling(b, S);
        n += S == kWhite ? countPawns<kWhite>(b, ~Bitboard(0), pinned)
                         : countPawns<kBlack>(b, ~Bitboard(0), pinned);
    } else {
        const Bitboard checkers = attackersOf(b, k) & b.colourPieces[O];
        const Bitboard* tp = b.typePieces;
        Bitboard away = 0;
        for (Bitboard x = checkers & ~tp[kPawn] & ~tp[kKnight]; x; x &= x - 1)
            away |= beyond[lowestSquare(x)][k];
        n = countKingMoves(b, S, away);
        if (checkers && !(checkers & (checkers - 1))) {
            // One checker: take it, or step or drop in between.
            const Bitboard block = pathTo[k][lowestSquare(checkers)];
            n += countPieceMoves(b, S, block, pinned) + countDrops(b, S, kinds, block & empty);
            n += S == kWhite ? countPawns<kWhite>(b, block, pinned)
                             : countPawns<kBlack>(b, block, pinned);
        }
    }
    return n + countEnPassant(b, S);
}
