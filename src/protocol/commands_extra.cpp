// What today's interfaces expect of an engine beyond its original command set: the
// feature line, ping, setting up a position from a FEN, and perft on the game board.
#include "harness/harness.h"
#include "movegen/movegen.h"
#include "protocol/protocol.h"

namespace {

constexpr int kMaxPerftDepth = 30;  // as the command-line perft mode

// The FEN is checked here first, so that a bad one changes nothing at all.
Board fenCheck;

}  // namespace

void commandProtover(const CommandLine&) {
    output(
        "feature ping=1 setboard=1 playother=0 san=0 usermove=0 time=1 draw=0 sigint=0 "
        "sigterm=0 reuse=1 analyze=1 colors=0 variants=\"crazyhouse,bughouse\" "
        "myname=\"Marrowick ");
    output(kVersionLabel);
    output("\" done=1\n");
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
    if (control.analyzeMode) setEngineColour(gameBoard, sideToMove(gameBoard));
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
