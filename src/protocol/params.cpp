// The engine parameters (the personality) and their defaults.
#include "protocol/protocol.h"

std::int32_t pieceValue[7] = {0, 100, 200, 192, 195, 390, 0};
std::int32_t bcfactor = 10, nkfactor = 5, defactor = 3;
std::int32_t capext = 2, checkext = 3, forceext = 2, nullreduct = 2, shallowPlies = 3, sd = 0;

void defaultPersonality() {
    shallowPlies = 3;
    sd = 0;
    checkext = 3;
    capext = 2;
    forceext = 2;
    nullreduct = randomDraw() % 3 + 1;
    nkfactor = randomDraw() % 5 + 3;
    randomDraw();  // the third draw is not used
    bcfactor = 10;
    defactor = randomDraw() % 3 + 2;
    pieceValue[kPawn] = 100;
    pieceValue[kRook] = 200;
    pieceValue[kKnight] = 192;
    pieceValue[kBishop] = 195;
    pieceValue[kQueen] = 390;
}
