// Program entry: the command-line modes, then the engine proper.
#include <cstring>

#include "harness/harness.h"
#include "protocol/protocol.h"

int main(int argc, char** argv) {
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
    startUp();
    runCommandLine(argc, argv);
    mainLoop();
}
