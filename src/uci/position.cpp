// "position startpos|fen FEN [moves ...]": the position is built on a board of its own
// and becomes the game board once the line has been read. A line that gives no position
// changes nothing; an illegal move leaves the moves before it, as the interfaces' other
// engines take such a line; castling rights whose king or rook has moved are dropped.
#include <cstdio>
#include <cstring>

#include "movegen/movegen.h"
#include "movegen/notation.h"
#include "search/search.h"
#include "uci/session.h"

namespace {

Board built;  // the position being read

const char* const kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1";

// The longest FEN the reader needs: 64 squares with '~' marks and separators, two hands
// of up to 32 pieces of each kind, and the other fields.
constexpr int kFenChars = 512;

bool isSquare(const char* t) { return t[0] >= 'a' && t[0] <= 'h' && t[1] >= '1' && t[1] <= '8'; }

// The forms of a UCI move: "e2e4", "e7e8q", "P@e4" (the piece letter in either case).
bool isUciMoveText(const char* t) {
    const std::size_t n = std::strlen(t);
    if (n == 4 && t[1] == '@') return std::strchr("PNBRQpnbrq", t[0]) && isSquare(t + 2);
    if (n != 4 && n != 5) return false;
    return isSquare(t) && isSquare(t + 2) && (n == 4 || std::strchr("nbrqNBRQ", t[4]));
}

// Appends a line to the reasons in why.
void note(char* why, int size, const char* format, const char* detail) {
    const std::size_t n = std::strlen(why);
    if (n + 1 >= std::size_t(size)) return;
    std::snprintf(why + n, size - n, "%s", n ? "\n" : "");
    std::snprintf(why + std::strlen(why), size - std::strlen(why), format, detail);
}

int none(char* why, int size, const char* format, const char* detail) {
    note(why, size, format, detail);
    return kPositionNone;
}

// True when a FEN's third field is made of distinct letters K, Q, k and q only.
bool castlingLetters(const char* field) {
    if (!*field || std::strcmp(field, "-") == 0) return false;
    for (const char* p = field; *p; ++p)
        if (!std::strchr("KQkq", *p) || std::strchr(p + 1, *p)) return false;
    return true;
}

// Sets built from the fields with the castling rights given; 0 when it can be read.
int setupWithRights(const char* board, const char* side, const char* rights, const char* rest,
                    char* error, int errorSize) {
    char fen[kFenChars * 2 + 32];
    std::snprintf(fen, sizeof fen, "%s %s %s %s", board, side, rights, rest);
    return setupFen(built, fen, error, errorSize);
}

// Sets built from fen; a castling right whose king or rook is not on its square is
// dropped and named in why. kPositionNone when the FEN cannot be read even so.
int readFen(const char* fen, char* why, int size) {
    char error[256], otherError[256];
    if (setupFen(built, fen, error, sizeof error) == 0) return kPositionSet;
    char board[kFenChars], side[8], castling[8];
    int used = -1;
    if (std::sscanf(fen, "%511s %7s %7s %n", board, side, castling, &used) < 3 ||
        !castlingLetters(castling) ||
        setupWithRights(board, side, "-", fen + (used < 0 ? std::strlen(fen) : used), otherError,
                        sizeof otherError) != 0)
        return none(why, size, "position: %s", error);
    const char* rest = fen + (used < 0 ? std::strlen(fen) : used);
    // The FEN reader's own rule tells which rights are in place, one at a time.
    char kept[8] = "", dropped[8] = "";
    int keptCount = 0, droppedCount = 0;
    for (const char* p = castling; *p; ++p) {
        const char one[2] = {*p, 0};
        if (setupWithRights(board, side, one, rest, otherError, sizeof otherError) == 0)
            kept[keptCount++] = *p;
        else
            dropped[droppedCount++] = *p;
    }
    if (!dropped[0] ||
        setupWithRights(board, side, kept[0] ? kept : "-", rest, otherError, sizeof otherError))
        return none(why, size, "position: %s", error);
    note(why, size,
         "position: castling rights %s dropped: the king or the rook is not on its square",
         dropped);
    return kPositionPartly;
}

}  // namespace

void uciMoveText(Move m, char* text) {
    if (!moveToText(m, text)) output(kBadPieceComplaint);
    if (text[0] && text[1] != '@' && text[4]) text[4] = char(text[4] | 0x20);
}

Move uciLegalMove(Board& b, const char* text) {
    const Move m = isUciMoveText(text) ? coordinateToMove(b, text) : kNoMove;
    return isMove(m) && isLegalMove(b, m) ? m : kNoMove;
}

int uciPosition(const char* args, char* why, int size) {
    if (size > 0) why[0] = 0;
    char word[kFenChars];
    const char* p = uciNextWord(args, word, sizeof word);
    // The board's other fields (clocks, colours, rules) are the game board's; the new
    // game's resets (the history table, the game's counters) are ucinewgame's.
    copyBoard(gameBoard, built);
    selectCrazyhouse(built);
    int result = kPositionSet;
    if (uciSameWord(word, "startpos")) {
        char error[256];
        setupFen(built, kStartFen, error, sizeof error);
    } else if (uciSameWord(word, "fen")) {
        // The FEN is every word up to "moves".
        char fen[kFenChars] = "";
        int n = 0;
        for (const char* q = uciNextWord(p, word, sizeof word);
             word[0] && !uciSameWord(word, "moves"); q = uciNextWord(q, word, sizeof word)) {
            n += std::snprintf(fen + n, n < kFenChars ? kFenChars - n : 0, "%s%s", n ? " " : "",
                               word);
            if (n >= kFenChars) return none(why, size, "position: the FEN is too long%s", "");
            p = q;
        }
        if (!fen[0]) return none(why, size, "position fen needs a FEN%s", "");
        result = readFen(fen, why, size);
        if (result == kPositionNone) return result;
    } else {
        return none(why, size, "position needs startpos or fen, not \"%s\"", word);
    }
    p = uciNextWord(p, word, sizeof word);
    if (word[0] && !uciSameWord(word, "moves"))
        return none(why, size, "position: \"%s\" where \"moves\" or the end belongs", word);
    for (p = uciNextWord(p, word, sizeof word); word[0]; p = uciNextWord(p, word, sizeof word)) {
        const Move m = uciLegalMove(built, word);
        if (!isMove(m)) {
            note(why, size, "position: illegal move %s; the moves before it stand", word);
            result = kPositionPartly;
            break;
        }
        if (built.historyIndex >= kMaxGameHistory) {
            note(why, size, "position: the game is too long at %s; the moves before it stand",
                 word);
            result = kPositionPartly;
            break;
        }
        makeMove(built, m);
    }
    copyBoard(built, gameBoard);
    // What the table holds from the search before is older now, as after a game move.
    ttAge = (ttAge + 1) % 8;
    return result;
}
