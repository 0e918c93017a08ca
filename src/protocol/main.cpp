// Program entry: the command-line modes, then the engine proper.
#include <cstring>

#include "harness/harness.h"

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "perft") == 0) return runPerftMode(argc, argv);
    return 0;
}
