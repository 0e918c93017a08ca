// The strong search's staged move picker: owns the order in which a node's moves are
// tried (the table move, good captures by victim and attacker, the two killers, the
// counter-move, quiet moves and drops by history, bad captures last; in check every
// evasion, captures first; in the quiescence search good captures and, at its first
// ply, checking moves and drops). Moves are generated stage by stage, so a node that
// cuts on its table move or a capture never generates its quiet moves. Each picker
// takes a slot of the worker's lists and gives it back when the node is done.
#pragma once

#include "search/strong/worker.h"

enum class PickerKind : int { main, evasions, quiescence };
constexpr int kUnknownExchange = -kInfiniteScore;

struct MovePicker {
    PickerKind kind;
    int stage;
    int ply;
    PickerSlot* slot;
    Move tableMove;
    Move killers[2];
    Move counterMove;
    bool withChecks;  // quiescence: checking moves and drops after the captures
    bool skipQuiets;  // set by move-count pruning: the quiet stages are passed over
    int next, end;    // the stage's part of the slot
    int badEnd;       // bad captures are kept at the slot's start, up to here
    int selected;     // quiet moves taken so far
    int exchange;     // the exchange of the move just given, when the picker has it
};

// The picker for a node at ply of the board in w; tableMove is tried first when it
// could have come from the generators here.
void startPicker(MovePicker& p, StrongWorker& w, int ply, Move tableMove, PickerKind kind,
                 bool withChecks = false);
// The next move to try, or kNoMove when there are none left. Moves are pseudo-legal:
// the caller tests each once it is made.
Move nextMove(MovePicker& p, StrongWorker& w);
void endPicker(StrongWorker& w);

// The history of a quiet move or drop for the side to move.
inline std::int16_t& historyOf(StrongWorker& w, Colour side, Move m) {
    return w.history[side][movePiece(m)][moveFrom(m)][moveTo(m)];
}
// Its history with the continuation histories after the moves one and two plies back.
int quietScore(const StrongWorker& w, int ply, Colour side, Move m);
// The continuation row the move m of side opens, made from a ply.
inline ContinuationRow* followUpOf(StrongWorker& w, Colour side, Move m) {
    return &w.continuation[pieceIndex(side, movePiece(m))][moveTo(m)];
}
// Credits the quiet move that cut at ply and debits the quiet moves tried before it;
// it becomes the first killer and the counter-move to the opponent's last move.
void rewardQuiet(StrongWorker& w, int ply, int depth, Move best, const Move* tried, int triedCount);
