// "position startpos|fen FEN [moves ...]": the position is built on a board of its own
// and becomes the game board only when the whole line has been read, so a malformed line
// or an illegal move changes nothing.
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

bool fail(char* why, int size, const char* format, const char* detail) {
    std::snprintf(why, size, format, detail);
    return false;
}

}  // namespace

void uciMoveText(Move m, char* text) {
    moveToText(m, text);
    if (text[0] && text[1] != '@' && text[4]) text[4] = char(text[4] | 0x20);
}

bool uciPosition(const char* args, char* why, int size) {
    char word[kFenChars];
    const char* p = uciNextWord(args, word, sizeof word);
    // The board's other fields (clocks, colours, rules) are the game board's; the new
    // game's resets (the history table, the game's counters) are ucinewgame's.
    copyBoard(gameBoard, built);
    selectCrazyhouse(built);
    char error[256];
    if (uciSameWord(word, "startpos")) {
        setupFen(built, kStartFen, error, sizeof error);
    } else if (uciSameWord(word, "fen")) {
        // The FEN is every word up to "moves".
        char fen[kFenChars] = "";
        int n = 0;
        for (const char* q = uciNextWord(p, word, sizeof word);
             word[0] && !uciSameWord(word, "moves"); q = uciNextWord(q, word, sizeof word)) {
            n += std::snprintf(fen + n, n < kFenChars ? kFenChars - n : 0, "%s%s", n ? " " : "",
                               word);
            if (n >= kFenChars) return fail(why, size, "position: the FEN is too long%s", "");
            p = q;
        }
        if (!fen[0]) return fail(why, size, "position fen needs a FEN%s", "");
        if (setupFen(built, fen, error, sizeof error) != 0)
            return fail(why, size, "position: %s", error);
    } else {
        return fail(why, size, "position needs startpos or fen, not \"%s\"", word);
    }
    p = uciNextWord(p, word, sizeof word);
    if (word[0] && !uciSameWord(word, "moves"))
        return fail(why, size, "position: \"%s\" where \"moves\" or the end belongs", word);
    for (p = uciNextWord(p, word, sizeof word); word[0]; p = uciNextWord(p, word, sizeof word)) {
        const Move m = isUciMoveText(word) ? coordinateToMove(built, word) : kNoMove;
        if (!isMove(m) || !isLegalMove(built, m))
            return fail(why, size, "position: illegal move %s; the position is unchanged", word);
        if (built.historyIndex >= kMaxGameHistory)
            return fail(why, size,
                        "position: the game is too long at %s; the position is unchanged", word);
        makeMove(built, m);
    }
    copyBoard(built, gameBoard);
    // What the table holds from the search before is older now, as after a game move.
    ttAge = (ttAge + 1) % 8;
    return true;
}
