// The one search worker of the engine, and the legal move list in the search's order.
#include "search/worker.h"

#include "eval/eval.h"
#include "search/control.h"

namespace {

SearchWorker mainWorker;

}  // namespace

SearchWorker& searchWorker() { return mainWorker; }

void beginDecision(SearchWorker& w) {
    w.state.overallSearches += w.state.searchNodes;
    w.state.overallQuiesces += w.state.quiesceNodes;
    w.state.pondering = 0;
    w.state.searchNodes = w.state.quiesceNodes = w.ttHits = ttFreshStores = 0;
}

void startSearch(SearchWorker& w, const Board& from, const SearchLimits& limits, Move& move,
                 int& score) {
    copyBoard(from, w.board);
    control.moveNow = control.searchAgain = w.stop = 0;
    searchPrepared(w, limits, move, score);
}

void searchPrepared(SearchWorker& w, const SearchLimits& limits, Move& move, int& score) {
    w.limits = limits;
    rootSearch(w, 32, move, score);
}

int searchLegalMoves(SearchWorker& w, Move* list) {
    Board& b = w.board;
    return orderedLegalMoves(b, list, w.preferredSquares, w.captureGain[b.historyIndex]);
}
