// The two global boards and the hand operations.
#include "position/board.h"

#include "position/values.h"

Board gameBoard;

void addToHand(Board& b, Colour c, PieceType t, bool withKey) {
    // Counts beyond the key table cannot come from play; such an addition is dropped.
    if (b.hand[c][t] >= kMaxHandCount) return;
    b.hand[c][t] += 1;
    b.material += c == kWhite ? pieceValue[t] : -pieceValue[t];
    if (withKey) handKeyUp(b, c, t);
}

void setHandCount(Board& b, Colour c, PieceType t, int count) {
    if (count < 0) count = 0;
    if (count > kMaxHandCount) count = kMaxHandCount;
    int old = b.hand[c][t];
    for (int n = old; n >= 1; --n) b.hashKey ^= handKey[c][t][n];
    for (int n = 1; n <= count; ++n) b.hashKey ^= handKey[c][t][n];
    int delta = (count - old) * pieceValue[t];
    b.material += c == kWhite ? delta : -delta;
    b.hand[c][t] = count;
}
