// An engine process together with everything it has written so far, for tests that
// follow a game line by line: its moves, its reports and its tells.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "protocol/engine_process.h"

using Lines = std::vector<std::string>;

inline bool startsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// A thinking line of the engine's own search or analysis: four numbers, then moves.
inline bool isThinkingLine(const std::string& line) {
    int a, b, c, d;
    return std::sscanf(line.c_str(), "%d %d %d %d", &a, &b, &c, &d) == 4;
}
inline int countThinking(const Lines& lines) {
    int n = 0;
    for (const std::string& l : lines) n += isThinkingLine(l);
    return n;
}

struct EngineSession {
    EngineProcess process;
    Lines seen;               // everything read so far
    bool wholeLines = false;  // upTo matches whole lines rather than parts of them

    // Started (with the options given), and past the start-up report of the hash tables.
    bool start(const EngineProcess::Options& options = {}) {
        if (!process.start(options)) return false;
        process.readUntil(
            "Created 16777216 byte transposition table and 4194304 byte learn table.");
        return true;
    }
    void send(const Lines& lines) {
        for (const std::string& l : lines) process.send(l);
    }
    // The lines up to and including the first that holds (or is) text; empty when it
    // did not come.
    Lines upTo(const std::string& text, int timeoutMs = 20000) {
        bool found = false;
        Lines lines = process.readUntil(text, timeoutMs, &found, wholeLines);
        seen.insert(seen.end(), lines.begin(), lines.end());
        return lines;
    }
    // The engine's next move ("" when none came), with the lines before it.
    std::string nextMove(Lines* before = nullptr, int timeoutMs = 20000) {
        for (;;) {
            bool found = false;
            Lines lines = process.readUntil("move ", timeoutMs, &found);
            seen.insert(seen.end(), lines.begin(), lines.end());
            if (before) before->insert(before->end(), lines.begin(), lines.end());
            if (!found) return "";
            if (startsWith(lines.back(), "move ")) return lines.back().substr(5);
        }
    }
    Lines sync() {
        Lines lines = process.sync();
        seen.insert(seen.end(), lines.begin(), lines.end());
        return lines;
    }
    // Still answering, then gone with status 0.
    void finish() {
        Lines last = sync();
        EXPECT_TRUE(last.empty() || last[0].rfind("<no pong", 0) != 0) << "no pong";
        EXPECT_EQ(process.quit(), 0);
    }
};
