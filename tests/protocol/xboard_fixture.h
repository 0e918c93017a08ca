// Set-up for the tests of the front ends that run on the xboard front end's hooks.
#pragma once

#include "protocol/xboard_fixture.h"
#include "support.h"

// initEngineForTests, then the xboard front end's hooks: the search's reports print as
// thinking output, game-board moves as "move" lines, and the poll runs waiting commands.
void initXboardForTests();
