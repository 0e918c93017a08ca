// Search module: owns the transposition and learn tables, the history table with its
// preferred target squares, the search counters, the alpha-beta and quiescence
// searches, the root search with what a front end may ask of it, time management, when
// thinking is posted (through the reporter, search/reporter.h) and pondering. Its fixed
// scores are in search/scores.h.
//
// One record, SearchState, holds the search's own state: the move lists and lines by
// distance from the root, the root search's iteration and scores, and the counters; it
// is part of the search worker (search/worker.h), which every search function takes.
//
// One record, SearchTime searchTime, holds the search's time: the time control from the
// interface, the allotment of the move, and when the search started and last posted.
#pragma once

#include <cstdint>

#include "movegen/movegen.h"
#include "position/board.h"
#include "search/limits.h"
#include "search/scores.h"

// ---- Transposition table -----------------------------------------------------------
struct TTEntry {
    std::uint8_t typeAndAge;  // bits 0-3 bound type, bits 4-7 age
    std::uint8_t depth;       // quarter plies; 128 for an exact mate-range score
    std::int16_t score;
    std::uint32_t keyMid;   // key bits 16-47
    std::uint16_t keyHigh;  // key bits 48-63
    std::uint16_t unused;
    Move move;
};
static_assert(sizeof(TTEntry) == 16);
enum : int { kExact = 0, kLowerBound = 1, kUpperBound = 2 };

struct LearnEntry {
    std::uint16_t unused0;
    std::int16_t value;
    std::uint32_t keyMid;
    std::uint16_t keyHigh;
    std::uint8_t unused1[6];
};
static_assert(sizeof(LearnEntry) == 16);
constexpr int kLearnEntries = 131072;
constexpr std::uint32_t kDefaultHashBytes = 16777216;

extern TTEntry* transpositionTable[2];
extern std::uint32_t ttEntries;
extern std::uint32_t ttMask;
extern int ttAge;
extern int ttFreshStores;
extern LearnEntry* learnTable[2];
extern std::uint32_t learnMask;

// Makes the two tables of the largest power of two entries that fit in sizeBytes, the
// learn tables on the first call; without tables (too small, no memory) the search
// neither probes nor stores.
enum : int { kTablesMade = 0, kTablesTooSmall = -1, kTablesNoMemory = -2 };
int ttAllocate(std::uint32_t sizeBytes);
TTEntry* ttProbe(const Board& b);
void ttStore(const Board& b, int depth, Move move, int score, int alpha, int beta);
void ttClear();
// The entries stored fresh since the table was last aged, per hundred of one table's.
int ttPercentFull();
inline int ttBound(const TTEntry& e) { return e.typeAndAge & 15; }
inline int ttEntryAge(const TTEntry& e) { return e.typeAndAge >> 4; }

// ---- History table -----------------------------------------------------------------
// The counts live in the worker; it keeps the quiet generator's preferredSquares
// (declared with the generator).
struct SearchWorker;
void historyReset(SearchWorker& w);
void historyUpdate(SearchWorker& w, Move move, int weight);
void historyAge(SearchWorker& w);

// ---- Alpha-beta and quiescence search -----------------------------------------------
constexpr int kMaxPly = 48;  // move lists and line rows, one per distance from the root
// A row has room beyond kMaxMoves for the hash move and evasion captures that stand in
// front of the evasion moves.
constexpr int kPlyListSize = kMaxMoves + 64;

int search(SearchWorker& w, int alpha, int beta, int depth, int ply, bool nullChild);
bool searchMoveClass(SearchWorker& w, int& alpha, int beta, int& best, Move& bestMove, int depth,
                     int ply, Move hashMove, int moveClass);
int quiesce(SearchWorker& w, int alpha, int beta, int ply);
// True when m could have come from the generators in this position; a table move
// that fails is treated as no move.
bool isPlausibleMove(const Board& b, Move m);

// ---- Root search ------------------------------------------------------------------------
extern const int iterationDepth[32];
struct SearchState {
    // Move lists and principal variations, one row per distance from the root.
    Move plyMoveLists[kMaxPly][kPlyListSize];
    Move pvTable[kMaxPly][kMaxPly];
    int pvLength[kMaxPly];

    // The root search: the iteration it is in, the root move it searches, the root moves'
    // scores.
    int iterationNumber = 1;
    int rootMoveIndex = 0;
    int rootScores[kMaxMoves];

    // Counters, 64 bits: at two million nodes a second a 32-bit count overflows within 20
    // minutes of analysis or pondering, and the game totals sooner. This search's nodes,
    // the game's, the clock used, the move from which the learned result counts, and
    // whether a ponder search runs.
    std::int64_t searchNodes = 0;
    std::int64_t quiesceNodes = 0;
    std::int64_t overallSearches = 0;
    std::int64_t overallQuiesces = 0;
    std::int64_t clockTicksUsed = 0;
    int decisiveMoveNumber = 0;
    int pondering = 0;
};
void rootSearch(SearchWorker& w, int maxIterations, Move& move, int& score);
int searchFirstRootMove(SearchWorker& w, Move m, int depth, int previousScore);
int searchOtherRootMove(SearchWorker& w, Move m, int depth, int bestScore);
// bestScore -kInfiniteScore searches the move with the full window: its score is exact.
int searchRankedRootMove(SearchWorker& w, Move m, int depth, int bestScore);

// The legal root moves in list that the request keeps, in their order; returns their
// count.
int restrictRootMoves(const RootRequest& request, Move* list, int n);

// The best lines of a root search that reports several: the iteration being searched
// and the last one that searched every root move.
struct RankedLine {
    Move move;
    int score;
    int depthPlies;
    int length;
    Move line[kMaxPly];
};
struct RankedLines {
    int count = 0;
    RankedLine lines[kMaxRankedLines];
};
// The iteration being searched (best first), the last one that searched every root
// move, and what is reported.
struct RankedTable {
    RankedLines current, complete, merged;
};
void rankedLinesBegin(SearchWorker& w);         // a new root search
void rankedIterationBegins(SearchWorker& w);    // a new iteration; the last one's lines are posted
void rankedIterationComplete(SearchWorker& w);  // every root move of the iteration was searched
void rankedLineRecord(SearchWorker& w, Move m, int score);  // m with the child's line
int rankedLineThreshold(const SearchWorker& w);  // what a move must beat to be one of the lines
// The lines as the search stands: this iteration's, then those of the last complete
// one that this iteration has not reached, each with the depth it was searched to.
void postRankedLines(SearchWorker& w);
int iterationDepthOf(int iteration);  // also for the iterations past 31 while sitting

// ---- Time management ------------------------------------------------------------------
struct SearchTime {
    // The time control from the interface: "level MPS BASE INC" sets the first two, "st"
    // the third. 0 each: sudden death without increment, no fixed time per move.
    std::int32_t movesPerSession = 0;  // moves to each time control; 0: one for the game
    std::int32_t incrementMs = 0;      // added to the clock after each move
    std::int32_t fixedMoveMs = 0;      // the time of every move
    // The test modes: no interface keeps a clock, and a depth limit alone ends a search.
    std::int32_t noInterfaceClock = 0;
};
extern SearchTime searchTime;
// The clock of one search (the worker's): its allotment, and when it started and last
// posted.
struct SearchClock {
    // The allotment of the move being searched.
    double timeAllotted = 0;  // what this move may take; the root search adjusts it
    double timeCeiling = 0;   // what it may take at most, whatever the adjustments

    // When the turn's clock began (the limits' turnStartMs, or "ponderhit"), and when the
    // search started and last posted its thinking and its status line (ms).
    double turnStart = kClockNotStarted;
    std::int32_t searchStartTime = 0;
    std::int32_t lastPostTime = 0;
    std::int32_t lastStatusTime = 0;
};
// The ceiling of a move: a tenth of the own clock less the margin, never below the
// minimum; under a fixed time per move, that time less its margin (a tenth of the time
// for moves under a second, so that a short fixed time is still mostly searched).
constexpr int kClockShareDivisor = 10;
constexpr int kClockMarginMs = 60;
constexpr int kMinimumMoveMs = 10;
constexpr int kMoveTimeMarginMs = 100;
// A bughouse iteration whose first root move runs into a mate (beyond kMateBound) gets
// its allotment multiplied (within the ceiling) to search the others.
constexpr int kMatedFirstMoveFactor = 4;
void allotTime(SearchWorker& w);  // from the worker's limits
void limitAllotment(SearchWorker& w);
// No allotment: the time test of a poll outside a search stops nothing.
void clearAllotment(SearchWorker& w);  // holds timeAllotted at or below the ceiling
int clockCeiling(int ownMs);
// The moves to make up to the next time control, this one included, for the side to
// move at that game-board historyIndex; 0 without a session length.
int movesToControl(int historyIndex);
// The allotment is spent, counted from the worker's turn start.
bool timeUp(const SearchWorker& w);

// ---- Thinking output (printed by the front end's reporter) ------------------------------
void postThinking(SearchWorker& w, int score);
// The same, with the depth of that iteration (the last one that began, once the search
// has ended between two).
void postThinking(SearchWorker& w, int score, int depthIteration);
// The plies an iteration searches before the quiescence search, as its lines report them.
int iterationPlies(int iteration);
void postStatus(SearchWorker& w);

// ---- Pondering --------------------------------------------------------------------------
// The worker's board, the opponent to move: started by startSearch under limits with
// ponder set. Returns when the worker's stop is set (the opponent's move arrived) or
// after iteration 31.
void ponder(SearchWorker& w);

// ---- Learn table ----------------------------------------------------------------------------
// The learned value of the position / 10; 0 unless learning is on in crazyhouse.
int learnProbe(const Board& b);
// The learn file "mw-<version>.bin" in the current directory. Loading creates an empty
// file when there is none and loads nothing from a file of the wrong size (moved aside
// as "mw-<version>.bin.damaged"); saving replaces the file only once the new one is
// complete, and keeps what other engines saved into it since this one read or wrote it.
// Both say what became of the file; the front end tells the user (loadLearnFile and
// saveLearnFile).
enum : int {
    kLearnFileDone,         // loaded or written
    kLearnFileCreated,      // there was none: an empty one is written
    kLearnNoTableToWrite,   // without learn tables the file is kept as it is
    kLearnCannotWrite,      // the old file is kept (error)
    kLearnNoTableToRead,    // without learn tables nothing is read
    kLearnNotRegularFile,   // not loaded
    kLearnWrongSize,        // not loaded, moved aside to damaged
    kLearnWrongSizeStays,   // not loaded, not moved aside either (error)
    kLearnUnreadable,       // not loaded, moved aside to damaged (error)
    kLearnUnreadableStays,  // not loaded, not moved aside either (error)
    kLearnPartlyRead,       // only part of it is loaded (error)
};
constexpr long kLearnFileBytes = long(kLearnEntries) * 32;
struct LearnFileResult {
    int outcome;
    int error;       // the errno of the failure
    long long size;  // the size of a file of the wrong size
    char path[64];
    char damaged[80];  // where a damaged file was moved
};
LearnFileResult learnFileLoad();
LearnFileResult learnFileSave();
// Removes what saves that were killed left beside the learn file in the current
// directory: files "mw-<version>.bin.PID.tmp" (regular files only) whose process no
// longer runs.
void learnFileRemoveLeftovers();
// Takes the game back move by move, adding amount (shrinking) to the positions the
// engine's moves made up to the decisive point, then decays every learned value.
void learnFromResult(Board& b, Colour engine, int amount);
void learnDecay();  // every value v becomes v - v / 100
