// The strong search's root: the worker made ready for a search, the root moves ordered
// by a first quiescence look, and iterative deepening with aspiration windows around
// the last iteration's score; the best move moves to the front as soon as it is found,
// so that a search stopped in the middle of an iteration plays what it has proved.
#include "eval/eval.h"
#include "movegen/movegen.h"
#include "platform/platform.h"
#include "search/search.h"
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

// Moves root move i to place front, the moves between one place back.
void toFront(StrongWorker& w, int i, int front) {
    const Move m = w.rootMoves[i];
    for (; i > front; --i) w.rootMoves[i] = w.rootMoves[i - 1];
    w.rootMoves[front] = m;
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

// One pass over the root moves of the running line (those from its index on) within
// (alpha, beta): the first with the full window, the others with a null window and
// again with the full one when they beat alpha.
int rootPass(StrongWorker& w, int alpha, int beta, int depth) {
    Board& b = w.board;
    const int first = w.lineIndex;
    const bool mainLine = first == 0;
    int best = -kInfiniteScore;
    w.pvLength[0] = 0;
    for (int i = first; i < w.rootCount; ++i) {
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
        if (i == first) {
            score = -strongSearch(w, -beta, -alpha, newDepth, 1, false);
        } else {
            int d = newDepth;
            if (depth >= kRootReductionDepth && i - first >= kRootReductionMoves && quiet &&
                !checked)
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
                toFront(w, i, first);
                updateLine(w, 0, m);
                // The lines after the first are reported together once they are all done.
                if (mainLine) {
                    w.bestMove = m;
                    w.bestScore = score;
                    if (depth > 1 && w.lineCount == 1) report(w);
                }
                if (score >= beta) break;
                alpha = score;
            }
        }
    }
    return best;
}

// The running line searched to depth in aspiration windows around centre (the score
// it had an iteration before), wider after each fail until the score falls inside.
int searchLine(StrongWorker& w, int depth, int centre) {
    int delta = kAspirationWindow;
    int alpha = -kInfiniteScore, beta = kInfiniteScore;
    if (depth >= kAspirationDepth && centre > -kMateBound && centre < kMateBound) {
        alpha = centre - delta;
        beta = centre + delta;
    }
    for (;;) {
        const int score = rootPass(w, alpha, beta, depth);
        if (w.stopped) return score;
        if (score <= alpha) {
            beta = (alpha + beta) / 2;
            alpha = score - delta > -kInfiniteScore ? score - delta : -kInfiniteScore;
            if (w.lineIndex == 0) w.failedLow = true;
        } else if (score >= beta) {
            beta = score + delta < kInfiniteScore ? score + delta : kInfiniteScore;
        } else {
            return score;
        }
        delta += delta;
    }
}

// The running line as its pass found it: the root move in its place, then the line.
void keepLine(StrongWorker& w, int score, int depth) {
    StrongLine& l = w.lines[w.lineIndex];
    l.score = score;
    l.depth = depth;
    l.length = w.pvLength[0];
    for (int i = 0; i < l.length; ++i) l.moves[i] = w.pv[0][i];
    if (l.length == 0) l.moves[l.length++] = w.rootMoves[w.lineIndex];
}

// The best line becomes the search's: its move, score and principal variation.
void takeFirstLine(StrongWorker& w) {
    const StrongLine& l = w.lines[0];
    w.bestMove = w.rootMoves[0];
    w.bestScore = l.score;
    w.pvLength[0] = l.length;
    for (int i = 0; i < l.length; ++i) w.pv[0][i] = l.moves[i];
}

// After an iteration the lines best first (ties in their order), their root moves
// in the same order.
void sortLines(StrongWorker& w) {
    for (int i = 1; i < w.lineCount; ++i) {
        const StrongLine l = w.lines[i];
        const Move m = w.rootMoves[i];
        int j = i;
        for (; j > 0 && w.lines[j - 1].score < l.score; --j) {
            w.lines[j] = w.lines[j - 1];
            w.rootMoves[j] = w.rootMoves[j - 1];
        }
        w.lines[j] = l;
        w.rootMoves[j] = m;
    }
}

// Whether an iteration's score ends the search: a mate in the moves asked for or
// fewer when a mate was asked for (and only that), else a mate either way searched to
// twice its length (a shorter one hides from the pruning of the shallow iterations).
bool mateEndsSearch(const StrongWorker& w, int score, int depth) {
    const int asked = w.limits.root.mateMoves;
    if (asked > 0) return score >= kMateScore - (2 * asked - 1);
    const bool decided = score > kMateBound || score < -kMateBound;
    return decided && !w.limits.infinite &&
           2 * (kMateScore - (score > 0 ? score : -score)) <= depth;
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
    w.rootLegalCount = orderedLegalMoves(b, w.rootMoves);
    w.rootCount = restrictRootMoves(limits.root, w.rootMoves, w.rootLegalCount);
    const int asked = limits.root.lines < 1                 ? 1
                      : limits.root.lines > kMaxRankedLines ? kMaxRankedLines
                                                            : limits.root.lines;
    w.lineCount = asked < w.rootCount ? asked : w.rootCount > 0 ? w.rootCount : 1;
    w.lineIndex = 0;
    for (StrongLine& l : w.lines) l.depth = 0;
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
        int score = -kInfiniteScore;
        for (w.lineIndex = 0; w.lineIndex < w.lineCount; ++w.lineIndex) {
            const StrongLine& l = w.lines[w.lineIndex];
            const int centre = w.lineIndex == 0 ? w.lastIterationScore
                               : l.depth > 0    ? l.score
                                                : -kInfiniteScore;
            score = searchLine(w, depth, centre);
            if (w.stopped) break;
            if (w.lineCount > 1) keepLine(w, score, depth);
        }
        if (w.stopped) break;
        w.lineIndex = 0;
        if (w.lineCount > 1) {
            sortLines(w);
            takeFirstLine(w);
            score = w.bestScore;
        }
        w.completedDepth = depth;
        w.bestMove = w.rootMoves[0];
        w.bestScore = w.lastIterationScore = score;
        report(w);

        // A mate to give ends sitting: waiting for pieces cannot improve on it.
        if (sitting(w) && score > kMateBound && !w.limits.infinite && w.links.stopSitting)
            w.links.stopSitting();
        if (sitting(w)) continue;
        if (mateEndsSearch(w, score, depth)) {
            w.stoppedByLimit = true;
            break;
        }
        if (!timeForAnotherIteration(w, elapsedMs(w))) {
            w.stoppedByLimit = true;
            break;
        }
    }
    // Stopped in a later line's pass: the first line, searched to the end, stands.
    if (w.lineIndex > 0) takeFirstLine(w);
}
