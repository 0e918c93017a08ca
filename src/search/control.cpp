// Mode and search-control flags, the operations that steer a running search, and the
// search's poll of the clock and the input.
#include "search/control.h"

#include "position/bughouse.h"
#include "search/search.h"
#include "search/worker.h"

SearchControl control;
SearchHooks searchHooks = {nullptr, nullptr, nullptr};

void searchPoll(SearchWorker& w) {
    // Reset before pollNodeLimit, which may shorten the countdown; a later reset would undo that.
    w.pollCountdown = kPollInterval;
    if (timeUp(w)) requestStop();
    pollNodeLimit(w);
    searchHooks.searchPollInput();
}

void pollNodeLimit(SearchWorker& w) {
    if (w.limits.nodes <= 0) return;
    // With a limit of 5000 and 4500 nodes counted, 500 are left, so the next poll comes after 500
    // nodes rather than 2000.
    const std::int64_t left = w.limits.nodes - (w.state.searchNodes + w.state.quiesceNodes);
    if (left <= 0)
        requestStop();
    else if (left < w.pollCountdown)
        w.pollCountdown = std::int32_t(left);
}

void requestStop() {
    // While the engine sits, spent time or nodes do not end its own move search.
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
    // Set directly, as in restartSearch, so sitting cannot block it.
    searchWorker().stop = 1;
    control.moveNow = 1;
    control.searchAgain = 0;
}

void stopSitting() {
    bughouseState.engineSitting = 0;
    bughouseState.sitAnnounced = 0;
}
