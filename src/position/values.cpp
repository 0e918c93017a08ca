// The piece values and the square tables' sources.
#include "position/values.h"

#include "position/board.h"

// Holds the adjustable weights behind a board's material and square sums. Piece values start at
// their defaults and can be restored, while the square tables stay zero until scaleSquareTables
// fills them. Changing a weight does not update sums already stored in a board, and verifyBoard,
// which recomputes with the current weights, would then report a mismatch.
std::int32_t pieceValue[7] = {kDefaultPieceValue[0], kDefaultPieceValue[1], kDefaultPieceValue[2],
                              kDefaultPieceValue[3], kDefaultPieceValue[4], kDefaultPieceValue[5],
                              kDefaultPieceValue[6]};

void defaultPieceValues() {
    for (PieceType t = 0; t < 7; ++t) pieceValue[t] = kDefaultPieceValue[t];
}

// Both colours' entries carry the same sign; squareBonusFromScratch subtracts Black's.
std::int32_t squareTable[2][7][64];

namespace {

// As White sees the board: first row rank 8, last row rank 1, columns a to h.
constexpr int kPawnSource[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},   {3, 4, 3, 3, 3, 3, 4, 3},     {0, 0, 0, 3, 3, 0, 0, 0},
    {0, 0, 0, 3, 3, 0, 0, 0},   {-2, -1, 0, 2, 2, 0, -1, -2}, {-2, -1, 0, 0, 0, 0, -1, -2},
    {4, 6, 2, -4, -6, 4, 8, 4}, {0, 0, 0, 0, 0, 0, 0, 0},
};
constexpr int kQueenSource[8][8] = {
    {-10, -10, -10, -10, -10, -10, -10, -10}, {-10, -10, -10, -10, -10, -10, -10, -10},
    {-20, -20, -20, -20, -20, -20, -20, -20}, {-20, -20, -20, -20, -20, -20, -20, -20},
    {-20, -20, -20, -20, -20, -20, -20, -20}, {-20, -20, -20, -20, -20, -20, -20, -20},
    {-12, -12, -10, -8, -8, -10, -12, -12},   {-16, -14, -10, -4, -8, -10, -14, -16},
};
// Lowest in the middle of the board: g1 holds 2 and e4 -35, a gap of 37 times the scale.
constexpr int kKingSource[8][8] = {
    {-10, -18, -25, -25, -25, -25, -18, -10}, {-18, -25, -25, -25, -25, -25, -25, -18},
    {-25, -35, -35, -35, -35, -35, -35, -25}, {-25, -35, -35, -35, -35, -35, -35, -25},
    {-18, -25, -35, -35, -35, -35, -25, -18}, {-10, -18, -25, -25, -25, -25, -25, -10},
    {-2, -6, -11, -11, -11, -11, -6, -2},     {1, 2, 1, 0, 1, 0, 2, 1},
};

}  // namespace

void scaleSquareTables(int scale) {
    for (auto& colour : squareTable)
        for (auto& type : colour)
            for (auto& v : type) v = 0;
    // Indexed by PieceType, so the order must follow its numbering; a null entry leaves that type
    // at zero.
    const int(*sources[7])[8] = {nullptr, kPawnSource,  nullptr,    nullptr,
                                 nullptr, kQueenSource, kKingSource};
    for (PieceType t = 1; t <= 6; ++t) {
        if (!sources[t]) continue;
        for (Square s = 0; s < 64; ++s) {
            int f = fileOf(s), r = rankOf(s);
            // Row 0 is rank 8, hence 7 - r. A White queen on d1 (r = 0) reads row 7, column 3,
            // which is -4; a Black queen on d8 (r = 7) reads the same entry.
            squareTable[kWhite][t][s] = sources[t][7 - r][f] * scale;
            // Black's table is White's mirrored top to bottom.
            squareTable[kBlack][t][s] = sources[t][r][f] * scale;
        }
    }
}
