// Thinking output: when a line of the search is posted (at most one every 20 ms outside
// analysis), the analysis status every four seconds, and the decisive point that a
// crazyhouse search marks for learning. What the posts look like is the front end's
// (through the search reporter).
#include <cstdint>

#include "platform/platform.h"
#include "search/control.h"
#include "search/reporter.h"
#include "search/scores.h"
#include "search/search.h"
#include "search/worker.h"

SearchReporter searchReporter = {};

namespace {

// The first search that ends decided marks the game-board move at which it did, with
// the sign of the side it favours.
void markDecisivePoint(SearchWorker& w, int score) {
    if (w.state.decisiveMoveNumber != 0) return;
    if (score > kDecisiveScore) w.state.decisiveMoveNumber = gameBoard.historyIndex;
    if (score <= -kDecisiveScore) w.state.decisiveMoveNumber = -gameBoard.historyIndex;
}

}  // namespace

// Its nominal depth, and one for the first iteration, whose root moves are followed by
// the quiescence search.
int iterationPlies(int iteration) {
    const int plies = iterationDepthOf(iteration) / 4;
    return plies > 1 ? plies : 1;
}

void postThinking(SearchWorker& w, int score) { postThinking(w, score, w.state.iterationNumber); }

void postThinking(SearchWorker& w, int score, int depthIteration) {
    const std::int32_t now = nowMs();
    const std::int32_t elapsed = now - w.time.lastPostTime;
    const int centis = elapsed / 10;
    if (centis < 2 && !control.analyzeMode) return;

    Board& b = w.board;
    int k = 0;
    for (int i = 0; i < w.state.pvLength[0] && k < 9; ++i, ++k) makeMove(b, w.state.pvTable[0][i]);

    const bool crazyhouseEnd = isCrazyhouse(b) && w.stop;
    if (crazyhouseEnd && score <= kMateBound) markDecisivePoint(w, score);
    searchReporter.onThinking(ThinkingReport{
        w.state.iterationNumber, score, w.state.searchNodes, now - w.time.searchStartTime, elapsed,
        w.state.pvTable[0], w.state.pvLength[0], k, &b, crazyhouseEnd,
        iterationPlies(depthIteration), w.selectiveDepth, w.state.quiesceNodes, 0});
    for (int i = 0; i < k; ++i) unmakeMove(b);
    w.time.lastPostTime = w.time.lastStatusTime = nowMs();
}

void postStatus(SearchWorker& w) {
    const std::int32_t now = nowMs();
    if (now - w.time.lastStatusTime <= 4000 ||
        w.time.lastStatusTime - w.time.searchStartTime <= 200)
        return;
    Move m = w.state.plyMoveLists[0][w.state.rootMoveIndex];
    if (isMove(m))
        searchReporter.onStatus(StatusReport{now - w.time.searchStartTime,
                                             now - w.time.lastPostTime, w.state.searchNodes, m,
                                             ttPercentFull()});
    w.time.lastStatusTime = now;
}
