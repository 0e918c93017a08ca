// Mode and search-control flags, and the operations that steer a running search.
#include "search/control.h"

#include "position/bughouse.h"
#include "search/search.h"

SearchControl control;
SearchHooks searchHooks = {nullptr, nullptr};

void requestStop() {
    if (engineSitting && !pondering) return;
    control.stopSearch = 1;
}

void restartSearch() {
    control.stopSearch = 1;
    control.searchAgain = 1;
    ttClear();
}

void resetSearchFlags() {
    engineSitting = 0;
    sitAnnounced = 0;
    control.stopSearch = 1;
    control.moveNow = 1;
    control.searchAgain = 0;
}

void stopSitting() {
    engineSitting = 0;
    sitAnnounced = 0;
}
