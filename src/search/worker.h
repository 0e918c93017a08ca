// Search worker: owns the record of everything one classic search works on and learns
// as it goes: its copy of the board, the move lists and lines by distance from the
// root, the root's iteration and scores, the counters, the selective depth, the table
// hits, the history table with its preferred squares, and the in-check marks and
// capture gains of the nodes. The search functions take the worker they run on; the
// transposition and learn tables are shared by every worker.
//
// There is one worker today (searchWorker()): the entry points and the front ends reach
// it through that accessor, nothing else names it.
#pragma once

#include <cstdint>

#include "movegen/movegen.h"
#include "position/board.h"
#include "search/control.h"
#include "search/limits.h"
#include "search/search.h"

struct SearchWorker {
    Board board;        // the search's copy of the game board
    SearchState state;  // lists, lines, root state, counters

    // The farthest ply from the root that the search or the quiescence search reached
    // since the root search began.
    int selectiveDepth = 0;
    std::int64_t ttHits = 0;  // transposition-table probes that found the position

    // How often a quiet move or drop to a square (by piece, side, drop or not) was best.
    std::uint64_t historyCount[64][7][2][2] = {};
    // The target squares the quiet generator emits first, kept by the history table.
    PreferredSquares preferredSquares = {};

    // By the board's historyIndex: whether the side to move was in check at a node of the
    // search, and the best gain of its capture ordering; the recapture extension and the
    // threat test of the moves after it read them.
    std::int32_t inCheckMark[kHistorySize] = {};
    std::int32_t captureGain[kHistorySize] = {};

    // Set to end the search: a command, the time or a limit; every node tests it.
    std::int32_t stop = 0;

    // The best lines of a search that reports several (rootrequest.cpp).
    RankedTable ranked;
    // The opponent's replies a ponder search deepens, with their last scores.
    Move replies[kMaxMoves];
    int replyScores[kMaxMoves];

    SearchClock time;  // the allotment and when the search started and posted

    // What the running search may spend: the front end's limits, kept for the search.
    SearchLimits limits;
    // Nodes left until the next poll of the clock and the input (search/control.h).
    std::int32_t pollCountdown = kPollInterval;
};

// The poll: the time check (the allotment spent stops the search), the node limit (it
// stops the search when reached, and brings the next poll forward to the node that
// reaches it) and the front end's input hook; the countdown starts again.
void searchPoll(SearchWorker& w);
void pollNodeLimit(SearchWorker& w);  // the node limit's part of the poll
inline void countNodeForPoll(SearchWorker& w) {
    if (--w.pollCountdown <= 0) searchPoll(w);
}

// The limits the interface has set for a search of board b: the engine's clock and the
// opponent's, the time control, the depth limit, analysis, the test modes; the
// turn's clock starts now (a front end that knows an earlier start sets turnStartMs).
SearchLimits interfaceLimits(const Board& b, const GameClock& clock);
// The depth limit "sd": the iterations up to sd begin, and depth holds the plies they
// complete; 0: none.
void setIterationLimit(SearchLimits& l, int sd);
// A new move decision: the last decision's counts go to the game's totals, and this
// one's start from zero.
void beginDecision(SearchWorker& w);
// The one start of a search: the worker searches a copy of from under limits (the
// commands' steering flags cleared) and returns its move and score.
void startSearch(SearchWorker& w, const Board& from, const SearchLimits& limits, Move& move,
                 int& score);
// The same on the board the worker already holds.
void searchPrepared(SearchWorker& w, const SearchLimits& limits, Move& move, int& score);
// The turn's clock begins at atMs (nowMs), under a running search too: UCI's "ponderhit"
// starts the allotment that "go ponder" computed from its clocks.
void startTurnClock(SearchWorker& w, double atMs);

// The legal moves of the worker's board in the search's order: the captures by
// exchange value (their best gain kept for the threat test), the quiet moves with the
// worker's preferred squares first, the underpromotions.
int searchLegalMoves(SearchWorker& w, Move* list);

SearchWorker& searchWorker();
