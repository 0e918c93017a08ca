// Partner module (bughouse): owns the bughouse state flags, the partner tells with
// their replies and help texts, and the move decision with its sitting logic.
#pragma once

#include <cstdint>

#include "position/board.h"

extern std::int32_t engineSitting, sitAnnounced, partnerSitting, askedPartnerToSit;
extern std::int32_t partnerSaidGo;
extern Move partnerMove;

// The engine's move decision; move is none when no legal move was found.
void thinkAndMove(Move& move);
// Run by the main loop while the bughouse opponent is to move: after 10 seconds the
// engine asks its partner to sit.
void waitingCheck();

// Partner tells. partnerTell answers 1 when the tell was handled by a reply (or is
// ignored), 0 when it changed the engine's state or sent a server command, -1 when it
// means nothing to the engine.
int partnerTell(const char* w1, const char* w2);
void partnerHelp(const char* w);  // "intro" sends the greeting
void startSitting();
void takePartnerMove(Move m);
