// Partner module (bughouse): owns the bughouse state flags, the partner tells with
// their replies and help texts, and the move decision with its sitting logic.
#pragma once

#include <cstdint>

#include "position/board.h"

extern std::int32_t engineSitting, sitAnnounced, partnerSitting, askedPartnerToSit;
extern std::int32_t partnerSaidGo;
extern Move partnerMove;
