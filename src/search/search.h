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
