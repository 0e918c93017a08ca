// The self-play driver shared by the self-play tests of both searches.
#pragma once

#include <string>
#include <vector>

// Plays a few games of two engine processes against each other (crazyhouse at 3 s a
// side plus 0.1 s a move, or bughouse with holdings fed by the driver), each engine
// given the setup lines after "xboard" and "protover 2". Every move must be legal,
// every engine must keep answering and end cleanly with nothing on its error output;
// crazyhouse games must end in a mate now and then. A bughouse engine that sits (no
// move, or mated and waiting) is sent a knight and "go", at most feedsPerGame times a
// game.
void selfPlay(bool bughouse, const std::vector<std::string>& setup, int feedsPerGame = 6);
