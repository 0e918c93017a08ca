// Harness module: owns the perft counter with its command-line mode, the bughouse
// game-file reader and the command-line test and speed-test modes.
#pragma once

#include <cstdint>
#include <cstdio>

#include "position/board.h"

// Leaves of the legal move tree of the given depth (1 = the number of legal moves).
std::uint64_t perft(Board& b, int depth);
// Prints "MOVE: COUNT" for every legal root move in legal-list order, then an empty
// line and "Nodes searched: TOTAL"; returns the total. With stopOnNewInput a line waiting
// on standard input ends a count that has run for a quarter of a second: "Perft stopped:
// another command arrived" comes instead of the total, and perftInterrupted is set.
std::uint64_t perftDivide(Board& b, int depth, bool stopOnNewInput = false);
extern bool perftInterrupted;
// "marrowick perft [bughouse] DEPTH [FEN]"; returns the exit status.
int runPerftMode(int argc, char** argv);

// ---- Game-file reader ------------------------------------------------------------------
// Bughouse game files: [tags], {comments}, move numbers with a board letter (1A. white
// and 1a. black on board A, 1B./1b. on board B), moves, a result. Texts hold
// kGameTokenSize bytes; longer tokens are cut.
constexpr int kGameTokenSize = 512;
// One token: a word, or a whole [tag] or {comment} returned as its opening character
// followed by each of its words and a blank; "" at the end of the file or after an
// unterminated tag or comment (reported on standard error).
void readGameToken(std::FILE* file, char* out);
// The next move of the given board (letter in either case) into out; "OVER" with 0 at
// a result, "OVER" with -1 when the file is exhausted.
int nextBoardMove(std::FILE* file, char boardLetter, char* out);

// ---- Test and speed-test modes -----------------------------------------------------------
// "marrowick test FILE [N COLOR]": replays board A of the game file on gameBoard and
// searches each position (or only position N, with COLOR "BLACK" for black to move),
// then prints the node totals. "marrowick speedtest FILE": replays the game and times
// make/unmake, eval and the quiet-move generator over its positions. Both return 0, or
// 1 after the usage or a message that the file cannot be opened.
int runTestMode(int argc, char** argv);
int runSpeedTest(int argc, char** argv);
