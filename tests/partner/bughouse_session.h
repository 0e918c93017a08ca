// What the bughouse process tests share: the engine's own tells, and readers of an
// engine's output (its tells, its reported scores, whether a move is legal in a
// position).
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "movegen/movegen.h"
#include "protocol/engine_session.h"
#include "protocol/protocol.h"
#include "support.h"

inline const std::string kInTrouble = "tellics ptell sit (I am in trouble)";
inline const std::string kMated = "tellics ptell sitting (I am mated)";
inline const std::string kGo = "tellics ptell go";
inline const std::string kOk = "tellics ptell go (I am ok)";
// What an engine without a legal move tells its partner while it sits.
inline const std::string kNoMoveTell =
    "tellics ptell sitting (). Tell me \"sitting\" if no stuff comes for me or \"go\" to make "
    "one move .";

inline void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

inline Lines linesStarting(const Lines& lines, const std::string& prefix) {
    Lines found;
    for (const std::string& l : lines)
        if (startsWith(l, prefix)) found.push_back(l);
    return found;
}

inline Lines tellsIn(const Lines& lines) { return linesStarting(lines, "tellics ptell "); }

// The moves of the engine's "move" lines, in order.
inline Lines movesIn(const Lines& lines) {
    Lines moves;
    for (const std::string& l : lines)
        if (startsWith(l, "move ")) moves.push_back(l.substr(5));
    return moves;
}

// A "Found move: " report: the move, its score and iterations, and the time its search
// was allotted and used (ms).
struct FoundMove {
    std::string move;
    int score = 0;
    int iterations = 0;
    int allottedMs = -1;
    int usedMs = -1;
};

// The "Found move: " reports, in order.
inline std::vector<FoundMove> foundMoves(const Lines& lines) {
    std::vector<FoundMove> found;
    for (const std::string& l : lines) {
        char move[16];
        FoundMove f;
        if (std::sscanf(l.c_str(), "Found move: %15s %d fply: %d", move, &f.score, &f.iterations) >=
            2) {
            f.move = move;
            found.push_back(f);
        } else if (!found.empty()) {
            std::sscanf(l.c_str(), "Time      : Time Alloc: %d Clock Ticks Used (in Thousands): %d",
                        &found.back().allottedMs, &found.back().usedMs);
        }
    }
    return found;
}

// The scores of the "Found move: " reports, in order.
inline std::vector<int> reportedScores(const Lines& lines) {
    std::vector<int> scores;
    for (const FoundMove& f : foundMoves(lines)) scores.push_back(f.score);
    return scores;
}

// Whether the engine's move is legal in the bughouse position fen.
inline bool legalIn(const std::string& fen, const std::string& move) {
    static Board b;
    setUpFen(b, fen, true);
    const Move m = textToMove(b, move.c_str());
    return isMove(m) && isLegalMove(b, m) == 1;
}
