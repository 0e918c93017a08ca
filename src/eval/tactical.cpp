// Tactical tests that steer the search: which quiet moves are searched unreduced,
// which recaptures are extended, and when the static score may stand in for a node.
// They read only what the last moves left on the board (captured pieces, newly
// attacked squares, attack counts), so each costs a few table reads.
#include "eval/eval.h"
#include "eval/params.h"
#include "movegen/movegen.h"

namespace {

constexpr int kThreatMargin = 20;
constexpr int kStandPatMargin = 50;

inline int attacks(const Board& b, Colour c, Square s) { return b.attackCount[c][s]; }

}  // namespace

int threatAfterMove(const Board& b, Square t, int gain) {
    const int h = b.historyIndex;
    const Colour s = b.sideToMove, m = opposite(s);
    if (b.undo[h - 1].capturedPiece != kNone) return 1;
    // An outnumbered piece, or a queen under any attack, threatens nothing it can keep.
    if (attacks(b, s, t) > attacks(b, m, t)) return 0;
    if (b.pieceOn[t] == kQueen && attacks(b, s, t) != 0) return 0;
    const int moverValue = pieceValue[b.pieceOn[t]];
    for (Bitboard hit = b.touchedSquares[h] & b.colourPieces[s]; hit; hit &= hit - 1) {
        const Square u = lowestSquare(hit);
        const int value = pieceValue[b.pieceOn[u]];
        if (attacks(b, s, u) == 0 && attacks(b, m, u) == 1 && value > gain + kThreatMargin)
            return 1;
        if (value > gain + moverValue + kThreatMargin) return 1;
    }
    return 0;
}

int escapeOrDefence(const Board& b, Square f, Square t) {
    const int h = b.historyIndex;
    const Colour s = b.sideToMove, m = opposite(s);
    // squareBit has an (empty) entry for the drop marker, so a drop never escapes.
    if ((b.touchedSquares[h - 1] & squareBit[f]) &&
        attacks(b, s, f) - attacks(b, m, f) >= attacks(b, s, t) - attacks(b, m, t))
        return 1;
    const Bitboard defended = b.colourPieces[m] & b.touchedSquares[h] & b.touchedSquares[h - 1];
    if (!defended || attacks(b, s, t) != 0) return 0;
    const int moverValue = pieceValue[movePiece(b.moveHistory[h - 1])];
    for (Bitboard x = defended; x; x &= x - 1) {
        const Square u = lowestSquare(x);
        if (attacks(b, s, u) == 1 && attacks(b, m, u) == 1 &&
            pieceValue[b.pieceOn[u]] + kThreatMargin < moverValue)
            return 1;
    }
    return 0;
}

bool searchedUnreduced(const Board& b, Move m, int gainBefore) {
    return checkCount(b, b.sideToMove) || threatAfterMove(b, moveTo(m), gainBefore) ||
           escapeOrDefence(b, moveFrom(m), moveTo(m));
}

int isRecaptureExtension(const Board& b, bool checkedBefore) {
    const int h = b.historyIndex;
    if (b.undo[h - 1].capturedPiece == kNone) return 0;
    // A capture at index 0 is impossible, so h >= 2 from here on.
    const Square t = moveTo(b.moveHistory[h - 1]);
    if (t != moveTo(b.moveHistory[h - 2])) return 0;
    if (attacks(b, opposite(b.sideToMove), t) == 0) return 1;
    return checkedBefore && b.undo[h - 2].capturedPiece != kNone;
}

int standPatAllowed(const Board& b) {
    const int h = b.historyIndex;
    // Fewer than two moves made: there is no pair of moves to the same square.
    if (h < 2) return 1;
    if (moveTo(b.moveHistory[h - 1]) != moveTo(b.moveHistory[h - 2])) return 1;
    return pieceValue[b.undo[h - 2].capturedPiece] >
           pieceValue[b.undo[h - 1].capturedPiece] - kStandPatMargin;
}
