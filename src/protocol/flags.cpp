// Mode and search-control flags of the command interpreter.
#include "protocol/protocol.h"

std::int32_t gameActive = 0, forceMode = 0, analyzeMode = 0, xboardMode = 0, ponderOn = 1;
std::int32_t learnOn = 0, partnerSet = 0, crazyhouseMode = 1, gameEndSent = 0;
std::int32_t stopSearch = 0, searchAgain = 0, moveNow = 0;
std::int32_t ratingDifference = 0;
