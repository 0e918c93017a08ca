// marrowick-tune: the strong evaluation's tuner.
//   marrowick-tune convert [-skip PLIES] OUT.txt GAMES.pgn...
//       quiet positions from games, labelled by the result
//   marrowick-tune fit [-epochs N] [-rate R] [-result W] [-l2 L] [-scale K] [-holdout N]
//                      [-fix NAME=VALUE]... [-times F] [-start FITTED.cpp] SAMPLES.txt
//                      [DEFAULTS.cpp]
//       fits the weights (from the current defaults, or from the weights a former fit
//       wrote to FITTED.cpp, multiplied by F: the danger
//       weights by its square root, so that every term scales by F; -fix keeps a weight
//       at VALUE) and writes them as the source of
//       the default table (to standard output without DEFAULTS.cpp); with -holdout 1
//       -epochs 0 it only reports the current weights' agreement with the reference
//   marrowick-tune classic-scale SAMPLES.txt
//       the scale and agreement of the classic evaluation on the same samples
//   marrowick-tune defaults
//       the current default table
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "eval/eval.h"
#include "eval/params.h"
#include "tune.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: marrowick-tune convert [-skip PLIES] OUT.txt GAMES.pgn...\n"
                 "       marrowick-tune fit [-epochs N] [-rate R] [-result W] [-l2 L] [-scale K] "
                 "[-holdout N] [-fix NAME=VALUE]... [-times F] [-start FITTED.cpp] SAMPLES.txt "
                 "[DEFAULTS.cpp]\n"
                 "       marrowick-tune classic-scale SAMPLES.txt\n"
                 "       marrowick-tune defaults\n");
    return 2;
}

int convert(int argc, char** argv) {
    int skip = 16, i = 2;
    if (i + 1 < argc && std::strcmp(argv[i], "-skip") == 0) {
        skip = std::atoi(argv[i + 1]);
        i += 2;
    }
    if (i + 1 >= argc) return usage();
    std::FILE* out = std::fopen(argv[i], "w");
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[i]);
        return 1;
    }
    const std::vector<std::string> files(argv + i + 1, argv + argc);
    long skipped = 0;
    const long n = convertGames(files, skip, out, skipped);
    std::fclose(out);
    std::fprintf(stderr, "%ld positions, %ld games skipped (moves that do not read)\n", n, skipped);
    return 0;
}

// The index of the weight called name, or -1.
int weightIndex(const std::string& name) {
    for (int i = 0; i < strongeval::kWeightCount; ++i)
        if (name == strongeval::weightName(i)) return i;
    return -1;
}

// Reads the weights a fit wrote ("VALUE,  // NAME" lines) into w; names it does not
// know, and weights the file does not name, are left as they are. False when the file
// cannot be read.
bool readWeights(const char* path, strongeval::StrongWeights& w) {
    std::FILE* in = std::fopen(path, "r");
    if (!in) return false;
    char line[256], name[64];
    int value = 0;
    while (std::fgets(line, sizeof line, in))
        if (std::sscanf(line, " %d, // %63s", &value, name) == 2) {
            const int index = weightIndex(name);
            if (index >= 0) w.w[index] = value;
        }
    std::fclose(in);
    return true;
}

// Every weight times f; the danger weights by the square root of f, as the danger is
// their sum squared. Below the danger cap every term, and so the score, scales by f.
void scaleWeights(strongeval::StrongWeights& w, double f) {
    for (int i = 0; i < strongeval::kWeightCount; ++i) {
        const double by = strongeval::isDangerWeight(i) ? std::sqrt(f) : f;
        w.w[i] = std::int32_t(std::lround(w.w[i] * by));
    }
}

int fit(int argc, char** argv) {
    FitOptions o;
    std::vector<std::pair<int, int>> fixes;
    double times = 1;
    const char* start = nullptr;
    int i = 2;
    for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
        if (std::strcmp(argv[i], "-epochs") == 0)
            o.epochs = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "-rate") == 0)
            o.rate = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "-result") == 0)
            o.resultWeight = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "-l2") == 0)
            o.l2 = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "-holdout") == 0)
            o.holdOutEvery = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "-scale") == 0)
            o.scale = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "-times") == 0)
            times = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "-start") == 0)
            start = argv[i + 1];
        else if (std::strcmp(argv[i], "-fix") == 0) {
            const std::string arg = argv[i + 1];
            const std::size_t eq = arg.find('=');
            const int w = eq == std::string::npos ? -1 : weightIndex(arg.substr(0, eq));
            if (w < 0) {
                std::fprintf(stderr, "no weight called %s\n", arg.substr(0, eq).c_str());
                return usage();
            }
            fixes.emplace_back(w, std::atoi(arg.c_str() + eq + 1));
            o.fixed[w] = true;
        } else
            return usage();
    }
    if (i >= argc) return usage();
    if (std::strcmp(argv[1], "classic-scale") == 0) return classicScale(argv[i], o) > 0 ? 0 : 1;
    std::vector<Sample> samples;
    long bad = 0;
    if (!loadSamples(argv[i], samples, bad)) {
        std::fprintf(stderr, "cannot read %s\n", argv[i]);
        return 1;
    }
    std::fprintf(stderr, "%zu samples (%ld lines not read)\n", samples.size(), bad);
    strongeval::StrongWeights w = strongeval::kDefaultStrongWeights;
    if (start && !readWeights(start, w)) {
        std::fprintf(stderr, "cannot read %s\n", start);
        return 1;
    }
    if (times != 1) scaleWeights(w, times);
    for (const auto& [index, value] : fixes) w.w[index] = value;
    fitWeights(samples, w, o);
    std::FILE* out = i + 1 < argc ? std::fopen(argv[i + 1], "w") : stdout;
    if (!out) return 1;
    writeDefaults(w, out);
    if (out != stdout) std::fclose(out);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    seedRandom(12345);
    defaultPersonality();
    buildTables();
    buildSquareTables();
    if (argc < 2) return usage();
    if (std::strcmp(argv[1], "convert") == 0) return convert(argc, argv);
    if (std::strcmp(argv[1], "fit") == 0 || std::strcmp(argv[1], "classic-scale") == 0)
        return fit(argc, argv);
    if (std::strcmp(argv[1], "defaults") == 0) {
        writeDefaults(strongeval::kDefaultStrongWeights, stdout);
        return 0;
    }
    return usage();
}
