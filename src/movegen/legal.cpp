// The exact tests: the legal move list (by making every pseudo-legal move), the
// legality of one move word, check, and mate with bughouse's rule that a check a
// dropped piece could block is no mate. The list keeps the generators' order: a caller
// that tries the moves in order sorts the captures itself (eval's orderedLegalMoves).
#include "movegen/movegen.h"

int checkCount(const Board& b, Colour c) { return b.attackCount[opposite(c)][b.kingSquare[c]]; }

Bitboard pinnedPieces(const Board& b, Colour c) {
    const Square k = b.kingSquare[c];
    const Bitboard enemy = b.colourPieces[opposite(c)];
    const Bitboard* tp = b.typePieces;
    // Sliders that would see the king on an empty board; each pins when exactly one
    // piece, of the king's colour, stands between.
    Bitboard sliders = (((fileAttacks[k][0] | rankAttacks[k][0]) & (tp[kRook] | tp[kQueen])) |
                        ((diagAttacksA[k][0] | diagAttacksB[k][0]) & (tp[kBishop] | tp[kQueen]))) &
                       enemy;
    const Bitboard occ = occupied(b);
    Bitboard pinned = 0;
    for (; sliders; sliders &= sliders - 1) {
        const Square s = lowestSquare(sliders);
        const Bitboard between = pathTo[k][s] & ~squareBit[s] & occ;
        if (between && !(between & (between - 1))) pinned |= between;
    }
    return pinned & b.colourPieces[c];
}

int legalMoves(Board& b, Move* result) {
    // Each generator gets a full list of its own behind the previous one, so the
    // combined list never cuts what the single lists hold.
    Move scratch[3 * kMaxMoves];
    int n = generateCaptures(b, scratch);
    n += generateQuietMoves(b, scratch + n);
    n += generateUnderpromotions(b, scratch + n);
    return keepLegalMoves(b, scratch, n, result);
}

int keepLegalMoves(Board& b, const Move* scratch, int n, Move* result) {
    const Colour mover = b.sideToMove;
    int count = 0;
    for (int i = 0; i < n && count < kMaxMoves; ++i) {
        makeMove(b, scratch[i]);
        if (checkCount(b, mover) == 0) result[count++] = scratch[i];
        unmakeMove(b);
    }
    return count;
}

int isLegalMove(Board& b, Move m) {
    if (!isMove(m)) return 0;
    Move list[kMaxMoves];
    const int n = legalMoves(b, list);
    for (int i = 0; i < n; ++i)
        if (list[i] == m) return 1;
    return 0;
}

int checkNotBlockable(const Board& b) {
    const Colour S = b.sideToMove;
    const Square k = b.kingSquare[S];
    const Bitboard checkers = attackersOf(b, k) & b.colourPieces[opposite(S)];
    if (!checkers) return 0;
    if (checkers & (checkers - 1)) return 1;
    return (knightAttacks[k] | kingAttacks[k]) & checkers ? 1 : 0;
}

int isMated(Board& b) {
    if (checkCount(b, b.sideToMove) == 0) return 0;
    Move list[kMaxMoves];
    if (legalMoves(b, list) != 0) return 0;
    return isCrazyhouse(b) || checkNotBlockable(b) ? 1 : 0;
}
