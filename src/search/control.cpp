// Mode and search-control flags, and the operations that steer a running search.
#include "search/control.h"

#include "position/bughouse.h"
#include "search/search.h"

std::int32_t gameActive = 0, forceMode = 0, analyzeMode = 0, xboardMode = 0, learnOn = 0;
std::int32_t stopSearch = 0, searchAgain = 0, moveNow = 0;
std::int32_t ratingDifference = 0;
SearchHooks searchHooks = {nullptr, nullptr};

void requestStop() {
    if (engineSitting && !pondering) return;
    stopSearch = 1;
}

void restartSearch() {
    stopSearch = 1;
    searchAgain = 1;
    ttClear();
}

void resetSearchFlags() {
    engineSitting = 0;
    sitAnnounced = 0;
    stopSearch = 1;
    moveNow = 1;
    searchAgain = 0;
}

void stopSitting() {
    engineSitting = 0;
    sitAnnounced = 0;
}
