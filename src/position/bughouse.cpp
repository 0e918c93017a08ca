// Bughouse state flags.
#include "position/bughouse.h"

std::int32_t engineSitting = 0, sitAnnounced = 0, partnerSitting = 1, askedPartnerToSit = 0;
std::int32_t partnerSaidGo = 0;
Move partnerMove = kNoMove;
std::int32_t partnerPiecesAtStart = 0;
