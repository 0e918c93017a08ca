// Search control: owns the mode flags that the interpreter sets and the search reads
// (game, force, analysis, xboard and learning switches), the search-control flags
// through which commands steer a running search (stopSearch, searchAgain, moveNow),
// the four small operations that set them, and the hooks through which the search
// asks its front end for input.
#pragma once

#include <cstdint>

extern std::int32_t gameActive, forceMode, analyzeMode, xboardMode, learnOn;
extern std::int32_t stopSearch, searchAgain, moveNow;
extern std::int32_t ratingDifference;  // the engine's rating minus its opponent's

void requestStop();       // stops a search unless the engine sits in its own move search
void restartSearch();     // stop, search again, clear the transposition table
void resetSearchFlags();  // stop sitting, stop and move now
void stopSitting();

// The search reads no input itself: the front end that runs it sets these hooks before
// any search. searchPollInput is called at every node of the alpha-beta search and may
// run the commands that have arrived, which steer the search through the flags above;
// waitForInput blocks until a command has run, for a search left with nothing to do
// but wait (analysis or pondering searched through, a crazyhouse side without a move).
struct SearchHooks {
    void (*searchPollInput)();
    void (*waitForInput)();
};
extern SearchHooks searchHooks;
