// Static evaluation speed on a few positions: the start, a quiet middle game, a
// crazyhouse position with full hands around exposed kings, and a bughouse one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "eval/eval.h"
#include "eval/strong/strong_eval.h"
#include "partner/partner.h"
#include "protocol/protocol.h"
#include "search/gameboard.h"

namespace {

// Times two evaluators, eval and strongEval, on the same boards. Whichever benchmark runs first
// has setUpSamples build the engine's tables and load every position into the shared boards array;
// later calls return at once. A benchmark's argument indexes both kSamples and boards, so the two
// must keep the same order.
struct Sample {
    const char* name;
    const char* fen;
    bool bughouse;
};

constexpr Sample kSamples[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1", false},
    {"middlegame", "r1bq1rk1/ppp2ppp/2n2n2/3pp3/1b1PP3/2N2N2/PPP2PPP/R1BQKB1R[Pp] w KQ - 0 6",
     false},
    {"attack", "r4rk1/ppp2ppp/2n5/3qN3/5n2/3P4/PPP2PPP/R2Q1RK1[BBNpp] b - - 0 12", false},
    {"bughouse", "2kr3r/ppp2ppp/2n5/8/4q3/8/PPP2PPP/R3K2R[NBbp] w KQ - 0 15", true},
};

Board boards[std::size(kSamples)];

void setUpSamples() {
    static bool done = false;
    if (done) return;
    seedRandom(1);
    defaultPersonality();
    buildTables();
    // Needs the personality set above, whose defactor scales these tables, and must precede
    // setupFen, because the boards' running square sums are made with them.
    buildSquareTables();
    for (std::size_t i = 0; i < std::size(kSamples); ++i) {
        newGame(boards[i]);
        selectVariant(boards[i], kSamples[i].bughouse ? kBughouse : kCrazyhouse);
        char error[256];
        if (setupFen(boards[i], kSamples[i].fen, error, sizeof error) != 0) {
            std::fprintf(stderr, "%s\n", error);
            std::exit(1);
        }
    }
    done = true;
}

void evalPosition(benchmark::State& state) {
    setUpSamples();
    const std::size_t i = std::size_t(state.range(0));
    // Either flag would switch off the hand shortage term. With both clear the bughouse sample
    // includes it: White lacks a rook and a pawn, Black a rook and a knight, so it comes to a
    // knight's value minus a pawn's.
    bughouseState.partnerSitting = 0;
    bughouseState.partnerSaidGo = 0;
    state.SetLabel(kSamples[i].name);
    const Board& b = boards[i];
    for (auto _ : state) benchmark::DoNotOptimize(eval(b));
}
BENCHMARK(evalPosition)->DenseRange(0, int(std::size(kSamples)) - 1);

// The strong search's evaluation on the same positions.
void strongEvalPosition(benchmark::State& state) {
    setUpSamples();
    const std::size_t i = std::size_t(state.range(0));
    state.SetLabel(kSamples[i].name);
    const Board& b = boards[i];
    for (auto _ : state) benchmark::DoNotOptimize(strongEval(b));
}
BENCHMARK(strongEvalPosition)->DenseRange(0, int(std::size(kSamples)) - 1);

}  // namespace

BENCHMARK_MAIN();
