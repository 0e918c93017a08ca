// The strong search's worker: owns the record that every function of the strong search
// takes by reference (its board, the move lists of its pickers, the lines, the killer,
// counter-move and history tables, the counters, the root moves and the clock plan) and
// the links through which it reaches the engine around it (input hook, stop request,
// sitting flag, clock start, reports), filled by the dispatch before each search.
// Nothing in the strong search reaches its state by a global name.
#pragma once

#include <atomic>
#include <cstdint>

#include "movegen/movegen.h"
#include "position/board.h"
#include "search/limits.h"
#include "search/scores.h"

struct StrongTable;

// Plies from the root, null moves included. The board keeps 80 entries beyond the
// longest game for the search's lines.
constexpr int kStrongMaxPly = 64;
constexpr int kStrongMaxDepth = kStrongMaxPly - 4;
// A picker per node on the path, and one more for each singular test along it.
constexpr int kPickerSlots = 2 * kStrongMaxPly + 8;
constexpr int kPickerRoom = 2 * kMaxMoves;  // captures first, quiet moves behind them

// Inside the strong search a mate counts one point a ply: mated at ply p scores
// matedAt(p). The dispatch turns it into the classic scale (a mate in n moves is
// mateScore(n)) for everyone outside.
constexpr int matedAt(int ply) { return -kMateScore + ply; }
constexpr int kDrawScore = 0;
// Static evaluations are held inside this bound, well clear of the mate scores and of
// the bughouse score of a mate a drop could parry.
constexpr int kEvalBound = 15000;
constexpr int kNoEval = -kInfiniteScore - 1;

// A picker's lists: the moves and their ordering scores.
struct PickerSlot {
    Move moves[kPickerRoom];
    int scores[kPickerRoom];
};

// A row of the continuation history: how each quiet move or drop (by side and piece,
// and to-square) did after one particular earlier move.
using ContinuationRow = std::int16_t[14][64];
inline int pieceIndex(Colour side, PieceType piece) { return side * 7 + piece; }

// What the search keeps about each ply of the current line.
struct PlyState {
    Move move;                  // the move made from this ply; kNoMove for a null move
    PieceType piece;            // the piece it moved or dropped
    ContinuationRow* followUp;  // the continuation row of that move; null for a null move
    bool inCheck;
    int staticEval;  // kNoEval in check
    Move excluded;   // the move a singular test leaves out
    Move killers[2];
};

// The clock plan of one search (milliseconds since the clock started).
struct StrongClock {
    bool timed;     // false: only a stop, the depth or the nodes end the search
    double softMs;  // no new iteration past about this
    double hardMs;  // the search stops here, whatever it is doing
};

// One of several best lines asked for at the root, as the last pass that searched it
// left it.
struct StrongLine {
    int score;  // in the strong scale
    int depth;  // the plies of that pass; 0: not searched yet
    int length;
    Move moves[kStrongMaxPly + 1];
};

struct StrongWorker;

// The engine around the worker. Every pointer may be null (a search without a front
// end: tests and the benchmark). A helper of a search on several threads has only
// publishCounts and abort: the main worker owns the input, the clock and the reports.
struct WorkerLinks {
    void (*pollInput)();              // the front end's input hook, called at every node
    void (*waitForInput)();           // blocks until a command has run
    const std::int32_t* stopRequest;  // set by commands: stop at once
    const std::int32_t* sitting;      // bughouse: the engine sits; no time or depth limit
    const double* clockStart;         // when the clock began (ponderhit moves it)
    // Every so many nodes: the counts out, where the front end (or the main worker, for
    // a helper's) reads them.
    void (*publishCounts)(StrongWorker&);
    Move* shownRootMove;                // the root move being searched
    void (*reportLine)(StrongWorker&);  // a new best line or a finished iteration
    void (*stopSitting)();              // a mate to give ends sitting
    const std::atomic<bool>* abort;     // a helper's: the main worker has finished
};

struct StrongWorker {
    int index;  // 0: the main worker; 1 and up: the helpers of a search on several threads
    Board board;
    StrongTable* table;
    WorkerLinks links;
    SearchLimits limits;
    StrongClock clock;

    // The root: its legal moves (those asked for, when the request names some), best
    // first once an iteration has run, and what the iterations found.
    Move rootMoves[kMaxMoves];
    int rootCount;
    int rootLegalCount;  // every legal move, asked for or not
    // Several best lines: line i is the best of the root moves from i on, the moves
    // before it taken by the lines before; each is searched in a pass of its own.
    int lineCount;  // the lines asked for, no more than the root moves
    int lineIndex;  // the line being searched
    StrongLine lines[kMaxRankedLines];
    int rootHistoryIndex;
    int rootDepth;       // the iteration running
    int completedDepth;  // the last iteration that searched every root move
    Move bestMove;
    int bestScore;  // of the line in pv[0], in the strong scale
    int lastIterationScore;
    bool failedLow;  // the running iteration's first move fell below the window

    // Principal variations by ply.
    Move pv[kStrongMaxPly + 1][kStrongMaxPly + 1];
    int pvLength[kStrongMaxPly + 1];
    PlyState stack[kStrongMaxPly + 2];
    // The key of the position at each history index of the board, the game's moves
    // before the root and the line from it, for the repetition test.
    HashKey keyHistory[kHistorySize];
    PickerSlot slots[kPickerSlots];
    int slotsUsed;
    int nullMinPly;  // null moves are tried only from this ply on (verification)

    // Move ordering: the last two quiet moves that cut at each ply (in the stack), the
    // quiet reply that cut after each opponent move, and the history of quiet moves and
    // drops by side, piece, from-square (64: a drop) and to-square.
    Move counterMoves[2][7][64];
    std::int16_t history[2][7][65][64];
    // ... and after the move one and two plies before, by that move's side, piece and
    // to-square.
    ContinuationRow continuation[14][64];

    // Counters and the stop state.
    std::int64_t nodes;
    std::int64_t quiesces;
    std::int64_t tableHits;
    int selectiveDepth;
    int pollCountdown;
    bool stopped;         // the search is over: its results since the last check are void
    bool stoppedByLimit;  // ... by its own time, depth or node limit
};

// ---- The searches (search.cpp, quiesce.cpp, root.cpp) ------------------------------------
int strongSearch(StrongWorker& w, int alpha, int beta, int depth, int ply, bool cutNode);
int strongQuiesce(StrongWorker& w, int alpha, int beta, int ply, int qply);
// Iterative deepening over w.rootMoves (w.rootCount legal moves, at least one) until a
// limit or a stop; the best move and score are left in w.bestMove and w.bestScore.
void strongIterate(StrongWorker& w);
// Gets the worker ready for a search of w.board under limits: counters, clock plan,
// lines, killers; the tables keep what they hold (the table's generation is the
// search's, not a worker's: the dispatch steps it once for all workers).
void prepareWorker(StrongWorker& w, const SearchLimits& limits);

// ---- The node's shared steps (node.cpp) ----------------------------------------------------
// Counts the node and, every so many nodes, looks at the clock, the node limit and the
// stop request; true when the search must stop.
bool nodeStops(StrongWorker& w);
// The node's entry: its line emptied, the stop test, its count and the selective depth;
// true when the search must stop.
inline bool enterNode(StrongWorker& w, int ply, std::int64_t& count) {
    w.pvLength[ply] = 0;
    if (nodeStops(w)) return true;
    ++count;
    if (ply > w.selectiveDepth) w.selectiveDepth = ply;
    return false;
}
// Too deep for the lines or the pickers: the evaluation stands in (a draw in check).
inline bool atPlyLimit(const StrongWorker& w, int ply) {
    return ply >= kStrongMaxPly - 1 || w.slotsUsed >= kPickerSlots - 1;
}
bool isRepetition(const StrongWorker& w, int ply);
int staticEvaluation(const Board& b);  // the evaluation held within kEvalBound
// The score of a side to move without a legal move, at this ply, under the board's rules.
int noMoveScore(const Board& b, int ply, bool inCheck);
// Scores of the mate range are stored relative to the node, and read back relative to
// the root.
int scoreToTable(int score, int ply);
int scoreFromTable(int score, int ply);
// The strong scale turned into the classic one (a mate in n moves is mateScore(n)).
int classicScore(int score);
// The row of ply becomes m followed by the row of ply + 1.
void updateLine(StrongWorker& w, int ply, Move m);
// A node's best score and move after move m scored score; true when the node cuts.
inline bool recordScore(int score, Move m, int& bestScore, Move& bestMove, int& alpha, int beta) {
    if (score <= bestScore) return false;
    bestScore = score;
    if (score <= alpha) return false;
    bestMove = m;
    if (score >= beta) return true;
    alpha = score;
    return false;
}
// The bound a node's result stores in the table.
int resultBound(int bestScore, int origAlpha, int beta, bool pvNode);

// ---- Move facts (tactics.cpp) -----------------------------------------------------------
inline bool isDrop(Move m) { return moveFrom(m) == kDropFrom; }
inline bool isCapture(const Board& b, Move m) {
    return b.pieceOn[moveTo(m)] != kNone ||
           (movePiece(m) == kPawn && moveTo(m) == b.epSquare && !isDrop(m));
}
inline bool isQuiet(const Board& b, Move m) { return !isCapture(b, m) && !movePromotion(m); }
// Whether m, not yet made, checks the opponent: direct checks, and discovered checks
// by a slider. Castling's rook checks are not seen (the search learns of them once the
// move is made).
bool givesCheck(const Board& b, Move m);
// The exchange on m's target square: the existing exchange evaluation for captures of
// a piece, and for other moves and drops the piece that lands there, taken by the
// cheapest attackers in turn (the king last) while that pays.
int moveExchange(const Board& b, Move m);
// Squares between the king of colour c and s, king steps counted.
int kingDistance(const Board& b, Colour c, Square s);

// ---- Several threads (threads.cpp) -----------------------------------------------------
// Whether a helper leaves out this iteration: each helper has its own pattern of depths,
// so that the threads spread over neighbouring depths instead of all searching one.
bool helperSkipsDepth(const StrongWorker& w, int depth);

// ---- The clock plan (time.cpp) ------------------------------------------------------------
StrongClock planClock(const SearchLimits& limits, bool crazyhouse);
// Whether an iteration that has just ended leaves time for the next one.
bool timeForAnotherIteration(const StrongWorker& w, double elapsedMs);
