// Console polls (xboard front end): owns the polls that hand the complete lines of the
// console channel (platform/channel.h) to the command interpreter, the hold on them
// while the engine's own move is pending, and the search's hooks of this front end.
#pragma once

#include <cstdint>

#include "platform/channel.h"
#include "protocol/xboard.h"  // pollInput, waitForInput

// The main loop's wait with nothing to do: blocks until a line has run or timeoutMs
// have passed; true when a line ran.
bool waitForInputFor(int timeoutMs);
// The search's hook, called at its poll (every kPollInterval nodes): runs every
// complete waiting line, as pollInput does.
void searchPollInput();
// Set by the main loop while the engine decides and plays its own move. Once "?" (or
// anything else that sets moveNow) has run in that time, the lines after it stay in
// the ring until the move is out, so that every later reply ("pong") follows the move.
extern std::int32_t ownMoveUnderWay;
extern std::int32_t insideSearchPoll;  // set while the search's hook runs commands

// The front end that runs sets the search's hooks and reporter and the game board's
// move hooks before any search or game move; this sets the xboard ones.
void installXboardFrontEnd();
