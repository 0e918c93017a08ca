// What today's interfaces expect of an engine beyond its original command set: the
// feature lines, ping, setting up a position from a FEN, perft on the game board, and
// the engine option an interface's settings dialog sets.
#include <cstring>

#include "eval/strong/strong_eval.h"
#include "harness/harness.h"
#include "movegen/movegen.h"
#include "protocol/protocol.h"
#include "search/strong/strong.h"

namespace {

constexpr int kMaxPerftDepth = 30;  // as the command-line perft mode

// The FEN is checked here first, so that a bad one changes nothing at all.
Board fenCheck;

}  // namespace

void commandProtover(const CommandLine&) {
    // The search setting as an engine option, offered by the interface's dialog.
    outputf("feature option=\"Search -combo %sclassic /// %sstrong\"\n",
            searchKind == kClassicSearch ? "*" : "", searchKind == kStrongSearch ? "*" : "");
    output(
        "feature ping=1 setboard=1 playother=0 san=0 usermove=0 time=1 draw=0 sigint=0 "
        "sigterm=0 reuse=1 analyze=1 smp=1 colors=0 variants=\"crazyhouse,bughouse\" "
        "myname=\"Marrowick ");
    output(kVersionLabel);
    output("\" done=1\n");
}

// "search classic" (the default) or "search strong": which search the engine uses from
// its next search on.
void commandSearch(const CommandLine& c) {
    switch (selectSearchKind(c.word[1])) {
        case SearchChoice::done:
            break;
        case SearchChoice::unknownName:
            outputf("Error (search): use classic or strong, not %s\n", c.word[1]);
            break;
        case SearchChoice::noMemory:
            output("Error (search): not enough memory for the strong search; it stays classic\n");
            break;
    }
}

// "evaluation strong" (the default) or "evaluation classic": which evaluation the
// strong search calls; the classic search always calls the classic one.
void commandEvaluation(const CommandLine& c) {
    if (!selectEvaluationKind(c.word[1]))
        outputf("Error (evaluation): use classic or strong, not %s\n", c.word[1]);
}

// "cores N" (the interface's, or the settings file's and the command line's -cores N):
// the strong search runs on N threads from its next search on.
void commandCores(const CommandLine& c) {
    const std::int64_t n = readWideNumber(c.word[1]);
    if (n < 1 || n > strongMaxThreads() || !setStrongThreads(int(n)))
        outputf("Error (cores): use 1 to %d, not %s\n", strongMaxThreads(), c.word[1]);
}

// "option NAME=VALUE" from the interface's dialog; the search setting is the only option,
// and "option Search=strong" does what "search strong" does.
void commandOption(const CommandLine& c) {
    constexpr char kSearchOption[] = "Search=";
    if (std::strncmp(c.word[1], kSearchOption, sizeof kSearchOption - 1) != 0) return;
    CommandLine setting = c;
    std::snprintf(setting.word[1], sizeof setting.word[1], "%s",
                  c.word[1] + sizeof kSearchOption - 1);
    commandSearch(setting);
}

// Commands are run in order on the main thread, so the answer comes after every
// command sent before it has been handled.
void commandPing(const CommandLine& c) { outputf("pong %d\n", readNumber(c.word[1])); }

void commandSetboard(const CommandLine& c) {
    char error[256];
    selectVariant(fenCheck, gameBoard.variant);
    if (setupFen(fenCheck, c.rest, error, sizeof error) != 0) {
        outputf("%s\n", error);
        return;
    }
    const std::int32_t keepForce = control.forceMode, keepAnalyze = control.analyzeMode;
    beginGame(!isCrazyhouse(gameBoard));
    setupFen(gameBoard, c.rest, error, sizeof error);  // the same text under the same rules
    control.forceMode = keepForce;
    control.analyzeMode = keepAnalyze;
    if (control.analyzeMode) gameClock.engine = sideToMove(gameBoard);
}

void commandPerft(const CommandLine& c) {
    const std::int32_t depth = readNumber(c.word[1]);
    if (depth < 1 || depth > kMaxPerftDepth) {
        outputf("Usage: perft DEPTH (DEPTH 1 to %d)\n", kMaxPerftDepth);
        return;
    }
    const std::int32_t start = nowMs();
    // A deep count takes hours: the next command (a "ping" too) ends it.
    perftDivide(gameBoard, depth, true);
    if (!perftInterrupted) outputf("Time: %d ms\n", nowMs() - start);
}
