// Search control: owns the mode flags the interpreter sets (game, force, analysis,
// xboard, pondering and learning switches), the search-control flags through which
// commands steer a running search (stopSearch, searchAgain, moveNow) and the four
// small operations that set them.
#pragma once

#include <cstdint>

extern std::int32_t gameActive, forceMode, analyzeMode, xboardMode, ponderOn, learnOn;
extern std::int32_t partnerSet, gameEndSent;
extern std::int32_t stopSearch, searchAgain, moveNow;
extern std::int32_t ratingDifference;  // the engine's rating minus its opponent's

void requestStop();       // stops a search unless the engine sits in its own move search
void restartSearch();     // stop, search again, clear the transposition table
void resetSearchFlags();  // stop sitting, stop and move now
void stopSitting();
