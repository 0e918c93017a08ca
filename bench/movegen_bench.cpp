// Move generation speed: make and unmake over fixed games, the quiet, capture and legal
// generators on a few positions, and perft on three reference positions (leaves per
// second).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "eval/eval.h"
#include "harness/harness.h"
#include "movegen/movegen.h"
#include "protocol/protocol.h"
#include "search/gameboard.h"

namespace {

// Times the parts of move generation on shared boards. The first call of sample loads every
// position through setUp; each call hands out a mutable board, so a benchmark that plays moves has
// to take them back before it returns. makeUnmakeGame replays a whole game on its board, while the
// others work from the loaded position. All of them set up before their timed loop starts.
struct Sample {
    const char* name;
    const char* fen;
};

constexpr Sample kSamples[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1"},
    {"pub-middlegame", "r1bqk2r/pppp1ppp/2n1p3/4P3/1b1Pn3/2NB1N2/PPP2PPP/R1BQK2R[] b KQkq - 0 1"},
    {"pub-midgame", "2rn1b1r/1pp2n1p/B1PBk1pP/5p1P/P5p1/2P2RP1/RP1QNP2/1NBK4[QPp] w - - 0 1"},
    {"kiwipete-zh", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R[] w KQkq - 0 1"},
};

Board boards[std::size(kSamples)];

void setUp(Board& b, const char* fen) {
    static bool built = false;
    // The tables serve all the boards, so one build is enough; it has to come before setupFen,
    // since the boards' running square sums are made with the scaled tables.
    if (!built) {
        seedRandom(1);
        defaultPersonality();
        buildTables();
        buildSquareTables();
        built = true;
    }
    newGame(b);
    selectCrazyhouse(b);
    char error[256];
    if (setupFen(b, fen, error, sizeof error) != 0) {
        std::fprintf(stderr, "%s\n", error);
        std::exit(1);
    }
}

Board& sample(std::size_t i) {
    static bool done = false;
    if (!done) {
        for (std::size_t k = 0; k < std::size(kSamples); ++k) setUp(boards[k], kSamples[k].fen);
        done = true;
    }
    return boards[i];
}

// Plays a fixed game of `plies` legal moves (a fixed pick from each legal list), then
// times taking all of them back and making them again.
void makeUnmakeGame(benchmark::State& state) {
    const std::size_t i = std::size_t(state.range(0));
    Board& b = sample(i);
    state.SetLabel(kSamples[i].name);
    constexpr int kPlies = 60;
    Move game[kPlies];
    int played = 0;
    for (; played < kPlies; ++played) {
        Move list[kMaxMoves];
        const int n = legalMoves(b, list);
        if (n == 0) break;
        // The index depends only on the ply and the list length, so the game repeats as long as
        // the list order does. With 20 legal moves, ply 0 takes index 3 and ply 1 takes index 10.
        game[played] = list[(played * 7 + 3) % n];
        makeMove(b, game[played]);
    }
    // Each pass starts and ends at the game's last position: the moves come off newest first, then
    // go back on in playing order.
    for (auto _ : state) {
        for (int k = 0; k < played; ++k) unmakeMove(b);
        for (int k = 0; k < played; ++k) makeMove(b, game[k]);
        benchmark::ClobberMemory();
    }
    // Returns the shared board to its sample position, for the benchmarks that follow and for
    // repeated calls of this one.
    for (int k = 0; k < played; ++k) unmakeMove(b);
    // A full game of 60 plies counts 120 items a pass, one per unmake and one per make.
    state.SetItemsProcessed(state.iterations() * 2 * played);
}

template <int (*generate)(const Board&, Move*)>
void generator(benchmark::State& state) {
    const std::size_t i = std::size_t(state.range(0));
    const Board& b = sample(i);
    state.SetLabel(kSamples[i].name);
    Move list[kMaxMoves];
    int n = 0;
    for (auto _ : state) {
        n = generate(b, list);
        benchmark::DoNotOptimize(list);
    }
    state.counters["moves"] = n;
}

void legalList(benchmark::State& state) {
    const std::size_t i = std::size_t(state.range(0));
    Board& b = sample(i);
    state.SetLabel(kSamples[i].name);
    Move list[kMaxMoves];
    int n = 0;
    for (auto _ : state) {
        n = legalMoves(b, list);
        benchmark::DoNotOptimize(list);
    }
    state.counters["moves"] = n;
}

void countLegal(benchmark::State& state) {
    const std::size_t i = std::size_t(state.range(0));
    Board& b = sample(i);
    state.SetLabel(kSamples[i].name);
    for (auto _ : state) benchmark::DoNotOptimize(countLegalMoves(b));
}

void perftLeaves(benchmark::State& state) {
    const std::size_t i = std::size_t(state.range(0));
    const int depth = int(state.range(1));
    Board& b = sample(i);
    state.SetLabel(kSamples[i].name);
    std::uint64_t leaves = 0;
    // Summed over all iterations, because the rate counter divides the total by the time of the
    // whole run.
    for (auto _ : state) leaves += perft(b, depth);
    state.counters["leaves/s"] = benchmark::Counter(double(leaves), benchmark::Counter::kIsRate);
}

constexpr int kPositions = int(std::size(kSamples));

}  // namespace

BENCHMARK(makeUnmakeGame)->Arg(0)->Arg(1)->Arg(2);
// DenseRange includes its upper bound, so four positions run as 0 to 3.
BENCHMARK(generator<generateQuietMoves>)->DenseRange(0, kPositions - 1);
BENCHMARK(generator<generateCaptures>)->DenseRange(0, kPositions - 1);
BENCHMARK(legalList)->DenseRange(0, kPositions - 1);
BENCHMARK(countLegal)->DenseRange(0, kPositions - 1);
BENCHMARK(perftLeaves)
    ->Args({0, 5})
    ->Args({1, 4})
    ->Args({2, 4})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
