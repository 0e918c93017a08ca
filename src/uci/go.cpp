// "go" and its end: the limits read from the line into the search's limits record (the
// clocks and increment of the side to move, the moves to the next control, the fixed
// move time, the depth limit "sd", the nodes), the root moves of "searchmoves", the
// mate of "go mate" and the lines of MultiPV, the search started under them with the
// UCI hooks, the wait of "go infinite" and "go ponder" for "stop" or "ponderhit", and
// bestmove.
//
// The time of a move runs on the worker's turn clock: a search without a clock
// (infinite, ponder, depth, nodes or mate only) starts with the clock not running, so
// that its time is never up, and "ponderhit" starts it at the moment it arrived, so
// that the allotment made from the clocks of "go ponder" runs from then on. A go
// without any limit for the side to move plays as on an empty clock of its own.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "eval/params.h"
#include "movegen/movegen.h"
#include "platform/platform.h"
#include "search/control.h"
#include "search/gameboard.h"
#include "search/scores.h"
#include "search/search.h"
#include "search/worker.h"
#include "uci/session.h"

namespace {

constexpr int kWaitSliceMs = 100;
// The deepest "go depth": the root search runs at most 31 iterations, the last of them
// 30 plies deep, and "sd N" completes the iterations up to N - 1 (depth N - 2).
constexpr int kMaxDepth = 30;
constexpr int kSdOverDepth = 2;
constexpr std::int64_t kLongestMs = 1000000000;  // 11 days: every sum stays within 32 bits
// The longest mate "go mate" asks for whose score the search still tells from others.
constexpr int kMaxMateMoves = (kMateScore - kMateBound) / kMateStep - 1;

constexpr std::int64_t kNotRead = INT64_MIN;

bool isGoWord(const char* word) {
    for (const char* w : {"wtime", "btime", "winc", "binc", "movestogo", "movetime", "depth",
                          "nodes", "mate", "infinite", "ponder", "searchmoves"})
        if (std::strcmp(word, w) == 0) return true;
    return false;
}

// Reads the number word after name into value, held within [low, high]; false (and the
// reason appended to why) when it is no number (value stays kNotRead) or was held.
bool readValue(const char*& p, const char* name, std::int64_t low, std::int64_t high,
               std::int64_t& value, char* why, int whySize) {
    char word[64];
    const char* after = uciNextWord(p, word, sizeof word);
    char* end = nullptr;
    const long long v = std::strtoll(word, &end, 10);
    const std::size_t n = std::strlen(why);
    const int room = n < std::size_t(whySize) ? whySize - int(n) : 0;
    const char* sep = n ? "\n" : "";
    value = kNotRead;
    if (!word[0] || *end != 0) {
        std::snprintf(why + n, room, "%sgo: %s needs a number, not \"%s\"; ignored", sep, name,
                      word);
        if (!isGoWord(word)) p = after;  // a limit's name stays to be read next
        return false;
    }
    p = after;
    value = v < low ? low : v > high ? high : v;
    if (v == value) return true;
    std::snprintf(why + n, room, "%sgo: %s takes %lld to %lld; %s is taken as %lld", sep, name,
                  static_cast<long long>(low), static_cast<long long>(high), word,
                  static_cast<long long>(value));
    return false;
}

// The search has tested its time and its node limit; the input is the front end's.
void uciSearchPoll() {
    uciRunInput(0);
    uciProgress();
}

// The search has nothing left to do but wait: one line, or more.
void uciWaitForInput() { uciRunInput(kWaitSliceMs); }

void noMoveText(Move) {}
void noGameEnd(Board&) {}

// The reply the line of the search expects, when it is legal after the move played.
Move ponderMove(Move move) {
    if (searchWorker().state.pvLength[0] < 2 || searchWorker().state.pvTable[0][0] != move)
        return kNoMove;
    static Board after;
    copyBoard(gameBoard, after);
    makeMove(after, move);
    const Move reply = searchWorker().state.pvTable[0][1];
    return isMove(reply) && isLegalMove(after, reply) ? reply : kNoMove;
}

// The last line of the search, its move first, at the depth of the last iteration
// that began before the search ended.
void finalInfo(Move move, int score) {
    if (searchWorker().state.searchNodes == 0)
        return;  // a single legal move is played without a search
    // The search's own last line may already be the final one.
    if (uci.lastLineNodes == searchWorker().state.searchNodes + searchWorker().state.quiesceNodes &&
        uci.lastLineMove == move) {
        outputf("info hashfull %d\n", uciHashfull());
        return;
    }
    const bool lineOfMove =
        searchWorker().state.pvLength[0] > 0 && searchWorker().state.pvTable[0][0] == move;
    ThinkingReport r{};
    r.score = score;
    r.nodes = searchWorker().state.searchNodes;
    r.quiesces = searchWorker().state.quiesceNodes;
    r.sinceStartMs = nowMs() - searchWorker().time.searchStartTime;
    r.line = lineOfMove ? searchWorker().state.pvTable[0] : &move;
    r.lineLength = lineOfMove ? searchWorker().state.pvLength[0] : 1;
    const int depth = iterationDepthOf(searchWorker().state.iterationNumber - 1) / 4;
    r.depthPlies = depth > uci.lastDepth ? depth : uci.lastDepth > 0 ? uci.lastDepth : 1;
    r.selectiveDepth = searchWorker().selectiveDepth;
    r.rank = uci.multiPv > 1 ? 1 : 0;
    uciInfo(r, uciHashfull());
}

void printBestmove(Move move) {
    char text[8], reply[8];
    uciMoveText(move, text);
    const Move p = ponderMove(move);
    if (isMove(p)) {
        uciMoveText(p, reply);
        outputf("bestmove %s ponder %s\n", text, reply);
    } else {
        outputf("bestmove %s\n", text);
    }
}

}  // namespace

void uciInstallFrontEnd() {
    searchHooks = SearchHooks{uciSearchPoll, uciWaitForInput, nullptr};
    searchReporter = uciReporter;
    gameBoardHooks = GameBoardHooks{noMoveText, noGameEnd};
}

bool uciReadGo(const char* p, GoLimits& g, char* why, int whySize) {
    why[0] = 0;
    bool clean = true;
    char word[64];
    for (const char* q = uciNextWord(p, word, sizeof word); word[0];
         q = uciNextWord(p, word, sizeof word)) {
        p = q;
        struct Field {
            const char* name;
            std::int32_t* field;
        } const fields[] = {{"wtime", &g.clock[kWhite]},    {"btime", &g.clock[kBlack]},
                            {"winc", &g.increment[kWhite]}, {"binc", &g.increment[kBlack]},
                            {"movestogo", &g.movesToGo},    {"movetime", &g.moveTime}};
        bool known = false;
        for (const Field& f : fields) {
            if (std::strcmp(word, f.name) != 0) continue;
            known = true;
            // A clock may run below zero by the interface's lag: it is then empty.
            const bool clock = f.field == &g.clock[kWhite] || f.field == &g.clock[kBlack];
            const std::int64_t low = f.field == &g.movesToGo || f.field == &g.moveTime ? 1 : 0;
            std::int64_t v;
            if (!readValue(p, f.name, clock ? -kLongestMs : low, kLongestMs, v, why, whySize))
                clean = false;
            if (v != kNotRead) *f.field = std::int32_t(v < 0 ? 0 : v);
        }
        if (known) continue;
        std::int64_t v = 0;
        if (std::strcmp(word, "depth") == 0) {
            clean = readValue(p, "depth", 1, kMaxDepth, v, why, whySize) && clean;
            if (v != kNotRead) g.depth = std::int32_t(v);
        } else if (std::strcmp(word, "nodes") == 0) {
            clean = readValue(p, "nodes", 1, std::int64_t(1) << 50, v, why, whySize) && clean;
            if (v != kNotRead) g.nodes = v;
        } else if (std::strcmp(word, "mate") == 0) {
            clean = readValue(p, "mate", 1, kMaxMateMoves, v, why, whySize) && clean;
            if (v != kNotRead) g.mate = std::int32_t(v);
        } else if (std::strcmp(word, "infinite") == 0) {
            g.infinite = true;
        } else if (std::strcmp(word, "ponder") == 0) {
            g.ponder = true;
        } else if (std::strcmp(word, "searchmoves") == 0) {
            // The moves run up to the next limit's name or the end.
            for (q = uciNextWord(p, word, sizeof word); word[0] && !isGoWord(word);
                 q = uciNextWord(p, word, sizeof word)) {
                p = q;
                if (g.searchMoveCount < kMaxMoves)
                    std::snprintf(g.searchMoves[g.searchMoveCount++], kMaxMoveTextChars, "%.7s",
                                  word);
            }
        } else {
            const std::size_t n = std::strlen(why);
            std::snprintf(why + n, n < std::size_t(whySize) ? whySize - n : 0,
                          "%sgo: \"%s\" is not supported; ignored", n ? "\n" : "", word);
            clean = false;
        }
    }
    return clean;
}

namespace {

// The legal moves among those of "searchmoves" restrict the root; the others are named.
void restrictTo(Board& b, const GoLimits& g, RootRequest& request) {
    request.searchMoveCount = 0;
    for (int i = 0; i < g.searchMoveCount; ++i) {
        const Move m = uciLegalMove(b, g.searchMoves[i]);
        char text[96];
        if (!isMove(m)) {
            std::snprintf(text, sizeof text, "go: searchmoves: %s is not a legal move; ignored",
                          g.searchMoves[i]);
            uciInfoString(text);
            continue;
        }
        bool twice = false;
        for (int j = 0; j < request.searchMoveCount; ++j)
            twice = twice || request.searchMoves[j] == m;
        if (!twice) request.searchMoves[request.searchMoveCount++] = m;
    }
    if (g.searchMoveCount > 0 && request.searchMoveCount == 0)
        uciInfoString("go: searchmoves holds no legal move; every move is searched");
}

// The limits of the go line for a search of b. A clock the line does not give is the
// one an earlier go gave (a minute each in a new game).
void fillLimits(Board& b, const GoLimits& g, SearchLimits& l) {
    const Colour us = sideToMove(b);
    uci.clock.engine = us;
    for (Colour c = kWhite; c <= kBlack; ++c)
        if (g.clock[c] >= 0) uci.clock.ms[c] = g.clock[c];
    // A go without any limit for the side to move (a clock of the other side's, an
    // increment, or nothing) would search without end: it plays as on an empty clock,
    // at once.
    const bool limited = g.clock[us] >= 0 || g.moveTime > 0 || g.depth > 0 || g.nodes > 0 ||
                         g.mate > 0 || g.infinite || uci.settingsDepth != 0;
    if (!limited) {
        uci.clock.ms[us] = 0;
        uciInfoString("go: no limit for the side to move; it plays at once");
    }
    l.ownMs = uci.clock.ms[us];
    l.opponentMs = uci.clock.ms[opposite(us)];
    l.incrementMs = g.increment[us];
    l.movesToGo = g.movesToGo;
    // A fixed move time beside the own clock stays within what the clock may give a move.
    l.moveTimeMs = g.moveTime;
    if (g.moveTime > 0 && g.clock[us] >= 0 && clockCeiling(g.clock[us]) < g.moveTime)
        l.moveTimeMs = clockCeiling(g.clock[us]);
    setIterationLimit(l, g.depth > 0 ? g.depth + kSdOverDepth : uci.settingsDepth);
    l.nodes = g.nodes;
    // "go infinite" is no analysis: the search still ends where it would (a mate, its
    // depth), and bestmove waits for "stop". Neither it nor "go ponder" starts the clock.
    uci.clocked = g.clock[us] >= 0 || g.moveTime > 0 || !limited;
    l.turnStartMs = uci.clocked && !g.infinite && !g.ponder ? nowMs() : kClockNotStarted;
    restrictTo(b, g, l.root);
    l.root.lines = uci.multiPv;
    l.root.mateMoves = g.mate;
}

}  // namespace

void uciGo(const char* args) {
    GoLimits g;
    char why[1024];
    if (!uciReadGo(args, g, why, sizeof why)) {
        for (char* line = std::strtok(why, "\n"); line; line = std::strtok(nullptr, "\n"))
            uciInfoString(line);
    }
    if (uci.noPosition) {
        uciInfoString("go: no position to search: the last position line gave none");
        output("bestmove 0000\n");
        return;
    }
    Board& b = gameBoard;
    Move moves[kMaxMoves];
    if (legalMoves(b, moves) == 0) {
        uciInfoString(checkCount(b, b.sideToMove) ? "no legal move: mated" : "no legal move");
        output("bestmove 0000\n");
        return;
    }
    static SearchLimits limits;  // its root request holds a move list: not on the stack
    limits = SearchLimits{};
    fillLimits(b, g, limits);
    uci.waitsForStop = g.infinite || g.ponder;
    uci.ponderSearch = g.ponder;
    uci.stopped = false;
    uci.lastDepth = 0;
    uci.lastLineNodes = -1;
    uci.lastProgressMs = nowMs();

    // As the engine's own move decision starts a search.
    beginDecision(searchWorker());
    uci.searching = true;
    Move move = kNoMove;
    int score = 0;
    searchWorker().state.pvLength[0] = 0;  // no line of an earlier search stands for this one's
    startSearch(searchWorker(), b, limits, move, score);
    historyAge(searchWorker());  // once a move, as after the engine's own move decision
    finalInfo(move, score);
    while (uci.waitsForStop && !uci.stopped && !uci.deferred) uciRunInput(kWaitSliceMs);
    uci.searching = false;
    uci.waitsForStop = uci.ponderSearch = false;
    printBestmove(move);
    // The input ended during the search: it was stopped so that its move still goes out.
    if (uci.inputEnded) exitEngine(0);
}

void uciStop() {
    uci.stopped = true;
    requestStop();
}

void uciPonderhit() {
    if (!uci.ponderSearch) return;
    uci.ponderSearch = uci.waitsForStop = false;
    if (uci.clocked) startTurnClock(searchWorker(), nowMs());
}
