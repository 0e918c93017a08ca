// Quiescence search: good captures only, standing pat on the evaluation, no table,
// no extensions. Mate is not detected here. Its nodes count towards the search's poll
// like the alpha-beta nodes: on a crowded board the captures alone can run for seconds.
#include "eval/eval.h"
#include "movegen/movegen.h"
#include "search/control.h"
#include "search/scores.h"
#include "search/search.h"
#include "search/worker.h"

int quiesce(SearchWorker& w, int alpha, int beta, int ply) {
    Board& b = w.board;
    countNodeForPoll(w);
    // Stopped: the callers throw the value away, as they do a stopped alpha-beta node's.
    if (w.stop) return 0;
    if (checkCount(b, opposite(b.sideToMove)))
        return kInfiniteScore;  // the last capture was illegal
    if (ply >= kMaxPly) return eval(b);
    Move* list = w.state.plyMoveLists[ply];
    if (generateCaptures(b, list) == 0) return eval(b);
    ++w.state.quiesceNodes;
    if (ply > w.selectiveDepth) w.selectiveDepth = ply;
    int best = eval(b);
    // Standing pat already holds: no capture would be tried, so none is ordered. The
    // ordering's other product, the best gain at this index, is read only by the
    // threat test of a full-depth node here, which orders its own captures first.
    if (best >= beta) return best;
    const int goodEnd = orderCaptures(b, list, w.captureGain[b.historyIndex]);
    for (int i = 0; i < goodEnd && best < beta; ++i) {
        if (best > alpha) alpha = best;
        makeMove(b, list[i]);
        int s = -quiesce(w, -beta, -alpha, ply + 1);
        unmakeMove(b);
        if (s > best) best = s;
    }
    return best;
}
