// Program entry: the command-line modes, the usage and version texts, then the engine
// proper, whose protocol the interface's first line decides: the xboard front end, or
// the UCI session. It stands above the front ends and chooses between them; none of
// them starts another.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "harness/harness.h"
#include "protocol/protocol.h"
#include "uci/uci.h"

namespace {

// How long the start-up holds its output back for the first line: an xboard interface
// may wait for the banner before it speaks. A first line "uci" that comes later still
// starts UCI.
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
        "  NAME.txt  log of the session, created anew in the current directory (NAME-2.txt,\n"
        "            NAME-3.txt, ... while other engines run there)\n"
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
        installXboardFrontEnd();  // the test modes run the xboard move decision
        runSettings();
        runTestMode(argc, argv);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "speedtest") == 0) {
        startUp();
        installXboardFrontEnd();
        runSettings();
        runSpeedTest(argc, argv);
        return 0;
    }
    quitAtEndOfInput();
    // At a terminal the engine is the xboard one from the start.
    if (isatty(0)) {
        startUp();
        installXboardFrontEnd();
        runSettings();
        runCommandLine(argc, argv);
        mainLoop();
    }
    // An interface that speaks UCI says so in its first line. Until then nothing reaches
    // standard output, so that a UCI interface never sees the banner, and the settings
    // file and the command line wait: their replies then go straight where they belong.
    // A UCI interface may send a whole game in the same write as "uci".
    widenInputLines();
    holdOutput();
    startUp();
    // The settings file and the command line are xboard commands, run by its interpreter
    // whichever protocol follows (a UCI session keeps their "sd"); UCI installs its own
    // hooks when it starts.
    installXboardFrontEnd();
    int first = peekFirstLine("uci", kFirstLineWaitMs);
    sendOutputTo(first == kFirstLineWord ? 2 : 1);
    runSettings();
    runCommandLine(argc, argv);
    if (first == kFirstLineNone) first = peekFirstLine("uci", -1);
    if (first == kFirstLineWord) {
        sendOutputTo(1);
        takeFirstLine();
        runUci();
    }
    narrowInputLines();
    mainLoop();
}
