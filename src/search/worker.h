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
};

// The legal moves of the worker's board in the search's order: the captures by
// exchange value (their best gain kept for the threat test), the quiet moves with the
// worker's preferred squares first, the underpromotions.
int searchLegalMoves(SearchWorker& w, Move* list);

SearchWorker& searchWorker();
