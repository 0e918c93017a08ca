// Perft: the leaves of the legal move tree, counted in bulk at the last ply, and the
// command-line mode that prints them per root move.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "eval/eval.h"
#include "eval/params.h"
#include "harness/harness.h"
#include "movegen/movegen.h"
#include "movegen/notation.h"
#include "platform/channel.h"
#include "platform/platform.h"
#include "search/gameboard.h"

namespace {

constexpr int kMaxPerftDepth = 30;

// The pseudo-legal moves in any order (the counts do not depend on it); a position
// whose lists could be cut takes the legal list itself, so that it is cut the same way.
int perftMoves(Board& b, Move* list) {
    if (!movesFitList(b)) [[unlikely]]
        return legalMoves(b, list);
    int n = generateCaptures(b, list);
    n += generateQuietMoves(b, list + n);
    return n + generateUnderpromotions(b, list + n);
}

// On the protocol a count may run for hours: it then gives way to a command that comes
// while it runs. The lines that were already waiting when it began were sent with it
// (a script's "perft 6" and "quit"): they run after it. A short count always finishes,
// so that the "ping" an interface sends right behind it cannot cut it off after a few
// root moves. Nothing takes lines from the input while a count runs, so the lines
// waiting only grow.
constexpr std::int32_t kPerftGraceMs = 250;
bool stopOnInput = false;
unsigned nodesSincePoll = 0;
std::int32_t perftStartMs = 0;
int linesWaitingAtStart = 0;

inline bool inputArrived() {
    if (!stopOnInput) return false;
    if (perftInterrupted) return true;
    if (++nodesSincePoll < 256) return false;
    nodesSincePoll = 0;
    perftInterrupted =
        inputLinesWaiting() > linesWaitingAtStart && nowMs() - perftStartMs >= kPerftGraceMs;
    return perftInterrupted;
}

}  // namespace

bool perftInterrupted = false;

std::uint64_t perft(Board& b, int depth) {
    if (depth <= 0) return 1;
    if (depth == 1) return std::uint64_t(countLegalMoves(b));
    if (inputArrived()) [[unlikely]]
        return 0;
    Move list[3 * kMaxMoves];
    const int n = perftMoves(b, list);
    const Colour mover = b.sideToMove;
    std::uint64_t leaves = 0;
    for (int i = 0; i < n; ++i) {
        makeMove(b, list[i]);
        if (checkCount(b, mover) == 0) leaves += perft(b, depth - 1);
        unmakeMove(b);
    }
    return leaves;
}

std::uint64_t perftDivide(Board& b, int depth, bool stopOnNewInput) {
    Move list[kMaxMoves];
    const int n = orderedLegalMoves(b, list);
    std::uint64_t total = 0;
    stopOnInput = stopOnNewInput;
    perftInterrupted = false;
    nodesSincePoll = 0;
    perftStartMs = nowMs();
    linesWaitingAtStart = inputLinesWaiting();
    for (int i = 0; i < n; ++i) {
        makeMove(b, list[i]);
        const std::uint64_t leaves = perft(b, depth - 1);
        unmakeMove(b);
        if (perftInterrupted || inputArrived()) {
            stopOnInput = false;
            output("\nPerft stopped: another command arrived\n");
            return total;
        }
        total += leaves;
        char move[8];
        if (!moveToText(list[i], move)) output(kBadPieceComplaint);
        outputf("%s: %llu\n", move, static_cast<unsigned long long>(leaves));
    }
    stopOnInput = false;
    outputf("\nNodes searched: %llu\n", static_cast<unsigned long long>(total));
    return total;
}

int runPerftMode(int argc, char** argv) {
    int arg = 2;
    const bool bughouse = arg < argc && std::strcmp(argv[arg], "bughouse") == 0;
    if (bughouse) ++arg;
    int depth = 0;
    const char* text = arg < argc ? argv[arg] : "";
    for (const char* p = text; *p && depth <= kMaxPerftDepth; ++p)
        depth = *p >= '0' && *p <= '9' ? depth * 10 + (*p - '0') : kMaxPerftDepth + 1;
    if (depth < 1 || depth > kMaxPerftDepth) {
        outputf("Usage: marrowick perft [bughouse] DEPTH [FEN] (DEPTH 1 to %d)\n", kMaxPerftDepth);
        return 1;
    }
    ++arg;

    seedRandom(1);
    defaultPersonality();
    buildTables();
    buildSquareTables();
    Board& b = gameBoard;
    newGame(b);
    selectVariant(b, bughouse ? kBughouse : kCrazyhouse);
    if (arg < argc) {
        std::string fen;
        for (; arg < argc; ++arg) {
            if (!fen.empty()) fen += ' ';
            fen += argv[arg];
        }
        char error[256];
        if (setupFen(b, fen.c_str(), error, sizeof error) != 0) {
            outputf("%s\n", error);
            return 1;
        }
    }

    perftDivide(b, depth);
    return 0;
}
