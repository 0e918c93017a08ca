// Bughouse state (position layer): owns the flags of what the engine and its partner
// have agreed about sitting and moving. The partner module sets them from tells and
// its sitting decisions; they live here, below every module that reads them: a new
// game resets them, the evaluation leaves out its hand terms while no pieces are
// expected, and the root search goes on while the engine sits.
#pragma once

#include <cstdint>

#include "position/board.h"

extern std::int32_t engineSitting, sitAnnounced, partnerSitting, askedPartnerToSit;
extern std::int32_t partnerSaidGo;
extern Move partnerMove;
// Set by "partnerpieces on": new games expect pieces from the partner (partnerSitting
// clear) instead of waiting for its "cancel".
extern std::int32_t partnerPiecesAtStart;
