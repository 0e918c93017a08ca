// The engine parameters (the personality), their defaults and their ranges.
#include "eval/params.h"

#include <cstring>

#include "position/board.h"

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

// Every value the evaluation and the search compute from the parameters stays far
// inside 32 bits, and every score inside the non-mate range, within these bounds.
const ParameterRange parameterRanges[] = {
    {"sd", &sd, 0, 32},  // iterations; the root search runs at most 32
    {"nullreduct", &nullreduct, 0, 8},
    {"capext", &capext, 0, 4},  // at most one ply each
    {"checkext", &checkext, 0, 4},
    {"forceext", &forceext, 0, 4},
    {"qvalue", &pieceValue[kQueen], 0, 1000},  // at most ten pawns
    {"rvalue", &pieceValue[kRook], 0, 1000},
    {"bvalue", &pieceValue[kBishop], 0, 1000},
    {"nvalue", &pieceValue[kKnight], 0, 1000},
    {"bcfactor", &bcfactor, 0, 40},
    {"nkfactor", &nkfactor, 0, 20},
    {"defactor", &defactor, 0, 10},
    {nullptr, nullptr, 0, 0},
};

const ParameterRange* parameterRange(const char* name) {
    for (const ParameterRange* r = parameterRanges; r->name; ++r)
        if (std::strcmp(r->name, name) == 0) return r;
    return nullptr;
}
