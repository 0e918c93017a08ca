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
    w.stop = 0;
    if (limits.ponder) {
        // Pondering chooses no move, and the commands' steering flags belong to the
        // engine's own move: they stay as they are.
        w.limits = limits;
        startTurnClock(w, kClockNotStarted);  // no clock of the engine's runs meanwhile
        move = kNoMove;
        score = 0;
        ponder(w);
        return;
    }
    control.moveNow = control.searchAgain = 0;
    searchPrepared(w, limits, move, score);
}

void searchPrepared(SearchWorker& w, const SearchLimits& limits, Move& move, int& score) {
    w.limits = limits;
    startTurnClock(w, limits.turnStartMs);
    // A node limit is counted from a full poll interval, and one below it is due before
    // the first poll.
    if (limits.nodes > 0) {
        w.pollCountdown = kPollInterval;
        pollNodeLimit(w);
    }
    rootSearch(w, 32, move, score);
}

void startTurnClock(SearchWorker& w, double atMs) { w.time.turnStart = atMs; }

int searchLegalMoves(SearchWorker& w, Move* list) {
    Board& b = w.board;
    return orderedLegalMoves(b, list, w.preferredSquares, w.captureGain[b.historyIndex]);
}
