// The command-line test modes: "test" replays board A of a game file and asks the
// engine for its move in every position (or in one chosen position), "speedtest" times
// make/unmake, the evaluation and the quiet-move generator over a replayed game.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "eval/eval.h"
#include "harness/harness.h"
#include "movegen/movegen.h"
#include "movegen/notation.h"
#include "partner/partner.h"
#include "platform/platform.h"
#include "protocol/xboard.h"
#include "search/search.h"
#include "search/worker.h"

namespace {

constexpr int kSpeedRounds = 10000;

// The replayed game's moves. The game board refuses moves before its own history is
// full, so this store never fills; the bound is checked all the same.
constexpr int kStoredMovesSize = kHistorySize;
Move storedMoves[kStoredMovesSize];
Move scratchList[kMaxMoves];

std::FILE* openGameFile(const char* name) {
    std::FILE* f = std::fopen(name, "r");
    if (!f) outputf("Cannot open game file %s\n", name);
    return f;
}

void outputMoveNumber() {
    if (gameBoard.sideToMove == kWhite) outputf("%d.", gameBoard.historyIndex / 2 + 1);
}

// Plays a move text of the file on the game board; false (with the message) when it is
// no legal move there or the game record is full.
bool playFileMove(const char* text, Move* played) {
    if (gameBoard.historyIndex >= kMaxGameHistory) {
        outputf("Game too long: the replay stops before %s\n", text);
        return false;
    }
    *played = textToMove(gameBoard, text);
    if (playGameMove(gameBoard, *played, 0) == 0) return true;
    outputf("Illegal move in file: %s\n", text);
    return false;
}

// Calls per second from a count and milliseconds. An interval too short for the clock
// counts as 1 ms, so the figure is then a lower bound.
long long perSecond(long long calls, long long ms) { return calls / (ms > 0 ? ms : 1) * 1000; }

void searchHere() {
    ttClear();
    output("\n\n");
    Move move = kNoMove;
    thinkAndMove(move);
    char text[8];
    if (!moveToText(move, text)) output(kBadPieceComplaint);
    outputf("Marrowick suggests:%s\n\n", text);
}

// The game totals take in a decision's nodes only when the next decision starts, while
// its time is already in clockTicksUsed: the last search's nodes are added here so that
// the totals and the speed cover the same searches.
void outputTotals(bool searched) {
    const std::int64_t searches =
        searchWorker().state.overallSearches + (searched ? searchWorker().state.searchNodes : 0);
    const std::int64_t quiesces =
        searchWorker().state.overallQuiesces + (searched ? searchWorker().state.quiesceNodes : 0);
    output("\n\n");
    outputf(" Searches overall: %" PRId64 "\n", searches);
    outputf("QSearches overall: %" PRId64 "\n", quiesces);
    outputf("ClockTicks       : %" PRId64 "\n", searchWorker().state.clockTicksUsed);
    outputf("mNPS             : %" PRId64 "\n\n",
            (searches + quiesces) / (searchWorker().state.clockTicksUsed + 1));
}

volatile unsigned speedSink;  // keeps the timed calls from being optimised away

void unmakeAll(int n) {
    for (int i = 0; i < n; ++i) unmakeMove(gameBoard);
}

}  // namespace

int runTestMode(int argc, char** argv) {
    if (argc < 3 || argc > 5) {
        output("Usage:\n");
        output("marrowick test <input file> <positionNr*> <Color*>  * = optional");
        return 1;
    }
    std::FILE* file = openGameFile(argv[2]);
    if (!file) return 1;
    int position = 0;
    bool black = false;
    if (argc == 5) {
        position = int(std::strtol(argv[3], nullptr, 10));
        black = std::strcmp(argv[4], "BLACK") == 0;
    }
    char text[kGameTokenSize];
    bool searched = false;
    searchTime.noInterfaceClock = 1;
    for (;;) {
        outputMoveNumber();
        if (nextBoardMove(file, 'A', text) != 0) {
            output("  EOF \n\n");
            break;
        }
        const bool over = std::strcmp(text, "OVER") == 0;
        Move played;
        if (!over && !playFileMove(text, &played)) break;
        // A stalemate ends the game too: there is nothing to search in it.
        if (over || isMated(gameBoard) || countLegalMoves(gameBoard) == 0) {
            outputTotals(searched);
            break;
        }
        outputf("%s ", text);
        gameClock.engine = gameBoard.sideToMove;
        const bool blackToMove = gameBoard.sideToMove == kBlack;
        if (position == 0 ||
            (position == (gameBoard.historyIndex - 1) / 2 + 1 && blackToMove == black)) {
            searchHere();
            searched = true;
        }
    }
    searchTime.noInterfaceClock = 0;
    std::fclose(file);
    return 0;
}

int runSpeedTest(int argc, char** argv) {
    if (argc != 3) {
        output("Usage:\n");
        output("marrowick speedtest <input file>");
        return 1;
    }
    std::FILE* file = openGameFile(argv[2]);
    if (!file) return 1;
    int n = 0;
    char text[kGameTokenSize];
    int r = nextBoardMove(file, 'A', text);
    while (r == 0 && std::strcmp(text, "OVER") != 0) {
        if (n == kStoredMovesSize) {
            outputf("Game too long: the replay stops before %s\n", text);
            break;
        }
        outputMoveNumber();
        if (!playFileMove(text, &storedMoves[n])) break;
        ++n;
        outputf("%s ", text);
        r = nextBoardMove(file, 'A', text);
    }
    if (r != 0) output("  EOF \n\n");

    output("\n\n Game stored, starting makeUnmake speed test ... \n");
    const long long calls = 1LL * kSpeedRounds * n;
    std::int32_t t = nowMs();
    for (int round = 0; round < kSpeedRounds; ++round) {
        unmakeAll(n);
        for (int i = 0; i < n; ++i) makeMove(gameBoard, storedMoves[i]);
    }
    const long long d1 = nowMs() - t;
    outputf("%lld make/unmake at ", calls);
    outputf("%lld make/unmake per second. \n", perSecond(calls, d1));

    output("\n\n starting eval() speed test ... \n");
    t = nowMs();
    unsigned sink = 0;
    for (int round = 0; round < kSpeedRounds; ++round) {
        for (int i = 0; i < n; ++i) {
            unmakeMove(gameBoard);
            sink += unsigned(eval(gameBoard));
        }
        for (int i = 0; i < n; ++i) {
            makeMove(gameBoard, storedMoves[i]);
            sink += unsigned(eval(gameBoard));
        }
    }
    const long long d2 = nowMs() - t - d1;
    outputf("%lld eval() at ", 2 * calls);
    outputf("%lld eval per second. \n", perSecond(2 * calls, d2));

    output("\n\n starting MoveGen speed test ... \n");
    t = nowMs();
    for (int round = 0; round < kSpeedRounds; ++round) {
        for (int i = 0; i < n; ++i) {
            unmakeMove(gameBoard);
            sink += unsigned(generateQuietMoves(gameBoard, scratchList));
        }
        for (int i = 0; i < n; ++i) {
            makeMove(gameBoard, storedMoves[i]);
            sink += unsigned(generateQuietMoves(gameBoard, scratchList));
        }
    }
    const long long d3 = nowMs() - t - d1;
    outputf("%lld MoveGen at ", 2 * calls);
    outputf("%lld MoveGen per second. \n", perSecond(2 * calls, d3));
    speedSink = sink;

    std::fclose(file);
    return 0;
}
