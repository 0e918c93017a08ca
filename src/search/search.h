// Search module: owns the transposition and learn tables, the history table with its
// preferred target squares, the search counters and (as they arrive) the alpha-beta
// and quiescence searches, the root search, time management, thinking output and
// pondering.
#pragma once

#include <cstdint>

#include "position/board.h"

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
extern int ttHits;
extern int ttFreshStores;
extern LearnEntry* learnTable[2];
extern std::uint32_t learnMask;

int ttAllocate(std::uint32_t sizeBytes);
TTEntry* ttProbe(const Board& b);
void ttStore(const Board& b, int depth, Move move, int score, int alpha, int beta);
void ttClear();
inline int ttBound(const TTEntry& e) { return e.typeAndAge & 15; }
inline int ttEntryAge(const TTEntry& e) { return e.typeAndAge >> 4; }

// ---- History table -----------------------------------------------------------------
extern std::uint64_t historyCount[64][7][2][2];
extern Bitboard preferredSquares[7][2][2];  // [piece][side][drop]
void historyReset();
void historyUpdate(Move move, int weight);
void historyAge();

// ---- Counters --------------------------------------------------------------------------
extern int searchNodes;
extern int quiesceNodes;
extern int overallSearches;
extern int overallQuiesces;
extern int clockTicksUsed;
extern int decisiveMoveNumber;
extern int pondering;

// ---- Alpha-beta and quiescence search -----------------------------------------------
constexpr int kMaxPly = 48;  // move lists and line rows, one per distance from the root
// A row has room beyond kMaxMoves for the hash move and evasion captures that stand in
// front of the evasion moves.
constexpr int kPlyListSize = kMaxMoves + 64;
extern Move plyMoveLists[kMaxPly][kPlyListSize];
extern Move pvTable[kMaxPly][kMaxPly];
extern int pvLength[kMaxPly];

int search(int alpha, int beta, int depth, int ply, bool nullChild);
bool searchMoveClass(int& alpha, int beta, int& best, Move& bestMove, int depth, int ply,
                     Move hashMove, int moveClass);
int quiesce(int alpha, int beta, int ply);
// True when m could have come from the generators in this position; a table move
// that fails is treated as no move.
bool isPlausibleMove(const Board& b, Move m);

// ---- Root search ------------------------------------------------------------------------
extern int iterationNumber;
extern const int iterationDepth[32];
extern int rootMoveIndex;
extern int rootScores[kMaxMoves];
void rootSearch(int maxIterations, Move& move, int& score);
int searchFirstRootMove(Move m, int depth, int previousScore);
int searchOtherRootMove(Move m, int depth, int bestScore);
int iterationDepthOf(int iteration);  // also for the iterations past 31 while sitting
// Sorts moves with their scores, highest first; equal scores keep their order.
void sortByScore(Move* moves, int* scores, int n);

// ---- Time management ------------------------------------------------------------------
extern double timeAllotted;
void allotTime();
bool timeUp(const Board& b);

// ---- Thinking output --------------------------------------------------------------------
extern std::int32_t searchStartTime, lastPostTime, lastStatusTime;
void postThinking(int score);
void postStatus();

// ---- Pondering --------------------------------------------------------------------------
// Returns when stopSearch is set (the opponent's move arrived) or after iteration 31.
void ponder();

// ---- Learn table ----------------------------------------------------------------------------
// The learned value of the position / 10; 0 unless learning is on in crazyhouse.
int learnProbe(const Board& b);
// The learn file "mw-<version>.bin" in the current directory. Loading creates an empty
// file when there is none ("Created empty learn file.\n\n") and loads nothing from a
// file of the wrong size (moved aside as "mw-<version>.bin.damaged"); saving replaces the
// file only once the new one is complete. Both return 0, or -1 after a one-line message.
int loadLearnFile();
int saveLearnFile();
// Takes the game back move by move, adding amount (shrinking) to the positions the
// engine's moves made up to the decisive point, then decays every learned value.
void learnFromResult(Board& b, int amount);
void learnDecay();  // every value v becomes v - v / 100
