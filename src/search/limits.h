// Search limits: owns the record in which a front end tells a search how long and how
// deep it may think, and the one start of a search under such a record (startSearch,
// search/worker.h). It is passed by value: the search keeps its own copy and computes
// its time from it. What a front end may still move under a running search is when
// the clock started (the worker's turn start, which UCI's "ponderhit" sets through
// startTurnClock), the stop request and the bughouse sitting flag; the search reads
// those as it goes.
#pragma once

#include <cstdint>
#include <limits>

#include "position/board.h"

// What a front end may ask of the root search beyond its limits; the defaults search
// every legal move for one line and end at any mate.
constexpr int kMaxRankedLines = 64;
struct RootRequest {
    // The root moves to search, when restricted (the legal ones among them; when none
    // of them is legal every move is searched).
    int searchMoveCount = 0;
    Move searchMoves[kMaxMoves];
    // The best lines reported with an exact score each, 1 to kMaxRankedLines: beyond
    // the first, the moves that may enter them are searched with the full window.
    int lines = 1;
    // A mate in this many moves or fewer ends the search, and only such a mate does;
    // 0: any mate, either way, ends it.
    int mateMoves = 0;
};

// A turn whose clock has not started: every time since it is negative, so no allotment
// is ever spent. "go ponder" starts the clock at "ponderhit"; "go infinite" never does.
constexpr double kClockNotStarted = std::numeric_limits<double>::infinity();

// The clocks of a game as its interface announced them, and the side the engine plays:
// a front end's own record (each keeps one), from which it fills the limits.
constexpr std::int32_t kNewGameClockMs = 60000;  // a minute each until the interface says
struct GameClock {
    std::int32_t ms[2] = {kNewGameClockMs, kNewGameClockMs};  // by colour
    Colour engine = kBlack;
};

struct SearchLimits {
    std::int32_t ownMs = -1;       // the clock of the side the engine plays; -1: none
    std::int32_t opponentMs = -1;  // the other clock; -1: none
    std::int32_t incrementMs = 0;  // added to the own clock after each move
    std::int32_t movesToGo = 0;    // moves to the next time control, this one included; 0: none
    std::int32_t moveTimeMs = 0;   // the fixed time of the move; 0: none
    std::int32_t depth = 0;        // the plies to complete; 0: no depth limit
    std::int64_t nodes = 0;        // the nodes to search at most; 0: no node limit
    bool infinite = false;         // analysis: the search runs until it is stopped
    bool ponder = false;           // thinking on the opponent's time, until stopped
    // When the clock of this turn began (nowMs): the allotment runs from then.
    double turnStartMs = kClockNotStarted;

    // The classic search reads the depth limit as the iterations it may begin (the
    // setting "sd"), and in the test modes no interface keeps a clock: a depth limit
    // alone ends each search there.
    std::int32_t sd = 0;      // 0: no iteration limit
    bool depthAlone = false;  // no interface clock

    RootRequest root;  // the root moves, the lines and the mate asked for
};
