// The search's reports as UCI info lines: depth, selective depth, the line's rank when
// several are asked for, score in centipawns or moves to mate, nodes, speed, time and the
// line; and on a long search, about once a second, where it stands. The move found is
// printed as bestmove by the session once the search is over (go.cpp); the pondering
// reports of the xboard front end have no UCI form.
#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "platform/platform.h"
#include "search/scores.h"
#include "search/search.h"
#include "search/strong/strong.h"
#include "search/worker.h"
#include "uci/session.h"

namespace {

// "cp X" or "mate N" (negative when the engine is mated): a mate in n moves scores
// mateScore(n).
void scoreText(int score, char* text, int size) {
    if (score > kMateBound || score < -kMateBound) {
        const int moves = mateMoves(score);
        std::snprintf(text, size, "mate %d", score > 0 ? moves : -moves);
    } else {
        std::snprintf(text, size, "cp %d", score);
    }
}

constexpr int kProgressEveryMs = 1000;

std::int64_t perSecond(std::int64_t nodes, std::int32_t ms) {
    return ms > 0 ? nodes * 1000 / ms : 0;
}

}  // namespace

int uciHashfull() {
    return searchKind == kStrongSearch ? strongTablePerMille() : ttPercentFull() * 10;
}

void uciInfo(const ThinkingReport& r, int hashfullPerMille) {
    char score[32];
    scoreText(r.score, score, sizeof score);
    const std::int64_t nodes = r.nodes + r.quiesces;
    char line[kMaxPly * 8 + 8] = "";
    int n = 0;
    for (int i = 0; i < r.lineLength && i < kMaxPly; ++i) {
        char move[8];
        uciMoveText(r.line[i], move);
        n += std::snprintf(line + n, sizeof line - n, " %s", move);
    }
    // The iteration's depth was reached, though the table may have answered before it.
    const int seldepth = r.selectiveDepth > r.depthPlies ? r.selectiveDepth : r.depthPlies;
    char rank[24] = "";
    if (r.rank > 0) std::snprintf(rank, sizeof rank, " multipv %d", r.rank);
    outputf("info depth %d seldepth %d%s score %s nodes %" PRId64 " nps %" PRId64 " time %d pv%s\n",
            r.depthPlies, seldepth, rank, score, nodes, perSecond(nodes, r.sinceStartMs),
            int(r.sinceStartMs), line);
    if (hashfullPerMille >= 0) outputf("info hashfull %d\n", hashfullPerMille);
}

void uciProgress() {
    const std::int32_t now = nowMs();
    if (now - searchWorker().time.lastPostTime < kProgressEveryMs ||
        now - uci.lastProgressMs < kProgressEveryMs)
        return;
    uci.lastProgressMs = now;
    const int index = searchWorker().state.rootMoveIndex;
    char move[8];
    uciMoveText(searchWorker().state.plyMoveLists[0][index], move);
    const std::int64_t nodes = searchWorker().state.searchNodes + searchWorker().state.quiesceNodes;
    const std::int32_t ms = now - searchWorker().time.searchStartTime;
    outputf("info depth %d currmove %s currmovenumber %d\n",
            iterationPlies(searchWorker().state.iterationNumber), move, index + 1);
    outputf("info nodes %" PRId64 " nps %" PRId64 " hashfull %d time %d\n", nodes,
            perSecond(nodes, ms), uciHashfull(), int(ms));
}

namespace {

void onThinking(const ThinkingReport& r) {
    // Of several lines the best stands for the search (the last line before bestmove).
    if (r.rank <= 1) {
        uci.lastDepth = r.depthPlies;
        uci.lastLineNodes = r.nodes + r.quiesces;
        uci.lastLineMove = r.lineLength > 0 ? r.line[0] : kNoMove;
    }
    uciInfo(r, -1);
}

void onStatus(const StatusReport& r) {
    char move[8];
    uciMoveText(r.move, move);
    outputf("info currmove %s\n", move);
}

void onAlreadySearched(int iteration, int score, Move move) {
    char text[32], m[8];
    scoreText(score, text, sizeof text);
    uciMoveText(move, m);
    outputf("info depth %d score %s pv %s\n", iterationDepthOf(iteration - 1) / 4, text, m);
}

// The session prints the last line itself before bestmove (uciFinalInfo): the search
// posts its lines at most every 20 ms, and a short search may post none.
void onFoundMove(const FoundMoveReport&) {}
void onNoMove() {}  // the session answers a position without a move itself
void onPondering(Move, int, int, int) {}
void onPonderEnd() {}

}  // namespace

const SearchReporter uciReporter = {onThinking,  onStatus,    onNoMove,   onAlreadySearched,
                                    onFoundMove, onPondering, onPonderEnd};
