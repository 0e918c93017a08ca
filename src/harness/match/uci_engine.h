// Match runner, UCI engine module: owns the UCI side of an engine process: the
// uci/uciok and isready/readyok exchanges with their time limits, selecting the
// crazyhouse variant and the user's options, waiting for lines, and reading the
// bestmove and info lines an engine writes.
#pragma once

#include <string>
#include <vector>

#include "harness/match/engine.h"

struct UciEngine {
    EngineProcess process;
    std::string name;            // from "id name", else the entry's label
    bool crazyhouse = false;     // its UCI_Variant option lists crazyhouse
    bool variantOption = false;  // it has a UCI_Variant option at all
};

struct BestMove {
    std::string move;    // "" when the line names none
    std::string ponder;  // "" without a ponder move
};

// True for a "bestmove" line; fills out with its move and ponder move.
bool readBestMove(const std::string& line, BestMove& out);
// The score and depth of an info line as a short note: "+0.45/12", "-1.20/8",
// "#3/15" (mate in 3 moves), "#-2/9"; "" for an info line without a score.
std::string infoNote(const std::string& line);
// True for an "option name UCI_Variant ..." line; crazyhouse tells whether its values
// include crazyhouse.
bool readVariantOption(const std::string& line, bool& crazyhouse);
// "NAME=VALUE" as a setoption command; "" when there is no '='.
std::string setOptionCommand(const std::string& nameValue);

// Reads the engine's lines until one whose first word is word, ms have passed or the
// engine ended; appends every line read to lines (that one too). True when it came.
bool waitForWord(UciEngine& e, const char* word, int ms, std::vector<std::string>& lines);

// Starts the engine process, sends uci and waits for uciok, selects crazyhouse and sets
// the options, then waits for readyok. On failure returns false with the reason.
bool startUciEngine(UciEngine& e, const EngineEntry& entry, const std::string& dir,
                    const std::string& transcript, const std::vector<std::string>& options,
                    std::string& problem);
// Sends ucinewgame and isready and waits for readyok.
bool newUciGame(UciEngine& e, std::string& problem);
// Closes the transcript and opens the one at path, the times counting from now.
void switchTranscript(UciEngine& e, const std::string& path, const std::string& heading);
