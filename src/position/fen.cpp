// Reading and writing crazyhouse FEN: the board, holdings in brackets or as a ninth
// rank, '~' after a promoted piece, side, castling rights and en-passant square.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "position/board.h"

// Setting bit 0x20 turns a capital letter into its small form, so both cases match and the caller
// works out the colour from the case itself. A character that is no piece letter gives kNone.
PieceType charToPiece(char c) {
    for (PieceType t = kPawn; t <= kKing; ++t)
        if (c == kPieceLetters[t] || c == char(kPieceLetters[t] | 0x20)) return t;
    return kNone;
}

namespace {

Board scratch;  // the position is built here and copied over the board when it is sound

// Carries the caller's message buffer through the readers. fail() returns -1 so that a reader can
// report and give up in one statement; snprintf cuts a message that is longer than size.
struct FenError {
    char* text;
    int size;
    int fail(const char* fault) {
        std::snprintf(text, size, "Error (bad FEN): %s", fault);
        return -1;
    }
};

const char* colourName(Colour c) { return c == kWhite ? "white" : "black"; }
const char* typeName(PieceType t) {
    static const char* names[7] = {"", "pawns", "rooks", "knights", "bishops", "queens", "kings"};
    return names[t];
}

const char* skipBlanks(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// Reads one blank-delimited field into out (cut at outSize - 1 characters).
const char* readField(const char* p, char* out, int outSize) {
    p = skipBlanks(p);
    int n = 0;
    while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') {
        // Characters past the limit are dropped but still consumed, so the next call starts at the
        // next field and not in the middle of this one.
        if (n < outSize - 1) out[n++] = *p;
        ++p;
    }
    out[n] = 0;
    return p;
}

int readHoldings(Board& b, const char* p, const char* end, FenError& err) {
    for (; p < end; ++p) {
        if (*p == '-') continue;
        PieceType t = charToPiece(*p);
        if (t == kNone || t == kKing) {
            char msg[64];
            std::snprintf(msg, sizeof msg, "unknown letter '%c' in the holdings", *p);
            return err.fail(msg);
        }
        Colour c = (*p >= 'a') ? kBlack : kWhite;
        if (++b.hand[c][t] > 16) {
            char msg[64];
            std::snprintf(msg, sizeof msg, "more than 16 %s in %s's hand", typeName(t),
                          colourName(c));
            return err.fail(msg);
        }
    }
    return 0;
}

// Walks ranks 8 down to 1 and files a to h, filling pieceOn, colourPieces and promotedPieces. The
// type sets stay stale until setupFen calls rebuildViews.
int readPlacement(Board& b, const char* field, FenError& err) {
    const char* p = field;
    char msg[96];
    for (int rank = 7; rank >= 0; --rank) {
        int file = 0;
        while (*p && *p != '/' && *p != '[') {
            char c = *p++;
            if (c >= '1' && c <= '8') {
                file += c - '0';
            } else {
                PieceType t = charToPiece(c);
                if (t == kNone) {
                    std::snprintf(msg, sizeof msg, "unknown letter '%c' on the board", c);
                    return err.fail(msg);
                }
                // A ninth piece would land at 8 * 8 + rank, off the board, so the rank is given up
                // here; file = 9 makes the test below report it.
                if (file > 7) {
                    file = 9;
                    break;
                }
                Square s = file * 8 + rank;
                Colour colour = (c >= 'a') ? kBlack : kWhite;
                b.pieceOn[s] = t;
                b.colourPieces[colour] |= squareBit[s];
                if (*p == '~') {
                    ++p;
                    if (t == kPawn || t == kKing)
                        return err.fail("'~' marks only a promoted rook, knight, bishop or queen");
                    b.promotedPieces |= squareBit[s];
                }
                ++file;
            }
            if (file > 8) break;
        }
        if (file != 8) {
            std::snprintf(msg, sizeof msg, "rank %d does not hold 8 squares", rank + 1);
            return err.fail(msg);
        }
        if (rank > 0) {
            if (*p != '/') return err.fail("fewer than 8 ranks");
            ++p;
        }
    }
    if (*p == '[') {
        const char* close = std::strchr(p, ']');
        if (!close) return err.fail("holdings without a closing ']'");
        if (close[1]) return err.fail("text after the holdings");
        return readHoldings(b, p + 1, close, err);
    }
    // The loop steps over a '/' only between ranks, so one left after rank 1 opens the ninth rank,
    // which holds the hands up to the end of the field.
    if (*p == '/') return readHoldings(b, p + 1, p + std::strlen(p), err);
    if (*p) return err.fail("text after the eighth rank");
    return 0;
}

int readCastling(Board& b, const char* field, FenError& err) {
    std::memset(b.castleRight, 0, sizeof b.castleRight);
    if (std::strcmp(field, "-") == 0) return 0;
    if (!*field) return err.fail("missing castling field");
    for (const char* p = field; *p; ++p) {
        Colour c;
        int side;
        switch (*p) {
            case 'K':
                c = kWhite, side = 1;
                break;
            case 'Q':
                c = kWhite, side = 0;
                break;
            case 'k':
                c = kBlack, side = 1;
                break;
            case 'q':
                c = kBlack, side = 0;
                break;
            default:
                return err.fail("bad castling field");
        }
        if (b.castleRight[c][side]) return err.fail("bad castling field");
        // The generator trusts the rights: king and rook must stand on their squares.
        Square king = c == kWhite ? 32 : 39;
        // Squares are numbered file * 8 + rank: a1 is 0, a8 is 7, h1 is 56 and h8 is 63. For 'k'
        // this gives 7 + 56 = 63.
        Square rook = (c == kWhite ? 0 : 7) + (side ? 56 : 0);
        Bitboard own = b.colourPieces[c];
        if (b.pieceOn[king] != kKing || !(own & squareBit[king]) || b.pieceOn[rook] != kRook ||
            !(own & squareBit[rook]))
            return err.fail("castling right without king and rook on their squares");
        b.castleRight[c][side] = 1;
    }
    return 0;
}

// Needs sideToMove and the pieces, so it runs after both are read. The square is kept only if the
// position shows a double step that could just have been made: the pawn past it, the target and
// origin squares empty.
int readEnPassant(Board& b, const char* field, FenError& err) {
    b.epSquare = kNoEp;
    if (std::strcmp(field, "-") == 0) return 0;
    if (std::strlen(field) != 2 || field[0] < 'a' || field[0] > 'h')
        return err.fail("bad en-passant field");
    int rank = field[1] - '1';
    Square ep = (field[0] - 'a') * 8 + rank;
    // White to move: Black has just pushed past rank 6; Black to move: White past rank 3.
    bool whiteToMove = b.sideToMove == kWhite;
    Colour pusher = whiteToMove ? kBlack : kWhite;
    Square pawnSquare = whiteToMove ? ep - 1 : ep + 1;
    Square origin = whiteToMove ? ep + 1 : ep - 1;
    // With White to move, "e6" gives rank 5 and ep 37, the black pawn on 36 (e5) and its origin on
    // 38 (e7). The rank is tested first so that a digit such as '9' never reaches the array
    // lookups.
    if (rank != (whiteToMove ? 5 : 2) || b.pieceOn[ep] != kNone || b.pieceOn[origin] != kNone ||
        b.pieceOn[pawnSquare] != kPawn || !(b.colourPieces[pusher] & squareBit[pawnSquare]))
        return err.fail("bad en-passant field");
    b.epSquare = ep;
    return 0;
}

}  // namespace

// Builds the position in scratch and copies it to b as the last step, so a rejected FEN leaves b
// as it was. Scratch starts as a copy of b because a FEN says nothing of the variant and its move
// functions, which must carry over. Returns 0, or -1 with the reason in error.
int setupFen(Board& b, const char* fen, char* error, int errorSize) {
    FenError err{error, errorSize};
    if (errorSize > 0) error[0] = 0;
    copyBoard(b, scratch);
    Board& s = scratch;
    for (auto& v : s.pieceOn) v = kNone;
    s.colourPieces[0] = s.colourPieces[1] = 0;
    s.promotedPieces = 0;
    for (auto& c : s.hand)
        for (auto& v : c) v = 0;

    char field[512];
    const char* p = readField(fen, field, sizeof field);
    if (!field[0]) return err.fail("empty");
    if (readPlacement(s, field, err)) return -1;
    // The king count, the pawn test and the attack counts below read the type sets and rotated
    // views, so these are rebuilt first.
    rebuildViews(s);
    for (Colour c = 0; c < 2; ++c) {
        int kings = popCount(s.typePieces[kKing] & s.colourPieces[c]);
        if (kings != 1) {
            char msg[64];
            std::snprintf(msg, sizeof msg, "%s has %d kings", colourName(c), kings);
            return err.fail(msg);
        }
        s.kingSquare[c] = lowestSquare(s.typePieces[kKing] & s.colourPieces[c]);
    }
    constexpr Bitboard rank1 = 0x0101010101010101ull, rank8 = rank1 << 7;
    if (s.typePieces[kPawn] & (rank1 | rank8)) return err.fail("pawn on rank 1 or 8");

    p = readField(p, field, sizeof field);
    if (std::strcmp(field, "w") == 0)
        s.sideToMove = kWhite;
    else if (std::strcmp(field, "b") == 0)
        s.sideToMove = kBlack;
    else
        return err.fail(field[0] ? "bad side to move" : "missing side to move");

    p = readField(p, field, sizeof field);
    // A missing castling or en-passant field counts as "-", and missing counters pass too, so a
    // FEN may end after the side to move.
    if (readCastling(s, field[0] ? field : "-", err)) return -1;
    p = readField(p, field, sizeof field);
    if (readEnPassant(s, field[0] ? field : "-", err)) return -1;
    for (int i = 0; i < 2; ++i) {  // half-move clock and move number, ignored
        p = readField(p, field, sizeof field);
        for (const char* d = field; *d; ++d)
            if (*d < '0' || *d > '9') return err.fail("bad move counter");
    }
    p = readField(p, field, sizeof field);
    if (field[0]) return err.fail("text after the move counters");

    if (!isCrazyhouse(s)) s.promotedPieces = 0;  // bughouse does not track them
    computeAttackCounts(s, s.attackCount);
    Colour mover = s.sideToMove;
    if (s.attackCount[mover][s.kingSquare[opposite(mover)]])
        return err.fail("the side not to move is in check");

    // The game record starts over at index 1, the point below which takeBack refuses to go.
    s.historyIndex = 1;
    s.moveHistory[0] = 0;
    s.undo[0] = UndoRecord{};
    s.touchedSquares[0] = s.touchedSquares[1] = 0;
    // Moves only adjust these sums and the key step by step, so they are computed in full here.
    s.material = materialFromScratch(s);
    s.squareBonus = squareBonusFromScratch(s);
    s.hashKey = positionKey(s);
    copyBoard(s, b);
    return 0;
}

// Gives the length snprintf reports, which is outSize or more when the text was cut. The counters
// are written as a fixed "0 1", which setupFen ignores on reading.
int boardToFen(const Board& b, char* out, int outSize) {
    // Even 64 marked pieces and seven slashes take 135 characters, and the holdings stop at 140,
    // which leaves room for ']' and the final zero.
    char text[160];
    int n = 0;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            Square s = file * 8 + rank;
            PieceType t = b.pieceOn[s];
            if (!t) {
                ++empty;
                continue;
            }
            if (empty) text[n++] = char('0' + empty), empty = 0;
            text[n++] = pieceLetter(colourOn(b, s), t);
            if (b.promotedPieces & squareBit[s]) text[n++] = '~';
        }
        if (empty) text[n++] = char('0' + empty);
        if (rank) text[n++] = '/';
    }
    text[n++] = '[';
    for (Colour c = 0; c < 2; ++c)
        for (PieceType t : {kQueen, kRook, kBishop, kKnight, kPawn})
            for (int i = 0; i < b.hand[c][t] && n < 140; ++i) text[n++] = pieceLetter(c, t);
    text[n++] = ']';
    text[n] = 0;
    char castling[5];
    int k = 0;
    if (b.castleRight[kWhite][1]) castling[k++] = 'K';
    if (b.castleRight[kWhite][0]) castling[k++] = 'Q';
    if (b.castleRight[kBlack][1]) castling[k++] = 'k';
    if (b.castleRight[kBlack][0]) castling[k++] = 'q';
    if (!k) castling[k++] = '-';
    castling[k] = 0;
    char ep[3] = "-";
    // kNoEp lies above 63, so only a real square replaces the "-": 37 becomes 'a' + 4 and '1' + 5,
    // "e6".
    if (b.epSquare < 64)
        ep[0] = char('a' + fileOf(b.epSquare)), ep[1] = char('1' + rankOf(b.epSquare)), ep[2] = 0;
    return std::snprintf(out, outSize, "%s %c %s %s 0 1", text, b.sideToMove == kWhite ? 'w' : 'b',
                         castling, ep);
}
