// Iterative deepening at the root: iterations of growing depth over the legal root
// moves, an aspiration test for the first move and null-window tests for the rest,
// re-sorting after every iteration, and the report of the move found. What a front end
// asks beyond that (the root moves, several best lines, the mate that ends the search)
// changes the root only when asked (rootrequest.cpp).
#include <cstdint>

#include "eval/eval.h"
#include "eval/params.h"
#include "movegen/movegen.h"
#include "platform/platform.h"
#include "position/bughouse.h"
#include "search/control.h"
#include "search/reporter.h"
#include "search/scores.h"
#include "search/search.h"
#include "search/strong/strong.h"
#include "search/worker.h"

const int iterationDepth[32] = {0,  0,  4,  8,  12,  16,  20,  24,  28,  32, 36,
                                40, 44, 48, 52, 56,  60,  64,  68,  72,  76, 80,
                                84, 88, 92, 96, 100, 104, 108, 112, 116, 120};

// Past iteration 31 (only while the engine sits) the deepest nominal depth is kept:
// the tree is then tiny or the table answers, and the depth must fit the table.
int iterationDepthOf(int iteration) {
    if (iteration < 0) return 0;
    return iterationDepth[iteration < 31 ? iteration : 31];
}

namespace {

// Row 0 becomes m followed by row 1.
void rootLine(SearchWorker& w, Move m) {
    int n = w.state.pvLength[1];
    if (n > kMaxPly - 1) n = kMaxPly - 1;
    w.state.pvTable[0][0] = m;
    for (int i = 0; i < n; ++i) w.state.pvTable[0][i + 1] = w.state.pvTable[1][i];
    w.state.pvLength[0] = n + 1;
}

// The allotment may have been doubled or cut far beyond the int range.
int allottedForReport(const SearchWorker& w) {
    if (w.time.timeAllotted >= 2147483647.0) return 2147483647;
    if (w.time.timeAllotted <= -2147483648.0) return -2147483647 - 1;
    return int(w.time.timeAllotted);
}

// Makes m on the search board and returns its learned value; the allotment follows it.
int enterRootMove(SearchWorker& w, Move m) {
    makeMove(w.board, m);
    const int d = learnProbe(w.board);
    w.time.timeAllotted -= 4 * d;
    limitAllotment(w);
    return d;
}

int otherChildDepth(SearchWorker& w, Move m, int depth) {
    return searchedUnreduced(w.board, m, w.captureGain[w.board.historyIndex - 1]) ? depth - 4
                                                                                  : depth - 6;
}

// A mate ends the search: either way, or (asked for) one in that many moves or fewer.
// So does a second best move that is mated within two moves (or none: a single legal
// move): the first is then the only one. A single move asked for has no second.
bool mateEndsSearch(const SearchWorker& w, int score, bool secondCounts) {
    if (w.limits.root.mateMoves > 0) return score >= mateScore(w.limits.root.mateMoves);
    return score > kMateBound || score < -kMateBound ||
           (secondCounts && w.state.rootScores[1] < -mateScore(3));
}

}  // namespace

int searchFirstRootMove(SearchWorker& w, Move m, int depth, int prev) {
    Board& b = w.board;
    const int d = enterRootMove(w, m);
    int e = d - search(w, d - prev - 1, d - prev, depth - 4, 1, false);
    unmakeMove(b);
    if (w.stop) return 0;
    makeMove(b, m);
    if (e >= prev + 1)
        e = d - search(w, -kInfiniteScore, d - e, depth - 4, 1, false);  // failed high: at least e
    else
        e = d - search(w, d - e, kInfiniteScore, depth - 4, 1, false);  // failed low: at most e
    unmakeMove(b);
    return w.stop ? 0 : e;
}

int searchOtherRootMove(SearchWorker& w, Move m, int depth, int best) {
    Board& b = w.board;
    const int d = enterRootMove(w, m);
    const int childDepth = otherChildDepth(w, m, depth);
    int e = d - search(w, d - best - 1, d - best, childDepth, 1, false);
    unmakeMove(b);
    if (w.stop) return 0;
    if (e <= best) return e;
    makeMove(b, m);
    e = d - search(w, -kInfiniteScore, d - e, childDepth, 1, false);
    unmakeMove(b);
    return w.stop ? 0 : e;
}

int searchRankedRootMove(SearchWorker& w, Move m, int depth, int best) {
    if (best > -kInfiniteScore) return searchOtherRootMove(w, m, depth, best);
    const int d = enterRootMove(w, m);
    const int e =
        d - search(w, -kInfiniteScore, kInfiniteScore, otherChildDepth(w, m, depth), 1, false);
    unmakeMove(w.board);
    return w.stop ? 0 : e;
}

void rootSearch(SearchWorker& w, int maxIterations, Move& move, int& score) {
    // The one point where the "search" setting chooses the search.
    if (searchKind == kStrongSearch) {
        strongRootSearch(move, score);
        return;
    }
    Board& b = w.board;
    Move* list = w.state.plyMoveLists[0];
    w.time.searchStartTime = w.time.lastPostTime = nowMs();
    w.selectiveDepth = 0;
    score = -kInfiniteScore;
    int bestSeenScore = -kInfiniteScore;
    Move bestSeenMove = kNoMove;
    w.state.rootScores[1] = -kInfiniteScore;
    bool alreadySearched = false;
    bool haveResult = false;  // a table move, or a first root move searched to the end
    int entryScore = 0;
    // The last iteration that searched every root move: its score is a value of the
    // position, where a cut-short iteration's is only that of the moves it reached.
    bool haveComplete = false;
    bool lastComplete = true;
    int completeScore = -kInfiniteScore;
    bool depthLimitReached = false;
    int lastBegun = 0;  // the last iteration that began: the final line reports its depth

    w.inCheckMark[b.historyIndex] = 0;
    const int legal = searchLegalMoves(w, list);
    const int n = restrictRootMoves(w.limits.root, list, legal);
    const bool ranked = w.limits.root.lines > 1;
    rankedLinesBegin(w);
    // A single legal move is played without a search; a single move asked for is searched.
    if (legal == 1 && isCrazyhouse(b) && !control.analyzeMode) {
        move = list[0];
        return;
    }
    if (n == 0) {
        w.state.rootMoveIndex = 0;
        move = kNoMove;
        searchReporter.onNoMove();
        // In bughouse the move decision tells the partner and waits itself.
        if (isCrazyhouse(b)) searchHooks.waitForInput();
        return;
    }

    int startIteration = 1;
    if (const TTEntry* e = ttProbe(b)) {
        ++w.ttHits;
        // A floor's score is no result: the position is searched from the first iteration
        // (a ponder search leaves exact +floor entries after replies that hang a piece).
        const bool floor = isShallowFloor(e->score);
        int found = -1;
        for (int i = 0; i < n && !floor && ttBound(*e) == kExact && isMove(e->move); ++i)
            if (list[i] == e->move) found = i;
        if (found >= 0) {
            move = e->move;
            score = entryScore = e->score;
            bestSeenMove = e->move;
            w.state.pvLength[0] = w.state.pvLength[1] = 0;
            list[found] = list[0];
            list[0] = move;
            alreadySearched = haveResult = true;
            startIteration = e->depth / 4 + 1;
            searchReporter.onAlreadySearched(startIteration, score, move);
        } else if (!floor) {
            score = e->score;
        }
    }
    if (!control.analyzeMode)
        ttStore(b, 32, kNoMove, -control.ratingDifference, -kInfiniteScore, kInfiniteScore);
    allotTime(w);

    for (w.state.iterationNumber = startIteration;
         w.state.iterationNumber < maxIterations || bughouseState.engineSitting;) {
        w.state.rootMoveIndex = 0;
        if (isCrazyhouse(b) && score <= kLostScore && w.state.iterationNumber > 5) {
            w.time.timeAllotted *= 2;
            limitAllotment(w);
        }
        // The first iteration always runs, whatever the depth limit: "sd 1" plays too.
        if (!bughouseState.engineSitting && w.state.iterationNumber >= 2 &&
            (timeUp(w) || (w.limits.sd != 0 && w.state.iterationNumber >= w.limits.sd))) {
            depthLimitReached = w.limits.sd != 0 && w.state.iterationNumber >= w.limits.sd;
            w.stop = 1;
            break;
        }
        const int depth = iterationDepthOf(w.state.iterationNumber);
        lastBegun = w.state.iterationNumber;
        rankedIterationBegins(w);
        int g;
        if (alreadySearched) {
            alreadySearched = false;
            g = entryScore;
        } else {
            g = searchFirstRootMove(w, list[0], depth, score);
        }
        if (w.stop) break;
        haveResult = true;
        lastComplete = false;
        score = g;
        move = list[0];
        w.state.rootScores[0] = g;
        if (g > bestSeenScore) bestSeenScore = g, bestSeenMove = move;
        rootLine(w, move);
        if (ranked)
            rankedLineRecord(w, move, g);
        else
            postThinking(w, score);
        // In bughouse a first move that now runs into a mate says nothing of the other
        // moves, and the move decision would take the score for the position's and sit:
        // the iteration gets more time to search them (within the ceiling).
        if (!isCrazyhouse(b) && g < -kMateBound && w.state.iterationNumber >= 2) {
            w.time.timeAllotted *= kMatedFirstMoveFactor;
            limitAllotment(w);
        }
        // The first move dropped well below the second best of the last iteration.
        if (isCrazyhouse(b) && g + kScoreDropMargin < w.state.rootScores[1] &&
            w.state.iterationNumber > 3 && w.limits.ownMs > 4 * w.time.timeAllotted) {
            w.time.timeAllotted *= 2;
            limitAllotment(w);
        }
        for (int i = 1; i < n; ++i) {
            // The time is tested between root moves too, not only at the search's poll:
            // an iteration ends on a root move's boundary when it can.
            if (w.state.iterationNumber >= 2 && timeUp(w)) requestStop();
            if (w.stop) break;
            w.state.rootMoveIndex = i;
            const int threshold = ranked ? rankedLineThreshold(w) : score;
            g = ranked ? searchRankedRootMove(w, list[i], depth, threshold)
                       : searchOtherRootMove(w, list[i], depth, score);
            if (w.stop) break;
            w.state.rootScores[i] = g;
            if (ranked && g > threshold) rankedLineRecord(w, list[i], g);
            if (g > score) {
                score = g;
                move = list[i];
                rootLine(w, move);
                if (!ranked) postThinking(w, score);
            }
        }
        if (!w.stop) {
            lastComplete = haveComplete = true;
            completeScore = score;
            rankedIterationComplete(w);
        }
        sortByScore(list, w.state.rootScores, n);
        // A mate the engine can give ends the game at once: no reason to sit on it.
        if (bughouseState.engineSitting && !control.analyzeMode && !isCrazyhouse(b) &&
            score > kMateBound)
            stopSitting();
        if (!control.analyzeMode && !bughouseState.engineSitting &&
            mateEndsSearch(w, score, n > 1 || n == legal))
            w.stop = 1;
        if (w.stop) break;
        ++w.state.iterationNumber;
    }

    // A bughouse iteration cut short after its first move ran into a mate proves no
    // mate. The moves are sorted by what is known of them (the move that now loses
    // last, the ones not reached by their last full iteration's scores): the first of
    // them is played, and the score is the last full iteration's value.
    if (!isCrazyhouse(b) && !lastComplete && haveComplete && score < -kMateBound &&
        completeScore >= -kMateBound && w.state.rootScores[0] >= -kMateBound) {
        move = list[0];
        score = completeScore;
    }
    if (score <= kLostScore && isMove(bestSeenMove) && !control.analyzeMode) move = bestSeenMove;
    // Stopped before the first root move of the first iteration came back (the clock at
    // its very end, a crowded board whose first capture sequences outlast the allotment,
    // "?"): the first legal move, rather than none and a search again. In bughouse too:
    // the move decision would take an empty search for no move and sit on its clock.
    const bool fallback = !haveResult && !control.analyzeMode;
    if (fallback) {
        move = list[0];
        score = 0;
    }
    if (!control.searchAgain && !control.analyzeMode && !control.forceMode) {
        if (ranked && !fallback)
            postRankedLines(w);
        else if (!fallback)
            postThinking(w, score, lastBegun > 0 ? lastBegun : w.state.iterationNumber);
        std::int32_t searchEnd = nowMs();
        searchReporter.onFoundMove(FoundMoveReport{
            move, score, w.state.iterationNumber - 1, w.state.searchNodes, w.state.quiesceNodes,
            w.ttHits, ttPercentFull(), allottedForReport(w), searchEnd - w.time.searchStartTime});
        w.state.clockTicksUsed += searchEnd - w.time.searchStartTime;
    }
    // Analysis that has searched as deep as it may waits for the next command: started
    // again at once, it would print the same lines without end.
    if (((control.analyzeMode || control.forceMode) && w.state.iterationNumber >= 32) ||
        (control.analyzeMode && depthLimitReached))
        searchHooks.waitForInput();
}
