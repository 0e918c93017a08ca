// The engine executable started as a UCI interface starts it: "uci", then its answer up
// to "uciok".
#pragma once

#include <string>
#include <vector>

#include "protocol/engine_process.h"

// Started and past "uciok"; false when the answer did not come.
inline bool startUciProcess(EngineProcess& e) {
    if (!e.start()) return false;
    e.send("uci");
    bool found = false;
    e.readUntil("uciok", 20000, &found, true);
    return found;
}
