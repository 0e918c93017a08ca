// Program entry: the command-line modes, the usage and version texts, then the engine
// proper.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "harness/harness.h"
#include "protocol/protocol.h"
#include "uci/uci.h"

namespace {

// How long the start-up waits for the first line before it takes the interface for an
// xboard one (its output then goes out): interfaces send their first line at once.
constexpr int kFirstLineWaitMs = 1000;

void printUsage() {
    std::printf(
        "Marrowick %s, a crazyhouse and bughouse chess engine.\n"
        "\n"
        "Usage:\n"
        "  marrowick [-COMMAND [ARGUMENT ...]] ...   the engine (protocol mode)\n"
        "  marrowick perft [bughouse] DEPTH [FEN]     count the legal move tree\n"
        "  marrowick test GAMEFILE [N COLOUR]         search the positions of a game file\n"
        "  marrowick speedtest GAMEFILE               time make/unmake, evaluation, generator\n"
        "  marrowick --help | -h                      this text\n"
        "  marrowick --version                        the name and version\n"
        "\n"
        "In protocol mode the engine reads xboard-style commands and moves, one per line, on\n"
        "standard input and answers on standard output; run from a chess interface (XBoard:\n"
        "-fcp marrowick) or typed at the console (\"help\" lists the commands). Each\n"
        "-COMMAND with the words after it up to the next -COMMAND is run as one command\n"
        "line after the settings file, e.g. \"marrowick -sd 8 -hash 64\"; -seed N (in any mode)\n"
        "fixes the random draw of start-up, so that searches repeat. The engine ends at\n"
        "\"quit\", at the end of its input or at SIGTERM, with status 0. When the first line\n"
        "from an interface is \"uci\", the engine speaks UCI (crazyhouse) instead.\n"
        "\n"
        "Files (NAME is mw-%s):\n"
        "  NAME.ini  settings file, commands one per line, run at start-up; looked for in\n"
        "            $DB_DIRECTORY, then the current directory, then $HOME\n"
        "  NAME.txt  log of the session, created anew in the current directory\n"
        "  NAME.bin  learn file (command \"learn\"), in the current directory\n"
        "\n"
        "Every command, the settings and the modes are described in README.md\n"
        "(\"Command reference\").\n",
        kVersionLabel, kVersionLabel);
}

}  // namespace

int main(int argc, char** argv) {
    argc = takeSeedArgument(argc, argv);
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        printUsage();
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Marrowick %s\n", kVersionLabel);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (argc >= 2 && std::strcmp(argv[1], "perft") == 0) return runPerftMode(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "test") == 0) {
        startUp();
        runTestMode(argc, argv);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "speedtest") == 0) {
        startUp();
        runSpeedTest(argc, argv);
        return 0;
    }
    quitAtEndOfInput();
    // An interface that speaks UCI says so in its first line; until then nothing reaches
    // standard output, so that a UCI interface never sees the banner. At a terminal the
    // engine is the xboard one from the start.
    const bool interface = !isatty(0);
    if (interface) holdOutput();
    startUp();
    runCommandLine(argc, argv);
    if (interface && takeFirstLineIf("uci", kFirstLineWaitMs)) {
        releaseOutput(2);
        runUci();
    }
    releaseOutput(1);
    mainLoop();
}
