// Bughouse state flags.
#include "position/bughouse.h"

BughouseState bughouseState;
