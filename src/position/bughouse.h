// Bughouse state (position layer): owns the flags of what the engine and its partner
// have agreed about sitting and moving. The partner module sets them from tells and
// its sitting decisions; they live here, below every module that reads them: a new
// game resets them, the evaluation leaves out its hand terms while no pieces are
// expected, and the root search goes on while the engine sits.
//
// One record, BughouseState bughouseState, holds what the engine and its partner have
// agreed about sitting and moving.
#pragma once

#include <cstdint>

#include "position/board.h"

struct BughouseState {
    // The engine sits on its move, and has told its partner so.
    std::int32_t engineSitting = 0;
    std::int32_t sitAnnounced = 0;

    // The partner sits, the engine asked it to, it said go (pieces are on their way).
    std::int32_t partnerSitting = 1;
    std::int32_t askedPartnerToSit = 0;
    std::int32_t partnerSaidGo = 0;

    // The move the partner asked for while the engine sat (kNoMove: none).
    Move partnerMove = kNoMove;

    // Set by "partnerpieces on": new games expect pieces from the partner (partnerSitting
    // clear) instead of waiting for its "cancel".
    std::int32_t partnerPiecesAtStart = 0;

    // The partner said it sits or is mated and waits (partnerSitting alone is also the
    // new-game default): its board stands still, so no pieces come to either side of this
    // board until it says cancel, the engine tells it go, or a new game starts.
    std::int32_t partnerBoardStill = 0;
};
extern BughouseState bughouseState;
