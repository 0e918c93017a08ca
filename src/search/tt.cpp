// Transposition table: one table per side to move, one 16-byte entry per index, with
// a 3-bit age that protects the current search's results. The learn tables are
// allocated (and cleared) by the first allocation only: re-creating the hash tables
// must not lose learned values, which quit writes back to the learn file.
#include <cstdlib>

#include "search/scores.h"
#include "search/search.h"
#include "search/strong/strong.h"

TTEntry* transpositionTable[2] = {nullptr, nullptr};
std::uint32_t ttEntries = 0;
std::uint32_t ttMask = 0;
int ttAge = 0;
int ttFreshStores = 0;
LearnEntry* learnTable[2] = {nullptr, nullptr};
std::uint32_t learnMask = 0;

namespace {

void freeTranspositionTables() {
    for (int i = 0; i < 2; ++i) {
        std::free(transpositionTable[i]);
        transpositionTable[i] = nullptr;
    }
}

void freeLearnTables() {
    for (int i = 0; i < 2; ++i) {
        std::free(learnTable[i]);
        learnTable[i] = nullptr;
    }
    learnMask = 0;
}

inline std::uint32_t keyMid(HashKey k) { return std::uint32_t(k >> 16); }
inline std::uint16_t keyHigh(HashKey k) { return std::uint16_t(k >> 48); }

}  // namespace

int ttAllocate(std::uint32_t sizeBytes) {
    freeTranspositionTables();
    if (sizeBytes < kDefaultHashBytes) return kTablesTooSmall;
    std::uint32_t entries = 1;
    while (entries <= sizeBytes / 32 / 2) entries *= 2;
    if (!learnTable[0] || !learnTable[1]) {
        freeLearnTables();
        for (int i = 0; i < 2; ++i) {
            learnTable[i] =
                static_cast<LearnEntry*>(std::calloc(kLearnEntries, sizeof(LearnEntry)));
        }
        if (learnTable[0] && learnTable[1]) learnMask = kLearnEntries - 1;
    }
    for (int i = 0; i < 2; ++i) {
        transpositionTable[i] = static_cast<TTEntry*>(std::calloc(entries, sizeof(TTEntry)));
    }
    if (!learnTable[0] || !learnTable[1] || !transpositionTable[0] || !transpositionTable[1]) {
        freeTranspositionTables();
        // Learn tables that hold learned values stay; a pair that failed half way goes.
        if (!learnTable[0] || !learnTable[1]) freeLearnTables();
        ttMask = 0;
        return kTablesNoMemory;
    }
    ttEntries = entries;
    ttMask = entries - 1;
    return kTablesMade;
}

TTEntry* ttProbe(const Board& b) {
    TTEntry* table = transpositionTable[b.sideToMove];
    if (!table) return nullptr;
    TTEntry* e = &table[b.hashKey & ttMask];
    if (e->keyMid != keyMid(b.hashKey) || e->keyHigh != keyHigh(b.hashKey)) return nullptr;
    if (ttEntryAge(*e) != ttAge) e->typeAndAge = std::uint8_t((e->typeAndAge & 15) | ttAge << 4);
    return e;
}

void ttStore(const Board& b, int depth, Move move, int score, int alpha, int beta) {
    TTEntry* table = transpositionTable[b.sideToMove];
    if (!table) return;
    TTEntry* e = &table[b.hashKey & ttMask];
    bool current = ttEntryAge(*e) == ttAge;
    if (!current) ++ttFreshStores;
    bool bound = score >= beta || score <= alpha;
    if (current && depth <= e->depth &&
        (ttBound(*e) == kExact || (bound && score > -kMateBound && score < kMateBound)))
        return;
    e->keyMid = keyMid(b.hashKey);
    e->keyHigh = keyHigh(b.hashKey);
    int type;
    if (score >= beta) {
        type = score >= kMateBound ? kExact : kLowerBound;
        if (score >= kMateBound) depth = 128;
    } else if (score > alpha) {
        // A node that may not stand pat keeps the shallow floor when none of its captures
        // and checks lifted it: that says nothing better was found among the moves tried,
        // not what the position is worth. As an upper bound it still answers every window
        // at or above the floor, and a shallower probe searches the node for itself (as a
        // search without the entry would) instead of taking the floor for its value.
        type = score == kShallowFloorScore ? kUpperBound : kExact;
    } else {
        type = score <= -kMateBound ? kExact : kUpperBound;
        if (score <= -kMateBound) depth = 128;
    }
    e->score = std::int16_t(score);
    e->depth = std::uint8_t(depth);
    e->typeAndAge = std::uint8_t(type | ttAge << 4);
    e->move = isMove(move) ? move : kNoMove;
}

void ttClear() {
    strongClearTables();
    const int old = ttAge == 0 ? 7 : ttAge - 1;
    for (int i = 0; i < 2; ++i) {
        if (!transpositionTable[i]) continue;
        for (std::uint32_t k = 0; k < ttEntries; ++k) {
            TTEntry& e = transpositionTable[i][k];
            e.keyMid = 0;
            e.keyHigh = 0;
            e.typeAndAge = std::uint8_t((e.typeAndAge & 15) | old << 4);
        }
    }
}

int ttPercentFull() { return ttEntries ? int(std::int64_t(ttFreshStores) * 100 / ttEntries) : 0; }
