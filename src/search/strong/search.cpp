// The strong search's alpha-beta below the root: principal variation search with null
// windows, the transposition table, reverse futility, null move with verification,
// internal iterative reduction, singular and check extensions, late move reductions,
// and futility, move-count and exchange pruning near the leaves. Depths are in plies.
#include "search/search.h"

#include <cmath>

#include "movegen/movegen.h"
#include "search/strong/picker.h"
#include "search/strong/table.h"

namespace {

// Late move reductions by depth and move number: about ln(depth) * ln(moves) / 2.
struct ReductionTable {
    int r[kStrongMaxPly + 1][64];
    ReductionTable() {
        for (int d = 0; d <= kStrongMaxPly; ++d)
            for (int m = 0; m < 64; ++m)
                r[d][m] = d < 1 || m < 1 ? 0 : int(0.5 + std::log(d) * std::log(m) / 2.0);
    }
};
const ReductionTable reductions;

inline int reduction(int depth, int moveCount) {
    return reductions
        .r[depth < kStrongMaxPly ? depth : kStrongMaxPly][moveCount < 63 ? moveCount : 63];
}

// Quiet moves tried at a node before the rest are passed over (move-count pruning).
inline int quietMoveLimit(int depth, bool improving) {
    return improving ? 3 + depth * depth : (3 + depth * depth) / 2;
}

constexpr int kReverseFutilityDepth = 7;
constexpr int kReverseFutilityMargin = 110;  // a ply
constexpr int kFutilityDepth = 8;
constexpr int kFutilityBase = 150;
constexpr int kFutilityPerPly = 110;
constexpr int kQuietExchangeMargin = 15;     // times depth squared
constexpr int kCaptureExchangeMargin = 150;  // a ply; wide: material comes back as drops
constexpr int kNullMoveDepth = 2;
constexpr int kNullVerifyDepth = 12;
constexpr int kSingularDepth = 7;
constexpr int kMaxTried = 64;

// Drops next to the enemy king are the attacks of this game; drops far from both kings
// rarely matter at once.
constexpr int kNearKing = 2;
constexpr int kFarFromKings = 4;

bool hasPieces(const Board& b, Colour c) {
    const Bitboard own = b.colourPieces[c];
    if (own & ~(b.typePieces[kPawn] | b.typePieces[kKing])) return true;
    for (PieceType t = kPawn; t <= kQueen; ++t)
        if (b.hand[c][t]) return true;
    return false;
}

}  // namespace

int strongSearch(StrongWorker& w, int alpha, int beta, int depth, int ply, bool cutNode) {
    if (depth <= 0) return strongQuiesce(w, alpha, beta, ply, 0);
    Board& b = w.board;
    const bool pvNode = beta - alpha > 1;
    if (enterNode(w, ply, w.nodes)) return 0;
    w.keyHistory[b.historyIndex] = b.hashKey;
    const Colour us = b.sideToMove;
    const bool inCheck = checkCount(b, us) != 0;
    if (atPlyLimit(w, ply)) return inCheck ? kDrawScore : staticEvaluation(b);
    if (isRepetition(w, ply)) return kDrawScore;
    // No mate found further down can beat one already within reach.
    if (alpha < matedAt(ply)) alpha = matedAt(ply);
    if (beta > -matedAt(ply + 1)) beta = -matedAt(ply + 1);
    if (alpha >= beta) return alpha;

    PlyState& st = w.stack[ply];
    const Move excluded = st.excluded;
    st.inCheck = inCheck;
    // The grandchildren start without killers; the children share theirs.
    w.stack[ply + 2].killers[0] = w.stack[ply + 2].killers[1] = kNoMove;
    w.stack[ply + 1].excluded = kNoMove;

    // ---- The table -------------------------------------------------------------------
    const HashKey key = tableKey(b);
    TableHit tt{kNoMove, 0, 0, -1, kBoundNone};
    const bool ttHit = !isMove(excluded) && tableProbe(*w.table, key, tt);
    const int ttScore = ttHit ? scoreFromTable(tt.score, ply) : 0;
    if (ttHit) ++w.tableHits;
    if (!pvNode && ttHit && tt.depth >= depth &&
        (ttScore >= beta ? (tt.bound & kBoundLower) : (tt.bound & kBoundUpper))) {
        if (ttScore >= beta && isMove(tt.move) && isQuiet(b, tt.move) &&
            isPlausibleMove(b, tt.move))
            rewardQuiet(w, ply, depth, tt.move, nullptr, 0);
        return ttScore;
    }

    // ---- The static evaluation and the pruning before any move ------------------------
    int staticEval = kNoEval, eval = kNoEval;
    bool improving = false;
    if (!inCheck) {
        staticEval = ttHit ? tt.eval : staticEvaluation(b);
        eval = staticEval;
        // The table's bound is a better guess when it points the right way.
        if (ttHit && ttScore > -kMateBound && ttScore < kMateBound &&
            (ttScore > eval ? (tt.bound & kBoundLower) : (tt.bound & kBoundUpper)))
            eval = ttScore;
        improving = ply < 2 || w.stack[ply - 2].staticEval == kNoEval ||
                    staticEval > w.stack[ply - 2].staticEval;
    }
    st.staticEval = staticEval;

    if (!pvNode && !inCheck && !isMove(excluded)) {
        // Reverse futility: far above beta, a quiet move of ours keeps it.
        if (depth <= kReverseFutilityDepth && eval < kMateBound &&
            eval - kReverseFutilityMargin * (depth - improving) >= beta)
            return eval;

        // Null move: even passing keeps the score above beta.
        if (depth >= kNullMoveDepth && eval >= beta && staticEval >= beta && ply >= w.nullMinPly &&
            (ply == 0 || isMove(w.stack[ply - 1].move)) && beta > -kMateBound && hasPieces(b, us)) {
            int r = 3 + depth / 3 + ((eval - beta) / 200 < 3 ? (eval - beta) / 200 : 3);
            st.move = kNoMove;
            st.piece = kNone;
            st.followUp = nullptr;
            makeNullMove(b);
            int s = -strongSearch(w, -beta, -beta + 1, depth - r, ply + 1, !cutNode);
            unmakeNullMove(b);
            if (w.stopped) return 0;
            if (s >= beta) {
                if (s > kMateBound) s = beta;  // a mate found by passing proves nothing
                if (w.nullMinPly || depth < kNullVerifyDepth) return s;
                // Deep down, a search without the null move's help confirms it.
                w.nullMinPly = ply + 3 * (depth - r) / 4;
                const int v = strongSearch(w, beta - 1, beta, depth - r, ply, false);
                w.nullMinPly = 0;
                if (w.stopped) return 0;
                if (v >= beta) return s;
            }
        }
    }

    // Without a table move, a deep node is searched a ply shallower first.
    if (depth >= 4 && !isMove(tt.move) && (pvNode || cutNode)) --depth;

    // ---- The moves ---------------------------------------------------------------------
    MovePicker picker;
    startPicker(picker, w, ply, tt.move, inCheck ? PickerKind::evasions : PickerKind::main);
    const Move tableMove = picker.tableMove;
    const int origAlpha = alpha;
    int bestScore = -kInfiniteScore;
    Move bestMove = kNoMove;
    int moveCount = 0, quietCount = 0;
    Move quietsTried[kMaxTried];

    for (Move m = nextMove(picker, w); isMove(m); m = nextMove(picker, w)) {
        if (m == excluded) continue;
        const bool quiet = isQuiet(b, m);
        const bool drop = isDrop(m);
        const bool checks = givesCheck(b, m);
        const int exchange = picker.exchange != kUnknownExchange ? picker.exchange
                             : checks || !quiet                  ? moveExchange(b, m)
                                                                 : 0;
        const bool special =
            m == picker.killers[0] || m == picker.killers[1] || m == picker.counterMove;

        // Pruning near the leaves, once a move has saved the node from a mate.
        if (ply > 0 && bestScore > -kMateBound) {
            const int lmrDepth = depth - 1 - reduction(depth, moveCount + 1);
            if (quiet && !checks && !inCheck) {
                if (moveCount >= quietMoveLimit(depth, improving)) {
                    picker.skipQuiets = true;
                    continue;
                }
                if (lmrDepth < kFutilityDepth &&
                    staticEval + kFutilityBase + kFutilityPerPly * (lmrDepth > 0 ? lmrDepth : 0) <=
                        alpha)
                    continue;
                const int d = lmrDepth > 0 ? lmrDepth : 0;
                if (moveExchange(b, m) < -kQuietExchangeMargin * d * d) continue;
            } else if (!quiet && depth <= kFutilityDepth &&
                       exchange < -kCaptureExchangeMargin * depth) {
                continue;
            }
        }

        // Singular: the table move is the only one that holds, so it gets a ply more.
        int extension = 0;
        if (m == tableMove && ply > 0 && !isMove(excluded) && depth >= kSingularDepth &&
            (tt.bound & kBoundLower) && tt.depth >= depth - 3 && ttScore > -kMateBound &&
            ttScore < kMateBound) {
            const int singularBeta = ttScore - 2 * depth;
            st.excluded = m;
            const int v =
                strongSearch(w, singularBeta - 1, singularBeta, (depth - 1) / 2, ply, cutNode);
            st.excluded = kNoMove;
            if (w.stopped) {
                endPicker(w);
                return 0;
            }
            if (v < singularBeta)
                extension = 1;
            else if (singularBeta >= beta) {
                endPicker(w);
                return singularBeta;  // several moves hold: this node cuts anyway
            }
        }

        st.move = m;
        st.piece = movePiece(m);
        st.followUp = followUpOf(w, us, m);
        makeMove(b, m);
        if (checkCount(b, us)) {  // it left the own king in check
            unmakeMove(b);
            continue;
        }
        tablePrefetch(*w.table, b);
        ++moveCount;
        if (quiet && quietCount < kMaxTried) quietsTried[quietCount++] = m;
        const bool checked = checkCount(b, b.sideToMove) != 0;
        // A check that does not lose its piece is followed a ply further.
        if (!extension && checked && ply < 2 * w.rootDepth && exchange >= 0) extension = 1;
        const int newDepth = depth - 1 + extension;

        int score;
        if (depth >= 3 && moveCount > 1 && (quiet || exchange < 0)) {
            int r = reduction(depth, moveCount);
            r += !pvNode;
            r += cutNode;
            r -= improving;
            if (special) --r;
            if (checked || inCheck) --r;
            if (drop) {
                const Square t = moveTo(m);
                if (kingDistance(b, b.sideToMove, t) <= kNearKing)
                    --r;
                else if (kingDistance(b, us, t) >= kFarFromKings &&
                         kingDistance(b, b.sideToMove, t) >= kFarFromKings)
                    ++r;
            }
            if (quiet) r -= quietScore(w, ply, us, m) / 12000;
            int d = newDepth - (r > 0 ? r : 0);
            if (d < 1) d = 1;
            if (d > newDepth) d = newDepth;
            score = -strongSearch(w, -alpha - 1, -alpha, d, ply + 1, true);
            if (score > alpha && d < newDepth)
                score = -strongSearch(w, -alpha - 1, -alpha, newDepth, ply + 1, !cutNode);
        } else if (!pvNode || moveCount > 1) {
            score = -strongSearch(w, -alpha - 1, -alpha, newDepth, ply + 1, !cutNode);
        } else {
            score = alpha + 1;  // the first move of a principal node: the full window below
        }
        if (pvNode && (moveCount == 1 || (score > alpha && score < beta)))
            score = -strongSearch(w, -beta, -alpha, newDepth, ply + 1, false);
        unmakeMove(b);
        if (w.stopped) {
            endPicker(w);
            return 0;
        }

        if (pvNode && score > alpha) updateLine(w, ply, m);
        if (recordScore(score, m, bestScore, bestMove, alpha, beta)) break;
    }
    endPicker(w);

    if (moveCount == 0) {
        // Every move left out by the singular test: the test fails low.
        if (isMove(excluded)) return alpha;
        return noMoveScore(b, ply, inCheck);
    }
    if (bestScore >= beta && isMove(bestMove) && isQuiet(b, bestMove))
        rewardQuiet(w, ply, depth, bestMove, quietsTried, quietCount);

    if (!isMove(excluded))
        tableStore(*w.table, key, bestMove, scoreToTable(bestScore, ply), staticEval, depth,
                   resultBound(bestScore, origAlpha, beta, pvNode));
    return bestScore;
}
