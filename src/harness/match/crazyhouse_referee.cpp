// The judgement of a crazyhouse game between UCI engines: strict UCI move reading, the
// game's ends and its PGN record.
#include "harness/match/crazyhouse_referee.h"

#include "movegen/movegen.h"
#include "movegen/notation.h"
#include "platform/output.h"
#include "search/gameboard.h"

namespace {

bool isFile(char c) { return c >= 'a' && c <= 'h'; }
bool isRank(char c) { return c >= '1' && c <= '8'; }

// The shapes UCI allows: a board move with an optional small promotion letter, or a
// drop of a piece named in capitals.
bool wellFormed(const std::string& t) {
    if (t.size() == 4 && t[1] == '@')
        return std::string("PNBRQ").find(t[0]) != std::string::npos && isFile(t[2]) && isRank(t[3]);
    if (t.size() != 4 && t.size() != 5) return false;
    if (!isFile(t[0]) || !isRank(t[1]) || !isFile(t[2]) || !isRank(t[3])) return false;
    return t.size() == 4 || std::string("qrbn").find(t[4]) != std::string::npos;
}

// How many times the position now on the board stood there before with the same side
// to move, the current one included.
int occurrences(const ZhGame& g) {
    const std::size_t last = g.keys.size() - 1;
    int n = 0;
    for (std::size_t i = last % 2; i <= last; i += 2)
        if (g.keys[i] == g.keys[last]) ++n;
    return n;
}

}  // namespace

void zhRefereeInit() { refereeInitCrazyhouse(); }

void newZhGame(ZhGame& g) {
    newGame(g.board);
    selectCrazyhouse(g.board);
    g.moves.clear();
    g.keys.assign(1, g.board.hashKey);
}

std::string uciMoveText(Move m) {
    char text[8];
    if (!moveToText(m, text)) output(kBadPieceComplaint);
    std::string out = text;
    // The engine writes a promotion's piece in capitals; UCI writes it small.
    if (out.size() == 5 && out[1] != '@') out[4] = char(out[4] | 0x20);
    return out;
}

Move readUciMove(Board& b, const std::string& text, MoveFault& fault, std::string& reason) {
    fault = MoveFault::None;
    reason.clear();
    if (!wellFormed(text)) {
        fault = MoveFault::NotAMove;
        reason = text == "0000" ? "no move (0000) while legal moves exist" : "not a UCI move";
        return kNoMove;
    }
    const Move m = coordinateToMove(b, text.c_str());
    // The reader takes castling from the side to move's king squares and other forms a
    // UCI move must not have; the move it found must read back as the same text.
    if (!isMove(m) || uciMoveText(m) != text) {
        fault = MoveFault::Illegal;
        reason = "no such move for the side to move";
        return kNoMove;
    }
    if (moveFrom(m) == kDropFrom && b.hand[b.sideToMove][movePiece(m)] == 0) {
        fault = MoveFault::Illegal;
        reason = "drop of a piece not in hand";
        return kNoMove;
    }
    if (!isLegalMove(b, m)) {
        fault = MoveFault::Illegal;
        reason = "illegal in this position";
        return kNoMove;
    }
    return m;
}

ZhOutcome zhPlay(ZhGame& g, const std::string& text, int maxPlies) {
    ZhOutcome r;
    Board& b = g.board;
    if (b.historyIndex >= kMaxGameHistory) {
        r.fault = MoveFault::Illegal;
        r.reason = "the game record is full";
        return r;
    }
    r.move = readUciMove(b, text, r.fault, r.reason);
    if (r.fault != MoveFault::None) return r;
    r.san = moveToSan(b, r.move);
    makeMove(b, r.move);
    g.keys.push_back(b.hashKey);
    g.moves.push_back({text, r.san, 0, ""});
    if (legalMoveCount(b) == 0)
        r.end = checkCount(b, b.sideToMove) ? ZhEnd::Mate : ZhEnd::Stalemate;
    else if (occurrences(g) >= 3)
        r.end = ZhEnd::Repetition;
    else if (int(g.moves.size()) >= maxPlies || b.historyIndex >= kMaxGameHistory)
        r.end = ZhEnd::PlyLimit;
    return r;
}

std::string positionCommand(const ZhGame& g) {
    std::string out = "position startpos";
    if (!g.moves.empty()) out += " moves";
    for (const ZhMove& m : g.moves) out += ' ' + m.uci;
    return out;
}

std::string zhFen(const ZhGame& g) { return refereeFen(g.board); }

void writeZhGameFile(std::FILE* f, const ZhHeader& h, const ZhGame& g) {
    auto tag = [f](const char* name, const std::string& value) { writeTag(f, name, value); };
    tag("Event", h.event);
    tag("Site", h.site);
    tag("Date", h.date);
    tag("Round", h.round);
    tag("White", h.white);
    tag("Black", h.black);
    tag("Result", h.result);
    tag("Variant", "crazyhouse");
    tag("TimeControl", h.timeControl);
    tag("Termination", h.termination);
    std::fputc('\n', f);
    int column = 0;
    for (std::size_t i = 0; i < g.moves.size(); ++i) {
        const ZhMove& m = g.moves[i];
        std::string text;
        if (i % 2 == 0) text = std::to_string(i / 2 + 1) + ". ";
        text += m.san + " {";
        if (!m.note.empty()) text += m.note + ' ';
        char clock[32];
        std::snprintf(clock, sizeof clock, "%.2fs}", m.clockAfterMs / 1000.0);
        text += clock;
        const int n = int(text.size());
        if (column && column + n + 1 > 79) std::fputc('\n', f), column = 0;
        if (column) std::fputc(' ', f), ++column;
        std::fputs(text.c_str(), f);
        column += n;
    }
    if (column) std::fputc('\n', f);
    std::string why;
    for (char c : h.termination) why += c == '}' ? ')' : c;
    std::fprintf(f, "{%s} %s\n\n", why.c_str(), h.result.c_str());
}
