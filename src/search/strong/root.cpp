// The strong search's root: the worker made ready for a search, the root moves ordered
// by a first quiescence look, and iterative deepening with aspiration windows around
// the last iteration's score; the best move moves to the front as soon as it is found,
// so that a search stopped in the middle of an iteration plays what it has proved.
#include "eval/eval.h"
#include "movegen/movegen.h"
#include "platform/platform.h"
#include "search/strong/picker.h"
#include "search/strong/table.h"

namespace {

constexpr int kAspirationDepth = 4;
constexpr int kAspirationWindow = 40;
// Late quiet root moves are first searched a ply less.
constexpr int kRootReductionDepth = 3;
constexpr int kRootReductionMoves = 4;

double elapsedMs(const StrongWorker& w) {
    return w.links.clockStart ? nowMs() - *w.links.clockStart : 0;
}

bool sitting(const StrongWorker& w) { return w.links.sitting && *w.links.sitting; }

void report(StrongWorker& w) {
    if (w.links.reportLine) w.links.reportLine(w);
}

// Moves root move i to the front, the moves before it one place back.
void toFront(StrongWorker& w, int i) {
    const Move m = w.rootMoves[i];
    for (; i > 0; --i) w.rootMoves[i] = w.rootMoves[i - 1];
    w.rootMoves[0] = m;
}

// A first order: every root move by its quiescence score, best first, ties kept.
void orderRootMoves(StrongWorker& w) {
    Board& b = w.board;
    int scores[kMaxMoves];
    for (int i = 0; i < w.rootCount; ++i) {
        w.stack[0].move = w.rootMoves[i];
        w.stack[0].piece = movePiece(w.rootMoves[i]);
        w.stack[0].followUp = followUpOf(w, b.sideToMove, w.rootMoves[i]);
        makeMove(b, w.rootMoves[i]);
        scores[i] = -strongQuiesce(w, -kInfiniteScore, kInfiniteScore, 1, 0);
        unmakeMove(b);
    }
    for (int i = 1; i < w.rootCount; ++i) {
        const Move m = w.rootMoves[i];
        const int s = scores[i];
        int j = i;
        for (; j > 0 && scores[j - 1] < s; --j)
            w.rootMoves[j] = w.rootMoves[j - 1], scores[j] = scores[j - 1];
        w.rootMoves[j] = m, scores[j] = s;
    }
}

// One pass over the root moves within (alpha, beta): the first with the full window,
// the others with a null window and again with the full one when they beat alpha.
int rootPass(StrongWorker& w, int alpha, int beta, int depth) {
    Board& b = w.board;
    int best = -kInfiniteScore;
    w.pvLength[0] = 0;
    for (int i = 0; i < w.rootCount; ++i) {
        const Move m = w.rootMoves[i];
        const bool quiet = isQuiet(b, m);
        const bool safe = moveExchange(b, m) >= 0;
        if (w.links.shownRootMove) *w.links.shownRootMove = m;
        w.stack[0].move = m;
        w.stack[0].piece = movePiece(m);
        w.stack[0].followUp = followUpOf(w, b.sideToMove, m);
        makeMove(b, m);
        const bool checked = checkCount(b, b.sideToMove) != 0;
        const int newDepth = depth - 1 + (checked && safe ? 1 : 0);
        int score;
        if (i == 0) {
            score = -strongSearch(w, -beta, -alpha, newDepth, 1, false);
        } else {
            int d = newDepth;
            if (depth >= kRootReductionDepth && i >= kRootReductionMoves && quiet && !checked)
                d -= 1;
            score = -strongSearch(w, -alpha - 1, -alpha, d, 1, true);
            if (score > alpha && d < newDepth)
                score = -strongSearch(w, -alpha - 1, -alpha, newDepth, 1, true);
            if (score > alpha && score < beta)
                score = -strongSearch(w, -beta, -alpha, newDepth, 1, false);
        }
        unmakeMove(b);
        if (w.stopped) break;
        if (score > best) {
            best = score;
            if (score > alpha) {
                toFront(w, i);
                updateLine(w, 0, m);
                w.bestMove = m;
                w.bestScore = score;
                if (depth > 1) report(w);
                if (score >= beta) break;
                alpha = score;
            }
        }
    }
    return best;
}

}  // namespace

void prepareWorker(StrongWorker& w, const SearchLimits& limits) {
    Board& b = w.board;
    w.limits = limits;
    w.clock = planClock(limits, isCrazyhouse(b));
    w.nodes = w.quiesces = w.tableHits = 0;
    w.selectiveDepth = 0;
    w.pollCountdown = 1;
    w.stopped = w.stoppedByLimit = false;
    w.slotsUsed = 0;
    w.nullMinPly = 0;
    w.rootDepth = w.completedDepth = 0;
    w.failedLow = false;
    for (PlyState& s : w.stack)
        s = PlyState{kNoMove, kNone, nullptr, false, kNoEval, kNoMove, {kNoMove, kNoMove}};
    for (int& n : w.pvLength) n = 0;
    const int h = b.historyIndex;
    w.rootHistoryIndex = h;
    for (int i = 1; i < h; ++i) w.keyHistory[i] = b.undo[i].savedHashKey;
    w.keyHistory[h] = b.hashKey;
    w.rootCount = orderedLegalMoves(b, w.rootMoves);
    w.bestMove = w.rootCount > 0 ? w.rootMoves[0] : kNoMove;
    w.bestScore = w.lastIterationScore = -kInfiniteScore;
}

void strongIterate(StrongWorker& w) {
    orderRootMoves(w);
    if (w.stopped) return;
    w.bestMove = w.rootMoves[0];
    for (int depth = 1; depth <= kStrongMaxDepth; ++depth) {
        if (w.limits.depth > 0 && depth > w.limits.depth && !sitting(w)) {
            w.stoppedByLimit = true;
            break;
        }
        if (helperSkipsDepth(w, depth)) continue;
        w.rootDepth = depth;
        w.failedLow = false;
        int delta = kAspirationWindow;
        int alpha = -kInfiniteScore, beta = kInfiniteScore;
        const int last = w.lastIterationScore;
        if (depth >= kAspirationDepth && last > -kMateBound && last < kMateBound) {
            alpha = last - delta;
            beta = last + delta;
        }
        int score;
        for (;;) {
            score = rootPass(w, alpha, beta, depth);
            if (w.stopped) break;
            if (score <= alpha) {
                beta = (alpha + beta) / 2;
                alpha = score - delta > -kInfiniteScore ? score - delta : -kInfiniteScore;
                w.failedLow = true;
            } else if (score >= beta) {
                beta = score + delta < kInfiniteScore ? score + delta : kInfiniteScore;
            } else {
                break;
            }
            delta += delta;
        }
        if (w.stopped) break;
        w.completedDepth = depth;
        w.bestMove = w.rootMoves[0];
        w.bestScore = w.lastIterationScore = score;
        report(w);

        const bool decided = score > kMateBound || score < -kMateBound;
        // A mate to give ends sitting: waiting for pieces cannot improve on it.
        if (sitting(w) && score > kMateBound && !w.limits.infinite && w.links.stopSitting)
            w.links.stopSitting();
        if (sitting(w)) continue;
        // A mate either way, searched to twice its length, is what the game holds (a
        // shorter one hides from the pruning of the shallow iterations).
        if (decided && !w.limits.infinite &&
            2 * (kMateScore - (score > 0 ? score : -score)) <= depth) {
            w.stoppedByLimit = true;
            break;
        }
        if (!timeForAnotherIteration(w, elapsedMs(w))) {
            w.stoppedByLimit = true;
            break;
        }
    }
}
