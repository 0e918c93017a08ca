// Protocol module (the xboard front end): owns the command interpreter with its
// dispatch table, start-up and main loop, and the server, partner and setting commands.
// It includes what the rest of the front end is built from: its console channel and
// game end, and from below it the engine parameters, the mode and search-control
// flags, move notation, the platform layer and the output interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "eval/params.h"
#include "movegen/notation.h"
#include "platform/output.h"
#include "platform/platform.h"
#include "platform/version.h"
#include "position/board.h"
#include "position/bughouse.h"
#include "protocol/console.h"
#include "protocol/gameend.h"
#include "protocol/xboard.h"
#include "search/control.h"
#include "search/reporter.h"

// The ratings of the "rating" command.
constexpr std::int32_t kMinRating = 0, kMaxRating = 9999;

// ---- Command interpreter -----------------------------------------------------------
// The mode flags only the front end reads (the others are the search's control), and
// whether an xboard interface said so ("xboard"), which decides the forms of the output.
extern std::int32_t ponderOn, partnerSet, gameEndSent, xboardMode;
void handleCommand(const char* line);
// Numbers in arguments: decimal, optional sign, trailing characters ignored, 0 without
// digits; values beyond the type's range saturate (the wide reading at +-10^15).
std::int64_t readWideNumber(const char* text);
std::int32_t readNumber(const char* text);
std::int32_t clampToInt32(std::int64_t value);
void beginGame(bool bughouse);  // the new-game steps after the hello line

// A split command line and the handlers of the dispatch table (commands*.cpp).
struct CommandLine {
    const char* line;                 // the whole line as received
    const char* rest;                 // the text after the command word
    char word[3][kMaxLineChars + 2];  // command, first and second argument, "" if missing
    std::int32_t* parameter;          // the value a parameter command sets
};
void commandIgnore(const CommandLine& c);
void commandProtover(const CommandLine& c);
void commandXboard(const CommandLine& c);
void commandLearn(const CommandLine& c);
void commandAnalyze(const CommandLine& c);
void commandHard(const CommandLine& c);
void commandEasy(const CommandLine& c);
void commandResult(const CommandLine& c);
void commandNewGame(const CommandLine& c);
void commandPartner(const CommandLine& c);
void commandMoveNow(const CommandLine& c);
void commandResign(const CommandLine& c);
void commandPersonality(const CommandLine& c);
void commandHash(const CommandLine& c);
void commandTellics(const CommandLine& c);
void commandRating(const CommandLine& c);
void commandParameter(const CommandLine& c);
void commandTime(const CommandLine& c);
void commandOtim(const CommandLine& c);
void commandLevel(const CommandLine& c);
void commandSt(const CommandLine& c);
// A time as interfaces write it: "M", "M.m" or "M:SS" (minutes and seconds) in units
// of unitMs for the number before a colon; never below 0, at most 10^9 ms.
std::int32_t readDuration(const char* text, std::int32_t unitMs);
void commandWhite(const CommandLine& c);
void commandBlack(const CommandLine& c);
void commandGo(const CommandLine& c);
void commandQuit(const CommandLine& c);
void commandExit(const CommandLine& c);
void commandUndo(const CommandLine& c);
void commandRemove(const CommandLine& c);
void commandForce(const CommandLine& c);
void commandHolding(const CommandLine& c);
void commandPtell(const CommandLine& c);
void commandPartnerPieces(const CommandLine& c);
void commandSearch(const CommandLine& c);
void commandEvaluation(const CommandLine& c);
void commandOption(const CommandLine& c);
void commandCores(const CommandLine& c);
void commandPing(const CommandLine& c);
void commandSetboard(const CommandLine& c);
void commandPerft(const CommandLine& c);
void commandHelp(const CommandLine& c);
void commandMove(const CommandLine& c);

// ---- Server, partner and setting commands ---------------------------------------------
constexpr int kMaxPersonalityFiles = 10;
extern char partnerName[kMaxLineChars + 2];
extern char personalityFiles[kMaxPersonalityFiles][kMaxLineChars + 2];
extern int personalityCount;
// Sets the game board's hands from "[..][..]"; true when they changed.
bool parseHolding(const char* text);
void runPendingHash();  // a "hash" that arrived inside a search
// ttAllocate with its message: the sizes made, or why there are no tables.
int allocateTables(std::uint32_t sizeBytes);
// The learn file's load and save with their messages: "Created empty learn file.\n\n"
// when there was none, one line for a failure. Both return 0, or -1 after a failure.
int loadLearnFile();
int saveLearnFile();

// ---- Search reports (report.cpp) --------------------------------------------------------
// The search's reports printed as xboard thinking output and the console's lines; the
// console sets it as the search's reporter.
extern const SearchReporter xboardReporter;

// ---- Start-up, main loop and settings files -------------------------------------------
// Takes "-seed N" out of the arguments (anywhere, before any mode reads them) and keeps N
// as the seed of start-up's random draw; returns the argument count left.
int takeSeedArgument(int argc, char** argv);
// The log, the banner, the parameters and the tables, for either protocol (the program
// entry installs the front end's hooks after it); the settings file "mw-<version>.ini"
// runs after it (runSettings), once its replies can go where they belong.
void startUp();
void runSettings();
void runCommandLine(int argc, char** argv);
[[noreturn]] void mainLoop();
void runSettingsFile(const char* name);
