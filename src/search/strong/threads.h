// The strong search on several threads: owns the helper workers and their threads,
// which are made once and wait between searches, the flag that ends their search, and
// the counts they publish. The main worker (the dispatch's) owns the clock, the input,
// the stop and the reports; the helpers search the same root with their own boards,
// lines and histories and meet it only in the shared table. Nothing here is touched by
// a helper except its own worker, its own count slot and the abort flag it reads.
#pragma once

#include <cstdint>

#include "search/strong/worker.h"

// Wakes the helpers (as many as the thread setting asks, less one) on the main worker's
// root: each gets a copy of the board and the limits without clock or depth, so that
// only the main worker's end stops them. Called on the thread that runs the main worker,
// with it prepared and not yet searching.
void startHelpers(const StrongWorker& main);
// Ends the helpers' search and returns once every helper waits again; nothing when none
// is searching.
void stopHelpers();

// The helpers' counts as last published (exact once they wait again).
struct HelperCounts {
    std::int64_t nodes, quiesces, tableHits;
};
HelperCounts helperCounts();

// Runs f on every helper worker; only while none is searching.
void forEachHelper(void (*f)(StrongWorker&));
