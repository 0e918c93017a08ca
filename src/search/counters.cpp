// The search's own state: move lists, lines, the root's iteration and scores, counters.
#include "search/search.h"

SearchState searchState;
int selectiveDepth = 0;
