// Perft: placeholder until the move generators land.
#include "harness/harness.h"

std::uint64_t perft(Board&, int) { return 0; }
int runPerftMode(int, char**) { return 1; }
