// Search counters shared by the search, the root report and the test mode.
#include "search/search.h"

int searchNodes = 0;
int quiesceNodes = 0;
int overallSearches = 0;
int overallQuiesces = 0;
int clockTicksUsed = 0;
int decisiveMoveNumber = 0;
int pondering = 0;
