// Game-file reader: a token scanner over bughouse game files (tags in brackets,
// comments in braces, move numbers with a board letter such as 1A. and 1a.) that hands
// out the moves of one board in order. It checks neither the move numbers' order nor
// the colours.
//
// Tokens live in buffers of kGameTokenSize bytes. Longer words, tags and comments are
// cut to what fits; the rest of such a word is read and dropped, so it never turns into
// a token of its own.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "harness/harness.h"

namespace {

constexpr int kMaxTokenChars = kGameTokenSize - 1;

bool isBlank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The first character after blanks, or EOF.
int skipBlanks(std::FILE* f) {
    int c;
    do c = std::getc(f);
    while (c != EOF && isBlank(c));
    return c;
}

// Appends the next word (blanks skipped first) to out of length *length, as far as it
// fits. Returns the word's last character, or EOF when the file ended before a word.
int appendWord(std::FILE* f, char* out, int* length) {
    int c = skipBlanks(f);
    if (c == EOF) return EOF;
    int last = c;
    for (; c != EOF && !isBlank(c); c = std::getc(f)) {
        last = c;
        if (*length < kMaxTokenChars) out[(*length)++] = char(c);
    }
    out[*length] = '\0';
    return last;
}

bool isResult(const char* t) {
    return std::strcmp(t, "1-0") == 0 || std::strcmp(t, "0-1") == 0 ||
           std::strcmp(t, "1/2-1/2") == 0;
}

// A move number: an integer (read as a "%i" conversion reads it) followed by at least
// one more character, the board letter, which is returned.
bool moveNumberLetter(const char* t, char* letter) {
    char* end;
    std::strtol(t, &end, 0);  // an out-of-range number still counts as a number
    if (end == t || *end == '\0') return false;
    *letter = *end;
    return true;
}

char upperCase(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

}  // namespace

void readGameToken(std::FILE* file, char* out) {
    out[0] = '\0';
    const int c = skipBlanks(file);
    if (c == EOF) return;
    out[0] = char(c);
    out[1] = '\0';
    int length = 1;
    if (c != '[' && c != '{') {
        appendWord(file, out, &length);
        return;
    }
    const int closer = c == '[' ? ']' : '}';
    for (;;) {
        const int last = appendWord(file, out, &length);
        if (last == EOF) {
            std::fprintf(stderr, "Error parsing BGPN file, unterminated %c\n", c);
            out[0] = '\0';
            return;
        }
        if (length < kMaxTokenChars) {
            out[length++] = ' ';
            out[length] = '\0';
        }
        if (last == closer) return;
    }
}

int nextBoardMove(std::FILE* file, char boardLetter, char* out) {
    char token[kGameTokenSize];
    for (;;) {
        readGameToken(file, token);
        if (isResult(token)) {
            std::strcpy(out, "OVER");
            return 0;
        }
        if (std::feof(file) || token[0] == '\0') {
            std::strcpy(out, "OVER");
            return -1;
        }
        if (token[0] == '[' || token[0] == '{') continue;
        std::strcpy(out, "OVER");
        char letter;
        if (moveNumberLetter(token, &letter) && upperCase(letter) == upperCase(boardLetter)) {
            readGameToken(file, out);
            if (out[0] != '\0') return 0;
            // The file ends after a move number: that is the end of the game, not an
            // empty move.
            std::strcpy(out, "OVER");
            return -1;
        }
    }
}
