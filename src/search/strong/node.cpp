// The steps every node of the strong search shares: counting it and looking at the
// clock and the input, the repetition test, the bounded evaluation, the score of a side
// without a legal move, and the mate scores' conversions.
#include "eval/eval.h"
#include "eval/strong/strong_eval.h"
#include "platform/platform.h"
#include "search/strong/table.h"
#include "search/strong/worker.h"

namespace {

// The clock, the node limit, the shown counts and the input hook are looked at every so
// many nodes; the stop request at every node.
constexpr int kCheckEvery = 1024;
// Positions further back than this many plies are not compared (the fifty-move rule's
// reach).
constexpr int kRepetitionWindow = 100;

bool limitReached(const StrongWorker& w) {
    if (w.limits.nodes > 0 && w.nodes + w.quiesces >= w.limits.nodes) return true;
    if (!w.clock.timed || !w.links.clockStart) return false;
    if (w.links.sitting && *w.links.sitting) return false;  // sitting knows no clock
    // The hard limit holds in the first iteration too: on a crowded board with full
    // hands one root move's quiescence alone can outlast the clock. A search stopped
    // there plays the best root move proved so far, else the first of the root order.
    return nowMs() - *w.links.clockStart >= w.clock.hardMs;
}

}  // namespace

bool nodeStops(StrongWorker& w) {
    if (w.stopped) return true;
    if ((w.links.stopRequest && *w.links.stopRequest) ||
        (w.links.abort && w.links.abort->load(std::memory_order_relaxed))) {
        w.stopped = true;
        return true;
    }
    if (--w.pollCountdown > 0) return false;
    w.pollCountdown = kCheckEvery;
    // The front end's poll reads the input (a system call) and its own limits from the
    // shown counts: once every kCheckEvery nodes, not at every node.
    if (w.links.publishCounts) w.links.publishCounts(w);
    if (w.links.pollInput) w.links.pollInput();
    if (w.links.stopRequest && *w.links.stopRequest) w.stopped = true;
    if (limitReached(w)) w.stopped = w.stoppedByLimit = true;
    return w.stopped;
}

bool isRepetition(const StrongWorker& w, int ply) {
    const int h = w.board.historyIndex;
    const HashKey key = w.keyHistory[h];
    for (int back = 2; back < h && back <= kRepetitionWindow; back += 2) {
        // A null move among the two moves stepped over ends the comparison.
        const int later = ply - back + 1, earlier = ply - back;
        if (later >= 0 && w.stack[later].move == kNoMove) return false;
        if (earlier >= 0 && w.stack[earlier].move == kNoMove) return false;
        if (w.keyHistory[h - back] == key) return true;
    }
    return false;
}

int staticEvaluation(const Board& b) {
    const int e = strongSearchEvaluation(b);
    return e > kEvalBound ? kEvalBound : e < -kEvalBound ? -kEvalBound : e;
}

int noMoveScore(const Board& b, int ply, bool inCheck) {
    if (!inCheck) return kDrawScore;
    // In bughouse a check that a dropped piece could block waits for the partner.
    if (isCrazyhouse(b) || checkNotBlockable(b)) return matedAt(ply);
    return kParryableMateScore;
}

int scoreToTable(int score, int ply) {
    if (score > kMateBound) return score + ply;
    if (score < -kMateBound) return score - ply;
    return score;
}

int scoreFromTable(int score, int ply) {
    if (score > kMateBound) return score - ply;
    if (score < -kMateBound) return score + ply;
    return score;
}

int classicScore(int score) {
    if (score > kMateBound) return mateScore((kMateScore - score + 1) / 2);
    if (score < -kMateBound) return -mateScore((kMateScore + score + 1) / 2);
    return score;
}

int resultBound(int bestScore, int origAlpha, int beta, bool pvNode) {
    if (bestScore >= beta) return kBoundLower;
    return pvNode && bestScore > origAlpha ? kBoundExact : kBoundUpper;
}

void updateLine(StrongWorker& w, int ply, Move m) {
    const int n =
        w.pvLength[ply + 1] < kStrongMaxPly - ply ? w.pvLength[ply + 1] : kStrongMaxPly - ply;
    w.pv[ply][0] = m;
    for (int i = 0; i < n; ++i) w.pv[ply][i + 1] = w.pv[ply + 1][i];
    w.pvLength[ply] = n + 1;
}
