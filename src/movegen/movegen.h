// Move generation module: owns the pseudo-legal generators (quiet moves and drops,
// captures and promotions, under-promotions, checking moves, check evasions) and the
// exact tests built on them (legal move list, legality of one move, check, mate), and
// a legal-move counter that needs no make and unmake for most moves (perft leaves).
//
// Every generator fills a caller's list of kMaxMoves words from its start, sets bit 23
// in the word after the last move and returns the count. Generators never write past
// kMaxMoves words: a position with more moves than fit is cut (no real position comes
// near the bound, but bughouse holdings from the interface are not bounded by the rules).
#pragma once

#include "position/board.h"

// Rank and file masks (each file is one byte; rank r is bit r of every byte).
constexpr Bitboard kRank1 = 0x0101010101010101ull;
constexpr Bitboard kRank2 = kRank1 << 1;
constexpr Bitboard kRank4 = kRank1 << 3;
constexpr Bitboard kRank5 = kRank1 << 4;
constexpr Bitboard kRank7 = kRank1 << 6;
constexpr Bitboard kRank8 = kRank1 << 7;
constexpr Bitboard kFileA = 0xFFull;
constexpr Bitboard kFileH = 0xFFull << 56;
constexpr Bitboard kPawnDropSquares = ~(kRank1 | kRank8);
// The most moves a generator writes, leaving room for the end mark.
constexpr int kMaxListMoves = kMaxMoves - 1;

// Keeps the lowest `room` squares of a target set that would overflow a list (cold).
Bitboard clipTargets(Bitboard targets, int room);

// Appends base | to << 8 for every square of targets, ascending, within the list bound.
inline int emitTargets(Move* list, int n, Move base, Bitboard targets) {
    if (n + popCount(targets) > kMaxListMoves) [[unlikely]]
        targets = clipTargets(targets, kMaxListMoves - n);
    for (; targets; targets &= targets - 1) list[n++] = base | Move(lowestSquare(targets)) << 8;
    return n;
}
// Appends the moves of a group of pawns: from = to - delta for every to-square.
inline int emitPawnTargets(Move* list, int n, int delta, Move base, Bitboard targets) {
    if (n + popCount(targets) > kMaxListMoves) [[unlikely]]
        targets = clipTargets(targets, kMaxListMoves - n);
    for (; targets; targets &= targets - 1) {
        const Square to = lowestSquare(targets);
        list[n++] = base | Move(to - delta) | Move(to) << 8;
    }
    return n;
}
inline int endList(Move* list, int n) {
    list[n] |= kNoMove;
    return n;
}

// The target squares the quiet generator emits first, [piece][side][drop]: the search's
// history table keeps them, so that the search tries the best targets first.
using PreferredSquares = Bitboard[7][2][2];
// The sets of a fresh history: the centre (d3 to e6) for the moves of every piece,
// nothing for the drops.
extern const PreferredSquares kStartingPreferredSquares;
int generateQuietMoves(const Board& b, Move* list, const PreferredSquares& preferred);
// The same with the starting sets (move counts, legality, lists outside the search).
int generateQuietMoves(const Board& b, Move* list);
int generateCaptures(const Board& b, Move* list);
int generateUnderpromotions(const Board& b, Move* list);

// Building blocks, shared with the evasion generator. Each appends to list starting
// at index n and returns the new count.
inline int emitMoves(Move* list, int n, Square from, PieceType piece, Bitboard targets) {
    return emitTargets(list, n, Move(from) | Move(piece) << 16, targets);
}
int generatePawnMoves(const Board& b, Move* list, int n, Colour c, Bitboard mask, PieceType promo);
int generatePawnCaptures(const Board& b, Move* list, int n, Colour c, Bitboard mask);

int generateChecks(const Board& b, Move* list);
int generateEvasionCaptures(const Board& b, Move* list);
int generateEvasionMoves(const Board& b, Move* list);

// The colour's pieces that stand alone between its king and an opposing rook, bishop
// or queen on the same line (they may only move along that line).
Bitboard pinnedPieces(const Board& b, Colour c);
// The whole line through a and b (both directions from a, a itself excluded).
inline Bitboard lineThrough(Square a, Square b) { return pathTo[a][b] | beyond[a][b]; }

// Exact tests. They make and unmake moves on the board and leave it as they found it.
// The legal list: captures and push promotions as generated, quiet moves and drops,
// under-promotions; result: kMaxMoves words, no end mark.
int legalMoves(Board& b, Move* result);
// The legal moves among the n pseudo-legal moves of list, in their order (at most
// kMaxMoves); the moves are made and unmade on b.
int keepLegalMoves(Board& b, const Move* list, int n, Move* result);
int isLegalMove(Board& b, Move m);
int checkCount(const Board& b, Colour c);
int checkNotBlockable(const Board& b);
int isMated(Board& b);

// 1 when no generator list and no legal list of this position can reach the list bound
// (a cheap upper bound on the pseudo-legal moves of the side to move is below it).
int movesFitList(const Board& b);
// The number of legal moves, equal to legalMoves' count. Board moves and drops are
// judged from the attack counts and pins; only en-passant captures are made and
// unmade. Positions that do not fit a list are counted through legalMoves.
int countLegalMoves(Board& b);
