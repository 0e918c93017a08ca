// Search counters shared by the search, the root report and the test mode.
#include "search/search.h"

std::int64_t searchNodes = 0;
std::int64_t quiesceNodes = 0;
std::int64_t overallSearches = 0;
std::int64_t overallQuiesces = 0;
std::int64_t clockTicksUsed = 0;
int decisiveMoveNumber = 0;
int pondering = 0;
int selectiveDepth = 0;
