// Program entry: the command-line modes, then the engine proper.
#include <cstring>

#include "harness/harness.h"
#include "protocol/protocol.h"

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "perft") == 0) return runPerftMode(argc, argv);
    // The "test" and "speedtest" modes of the harness slot in here.
    startUp();
    runCommandLine(argc, argv);
    mainLoop();
}
