// Search control: owns the mode flags that the interpreter sets and the search reads
// (force, analysis and learning switches), the search-control flags
// through which commands steer a running search (searchAgain, moveNow; the stop is the
// worker's own flag, search/worker.h),
// the four small operations that set them, the hooks through which the search
// asks its front end for input, and the rhythm of the search's poll.
//
// One record, SearchControl control, holds the mode flags and the search-control flags,
// set by the interpreter and read by the search.
#pragma once

#include <cstdint>

struct SearchControl {
    // Modes: force mode, analysis, learning from results.
    std::int32_t forceMode = 0;
    std::int32_t analyzeMode = 0;
    std::int32_t learnOn = 0;

    // How commands steer a running search: search again from the start, play now.
    std::int32_t searchAgain = 0;
    std::int32_t moveNow = 0;

    // Set by "rating"; it weighs the learned results.
    std::int32_t ratingDifference = 0;  // the engine's rating minus its opponent's
};
extern SearchControl control;

void requestStop();       // stops a search unless the engine sits in its own move search
void restartSearch();     // stop, search again, clear the transposition table
void resetSearchFlags();  // stop sitting, stop and move now
void stopSitting();

// The search reads no input itself: the front end that runs it sets these hooks before
// any search. searchPollInput is called by the search's poll (searchPoll, below) and
// may run the commands that have arrived, which steer the search through the flags
// above; waitForInput blocks until a command has run, for a search left with nothing to
// do but wait (analysis or pondering searched through, a crazyhouse side without a move).
// ponderWaits is asked after a ponder search that searched through: true while the game
// stays one the engine ponders in (the opponent still to move in a running game), the
// search waits for input rather than search again; none: it returns at once.
struct SearchHooks {
    void (*searchPollInput)();
    void (*waitForInput)();
    bool (*ponderWaits)();
};
extern SearchHooks searchHooks;

// The search's poll: every node of the alpha-beta and of the quiescence search counts
// down its worker's pollCountdown, and the node that finds it run out polls (searchPoll,
// search/worker.h): it tests the time allotment and calls searchPollInput. Counting the
// quiescence nodes too bounds the time between two polls on any board (a crowded
// board's quiescence search alone can take millions of nodes); 2,000 nodes take about a
// millisecond. The countdown starts again from kPollInterval at every poll; the front
// end's hook may set it lower for a limit that falls due sooner (a node limit).
constexpr std::int32_t kPollInterval = 2000;
