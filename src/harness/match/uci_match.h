// Match runner, UCI match module: owns a crazyhouse match between two UCI engine
// processes (kept running from game to game, restarted after a crash or a hang): the
// games with real clocks or a fixed time per move, each move judged by the crazyhouse
// referee, the ends of a game (mate, stalemate, repetition, ply limit, flag, illegal
// move, crash), the game files, the event log, the transcripts and the summary table.
#pragma once

#include <string>
#include <vector>

#include "harness/match/engine.h"

struct UciMatchOptions {
    EngineEntry engine[2];
    std::vector<std::string> options[2];  // "NAME=VALUE" per engine
    int baseMs = 10000;
    int incMs = 100;
    int movetimeMs = 0;  // above 0: "go movetime" instead of clocks
    int marginMs = -1;   // lateness forgiven before a flag; -1: the default of the mode
    int games = 2;
    int firstGame = 1;
    int maxPlies = 300;  // a game this long is drawn
    std::string outDir = "uci-match-out";
    std::string event = "Marrowick crazyhouse UCI match";
    std::string timeControlText = "10+0.1";
    bool quiet = false;
};

// The margin in use: the given one, else 0 under clocks and 100 ms under movetime.
int effectiveMarginMs(const UciMatchOptions& o);

struct UciGameReport {
    int number = 0;
    int white = 0;       // the engine (0 or 1) that had white
    int winner = -1;     // the engine that won; -1 for a draw
    int loser = -1;      // the engine at fault or mated; -1 for a draw
    std::string result;  // "1-0", "0-1", "1/2-1/2"
    std::string ending;  // mate, stalemate, repetition, plies, flag, illegal, crash
    std::string termination;
    int plies = 0;
    double seconds = 0;
    // Per engine: its longest think against the time it had for that move.
    double longestShare[2] = {0, 0};
    int longestMs[2] = {0, 0};
    int longestOfMs[2] = {0, 0};
    int longestPly[2] = {0, 0};  // the ply (1 = white's first move) of that think
};

// "10+0.1": base seconds and increment seconds; false when malformed.
bool parseSecondsControl(const std::string& text, int& baseMs, int& incMs);
// The summary table of a match so far.
std::string uciMatchSummary(const UciMatchOptions& o, const std::vector<UciGameReport>& games);
// Plays the whole match; returns the process exit status.
int runUciMatch(const UciMatchOptions& o);
