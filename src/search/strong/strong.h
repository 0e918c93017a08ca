// The strong search: owns the setting that chooses between the classic search and the
// strong one, the strong search's worker and tables, and the two entries through which
// the classic root search and pondering hand over to it when the setting is strong.
// It works on its own copy of the board with principal variation search, a staged
// move picker, reductions and pruning, and a transposition table of its own; it
// reports through the same reporter and polls the same input hook as the classic one.
#pragma once

#include <cstdint>

#include "position/board.h"
#include "search/limits.h"

enum SearchKind : int { kClassicSearch = 0, kStrongSearch = 1 };
extern SearchKind searchKind;  // chosen by the "search" setting; classic by default
// "classic" or "strong". The strong search's worker (about 2 MiB) and table (of the
// hash setting's size) are allocated when it is first chosen; without the memory, or for
// any other word, the setting stays as it was.
enum class SearchChoice : int { done, unknownName, noMemory };
SearchChoice selectSearchKind(const char* name);
const char* searchKindName(SearchKind kind);

// rootSearch and ponder in strong mode: the same inputs (the worker's board, limits and
// turn clock, the mode flags), the same outputs and reports, the same waits.
void strongRootSearch(Move& move, int& score);
void strongPonder();

// The threads the strong search runs on, from its next search on: 1 (the default) to
// strongMaxThreads(), the hardware's threads; another number changes nothing (false).
// The classic search always runs on one.
int strongMaxThreads();
bool setStrongThreads(int n);
int strongThreads();
// Ends the helper threads' part in a running search (the main worker searches on alone)
// and returns once they wait: before a command changes what they read, such as the
// evaluation's weights. Nothing when none is searching.
void holdStrongHelpers();

// The limits of the worker's search (search/worker.h) as the strong search reads them:
// ponder for pondering on the opponent's time, not for a root search.
SearchLimits currentSearchLimits(bool ponder);

// The strong table's size from the hash setting, in MiB: the largest power of two of
// 64-byte clusters within it (16 MiB unless set). Only between searches. A table already
// made is made anew, empty (unless it has that size already); without the memory it stays
// as it was (false). Before the strong search is first chosen only the size is kept.
constexpr int kDefaultStrongTableMiB = 16;
bool setStrongTableMiB(int mib);
std::int64_t strongTableBytes();  // as made, or as it will be made
int strongTablePerMille();        // the share of this search's entries; 0 without a table

// Emptied with the classic tables (a new game, "go", a test), aged once a move.
void strongClearTables();
void strongClearHistory();
void strongAgeHistory();

// A search of b to a fixed depth, from empty tables, without input, reports or clock:
// the same position and depth give the same move, score and node count every time.
struct StrongFixedResult {
    Move move;
    int score;  // in the classic search's scale (a mate in n scores mateScore(n))
    std::int64_t nodes;
    int completedDepth;
};
StrongFixedResult strongSearchFixedDepth(const Board& b, int depth);

// A search of b for about ms milliseconds on the threads of the setting, from the tables
// as they are, without input or reports: the nodes of all its workers, in how long.
struct StrongTimedResult {
    Move move;  // the main worker's; kNoMove without a legal move
    std::int64_t nodes;
    double elapsedMs;
    int completedDepth;  // the main worker's
};
StrongTimedResult strongSearchForTime(const Board& b, int ms);
