// Search worker: owns the record of everything one classic search works on and learns
// as it goes: its copy of the board, the move lists and lines by distance from the
// root, the root's iteration and scores, the counters, the selective depth, the table
// hits and the history table. The search functions take the worker they run on; the
// transposition and learn tables are shared by every worker.
//
// There is one worker today (searchWorker()): the entry points and the front ends reach
// it through that accessor, nothing else names it.
#pragma once

#include <cstdint>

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
};

SearchWorker& searchWorker();
