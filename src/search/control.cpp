// Mode and search-control flags, the operations that steer a running search, and the
// search's poll of the clock and the input.
#include "search/control.h"

#include "position/bughouse.h"
#include "search/search.h"
#include "search/worker.h"

SearchControl control;
SearchHooks searchHooks = {nullptr, nullptr};

void searchPoll(SearchWorker& w) {
    w.pollCountdown = kPollInterval;
    if (timeUp(w, gameBoard)) requestStop();
    searchHooks.searchPollInput();
}

void requestStop() {
    if (bughouseState.engineSitting && !searchWorker().state.pondering) return;
    searchWorker().stop = 1;
}

void restartSearch() {
    searchWorker().stop = 1;
    control.searchAgain = 1;
    ttClear();
}

void resetSearchFlags() {
    bughouseState.engineSitting = 0;
    bughouseState.sitAnnounced = 0;
    searchWorker().stop = 1;
    control.moveNow = 1;
    control.searchAgain = 0;
}

void stopSitting() {
    bughouseState.engineSitting = 0;
    bughouseState.sitAnnounced = 0;
}
