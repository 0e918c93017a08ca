// The weight tuner of the strong evaluation: owns the game converter (cutechess-cli
// PGNs replayed with the engine's own move reader into FEN lines labelled by the game
// result), the sample set the fit reads, the Texel fit itself, and the writer of the
// fitted weights as the evaluation's default table.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "eval/strong/weights.h"

// Replays every game of the PGN files and writes "FEN | result" lines (result 1, 0.5 or
// 0 from White's side) to out: quiet positions only (not in check, the move played
// there no capture or promotion), past the first openingPlies plies of each game.
// Returns the number of positions written; games whose moves do not read are counted
// in skippedGames.
long convertGames(const std::vector<std::string>& pgnFiles, int openingPlies, std::FILE* out,
                  long& skippedGames);

// One position of the fit: its counts (sparse for the linear weights) and its label.
struct Sample {
    std::vector<std::int16_t> index;  // linear weights with a nonzero count
    std::vector<std::int16_t> count;
    std::vector<std::int16_t> unitIndex[2];  // danger weights with nonzero units, per king
    std::vector<std::int16_t> units[2];
    float result;     // from White's side
    float reference;  // the reference engine's score from White's side; NaN for none
    float target;     // what the fit predicts: the result blended with the reference
};
// Reads "FEN | result" or "FEN | result | reference" lines (see fsf-label); returns
// false when the file cannot be read.
bool loadSamples(const char* path, std::vector<Sample>& samples, long& badLines);

struct FitOptions {
    int epochs = 3000;
    double rate = 1.0;          // Adam's step, in centipawns
    int holdOutEvery = 10;      // every n-th sample is kept out of the fit to judge it
    double resultWeight = 0.5;  // the result's share in the target where a reference score is
    double l2 = 1e-8;           // the pull of each weight towards its starting value
    double scale = 0;           // a fixed sigmoid scale, the pawn then free; 0: fitted
    bool fixed[strongeval::kWeightCount] = {};  // weights the fit leaves where they start
};
// The sigmoid scale that fits the classic evaluation's scores to the samples' targets:
// the strong evaluation kept at that scale suits the search's margins, which were set
// with the classic one. Reads the FENs again.
double classicScale(const char* path, const FitOptions& o);
// Fits weights (starting from their values) to the samples; prints its progress on
// standard error. The pawn on the board stays at its value: it sets the scale.
void fitWeights(std::vector<Sample>& samples, strongeval::StrongWeights& weights,
                const FitOptions& options);

// Writes weights as the source of the default table.
void writeDefaults(const strongeval::StrongWeights& weights, std::FILE* out);
