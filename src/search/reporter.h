// Search reporter: owns the records in which the search reports what it found (the
// lines of its iterations, the analysis status, the move it decided on, the pondering
// progress) and the hooks through which a front end receives them. The search prints
// nothing itself: the front end sets these hooks before any search and decides what
// the reports look like.
#pragma once

#include <cstdint>

#include "position/board.h"

// A line of the search: the principal variation so far, after an iteration's first
// root move or a better one, and once more when the search ends. A search that reports
// several best lines reports each of them after every iteration instead.
struct ThinkingReport {
    int iteration;
    int score;
    std::int64_t nodes;
    std::int32_t sinceStartMs;  // since the search began
    std::int32_t sincePostMs;   // since the previous line or status
    const Move* line;           // the principal variation, lineLength moves
    int lineLength;
    int shownMoves;         // the first moves of the line that are reported (at most 9)
    Board* after;           // the search board with the shown moves made (to evaluate)
    bool crazyhouseEnd;     // a crazyhouse search that has stopped: its closing line
    int depthPlies;         // the plies the iteration searches before the quiescence search
    int selectiveDepth;     // the farthest ply from the root any node of the search reached
    std::int64_t quiesces;  // the quiescence nodes besides the nodes
    int rank;               // among several best lines, this one's (1 the best); 0: one line
};

// The analysis status: the root move being searched.
struct StatusReport {
    std::int32_t sinceStartMs;
    std::int32_t sincePostMs;
    std::int64_t nodes;
    Move move;
    int percentFull;  // of the transposition table
};

// The move the search decided on, with the figures of the search behind it.
struct FoundMoveReport {
    Move move;
    int score;
    int iterations;  // the last iteration that ran
    std::int64_t nodes, quiesces, ttHits;
    int percentFull;
    int allottedMs;  // the allotment at the end, held within the int range
    std::int32_t elapsedMs;
};

struct SearchReporter {
    void (*onThinking)(const ThinkingReport&);
    void (*onStatus)(const StatusReport&);
    void (*onNoMove)();  // the side to move has no legal move
    // The transposition table holds an exact result for the root: the search goes on
    // from the iteration after the stored depth.
    void (*onAlreadySearched)(int iteration, int score, Move move);
    void (*onFoundMove)(const FoundMoveReport&);
    // The best reply found so far while pondering, with the iteration and the one the
    // least searched replies got (the weaker replies are searched a ply less each).
    void (*onPondering)(Move reply, int score, int iteration, int lastIteration);
    void (*onPonderEnd)();
};
extern SearchReporter searchReporter;

// Beyond this score (either way) the position is decided: the first time a search
// ends beyond it the learning remembers the game-board move (decisiveMoveNumber).
constexpr int kDecisiveScore = 500;
