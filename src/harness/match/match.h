// Match runner, game module: owns one running bughouse game between four engine
// processes (real-time clocks, moves relayed to the opponent, holdings to both engines
// of a board, partner tells relayed to the partner, the judgement of mates, flags,
// illegal moves and crashes) and the match around it (seat rotation, the game files,
// the tell and event logs and the summary table).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "harness/match/engine.h"
#include "harness/match/referee.h"

struct MatchOptions {
    EngineEntry team[2][2];  // team, member
    int baseMs = 120000;
    int incMs = 0;
    int games = 2;
    int firstGame = 1;    // number of the first game (for resuming into a directory)
    bool rotate = true;   // alternate colours every game and boards every two games
    bool ponder = false;  // send "hard" instead of "easy"
    std::string outDir = "match-out";
    std::string event = "Marrowick bughouse match";
    std::string timeControlText = "2+0";
    bool quiet = false;
};

struct GameReport {
    int number = 0;
    std::string player[kSeats];  // engine labels per seat
    int teamAtSeat[kSeats] = {0, 1, 1, 0};
    int winnerTeam = -1;  // match team (0 = first --team) that won; -1 draw or aborted
    std::string result;   // "1-0" / "0-1" / "1/2-1/2" from board A's white's team
    std::string ending;   // mate, flag, illegal, crash, resign, draw
    int loserSeat = -1;
    std::string termination;
    double seconds = 0;
    int movesPlayed[2] = {0, 0};
    // Findings of interest, one line each, also in the event log.
    std::vector<std::string> flagsWithMoves;  // flags of a player who had a legal move
    std::vector<std::string>
        flagsSitting;                     // of those, the ones after a sitting tell or a mate claim
    std::vector<std::string> mateClaims;  // engines saying they are mated
    std::vector<std::string> falseMates;  // claims not followed by a mate on that board
    std::vector<std::string> sorryTells;  // tells answered "Sorry"
    std::vector<std::string> complaints;  // engines refusing a command ("Illegal move", "Error")
    int tellsRelayed = 0;
};

struct MatchLogs {
    std::FILE* tells = nullptr;
    std::FILE* events = nullptr;
};

// Plays one game; seats per the rotation of its number. Writes the game file.
GameReport playGame(const MatchOptions& o, int number, MatchLogs& logs);
// Runs the whole match; returns the process exit status.
int runMatch(const MatchOptions& o);
// Which of the tells a seat got last (oldest first) its "Sorry" answer is about: the
// newest one that begins with the words quoted after "understand" (Marrowick answers
// "Sorry , I didn't understand Mate in" to "Mate in 3, give him no more pieces."), or
// the newest of all when none does (Sjeng quotes nothing). Two tells often arrive
// together, so the newest alone is often the wrong one.
std::string sorryContext(const std::vector<std::string>& recent, const std::string& answer);
// The summary table of a match so far.
std::string matchSummary(const MatchOptions& o, const std::vector<GameReport>& games);
