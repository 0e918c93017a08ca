// Move notation: owns the coordinate text the engine writes for a move and the readers
// for what an interface or a partner sends (coordinates, drops, castling forms,
// algebraic moves), with the piece letter of a move text (the letter table is the
// board's) and the colour letters.
#pragma once

#include "position/board.h"

void moveToText(Move m, char* text);  // at least 6 bytes
Move coordinateToMove(const Board& b, const char* text);
Move textToMove(Board& b, const char* text);
char pieceToChar(PieceType t);  // kPieceLetters; a bad type is reported
char colorToChar(Colour c);
