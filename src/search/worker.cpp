// The one search worker of the engine, and the legal move list in the search's order.
#include "search/worker.h"

#include "eval/eval.h"

namespace {

SearchWorker mainWorker;

}  // namespace

SearchWorker& searchWorker() { return mainWorker; }

int searchLegalMoves(SearchWorker& w, Move* list) {
    Board& b = w.board;
    // Each generator gets a full list of its own behind the previous one.
    Move scratch[3 * kMaxMoves];
    int n = generateCaptures(b, scratch);
    orderCaptures(b, scratch, w.captureGain[b.historyIndex]);
    n += generateQuietMoves(b, scratch + n, w.preferredSquares);
    n += generateUnderpromotions(b, scratch + n);
    return keepLegalMoves(b, scratch, n, list);
}
