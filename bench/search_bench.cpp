// Search speed: the root search on a fixed set of positions, each to a fixed depth,
// from a cleared table and history with a fixed personality, single thread. Reports
// the nodes (searches + quiescence nodes) and nodes per second, and prints the total
// node count once as a signature on standard error: the count is deterministic, so a
// change in it means the search itself behaves differently, not just faster. The
// strong search has a signature of its own, on the same positions at its own depths, and
// a speed run on several threads (strongThreads/N) that is no signature.
//
// The engine's thinking output goes to descriptor 1 and is sent to /dev/null while a
// search runs. The input poll never reads standard input here: the input ring is put
// into its driven-by-hand state, so no reader thread starts, and both clocks hold 24
// days, so that the time tests (the clock applies under a depth limit too) never stop a
// search before its depth: the count depends on the search alone, not on the machine.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>

#include "eval/eval.h"
#include "partner/partner.h"
#include "protocol/protocol.h"
#include "search/gameboard.h"
#include "search/search.h"
#include "search/strong/strong.h"
#include "search/worker.h"

namespace {

struct Sample {
    const char* name;
    const char* fen;
    bool bughouse;
    int sd;  // the depth limit: iterations 1 to sd - 1 complete
};

// Depths chosen so that each search takes a few tenths of a second. pub-midgame is
// not among them: the search finds a mate there within a few thousand nodes.
constexpr Sample kSamples[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1", false, 13},
    {"pub-middlegame", "r1bqk2r/pppp1ppp/2n1p3/4P3/1b1Pn3/2NB1N2/PPP2PPP/R1BQK2R[] b KQkq - 0 1",
     false, 12},
    {"kiwipete-zh", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R[] w KQkq - 0 1", false,
     11},
    {"game-eng1-ply45", "1r3rk1/2p2p1p/2p1bqpP/p2pB2Q/3N4/2PP3P/PP2PP2/R3KBR1[BNNnp] b Q - 1 23",
     false, 10},
    {"game-eng2-ply46", "r2q1r1k/2p2pp1/p4n2/1p1pb1Nb/6pP/NB2P3/PPPQ1P2/5RK1[BNPrpp] w - - 0 24",
     false, 10},
    {"game-eng4-ply40", "r4k1r/p1pQ1Ppp/1p2p3/4pn2/1P1Pn2q/3P1KnP/PP4PN/R1B1BBR1[Pb] w - - 0 21",
     false, 10},
    {"game-eng5-ply38", "r4k1r/pppbqpp1/6np/2p1P3/B1Nn1B2/8/P2Q1PPP/R3KB1R[NPPpp] w KQ - 0 20",
     false, 11},
    {"bughouse-eng3-ply47",
     "r3k2r/1pp1pp2/1N1p2bp/p7/4n3/1P3pN1/PbPB1P1P/RN2K1R1[QBPqpp] b Qkq - 0 24", true, 10},
};
constexpr int kSampleCount = int(std::size(kSamples));

struct Outcome {
    long long nodes;
    double seconds;      // of the root search alone, without the set-up and table clear
    int completedPlies;  // iterations completed
    Move move;
    int score;
};

// Descriptor 1 to /dev/null and back; the benchmark's own report is flushed first.
int savedStdout = -1;

void silenceStdout() {
    std::cout.flush();
    std::fflush(stdout);
    savedStdout = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    if (savedStdout < 0 || null < 0 || dup2(null, 1) < 0) {
        std::fprintf(stderr, "cannot redirect standard output\n");
        std::exit(1);
    }
    close(null);
}

void restoreStdout() {
    dup2(savedStdout, 1);
    close(savedStdout);
    savedStdout = -1;
}

void prepareEngine() {
    static bool done = false;
    if (done) return;
    seedRandom(1);
    defaultPersonality();
    buildTables();
    installXboardFrontEnd();
    // The polls find the ring empty and start no reader: stdin is never read.
    inputResetForTests();
    silenceStdout();
    const int allocated = ttAllocate(kDefaultHashBytes);
    restoreStdout();
    if (allocated != 0) {
        std::fprintf(stderr, "cannot allocate the transposition table\n");
        std::exit(1);
    }
    done = true;
}

// Everything a search reads is set here, so that the order in which the benchmarks
// run (the other benchmarks rebuild the square tables with their own personality)
// does not change the node count.
// The engine plays the side to move of each sample, on clocks that never run out.
GameClock sampleClock;

void setUpSample(const Sample& s) {
    prepareEngine();
    defaultPersonality();
    personality.nullreduct = 2;
    personality.nkfactor = 5;
    personality.defactor = 3;  // read only when the square tables are built
    buildSquareTables();
    personality.sd = s.sd;
    control.analyzeMode = control.forceMode = control.learnOn = 0;
    bughouseState.engineSitting = bughouseState.partnerSitting = bughouseState.partnerSaidGo = 0;
    control.ratingDifference = 0;
    searchWorker().state.pondering = 0;

    newGame(gameBoard);
    selectVariant(gameBoard, s.bughouse ? kBughouse : kCrazyhouse);
    char error[256];
    if (setupFen(gameBoard, s.fen, error, sizeof error) != 0) {
        std::fprintf(stderr, "%s: %s\n", s.name, error);
        std::exit(1);
    }
    sampleClock.engine = gameBoard.sideToMove;
    sampleClock.ms[kWhite] = sampleClock.ms[kBlack] = 2147483647;
    copyBoard(gameBoard, searchWorker().board);

    ttClear();
    historyReset(searchWorker());
    searchWorker().stop = control.searchAgain = control.moveNow = 0;
    searchWorker().state.searchNodes = searchWorker().state.quiesceNodes = searchWorker().ttHits =
        ttFreshStores = 0;
}

Outcome searchSample(const Sample& s) {
    setUpSample(s);
    Outcome out{};
    silenceStdout();
    const auto begin = std::chrono::steady_clock::now();
    searchPrepared(searchWorker(), interfaceLimits(searchWorker().board, sampleClock), out.move,
                   out.score);
    const auto end = std::chrono::steady_clock::now();
    restoreStdout();
    out.seconds = std::chrono::duration<double>(end - begin).count();
    out.nodes = (long long)searchWorker().state.searchNodes + searchWorker().state.quiesceNodes;
    out.completedPlies = searchWorker().state.iterationNumber - 1;
    personality.sd = 0;
    return out;
}

// A search that stopped before its depth limit was stopped by something else than the
// depth (a mate score ends it early too, but none of these positions has one).
bool checkOutcome(benchmark::State& state, const Sample& s, const Outcome& o) {
    if (o.completedPlies != s.sd - 1) {
        state.SkipWithError("the search stopped before its depth limit");
        return false;
    }
    if (inputLinesWaiting() != 0) {
        state.SkipWithError("input arrived during the search");
        return false;
    }
    return true;
}

long long firstNodes[kSampleCount];  // per sample, from its first search; 0 until then

bool checkDeterministic(benchmark::State& state, int i, long long nodes) {
    if (firstNodes[i] == 0) firstNodes[i] = nodes;
    if (firstNodes[i] == nodes) return true;
    state.SkipWithError("the node count differs between runs");
    return false;
}

void setCounters(benchmark::State& state, long long nodesPerRun) {
    state.counters["nodes"] = double(nodesPerRun);
    state.counters["nps"] = benchmark::Counter(double(nodesPerRun) * double(state.iterations()),
                                               benchmark::Counter::kIsRate);
}

void searchPosition(benchmark::State& state) {
    const int i = int(state.range(0));
    const Sample& s = kSamples[i];
    state.SetLabel(s.name);
    long long nodes = 0;
    for (auto _ : state) {
        const Outcome o = searchSample(s);
        if (!checkOutcome(state, s, o) || !checkDeterministic(state, i, o.nodes)) return;
        nodes = o.nodes;
        state.SetIterationTime(o.seconds);
    }
    setCounters(state, nodes);
}
BENCHMARK(searchPosition)
    ->DenseRange(0, kSampleCount - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The whole set in one run, each sample through run (false: the error is set, stop);
// the total of its nodes, or -1.
template <typename Run>
long long runSet(benchmark::State& state, Run run) {
    long long total = 0;
    for (auto _ : state) {
        total = 0;
        double seconds = 0;
        for (int i = 0; i < kSampleCount; ++i) {
            Outcome o;
            if (!run(i, o)) return -1;
            total += o.nodes;
            seconds += o.seconds;
        }
        state.SetIterationTime(seconds);
    }
    return total;
}

// The signature line on standard error, once, with each sample's nodes (and depth).
void printSignature(const char* name, long long total, const long long* nodes, const int* depths) {
    std::fprintf(stderr, "%s signature: %lld\n", name, total);
    for (int i = 0; i < kSampleCount; ++i) {
        std::fprintf(stderr, "  %-20s %lld nodes", kSamples[i].name, nodes[i]);
        if (depths) std::fprintf(stderr, ", depth %d", depths[i]);
        std::fprintf(stderr, "\n");
    }
}

// The classic search's set; its total is the signature.
void searchSet(benchmark::State& state) {
    const long long total = runSet(state, [&state](int i, Outcome& o) {
        o = searchSample(kSamples[i]);
        return checkOutcome(state, kSamples[i], o) && checkDeterministic(state, i, o.nodes);
    });
    if (total < 0) return;
    static bool printed = false;
    if (!printed) {
        printSignature("search", total, firstNodes, nullptr);
        printed = true;
    }
    setCounters(state, total);
}
BENCHMARK(searchSet)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- The strong search -------------------------------------------------------------------

// Its depths, chosen so that each search takes a few tenths of a second.
constexpr int kStrongDepths[kSampleCount] = {12, 12, 12, 12, 12, 12, 12, 12};

Outcome strongSample(int i) {
    setUpSample(kSamples[i]);
    personality.sd = 0;
    const auto begin = std::chrono::steady_clock::now();
    const StrongFixedResult r = strongSearchFixedDepth(gameBoard, kStrongDepths[i]);
    const auto end = std::chrono::steady_clock::now();
    Outcome out{};
    out.seconds = std::chrono::duration<double>(end - begin).count();
    out.nodes = r.nodes;
    out.completedPlies = r.completedDepth;
    out.move = r.move;
    out.score = r.score;
    return out;
}

long long strongFirstNodes[kSampleCount];

void strongSet(benchmark::State& state) {
    const long long total = runSet(state, [&state](int i, Outcome& o) {
        o = strongSample(i);
        if (strongFirstNodes[i] == 0) strongFirstNodes[i] = o.nodes;
        if (strongFirstNodes[i] == o.nodes) return true;
        state.SkipWithError("the node count differs between runs");
        return false;
    });
    if (total < 0) return;
    static bool printed = false;
    if (!printed) {
        printSignature("strong", total, strongFirstNodes, kStrongDepths);
        printed = true;
    }
    setCounters(state, total);
}
BENCHMARK(strongSet)->UseManualTime()->Unit(benchmark::kMillisecond);

// The strong search's speed on several threads: each sample searched for a fixed time
// from a cleared table on the thread count given, the nodes of all the workers summed.
// strongThreads/1 against strongThreads/N gives the speed-up; not a signature (the
// counts depend on the machine and the threads' timing).
constexpr int kThreadSearchMs = 1500;

void strongThreads(benchmark::State& state) {
    if (!setStrongThreads(int(state.range(0)))) {
        state.SkipWithError("more threads than the hardware has");
        return;
    }
    long long total = 0;
    for (auto _ : state) {
        total = 0;
        double seconds = 0;
        for (int i = 0; i < kSampleCount; ++i) {
            setUpSample(kSamples[i]);
            strongClearTables();
            strongClearHistory();
            const StrongTimedResult r = strongSearchForTime(gameBoard, kThreadSearchMs);
            total += r.nodes;
            seconds += r.elapsedMs / 1000.0;
        }
        state.SetIterationTime(seconds);
    }
    setStrongThreads(1);
    setCounters(state, total);
}
BENCHMARK(strongThreads)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
