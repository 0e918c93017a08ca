// The strong search's quiescence search: the transposition table, standing pat on the
// evaluation, captures that do not lose material, checking moves and drops at its
// first ply, and every evasion when in check, so that a mate is seen here too.
#include "eval/params.h"
#include "movegen/movegen.h"
#include "search/strong/picker.h"
#include "search/strong/table.h"

namespace {

// A capture that cannot lift the score to alpha even with this to spare is not tried.
// The captured piece counts twice: it leaves the board and lands in the capturer's hand.
constexpr int kDeltaMargin = 120;

}  // namespace

int strongQuiesce(StrongWorker& w, int alpha, int beta, int ply, int qply) {
    Board& b = w.board;
    const bool pvNode = beta - alpha > 1;
    if (enterNode(w, ply, w.quiesces)) return 0;
    const Colour us = b.sideToMove;
    const bool inCheck = checkCount(b, us) != 0;
    if (atPlyLimit(w, ply)) return inCheck ? kDrawScore : staticEvaluation(b);

    const HashKey key = tableKey(b);
    TableHit tt{kNoMove, 0, 0, -1, kBoundNone};
    const bool ttHit = tableProbe(*w.table, key, tt);
    const int ttScore = ttHit ? scoreFromTable(tt.score, ply) : 0;
    if (ttHit) ++w.tableHits;
    if (!pvNode && ttHit && (ttScore >= beta ? (tt.bound & kBoundLower) : (tt.bound & kBoundUpper)))
        return ttScore;

    int bestScore = -kInfiniteScore, staticEval = kNoEval;
    if (!inCheck) {
        staticEval = ttHit ? tt.eval : staticEvaluation(b);
        bestScore = staticEval;
        if (ttHit && ttScore > -kMateBound && ttScore < kMateBound &&
            (ttScore > bestScore ? (tt.bound & kBoundLower) : (tt.bound & kBoundUpper)))
            bestScore = ttScore;
        if (bestScore >= beta) return bestScore;
        if (bestScore > alpha) alpha = bestScore;
    }

    MovePicker picker;
    startPicker(picker, w, ply, tt.move, inCheck ? PickerKind::evasions : PickerKind::quiescence,
                qply == 0);
    const int origAlpha = alpha;
    const std::int32_t* value = pieceValue;
    Move bestMove = kNoMove;
    int moveCount = 0;
    for (Move m = nextMove(picker, w); isMove(m); m = nextMove(picker, w)) {
        if (!inCheck && isCapture(b, m) && !movePromotion(m)) {
            const PieceType victim = b.pieceOn[moveTo(m)] ? b.pieceOn[moveTo(m)] : kPawn;
            if (staticEval + 2 * value[victim] + kDeltaMargin <= alpha) continue;
        }
        w.stack[ply].move = m;
        w.stack[ply].piece = movePiece(m);
        w.stack[ply].followUp = followUpOf(w, us, m);
        makeMove(b, m);
        if (checkCount(b, us)) {
            unmakeMove(b);
            continue;
        }
        tablePrefetch(*w.table, b);
        ++moveCount;
        const int score = -strongQuiesce(w, -beta, -alpha, ply + 1, qply + 1);
        unmakeMove(b);
        if (w.stopped) {
            endPicker(w);
            return 0;
        }
        if (recordScore(score, m, bestScore, bestMove, alpha, beta)) break;
    }
    endPicker(w);
    if (inCheck && moveCount == 0) return noMoveScore(b, ply, true);

    tableStore(*w.table, key, bestMove, scoreToTable(bestScore, ply), staticEval, 0,
               resultBound(bestScore, origAlpha, beta, pvNode));
    return bestScore;
}
