// The engine parameters (the personality), their defaults (the record's initialisers)
// and their ranges.
#include "eval/params.h"

#include <cstring>

#include "position/board.h"

Personality personality;

void defaultPersonality() {
    personality = Personality{};
    defaultPieceValues();
    // The draws come in this order from the engine's one random source.
    personality.nullreduct = randomDraw() % 3 + 1;
    personality.nkfactor = randomDraw() % 5 + 3;
    randomDraw();  // the third draw is not used
    personality.defactor = randomDraw() % 3 + 2;
}

// Every value the evaluation and the search compute from the parameters stays far
// inside 32 bits, and every score inside the non-mate range, within these bounds.
const ParameterRange parameterRanges[] = {
    {"sd", &personality.sd, 0, 32},  // iterations; the root search runs at most 32
    {"nullreduct", &personality.nullreduct, 0, 8},
    {"capext", &personality.capext, 0, 4},  // at most one ply each
    {"checkext", &personality.checkext, 0, 4},
    {"forceext", &personality.forceext, 0, 4},
    {"qvalue", &pieceValue[kQueen], 0, 1000},  // at most ten pawns
    {"rvalue", &pieceValue[kRook], 0, 1000},
    {"bvalue", &pieceValue[kBishop], 0, 1000},
    {"nvalue", &pieceValue[kKnight], 0, 1000},
    {"bcfactor", &personality.bcfactor, 0, 40},
    {"nkfactor", &personality.nkfactor, 0, 20},
    {"defactor", &personality.defactor, 0, 10},
    {nullptr, nullptr, 0, 0},
};

const ParameterRange* parameterRange(const char* name) {
    for (const ParameterRange* r = parameterRanges; r->name; ++r)
        if (std::strcmp(r->name, name) == 0) return r;
    return nullptr;
}
