// The one search worker of the engine.
#include "search/worker.h"

namespace {

SearchWorker mainWorker;

}  // namespace

SearchWorker& searchWorker() { return mainWorker; }
