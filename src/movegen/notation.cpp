// Move notation: the coordinate text the engine writes, and the readers for what an
// interface or a partner sends (coordinates, drops, castling forms, algebraic moves).
//
// The readers take arbitrary bytes: every character is looked at only after the
// characters before it were found to be non-zero, so a short text ends the reading
// instead of running past its end.
#include "movegen/notation.h"

#include <cstring>

#include "movegen/movegen.h"

namespace {

bool isFileLetter(char c) { return c >= 'a' && c <= 'h'; }
bool isRankDigit(char c) { return c >= '1' && c <= '8'; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lowerCase(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Exact prefix test; stops at the text's end.
bool beginsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Prefix test in any letter case; stops at the text's end.
bool beginsWithAnyCase(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix)
        if (*text == '\0' || lowerCase(*text) != *prefix) return false;
    return true;
}

bool kingOn(const Board& b, Square s) { return b.pieceOn[s] == kKing; }

constexpr Square kE1 = 32, kE8 = 39, kC1 = 16, kC8 = 23, kG1 = 48, kG8 = 55;

}  // namespace

char pieceToChar(PieceType t) { return t >= kPawn && t <= kKing ? kPieceLetters[t] : ' '; }

char colorToChar(Colour c) { return c == kWhite ? 'W' : c == kBlack ? 'B' : ' '; }

bool moveToText(Move m, char* text) {
    text[0] = '\0';
    if (!isMove(m)) return true;
    Square from = moveFrom(m), to = moveTo(m);
    // A to-field off the board has no square name, drop or not.
    if (to >= 64) return true;
    int n = 0;
    bool lettered = true;
    auto letter = [&lettered](PieceType t) {
        const char c = pieceToChar(t);
        if (c == ' ') lettered = false;
        return c;
    };
    if (from == kDropFrom) {
        text[n++] = letter(movePiece(m));
        text[n++] = '@';
    } else if (from > kDropFrom) {
        return true;
    } else {
        text[n++] = char('a' + fileOf(from));
        text[n++] = char('1' + rankOf(from));
    }
    text[n++] = char('a' + fileOf(to));
    text[n++] = char('1' + rankOf(to));
    if (from != kDropFrom && movePromotion(m) != 0) text[n++] = letter(movePromotion(m));
    text[n] = '\0';
    return lettered;
}

Move coordinateToMove(const Board& b, const char* t) {
    const bool white = b.sideToMove == kWhite;
    if (beginsWith(t, "0-0-0") || beginsWith(t, "o-o-o") || beginsWith(t, "O-O-O") ||
        (kingOn(b, kE1) && beginsWithAnyCase(t, "e1c1")) ||
        (kingOn(b, kE8) && beginsWithAnyCase(t, "e8c8")))
        return white ? makeMoveWord(kE1, kC1, kKing) : makeMoveWord(kE8, kC8, kKing);
    if (beginsWith(t, "0-0") || beginsWith(t, "o-o") || beginsWith(t, "O-O") ||
        (kingOn(b, kE1) && beginsWithAnyCase(t, "e1g1")) ||
        (kingOn(b, kE8) && beginsWithAnyCase(t, "e8g8")))
        return white ? makeMoveWord(kE1, kG1, kKing) : makeMoveWord(kE8, kG8, kKing);

    if (t[0] == '\0' || t[1] == '\0' || !isFileLetter(t[2]) || !isRankDigit(t[3])) return kNoMove;
    const Square to = (t[2] - 'a') * 8 + (t[3] - '1');
    if (t[1] == '@') {
        PieceType p = charToPiece(t[0]);
        return p == kNone ? kNoMove : makeMoveWord(kDropFrom, to, p);
    }
    if (!isFileLetter(t[0]) || !isRankDigit(t[1])) return kNoMove;
    const Square from = (t[0] - 'a') * 8 + (t[1] - '1');
    PieceType promo = kNone;
    if (isAsciiLetter(t[4]) || t[4] == '=') {
        promo = charToPiece(t[4] == '=' ? t[5] : t[4]);
        if (promo == kNone) return kNoMove;
    }
    return makeMoveWord(from, to, b.pieceOn[from], promo);
}

namespace {

// Reads standard algebraic notation from its end, against the legal moves of b.
Move algebraicToMove(Board& b, const char* t) {
    int i = int(std::strlen(t)) - 1;
    while (i >= 0 && (t[i] == '+' || t[i] == '#')) --i;
    if (i < 0) return kNoMove;

    PieceType promo = kNone;
    if (i >= 1 && t[i - 1] == '=') {
        promo = charToPiece(t[i]);
        if (promo == kNone) return kNoMove;
        i -= 2;
        if (i < 0) return kNoMove;
    }

    int toRank = -1;  // -1: open, which only a pawn move may leave
    bool pawnMove = false;
    if (t[i] >= '0' && t[i] <= '9') {
        if (!isRankDigit(t[i])) return kNoMove;
        toRank = t[i] - '1';
        --i;
        if (i < 0) return kNoMove;
    } else {
        pawnMove = true;
    }
    if (!isFileLetter(t[i])) return kNoMove;
    const int toFile = t[i] - 'a';

    Move legal[kMaxMoves];
    const int count = legalMoves(b, legal);

    if (i == 0) {
        // A bare destination: a pawn's step or push onto an empty square.
        if (toRank < 0) return kNoMove;
        const Square to = toFile * 8 + toRank;
        if (b.pieceOn[to] != kNone) return kNoMove;
        for (int k = 0; k < count; ++k) {
            Move m = legal[k];
            if (moveTo(m) == to && movePiece(m) == kPawn && movePromotion(m) == promo &&
                moveFrom(m) != kDropFrom)
                return m;
        }
        return kNoMove;
    }

    int j = i - 1;
    if (t[j] == 'x' || t[j] == 'X') {
        if (toRank < 0) return kNoMove;
        const Square to = toFile * 8 + toRank;
        if (b.pieceOn[to] == kNone) {
            if (to != b.epSquare) return kNoMove;
            pawnMove = true;
        }
        --j;
        if (j < 0) return kNoMove;
    }
    int fromRank = -1, fromFile = -1;
    if (j >= 0 && isRankDigit(t[j])) {
        if (j == 0) return kNoMove;
        fromRank = t[j] - '1';
        --j;
    }
    if (j >= 0 && isFileLetter(t[j])) {
        fromFile = t[j] - 'a';
        --j;
    }
    PieceType piece;
    if (j == 0 && !pawnMove) {
        piece = charToPiece(t[0]);
        if (piece == kNone) return kNoMove;
    } else if (j < 0) {
        piece = kPawn;
    } else {
        return kNoMove;
    }

    Move found = kNoMove;
    int matches = 0;
    for (int k = 0; k < count; ++k) {
        Move m = legal[k];
        Square from = moveFrom(m), to = moveTo(m);
        if (from == kDropFrom || fileOf(to) != toFile) continue;
        if (toRank >= 0 && rankOf(to) != toRank) continue;
        if (fromRank >= 0 && rankOf(from) != fromRank) continue;
        if (fromFile >= 0 && fileOf(from) != fromFile) continue;
        if (movePromotion(m) != promo || movePiece(m) != piece) continue;
        found = m;
        ++matches;
    }
    return matches == 1 ? found : kNoMove;
}

}  // namespace

Move textToMove(Board& b, const char* text) {
    Move m = coordinateToMove(b, text);
    if (isMove(m)) return m;
    return algebraicToMove(b, text);
}
