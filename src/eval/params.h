// Engine parameters (the personality): owns the weights the evaluation and the search
// read, their defaults (partly drawn at random) and the ranges the parameter commands
// hold them to.
#pragma once

#include <cstdint>

extern std::int32_t pieceValue[7];
extern std::int32_t bcfactor, nkfactor, defactor;
extern std::int32_t capext, checkext, forceext, nullreduct, shallowPlies, sd;
void defaultPersonality();
// The values a parameter command accepts; a value outside is held at the nearer end.
struct ParameterRange {
    const char* name;  // the command
    std::int32_t* value;
    std::int32_t minimum, maximum;
};
extern const ParameterRange parameterRanges[];  // ends with a row without a name
const ParameterRange* parameterRange(const char* name);
