// A UCI session with the real executable, as an interface drives it: the hand-shake, the
// bestmove of a search with the lines before it, "isready", and the numbers of an info
// line.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "movegen/movegen.h"
#include "position/board.h"
#include "protocol/engine_process.h"
#include "protocol/engine_session.h"
#include "uci/uci.h"

// Started and past "uciok"; the lines up to it in hello.
inline bool startUci(EngineProcess& e, Lines* hello = nullptr,
                     const EngineProcess::Options& options = EngineProcess::Options{}) {
    if (!e.start(options)) return false;
    e.send("uci");
    bool found = false;
    Lines lines = e.readUntil("uciok", 20000, &found, true);
    if (hello) *hello = lines;
    return found;
}

// The bestmove line's move and its ponder move ("" when there is none).
struct Bestmove {
    std::string move, ponder;
    Lines before;
};

inline Bestmove nextBestmove(EngineProcess& e, int timeoutMs = 20000) {
    Bestmove b;
    bool found = false;
    b.before = e.readUntil("bestmove ", timeoutMs, &found);
    if (!found) return b;
    std::istringstream words(b.before.back());
    std::string word;
    words >> word >> b.move >> word >> b.ponder;
    b.before.pop_back();
    return b;
}

// Answers "readyok": the engine still reads and runs its input.
inline bool ready(EngineProcess& e) {
    e.send("isready");
    bool found = false;
    e.readUntil("readyok", 20000, &found, true);
    return found;
}

// The legal move of b with that UCI text, or kNoMove.
inline Move legalMoveOf(Board& b, const std::string& text) {
    Move list[kMaxMoves];
    const int n = legalMoves(b, list);
    for (int i = 0; i < n; ++i) {
        char t[8];
        uciMoveText(list[i], t);
        if (text == t) return list[i];
    }
    return kNoMove;
}

// The word after name in an info line ("" when it has none).
inline std::string infoField(const std::string& line, const std::string& name) {
    std::istringstream words(line);
    std::string word;
    while (words >> word)
        if (word == name) return words >> word ? word : "";
    return "";
}
inline int infoNumber(const std::string& line, const std::string& name) {
    const std::string w = infoField(line, name);
    return w.empty() ? -1 : std::stoi(w);
}
