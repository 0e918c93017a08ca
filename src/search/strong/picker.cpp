// The staged move picker and the history it orders quiet moves by.
#include "search/strong/picker.h"

#include "eval/params.h"
#include "search/search.h"

namespace {

// Hands a node its moves one at a time, and generates or scores a group of moves only when the
// search reaches it, so a node that ends early never pays for the later groups. The search calls
// startPicker, then nextMove until it returns kNoMove, then endPicker. The picker keeps the stage
// and cursors, while the moves and scores sit in a slot borrowed from the worker. rewardQuiet
// closes the loop: it writes the histories, killers and counter-moves that later pickers read.
enum : int {
    kTableMove,
    kMakeCaptures,
    kGoodCaptures,
    kKiller1,
    kKiller2,
    kCounter,
    kMakeQuiets,
    kQuiets,
    kBadCaptures,
    kMakeEvasions,
    kEvasions,
    kMakeChecks,
    kChecks,
    kDone,
};

constexpr int kHistoryLimit = 16384;
// Keeps captures ahead of quiet evasions in their shared list: a quiet score adds at most three
// history entries of at most 16384 each, 49152 in all.
constexpr int kEvasionCaptureBonus = 1 << 24;

// Victim first, then the cheaper attacker; promotions by what the pawn becomes.
int captureOrder(const Board& b, Move m) {
    const std::int32_t* value = pieceValue;
    // An empty target square counts as a pawn victim, which suits en passant.
    const PieceType victim = b.pieceOn[moveTo(m)] != kNone ? b.pieceOn[moveTo(m)] : kPawn;
    const int promotion = movePromotion(m) ? value[movePromotion(m)] : 0;
    // The victim's weight of 16 against the attacker's eighth makes the attacker little more than
    // a tie-break. With a victim worth 100, an attacker worth 300 gives 1600 - 37 = 1563 and one
    // worth 900 gives 1488.
    return 16 * (value[victim] + promotion) - value[movePiece(m)] / 8;
}

// The highest-scored move of [from, end) is swapped to from.
Move pickBest(PickerSlot& s, int from, int end) {
    int best = from;
    for (int i = from + 1; i < end; ++i)
        if (s.scores[i] > s.scores[best]) best = i;
    const Move m = s.moves[best];
    const int score = s.scores[best];
    s.moves[best] = s.moves[from], s.scores[best] = s.scores[from];
    s.moves[from] = m, s.scores[from] = score;
    return m;
}

// The quiet order: highest score first, equal scores in generation order. Most nodes
// try only their first few quiet moves, so the first few are found by selection and
// only a node that wants more sorts the rest: the same order at a fraction of the work.
constexpr int kSelectedQuiets = 6;

// The first of the highest-scored moves of [from, end) moves to from, the ones before
// it one place on.
void selectQuiet(PickerSlot& s, int from, int end) {
    int best = from;
    for (int i = from + 1; i < end; ++i)
        if (s.scores[i] > s.scores[best]) best = i;
    const Move m = s.moves[best];
    const int score = s.scores[best];
    // Shifting instead of swapping keeps equal scores in generation order: 5a 5b 9 becomes 9 5a
    // 5b, where a swap would leave 9 5b 5a.
    for (int i = best; i > from; --i) s.moves[i] = s.moves[i - 1], s.scores[i] = s.scores[i - 1];
    s.moves[from] = m, s.scores[from] = score;
}

// Insertion sort of [from, end), highest first, equal scores kept in their order.
void sortQuiets(PickerSlot& s, int from, int end) {
    for (int i = from + 1; i < end; ++i) {
        const Move m = s.moves[i];
        const int score = s.scores[i];
        int j = i;
        // The strict comparison stops at an equal score, which is what keeps the sort stable.
        for (; j > from && s.scores[j - 1] < score; --j)
            s.moves[j] = s.moves[j - 1], s.scores[j] = s.scores[j - 1];
        s.moves[j] = m, s.scores[j] = score;
    }
}

// A killer or counter-move is tried only as the quiet move it was, here.
bool quietCandidate(const MovePicker& p, const Board& b, Move m) {
    // Killers and counter-moves were stored at other nodes, so each must prove playable on this
    // board before it is returned without being generated.
    return isMove(m) && m != p.tableMove && isQuiet(b, m) && isPlausibleMove(b, m);
}

// Tells the quiet stage which generated moves the earlier stages have already dealt with, so that
// none is searched twice.
bool isSpecial(const MovePicker& p, Move m) {
    return m == p.tableMove || m == p.killers[0] || m == p.killers[1] || m == p.counterMove;
}

inline void addHistory(std::int16_t& h, int bonus) {
    // The correction grows with the entry, so values level off within kHistoryLimit and fit 16
    // bits, as long as the bonus itself is no larger than the limit. From 8192, a bonus of 1600
    // gives 8192 + 1600 - 800 = 8992, and -1600 gives 5792.
    h = std::int16_t(h + bonus - h * (bonus < 0 ? -bonus : bonus) / kHistoryLimit);
}

}  // namespace

void startPicker(MovePicker& p, StrongWorker& w, int ply, Move tableMove, PickerKind kind,
                 bool withChecks) {
    const Board& b = w.board;
    p.kind = kind;
    p.ply = ply;
    // Slots are used as a stack, so nested nodes must end their pickers in reverse order of
    // starting them.
    p.slot = &w.slots[w.slotsUsed++];
    p.withChecks = withChecks;
    p.skipQuiets = false;
    p.killers[0] = p.killers[1] = p.counterMove = kNoMove;
    p.next = p.end = p.badEnd = 0;
    // The quiescence search tries a table move only when it is of its own kind.
    if (kind == PickerKind::quiescence && isMove(tableMove) && isQuiet(b, tableMove))
        tableMove = kNoMove;
    p.tableMove = isPlausibleMove(b, tableMove) ? tableMove : kNoMove;
    p.stage = kTableMove;
    if (kind == PickerKind::main) {
        p.killers[0] = w.stack[ply].killers[0];
        p.killers[1] = w.stack[ply].killers[1];
        if (ply > 0 && isMove(w.stack[ply - 1].move)) {
            const Move last = w.stack[ply - 1].move;
            // Indexed by the side, piece and target square of the move just played, the same key
            // rewardQuiet writes under.
            p.counterMove = w.counterMoves[opposite(b.sideToMove)][movePiece(last)][moveTo(last)];
        }
    }
}

void endPicker(StrongWorker& w) { --w.slotsUsed; }

Move nextMove(MovePicker& p, StrongWorker& w) {
    Board& b = w.board;
    PickerSlot& s = *p.slot;
    // Only the capture stages outside evasions fill this in; for any other move the caller sees
    // the exchange as unknown.
    p.exchange = kUnknownExchange;
    for (;;) {
        switch (p.stage) {
            case kTableMove:
                // Each stage sets its successor before returning, so the next call resumes in the
                // right place.
                p.stage = p.kind == PickerKind::evasions ? kMakeEvasions : kMakeCaptures;
                if (isMove(p.tableMove)) return p.tableMove;
                break;
            case kMakeCaptures:
                p.end = generateCaptures(b, s.moves);
                for (int i = 0; i < p.end; ++i) s.scores[i] = captureOrder(b, s.moves[i]);
                p.next = p.badEnd = 0;
                p.stage = kGoodCaptures;
                break;
            case kGoodCaptures:
                while (p.next < p.end) {
                    const Move m = pickBest(s, p.next, p.end);
                    ++p.next;
                    if (m == p.tableMove) continue;
                    // Worked out only when the capture's turn comes, so captures left untried cost
                    // no exchange evaluation.
                    const int exchange = moveExchange(b, m);
                    // A losing capture waits at the slot's start for the last stage.
                    if (exchange < 0) {
                        // Overwrites nothing still needed: next has already moved past this
                        // capture, so badEnd is always below it.
                        s.moves[p.badEnd] = m;
                        s.scores[p.badEnd++] = exchange;
                        continue;
                    }
                    p.exchange = exchange;
                    return m;
                }
                if (p.kind == PickerKind::quiescence) {
                    // Quiescence leaves out the losing captures altogether.
                    p.stage = p.withChecks ? kMakeChecks : kDone;
                    break;
                }
                p.stage = kKiller1;
                break;
            case kKiller1:
                p.stage = kKiller2;
                if (!p.skipQuiets && quietCandidate(p, b, p.killers[0])) return p.killers[0];
                break;
            case kKiller2:
                p.stage = kCounter;
                if (!p.skipQuiets && p.killers[1] != p.killers[0] &&
                    quietCandidate(p, b, p.killers[1]))
                    return p.killers[1];
                break;
            case kCounter:
                p.stage = kMakeQuiets;
                if (!p.skipQuiets && p.counterMove != p.killers[0] &&
                    p.counterMove != p.killers[1] && quietCandidate(p, b, p.counterMove))
                    return p.counterMove;
                break;
            case kMakeQuiets: {
                p.stage = kQuiets;
                // Quiet moves go in the slot's second half, because the losing captures still wait
                // at its start. With next equal to end, skipped quiets leave the next stage
                // nothing to do.
                p.next = p.end = kMaxMoves;
                if (p.skipQuiets) break;
                const int n = generateQuietMoves(b, s.moves + kMaxMoves);
                const Colour side = b.sideToMove;
                for (int i = 0; i < n; ++i)
                    s.scores[kMaxMoves + i] = quietScore(w, p.ply, side, s.moves[kMaxMoves + i]);
                p.end = kMaxMoves + n;
                p.selected = 0;
                break;
            }
            case kQuiets:
                // skipQuiets is read again on every call, so the caller can drop the remaining
                // quiets midway and go straight to the losing captures.
                while (!p.skipQuiets && p.next < p.end) {
                    if (p.selected < kSelectedQuiets)
                        selectQuiet(s, p.next, p.end);
                    else if (p.selected == kSelectedQuiets)
                        sortQuiets(s, p.next, p.end);
                    // Counts special moves too. The seventh pick sorts the remainder, and moving
                    // the count past kSelectedQuiets prevents a second sort.
                    ++p.selected;
                    const Move m = s.moves[p.next++];
                    if (!isSpecial(p, m)) return m;
                }
                p.stage = kBadCaptures;
                p.next = 0;
                break;
            case kBadCaptures:
                if (p.next < p.badEnd) {
                    // The score was replaced by the exchange value when the capture was set aside.
                    p.exchange = s.scores[p.next];
                    return s.moves[p.next++];
                }
                p.stage = kDone;
                break;
            case kMakeEvasions: {
                int n = generateEvasionCaptures(b, s.moves);
                n += generateEvasionMoves(b, s.moves + n);
                const Colour side = b.sideToMove;
                for (int i = 0; i < n; ++i) {
                    const Move m = s.moves[i];
                    s.scores[i] = isCapture(b, m) ? kEvasionCaptureBonus + captureOrder(b, m)
                                                  : quietScore(w, p.ply, side, m);
                }
                p.next = 0;
                p.end = n;
                p.stage = kEvasions;
                break;
            }
            case kEvasions:
                while (p.next < p.end) {
                    const Move m = pickBest(s, p.next, p.end);
                    ++p.next;
                    if (m != p.tableMove) return m;
                }
                p.stage = kDone;
                break;
            case kMakeChecks:
                p.next = kMaxMoves;
                p.end = kMaxMoves + generateChecks(b, s.moves + kMaxMoves);
                p.stage = kChecks;
                break;
            case kChecks:
                while (p.next < p.end) {
                    // Checks are not scored; they come in generation order.
                    const Move m = s.moves[p.next++];
                    if (m != p.tableMove) return m;
                }
                p.stage = kDone;
                break;
            default:
                return kNoMove;
        }
    }
}

int quietScore(const StrongWorker& w, int ply, Colour side, Move m) {
    const int piece = pieceIndex(side, movePiece(m)), to = moveTo(m);
    int score = w.history[side][movePiece(m)][moveFrom(m)][to];
    // The bound on ply keeps the index off negative entries near the root: ply 0 uses the main
    // history alone, ply 1 adds one continuation row.
    for (int back = 1; back <= 2 && back <= ply; ++back)
        if (const ContinuationRow* row = w.stack[ply - back].followUp) score += (*row)[piece][to];
    return score;
}

namespace {

// The main history and both continuation histories of m, by bonus.
void creditQuiet(StrongWorker& w, int ply, Colour side, Move m, int bonus) {
    // Must update the same entries quietScore adds up, or the ordering would not learn from the
    // results.
    addHistory(historyOf(w, side, m), bonus);
    const int piece = pieceIndex(side, movePiece(m)), to = moveTo(m);
    for (int back = 1; back <= 2 && back <= ply; ++back)
        if (ContinuationRow* row = w.stack[ply - back].followUp)
            addHistory((*row)[piece][to], bonus);
}

}  // namespace

// Call it with the board at the node itself, best not yet made, since the side is taken from the
// board. The tried list may contain best, which is not penalised.
void rewardQuiet(StrongWorker& w, int ply, int depth, Move best, const Move* tried,
                 int triedCount) {
    const Colour side = w.board.sideToMove;
    // Grows with the square of the depth up to a cap: depth 3 gives 144, and depth 10 and beyond
    // give 1600.
    const int bonus = depth * depth * 16 < 1600 ? depth * depth * 16 : 1600;
    creditQuiet(w, ply, side, best, bonus);
    for (int i = 0; i < triedCount; ++i)
        if (tried[i] != best) creditQuiet(w, ply, side, tried[i], -bonus);
    PlyState& st = w.stack[ply];
    // The test keeps the two killers distinct. If best is already the second killer, the two
    // change places.
    if (st.killers[0] != best) {
        st.killers[1] = st.killers[0];
        st.killers[0] = best;
    }
    if (ply > 0 && isMove(w.stack[ply - 1].move)) {
        const Move last = w.stack[ply - 1].move;
        w.counterMoves[opposite(side)][movePiece(last)][moveTo(last)] = best;
    }
}
