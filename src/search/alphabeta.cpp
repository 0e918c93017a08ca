// The alpha-beta search over w.board: negamax, depth in quarter plies, with the
// transposition table, null move, recapture, check and single-reply extensions, a
// half-ply reduction of quiet moves, and a shallow branch that tries only good
// captures and checks.
#include "eval/eval.h"
#include "eval/params.h"
#include "movegen/movegen.h"
#include "search/control.h"
#include "search/scores.h"
#include "search/search.h"
#include "search/worker.h"

namespace {

enum : int { kAllCaptures = 0, kGoodCaptures = 1, kChecks = 2 };

// Row ply becomes m followed by the row of the child.
inline void copyLine(SearchWorker& w, int ply, Move m) {
    Move* row = w.state.pvTable[ply];
    const Move* child = w.state.pvTable[ply + 1];
    int n = w.state.pvLength[ply + 1];
    if (n > kMaxPly - 1 - ply) n = kMaxPly - 1 - ply;
    row[0] = m;
    for (int i = 0; i < n; ++i) row[i + 1] = child[i];
    w.state.pvLength[ply] = n + 1;
}

// A quiet move keeps its full depth when it checks or looks tactical.
inline int quietChildDepth(const SearchWorker& w, const Board& b, Move m, int depth) {
    return searchedUnreduced(b, m, w.captureGain[b.historyIndex - 1]) ? depth : depth - 2;
}

// Searches one child and updates the node's best score, move and line. A quiet move
// (reduceQuiet) learns its depth only once it has been made.
inline void searchChild(SearchWorker& w, Move m, int& alpha, int beta, int& best, Move& bestMove,
                        int depth, int ply, bool reduceQuiet = false) {
    Board& b = w.board;
    makeMove(b, m);
    if (reduceQuiet) depth = quietChildDepth(w, b, m, depth);
    int s = -search(w, -beta, -alpha, depth, ply + 1, false);
    unmakeMove(b);
    if (s > best) {
        best = s;
        bestMove = m;
        copyLine(w, ply, m);
    }
    if (best > alpha) alpha = best;
}

}  // namespace

bool searchMoveClass(SearchWorker& w, int& alpha, int beta, int& best, Move& bestMove, int depth,
                     int ply, Move hashMove, int moveClass) {
    Board& b = w.board;
    Move* list = w.state.plyMoveLists[ply];
    int n;
    if (moveClass == kChecks) {
        n = generateChecks(b, list);
    } else {
        n = generateCaptures(b, list);
        int goodEnd = orderCaptures(b, list, w.captureGain[b.historyIndex]);
        if (moveClass == kGoodCaptures) n = goodEnd;
    }
    for (int i = 0; i < n; ++i) {
        Move m = list[i];
        if (m == hashMove) continue;
        searchChild(w, m, alpha, beta, best, bestMove, depth, ply);
        if (best >= beta) return true;
    }
    return false;
}

int search(SearchWorker& w, int alpha, int beta, int depth, int ply, bool nullChild) {
    Board& b = w.board;
    int ext = -4;  // the ply the child loses
    int best = -kInfiniteScore;
    Move bestMove = kNoMove;

    countNodeForPoll(w);
    ++w.state.searchNodes;
    if (ply > w.selectiveDepth) w.selectiveDepth = ply;
    w.state.pvLength[ply] = 0;
    if (w.stop) return 0;
    if (checkCount(b, opposite(b.sideToMove))) return kInfiniteScore;  // the last move was illegal

    const int origAlpha = alpha, origBeta = beta;
    Move hashMove = kNoMove;
    if (const TTEntry* e = ttProbe(b)) {
        ++w.ttHits;
        const int score = e->score;
        if (e->depth >= depth) {
            switch (ttBound(*e)) {
                case kExact:
                    return score;
                case kLowerBound:
                    if (score >= beta) return score;
                    if (score > alpha) alpha = best = score;
                    break;
                default:
                    if (score <= alpha) return score;
                    if (score < beta) beta = score;
                    break;
            }
        }
        // The key's low bits are shared with other positions: the move must fit this one.
        if (isPlausibleMove(b, e->move)) hashMove = e->move;
    }

    if (!nullChild && isRecaptureExtension(b, w.inCheckMark[b.historyIndex - 1] != 0))
        ext = personality.capext - 4;

    if (checkCount(b, b.sideToMove)) {
        // A chain of checks and evasions is not stopped by the horizon; at the last
        // row of lists and lines the evaluation stands in.
        if (ply >= kMaxPly - 1) return eval(b);
        w.inCheckMark[b.historyIndex] = 1;
        if (ply < 2 * w.state.iterationNumber) ext += personality.checkext;
        int childDepth = ext + depth;
        Move* list = w.state.plyMoveLists[ply];
        int n = 0;
        if (isMove(hashMove)) list[n++] = hashMove;
        n += generateEvasionCaptures(b, list + n);
        n += generateEvasionMoves(b, list + n);
        if (n == 1 || (isMove(hashMove) && n == 2)) childDepth += personality.forceext;
        for (int i = 0; i < n; ++i) {
            Move m = list[i];
            if (i > 0 && m == hashMove) continue;
            searchChild(w, m, alpha, beta, best, bestMove, childDepth, ply);
            if (best >= beta) break;
        }
    } else {
        w.inCheckMark[b.historyIndex] = 0;
        if (depth < 4 || ply > 32) {
            int q = quiesce(w, alpha, beta, ply);
            // A quiescence search cut short by a stop is no value of the node.
            if (!w.stop) ttStore(b, 3, kNoMove, q, origAlpha, origBeta);
            return q;
        }
        if (depth > 4 * personality.shallowPlies) {
            if (!nullChild && personality.nullreduct != 0) {
                makeNullMove(b);
                int s = -search(w, -beta, 1 - beta, depth - 4 * personality.nullreduct - 4, ply + 1,
                                true);
                unmakeNullMove(b);
                if (s >= beta) {
                    if (!w.stop) ttStore(b, depth > 0 ? depth : 0, kNoMove, s, origAlpha, origBeta);
                    return s;
                }
            }
            if (isMove(hashMove))
                searchChild(w, hashMove, alpha, beta, best, bestMove, ext + depth, ply);
            if (best < beta && !searchMoveClass(w, alpha, beta, best, bestMove, ext + depth, ply,
                                                hashMove, kAllCaptures)) {
                Move* list = w.state.plyMoveLists[ply];
                int n = generateQuietMoves(b, list, w.preferredSquares);
                for (int i = 0; i < n && best < beta; ++i)
                    if (list[i] != hashMove)
                        searchChild(w, list[i], alpha, beta, best, bestMove, ext + depth, ply,
                                    true);
            }
        } else {
            if (nullChild || standPatAllowed(b)) {
                best = eval(b);
                if (best > alpha) alpha = best;
                if (best >= beta) {
                    ttStore(b, depth, kNoMove, best, origAlpha, origBeta);
                    return best;
                }
            } else {
                best = kShallowFloorScore;  // the side may not stand pat
            }
            if (isMove(hashMove))
                searchChild(w, hashMove, alpha, beta, best, bestMove, ext + depth, ply);
            if (best < beta && !searchMoveClass(w, alpha, beta, best, bestMove, ext + depth, ply,
                                                hashMove, kGoodCaptures))
                searchMoveClass(w, alpha, beta, best, bestMove, ext + depth, ply, hashMove,
                                kChecks);
        }
    }

    if (best == -kInfiniteScore) {  // no legal move, in check or not
        if (isCrazyhouse(b) || checkNotBlockable(b))
            best = opponentHandShortage(b) - kMateScore;
        else
            best = kParryableMateScore;  // a drop could parry: lost unless the partner sends one
    }
    if (best <= -kMateBound) best += kMateStep;
    if (w.stop) return best;
    ttStore(b, depth > 0 ? depth : 0, bestMove, best, origAlpha, origBeta);
    if (isMove(bestMove) && b.pieceOn[moveTo(bestMove)] == kNone)
        historyUpdate(w, bestMove, depth > 0 ? depth : 0);
    return best;
}
