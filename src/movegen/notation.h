// Move notation: owns the coordinate text the engine writes for a move and the readers
// for what an interface or a partner sends (coordinates, drops, castling forms,
// algebraic moves), with the piece letter of a move text (the letter table is the
// board's) and the colour letters. It prints nothing: a word it cannot write is
// returned as a fault, and the front end that asked prints the complaint.
#pragma once

#include "position/board.h"

// The complaints for a piece type or a colour without a letter (the fault of whoever
// made the move word).
constexpr const char* kBadPieceComplaint = "Bad piece in pieceToChar()\n";
constexpr const char* kBadColourComplaint = "Bad color in colorToChar()\n";

// Writes the coordinate text of m (at least 6 bytes). False when its dropped or
// promoted piece has no letter: the text then holds a blank for it, and the caller
// prints kBadPieceComplaint.
[[nodiscard]] bool moveToText(Move m, char* text);
Move coordinateToMove(const Board& b, const char* text);
Move textToMove(Board& b, const char* text);
char pieceToChar(PieceType t);  // kPieceLetters; ' ' for a bad type
char colorToChar(Colour c);     // 'W' or 'B'; ' ' for a bad colour
