// The game converter: reads cutechess-cli PGNs (tags, then SAN moves with comments),
// replays each game from its FEN tag on a crazyhouse board with the engine's move
// reader, and writes the quiet positions with the game's result.
#include <cstring>
#include <fstream>
#include <sstream>

#include "movegen/movegen.h"
#include "movegen/notation.h"
#include "tune.h"

namespace {

// Used for a game without a FEN tag; the empty brackets are the crazyhouse pockets.
constexpr const char* kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1";

Board replay;  // static storage: a board is large

// One game as gathered line by line; a fresh Game is what puts the start position back after a
// game that had its own FEN.
struct Game {
    std::string fen = kStartFen;
    std::string result;
    std::string moves;
};

// The text between the first and the last quote, or "" when the line holds fewer than two quotes.
std::string tagValue(const std::string& line) {
    const std::size_t a = line.find('"'), b = line.rfind('"');
    return a == std::string::npos || b <= a ? "" : line.substr(a + 1, b - a - 1);
}

// The SAN tokens of a movetext: comments, move numbers and the result dropped.
std::vector<std::string> moveTokens(const std::string& text) {
    std::string plain;
    int depth = 0;
    for (char c : text) {
        // Opening brackets count before the copy and closing ones after it, so neither bracket
        // reaches plain; the depth lets a variation hold a comment.
        if (c == '{' || c == '(') ++depth;
        if (depth == 0) plain += c;
        if ((c == '}' || c == ')') && depth > 0) --depth;
    }
    std::vector<std::string> tokens;
    std::istringstream in(plain);
    for (std::string t; in >> t;) {
        // Cuts a move number joined to its move: "12.Nf3" gives "Nf3", while "12." and "12..."
        // become empty and are dropped below.
        const std::size_t dot = t.rfind('.');
        if (dot != std::string::npos) t = t.substr(dot + 1);
        if (t.empty() || t == "1-0" || t == "0-1" || t == "1/2-1/2" || t == "*") continue;
        tokens.push_back(t);
    }
    return tokens;
}

const char* resultLabel(const std::string& r) {
    if (r == "1-0") return "1";
    if (r == "0-1") return "0";
    if (r == "1/2-1/2") return "0.5";
    return nullptr;
}

// Returns the positions written, or -1 when a move does not read.
long convertGame(const Game& g, int openingPlies, std::FILE* out) {
    const char* label = resultLabel(g.result);
    // A game without a decided or drawn result, such as "*", adds no positions and does not count
    // as skipped.
    if (!label) return 0;
    char error[256];
    selectCrazyhouse(replay);
    if (setupFen(replay, g.fen.c_str(), error, sizeof error) != 0) return -1;
    long written = 0;
    int ply = 0;
    for (const std::string& token : moveTokens(g.moves)) {
        const Move m = textToMove(replay, token.c_str());
        if (!isMove(m) || !isLegalMove(replay, m)) return -1;
        // Looked up before makeMove, while the target square still shows what stood there; a drop
        // has no origin square and takes nothing.
        const bool quiet = moveFrom(m) == kDropFrom || replay.pieceOn[moveTo(m)] == kNone;
        // Plies count from the game's own FEN: with openingPlies 16 the first 16 moves are only
        // replayed, and the earliest position written is the one before the 17th.
        if (ply >= openingPlies && quiet && movePromotion(m) == kNone &&
            !checkCount(replay, replay.sideToMove)) {
            char fen[256];
            boardToFen(replay, fen, sizeof fen);
            std::fprintf(out, "%s | %s\n", fen, label);
            ++written;
        }
        makeMove(replay, m);
        ++ply;
    }
    return written;
}

}  // namespace

long convertGames(const std::vector<std::string>& pgnFiles, int openingPlies, std::FILE* out,
                  long& skippedGames) {
    long written = 0;
    skippedGames = 0;
    for (const std::string& path : pgnFiles) {
        std::ifstream in(path);
        Game g;
        bool inMoves = false;
        // Runs at every tag line and at the end of the file, but inMoves lets it act only once
        // movetext was gathered, so a game's second and later tags return at once.
        auto finish = [&]() {
            if (!inMoves) return;
            const long n = convertGame(g, openingPlies, out);
            if (n < 0)
                ++skippedGames;
            else
                written += n;
            g = Game{};
            inMoves = false;
        };
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty() && line[0] == '[') {
                // Must come before the tag is read, since finishing the former game clears g.
                finish();
                if (line.rfind("[FEN ", 0) == 0) g.fen = tagValue(line);
                if (line.rfind("[Result ", 0) == 0) g.result = tagValue(line);
            } else if (!line.empty()) {
                // The space keeps the last move of one line apart from the first of the next.
                g.moves += line + " ";
                inMoves = true;
            }
        }
        finish();
    }
    return written;
}
