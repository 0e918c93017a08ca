// Piece values and square tables: owns the weights the board's running sums are made
// with (material from the piece values, squareBonus from the square tables), below the
// board so that making a move needs nothing above it. The evaluation reads the same
// weights; the parameter commands set the piece values, and the evaluation's start-up
// scales the square tables.
#pragma once

#include <cstdint>

// What each piece type is worth, by PieceType (pawn = 100), and its default.
constexpr std::int32_t kDefaultPieceValue[7] = {0, 100, 200, 192, 195, 390, 0};
extern std::int32_t pieceValue[7];
void defaultPieceValues();

// The square tables, [colour][piece type][square]: fixed source values for pawn, queen
// and king times a scale; rooks, knights and bishops have no square value.
extern std::int32_t squareTable[2][7][64];
// Fills the tables with the sources times scale. A board's running sum holds the tables
// it was made with: scaled once, before the first board is set up.
void scaleSquareTables(int scale);
