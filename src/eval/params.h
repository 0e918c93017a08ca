// Engine parameters (the personality): owns the weights the evaluation and the search
// read, their defaults (partly drawn at random) and the ranges the parameter commands
// hold them to.
//
// One record, Personality personality, holds the engine parameters, read by the
// evaluation and the search and set by the parameter commands and the settings and
// personality files. Its initialisers are the defaults.
#pragma once

#include <cstdint>

#include "position/values.h"

struct Personality {
    // The piece values are parameters too (qvalue, rvalue, bvalue, nvalue): they live
    // with the board's running sums, in position/values.h.

    // Evaluation weights: board control, king danger, the square tables' scale.
    std::int32_t bcfactor = 10;
    std::int32_t nkfactor = 5;
    std::int32_t defactor = 3;

    // Extensions in quarter plies: recapture, check, single reply.
    std::int32_t capext = 2;
    std::int32_t checkext = 3;
    std::int32_t forceext = 2;

    // Search shape: the null-move reduction and the depth from which it is tried (plies),
    // the depth limit (iterations; 0 none).
    std::int32_t nullreduct = 2;
    std::int32_t shallowPlies = 3;
    std::int32_t sd = 0;
};
extern Personality personality;
// Every parameter back to its default, the piece values too; nullreduct, nkfactor and defactor are
// drawn at random.
void defaultPersonality();
// The values a parameter command accepts; a value outside is held at the nearer end.
struct ParameterRange {
    const char* name;  // the command
    std::int32_t* value;
    std::int32_t minimum, maximum;
};
extern const ParameterRange parameterRanges[];  // ends with a row without a name
const ParameterRange* parameterRange(const char* name);
