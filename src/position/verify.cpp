// Recomputes a board from its pieces and hands and compares it with the incremental
// views: the check run after make and unmake in tests.
#include <cstdio>
#include <cstring>

#include "position/board.h"
#include "position/values.h"

int materialFromScratch(const Board& b) {
    int army[2] = {0, 0}, promotedExcess[2] = {0, 0};
    for (Square s = 0; s < 64; ++s) {
        PieceType t = b.pieceOn[s];
        if (!t) continue;
        Colour c = colourOn(b, s);
        if (isCrazyhouse(b) && (b.promotedPieces & squareBit[s])) {
            army[c] += pieceValue[kPawn];
            promotedExcess[c] += pieceValue[t] - pieceValue[kPawn];
        } else {
            army[c] += pieceValue[t];
        }
    }
    for (Colour c = 0; c < 2; ++c)
        for (PieceType t = kPawn; t <= kQueen; ++t) army[c] += b.hand[c][t] * pieceValue[t];
    if (!isCrazyhouse(b)) return army[kWhite] - army[kBlack];
    // In crazyhouse a capture moves a piece from one army into the other's hand but
    // changes the running sum by its value once, so the sum is half the difference of
    // the armies (promoted pieces counted as the pawns they return as) plus what the
    // promotions added. Captures change the difference by even amounts: floor division
    // keeps the rule exact for positions whose difference is odd.
    int diff = army[kWhite] - army[kBlack];
    int half = diff >= 0 ? diff / 2 : -((-diff + 1) / 2);
    return half + promotedExcess[kWhite] - promotedExcess[kBlack];
}

int squareBonusFromScratch(const Board& b) {
    int sum = 0;
    for (Square s = 0; s < 64; ++s) {
        PieceType t = b.pieceOn[s];
        if (!t) continue;
        sum += colourOn(b, s) == kWhite ? squareTable[kWhite][t][s] : -squareTable[kBlack][t][s];
    }
    return sum;
}

int verifyBoard(const Board& b, char* why, int whySize) {
    auto fail = [&](const char* what) {
        if (whySize > 0) std::snprintf(why, whySize, "%s", what);
        return 0;
    };
    if (b.colourPieces[kWhite] & b.colourPieces[kBlack]) return fail("colour sets overlap");
    static Board copy;  // only its views are filled in and compared
    std::memcpy(copy.pieceOn, b.pieceOn, sizeof b.pieceOn);
    copy.colourPieces[0] = b.colourPieces[0];
    copy.colourPieces[1] = b.colourPieces[1];
    for (Square s = 0; s < 64; ++s)
        if ((b.pieceOn[s] != kNone) != bool(occupied(b) & squareBit[s]))
            return fail("pieceOn and colour sets disagree");
    rebuildViews(copy);
    for (PieceType t = 0; t < 7; ++t)
        if (copy.typePieces[t] != b.typePieces[t]) return fail("typePieces wrong");
    if (copy.rotatedRanks != b.rotatedRanks) return fail("rotatedRanks wrong");
    if (copy.rotatedDiagA != b.rotatedDiagA) return fail("rotatedDiagA wrong");
    if (copy.rotatedDiagB != b.rotatedDiagB) return fail("rotatedDiagB wrong");
    for (Colour c = 0; c < 2; ++c)
        if (b.pieceOn[b.kingSquare[c]] != kKing || colourOn(b, b.kingSquare[c]) != c)
            return fail("kingSquare wrong");
    std::int16_t counts[2][64];
    computeAttackCounts(b, counts);
    if (std::memcmp(counts, b.attackCount, sizeof counts) != 0) return fail("attackCount wrong");
    if (b.promotedPieces & ~occupied(b)) return fail("promoted mark on an empty square");
    for (Colour c = 0; c < 2; ++c)
        for (PieceType t = 0; t < 7; ++t)
            if (b.hand[c][t] < 0 || b.hand[c][t] > kMaxHandCount ||
                ((t == kNone || t == kKing) && b.hand[c][t]))
                return fail("hand count out of range");
    if (b.epSquare != kNoEp && (b.epSquare < 0 || b.epSquare > 63))
        return fail("epSquare out of range");
    if (materialFromScratch(b) != b.material) return fail("material wrong");
    if (squareBonusFromScratch(b) != b.squareBonus) return fail("squareBonus wrong");
    if (positionKey(b) != b.hashKey) return fail("hashKey wrong");
    return 1;
}
