// The engine parameters (the personality), their defaults (one record) and their ranges.
#include "eval/params.h"

#include <cstring>

#include "position/board.h"

namespace {

// The personality's defaults: the values the parameters start with, and those a new
// personality sets back. nullreduct, nkfactor and defactor start with the values here
// and are drawn at random by every new personality.
struct Personality {
    std::int32_t pawn, rook, knight, bishop, queen;
    std::int32_t bcfactor, nkfactor, defactor;
    std::int32_t capext, checkext, forceext, nullreduct, shallowPlies, sd;
};
constexpr Personality kDefaults = {
    .pawn = 100,
    .rook = 200,
    .knight = 192,
    .bishop = 195,
    .queen = 390,
    .bcfactor = 10,
    .nkfactor = 5,
    .defactor = 3,
    .capext = 2,
    .checkext = 3,
    .forceext = 2,
    .nullreduct = 2,
    .shallowPlies = 3,
    .sd = 0,
};

}  // namespace

std::int32_t pieceValue[7] = {
    0, kDefaults.pawn, kDefaults.rook, kDefaults.knight, kDefaults.bishop, kDefaults.queen, 0};
std::int32_t bcfactor = kDefaults.bcfactor, nkfactor = kDefaults.nkfactor,
             defactor = kDefaults.defactor;
std::int32_t capext = kDefaults.capext, checkext = kDefaults.checkext,
             forceext = kDefaults.forceext, nullreduct = kDefaults.nullreduct,
             shallowPlies = kDefaults.shallowPlies, sd = kDefaults.sd;

void defaultPersonality() {
    shallowPlies = kDefaults.shallowPlies;
    sd = kDefaults.sd;
    checkext = kDefaults.checkext;
    capext = kDefaults.capext;
    forceext = kDefaults.forceext;
    // The draws come in this order from the engine's one random source.
    nullreduct = randomDraw() % 3 + 1;
    nkfactor = randomDraw() % 5 + 3;
    randomDraw();  // the third draw is not used
    bcfactor = kDefaults.bcfactor;
    defactor = randomDraw() % 3 + 2;
    pieceValue[kPawn] = kDefaults.pawn;
    pieceValue[kRook] = kDefaults.rook;
    pieceValue[kKnight] = kDefaults.knight;
    pieceValue[kBishop] = kDefaults.bishop;
    pieceValue[kQueen] = kDefaults.queen;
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
