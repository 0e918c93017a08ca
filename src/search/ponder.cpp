// Pondering: while the opponent is to move, search every reply of the opponent with
// deepening iterations, full depth for the replies that look best and less for the
// rest. What it leaves in the transposition table and the history table is its only
// product.
#include "eval/eval.h"
#include "movegen/movegen.h"
#include "search/control.h"
#include "search/reporter.h"
#include "search/scores.h"
#include "search/search.h"
#include "search/strong/strong.h"
#include "search/worker.h"

void ponder(SearchWorker& w) {
    if (searchKind == kStrongSearch) {
        strongPonder();
        return;
    }
    w.state.pondering = 1;
    Board& b = w.board;
    w.inCheckMark[b.historyIndex] = 0;
    w.state.iterationNumber = 1;
    clearAllotment(w);
    const int n = searchLegalMoves(w, w.replies);
    for (int i = 0; i < n; ++i) w.replyScores[i] = 0;
    int r = 0;
    while (!w.stop && w.state.iterationNumber < 32) {
        if (w.state.iterationNumber > 5 && n > 0)
            searchReporter.onPondering(w.replies[0], w.replyScores[0], w.state.iterationNumber,
                                       w.state.iterationNumber + r / 4);
        r = 0;
        for (int i = 0; i < n && !w.stop; ++i) {
            // A reply that scored well below the one before gets a ply less, and so do
            // all after it.
            if (i > 0 && w.state.iterationNumber > 3 &&
                w.replyScores[i - 1] > w.replyScores[i] + kScoreDropMargin)
                r -= 4;
            makeMove(b, w.replies[i]);
            int s = -search(w, -kInfiniteScore, kInfiniteScore,
                            iterationDepth[w.state.iterationNumber - 1] + r, 1, true);
            unmakeMove(b);
            if (!w.stop) w.replyScores[i] = s;
        }
        if (w.stop) break;
        sortByScore(w.replies, w.replyScores, n);
        ++w.state.iterationNumber;
    }
    w.state.pondering = 0;
    searchReporter.onPonderEnd();
    // Searched through: wait for the opponent's move rather than search again. The
    // wait also ends when the game stops being one the engine would ponder in, and at
    // every stop request (a new game, a take-back, "easy").
    if (w.state.iterationNumber >= 32)
        while (searchHooks.ponderWaits && searchHooks.ponderWaits() && !w.stop)
            searchHooks.waitForInput();
}
