// Start-up, the banner, the commands given on the command line, and the main loop.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "eval/eval.h"
#include "partner/partner.h"
#include "protocol/protocol.h"
#include "search/gameboard.h"
#include "search/search.h"
#include "search/worker.h"

std::int32_t gameBoardVersion = 0;

namespace {

void printBanner() {
    static const char* const lines[] = {
        "\n",
        "\n",
        "              ^\n",
        "             ^~^\n",
        "            ^ @ ^\n",
        "             ~@~\n",
        "           @@@@@@@\n",
        "           @ ~ ~ @\n",
        "           @ ~ ~ @\n",
        "        ~~~@@@@@@@~~~\n",
        "\n",
        " Marrowick 5k.q.HollowMR.Brisk83 \n",
        " written by the Marrowick developers\n",
        nullptr,
        "\n",
    };
    for (const char* line : lines) {
        if (line) {
            output(line);
            continue;
        }
        output(" news, games and personalities: ");
        output(kWebPage);
        output("\n");
    }
}

void sendGameEndTells() {
    gameEndSent = 1;
    output("tellics gameend1\n");
    output("tellics gameend2\n");
    output("tellics gameend3\n");
    output("tellics gameend4\n");
}

// The engine plays the move it found only if the game is still the one it searched:
// a command run inside the search may have started another game, taken moves back or
// made a move itself. False when the decision found no move and nothing changed: the
// main loop then waits for input instead of deciding again at once.
bool thinkAndPlay() {
    const std::int32_t version = gameBoardVersion;
    Move move = kNoMove;
    ownMoveUnderWay = 1;
    thinkAndMove(move);
    if (isMove(move) && gameActive && !control.forceMode && !control.analyzeMode &&
        version == gameBoardVersion && sideToMove(gameBoard) == gameClock.engine)
        playGameMove(gameBoard, move, 1);
    ownMoveUnderWay = 0;
    return isMove(move) || version != gameBoardVersion;
}

// The seed of start-up's draw of the personality: the clock, unless the command line
// named one, so that a run can be repeated exactly (the square tables take the drawn
// defactor, and only start-up builds them).
bool seedGiven = false;
std::uint32_t givenSeed = 0;
const char* badSeed = nullptr;  // the word after a "-seed" that is no seed

bool readSeed(const char* text, std::uint32_t& seed) {
    if (!text || *text < '0' || *text > '9') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (*end != 0 || errno != 0 || v > 0xFFFFFFFFull) return false;
    seed = std::uint32_t(v);
    return true;
}

// How long the main loop waits for input when it has nothing to do. Only the bughouse
// check of the opponent's thinking time needs the loop again without input.
constexpr int kIdleWaitMs = 100;

}  // namespace

int takeSeedArgument(int argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-seed") != 0) {
            argv[kept++] = argv[i];
            continue;
        }
        const char* word = i + 1 < argc ? argv[i + 1] : "";
        if (readSeed(word, givenSeed)) {
            seedGiven = true;
            badSeed = nullptr;
        } else {
            badSeed = word;
        }
        if (i + 1 < argc && argv[i + 1][0] != '-') ++i;
    }
    argv[kept] = nullptr;
    return kept;
}

void startUp() {
    char name[64];
    std::snprintf(name, sizeof name, "mw-%s.txt", kVersionLabel);
    openLogFile(name);
    // Before the first output: a closed standard output must not kill the engine
    // silently while it prints its banner.
    ignoreConsoleSignals();
    printBanner();
    if (badSeed)
        outputf(
            "Error (bad seed): -seed takes a number from 0 to 4294967295, not \"%.40s\"; the "
            "draw follows the clock\n",
            badSeed);
    seedRandom(seedGiven ? givenSeed : std::uint32_t(std::time(nullptr)) + 2);
    defaultPersonality();
    buildTables();
    buildSquareTables();
    gameActive = 0;
    partnerSet = 0;
    ponderOn = 1;
    newGame(gameBoard);
    gameClock = GameClock{};
    startGameTurn();
    selectCrazyhouse(gameBoard);
    if (allocateTables(kDefaultHashBytes) != 0) {
        std::fputs("Not enough memory!\n", stderr);
        exitEngine(1);
    }
    learnFileRemoveLeftovers();
}

void runSettings() {
    char name[64];
    std::snprintf(name, sizeof name, "mw-%s.ini", kVersionLabel);
    runSettingsFile(name);
}

void runCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-') continue;
        char line[kMaxLineChars + 2];
        int n = std::snprintf(line, sizeof line, "%s", argv[i] + 1);
        for (int j = i + 1; j < argc && argv[j][0] != '-' && n < int(sizeof line); ++j)
            n += std::snprintf(line + n, sizeof line - n, " %s", argv[j]);
        if (n > kMaxLineChars) {
            outputf(
                "Error (line too long): the command -%.20s... on the command line holds more "
                "than %d characters; it was ignored\n",
                argv[i] + 1, kMaxLineChars);
            continue;
        }
        handleCommand(line);
    }
}

// Each pass either does something (thinks, ponders) and then only looks at the input,
// or has nothing to do and blocks on the input until a line comes.
void mainLoop() {
    for (;;) {
        runPendingHash();
        if (xboardMode && !gameActive && !partnerSet && !control.analyzeMode && !gameEndSent)
            sendGameEndTells();
        bool busy = false;
        if (gameActive && !control.forceMode) {
            if (sideToMove(gameBoard) == gameClock.engine) {
                busy = thinkAndPlay();
            } else if (!isCrazyhouse(gameBoard)) {
                waitingCheck();
            } else if (historyIndex(gameBoard) != 1 && ponderOn && !control.analyzeMode) {
                SearchLimits limits = interfaceLimits(gameBoard, gameClock);
                limits.ponder = true;
                Move move;
                int score;
                startSearch(searchWorker(), gameBoard, limits, move, score);
                busy = true;
            }
        }
        if (busy)
            pollInput();
        else
            waitForInputFor(kIdleWaitMs);
    }
}
