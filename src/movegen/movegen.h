// Move generation module: owns the pseudo-legal generators (quiet moves and drops,
// captures and promotions, under-promotions, checking moves, check evasions) and the
// exact tests built on them (legal move list, legality of one move, check, mate).
//
// Every generator fills a caller's list of kMaxMoves words from its start, sets bit 23
// in the word after the last move and returns the count. Generators never write past
// kMaxMoves words: a position with more moves than fit is cut (no real position comes
// near the bound, but bughouse holdings from the interface are not bounded by the rules).
#pragma once

#include "position/board.h"

int generateQuietMoves(const Board& b, Move* list);
int generateCaptures(const Board& b, Move* list);
int generateUnderpromotions(const Board& b, Move* list);

// Building blocks, shared with the evasion generator. Each appends to list starting
// at index n and returns the new count.
int emitMoves(Move* list, int n, Square from, PieceType piece, Bitboard targets);
int generatePawnMoves(const Board& b, Move* list, int n, Colour c, Bitboard mask, PieceType promo);
int generatePawnCaptures(const Board& b, Move* list, int n, Colour c, Bitboard mask);

int generateChecks(const Board& b, Move* list);
int generateEvasionCaptures(const Board& b, Move* list);
int generateEvasionMoves(const Board& b, Move* list);

// Exact tests. They make and unmake moves on the board and leave it as they found it.
int legalMoves(Board& b, Move* result);  // result: kMaxMoves words, no end mark
int isLegalMove(Board& b, Move m);
int checkCount(const Board& b, Colour c);
int checkNotBlockable(const Board& b);
int isMated(Board& b);
