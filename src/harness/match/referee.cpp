// The referee's judgement of a bughouse game: moves read and tested on the referee's
// own boards, captured pieces passed to the partner, the bughouse mate rule, holdings,
// algebraic notation and the game file.
#include "harness/match/referee.h"

#include <cstring>

#include "eval/eval.h"
#include "eval/params.h"
#include "movegen/movegen.h"
#include "movegen/notation.h"
#include "search/gameboard.h"

namespace {

bool isCapture(const Board& b, Move m) {
    if (moveFrom(m) == kDropFrom) return false;
    if (b.pieceOn[moveTo(m)] != kNone) return true;
    return movePiece(m) == kPawn && moveTo(m) == b.epSquare &&
           fileOf(moveFrom(m)) != fileOf(moveTo(m));
}

void squareText(Square s, std::string& out) {
    out += char('a' + fileOf(s));
    out += char('1' + rankOf(s));
}

}  // namespace

const char* seatName(int seat) {
    static const char* const names[kSeats] = {"A-white", "A-black", "B-white", "B-black"};
    return seat >= 0 && seat < kSeats ? names[seat] : "?";
}

namespace {

void buildRefereeTables() {
    static bool done = false;
    if (done) return;
    done = true;
    seedRandom(12345);
    defaultPersonality();
    buildTables();
    buildSquareTables();
}

}  // namespace

// The boards carry their variant; the mate test reads it from the board it is given.
void refereeInit() { buildRefereeTables(); }

void refereeInitCrazyhouse() { buildRefereeTables(); }

void newRefereeGame(RefereeGame& g) {
    for (Board& b : g.board) {
        newGame(b);
        selectBughouse(b);  // the mate test follows it: a check a drop could parry is no mate
    }
    g.moves.clear();
}

int legalMoveCount(Board& b) {
    Move list[kMaxMoves];
    return legalMoves(b, list);
}

int refereeMated(Board& b) { return isMated(b); }

std::string holdingText(const Board& b) {
    std::string out;
    for (Colour c = kWhite; c <= kBlack; ++c) {
        if (c == kBlack) out += ' ';
        out += '[';
        for (PieceType t : {kPawn, kKnight, kBishop, kRook, kQueen})
            for (int i = 0; i < b.hand[c][t]; ++i) out += pieceLetter(c, t);
        out += ']';
    }
    return out;
}

std::string moveToSan(Board& b, Move m) {
    std::string out;
    const Square from = moveFrom(m), to = moveTo(m);
    const PieceType piece = movePiece(m);
    if (from == kDropFrom) {
        out += kPieceLetters[piece];
        out += '@';
        squareText(to, out);
    } else if (piece == kKing && (to == from + 16 || from == to + 16)) {
        out = to > from ? "O-O" : "O-O-O";
    } else {
        const bool capture = isCapture(b, m);
        if (piece == kPawn) {
            if (capture) out += char('a' + fileOf(from)), out += 'x';
        } else {
            out += kPieceLetters[piece];
            // Name the from-file, else the from-rank, else both, when another piece of
            // the same kind could go to the same square.
            Move list[kMaxMoves];
            const int n = legalMoves(b, list);
            bool clash = false, fileClash = false, rankClash = false;
            for (int i = 0; i < n; ++i) {
                const Move o = list[i];
                if (o == m || moveTo(o) != to || movePiece(o) != piece || moveFrom(o) == kDropFrom)
                    continue;
                clash = true;
                if (fileOf(moveFrom(o)) == fileOf(from)) fileClash = true;
                if (rankOf(moveFrom(o)) == rankOf(from)) rankClash = true;
            }
            if (clash) {
                if (!fileClash)
                    out += char('a' + fileOf(from));
                else if (!rankClash)
                    out += char('1' + rankOf(from));
                else
                    squareText(from, out);
            }
            if (capture) out += 'x';
        }
        squareText(to, out);
        if (movePromotion(m)) out += '=', out += kPieceLetters[movePromotion(m)];
    }
    makeMove(b, m);
    if (checkCount(b, b.sideToMove)) out += refereeMated(b) ? '#' : '+';
    unmakeMove(b);
    return out;
}

std::string refereeFen(const Board& b) {
    char text[256];
    boardToFen(b, text, sizeof text);
    return text;
}

MoveOutcome refereeMove(RefereeGame& g, int board, const char* text) {
    MoveOutcome r;
    Board& b = g.board[board];
    if (b.historyIndex >= kMaxGameHistory) {
        r.fault = MoveFault::Illegal;
        return r;
    }
    const Move m = textToMove(b, text);
    if (!isMove(m)) {
        r.fault = MoveFault::NotAMove;
        return r;
    }
    if (!isLegalMove(b, m)) {
        r.fault = MoveFault::Illegal;
        return r;
    }
    r.move = m;
    r.san = moveToSan(b, m);
    const Colour mover = b.sideToMove;
    const Square from = moveFrom(m), to = moveTo(m);
    PieceType captured = kNone;
    if (from != kDropFrom)
        captured = b.pieceOn[to] != kNone ? b.pieceOn[to] : isCapture(b, m) ? kPawn : kNone;
    // The bughouse make lets a captured piece leave the board and keeps no promotion
    // marks; the referee keeps them in the board's promotedPieces itself, so that a
    // promoted piece goes to the partner as the pawn it was.
    Bitboard promoted = b.promotedPieces;
    const bool wasPromoted = captured != kNone && (promoted & squareBit[to]);
    makeMove(b, m);
    promoted &= ~squareBit[to];
    if (from != kDropFrom && (promoted & squareBit[from]))
        promoted ^= squareBit[from] | squareBit[to];
    if (movePromotion(m)) promoted |= squareBit[to];
    b.promotedPieces = promoted;
    if (captured != kNone) {
        // A piece taken by one colour goes to the partner, who plays the other colour
        // on the other board.
        r.passed = wasPromoted ? kPawn : captured;
        Board& other = g.board[1 - board];
        setHandCount(other, opposite(mover), r.passed, other.hand[opposite(mover)][r.passed] + 1);
    }
    r.mates = refereeMated(b) != 0;
    return r;
}

void writeTag(std::FILE* f, const char* name, const std::string& value) {
    std::string v;
    for (char c : value) {
        if (c == '"' || c == '\\') v += '\\';
        v += c;
    }
    std::fprintf(f, "[%s \"%s\"]\n", name, v.c_str());
}

void writeGameFile(std::FILE* f, const GameHeader& h, const RefereeGame& g) {
    auto tag = [f](const char* name, const std::string& value) { writeTag(f, name, value); };
    tag("Event", h.event);
    tag("Site", h.site);
    tag("Date", h.date);
    tag("WhiteA", h.player[0]);
    tag("BlackA", h.player[1]);
    tag("WhiteB", h.player[2]);
    tag("BlackB", h.player[3]);
    tag("TimeControl", h.timeControl);
    tag("Result", h.result);
    tag("Termination", h.termination);
    std::fputc('\n', f);
    int column = 0;
    for (const RecordedMove& m : g.moves) {
        char text[128];
        const char letter = char((m.board == 0 ? 'A' : 'B') | (m.colour == kBlack ? 0x20 : 0));
        const int n = std::snprintf(text, sizeof text, "%d%c. %s {%.1f}", m.number, letter,
                                    m.san.c_str(), m.clockAfterMs / 1000.0);
        if (column && column + n + 1 > 79) std::fputc('\n', f), column = 0;
        if (column) std::fputc(' ', f), ++column;
        std::fputs(text, f);
        column += n;
    }
    if (column) std::fputc('\n', f);
    std::string why;
    for (char c : h.termination) why += c == '}' ? ')' : c;
    std::fprintf(f, "{%s} %s\n\n", why.c_str(), h.result.c_str());
}
