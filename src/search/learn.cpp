// Learn table lookups used by the root search.
#include "protocol/protocol.h"
#include "search/search.h"

int learnProbe(const Board& b) {
    if (!learnOn || !crazyhouseMode) return 0;
    const LearnEntry* table = learnTable[b.sideToMove];
    if (!table) return 0;
    const LearnEntry& e = table[b.hashKey & learnMask];
    if (e.keyMid != std::uint32_t(b.hashKey >> 16) || e.keyHigh != std::uint16_t(b.hashKey >> 48))
        return 0;
    return e.value / 10;
}
