// Protocol module: owns the console channel and log, the platform layer under it
// (reader thread, lock, sleep, monotonic clock), the command interpreter with its
// mode and search-control flags, move notation, game end, start-up and main loop,
// the engine parameters and the server, partner and setting commands.
#pragma once

#include <cstdint>

#include "position/board.h"

constexpr const char* kVersionLabel = "5k.q.HollowMR.Brisk83";

// ---- Engine parameters (the personality) ------------------------------------------
extern std::int32_t pieceValue[7];
extern std::int32_t bcfactor, nkfactor, defactor;
extern std::int32_t capext, checkext, forceext, nullreduct, shallowPlies, sd;
void defaultPersonality();

// ---- Mode and search-control flags ------------------------------------------------
extern std::int32_t gameActive, forceMode, analyzeMode, xboardMode, ponderOn, learnOn;
extern std::int32_t partnerSet, crazyhouseMode, gameEndSent;
extern std::int32_t stopSearch, searchAgain, moveNow;
extern std::int32_t ratingDifference;  // the engine's rating minus its opponent's

// ---- Console channel ----------------------------------------------------------------
void output(const char* text);
void outputf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::int32_t nowMs();
bool pollInput();       // runs every complete waiting line; true when one ran
void waitForInput();    // polls without pause until a line has run
void searchPollInput(); // the search's hook: polls on every 20,002nd call

// ---- Command interpreter -----------------------------------------------------------
void handleCommand(const char* line);
void requestStop();       // stops a search unless the engine sits in its own move search
void restartSearch();     // stop, search again, clear the transposition table
void resetSearchFlags();  // stop sitting, stop and move now
void stopSitting();

// ---- Move notation --------------------------------------------------------------------
void moveToText(Move m, char* text);  // at least 6 bytes
void giveMove(Move m);
Move coordinateToMove(const Board& b, const char* text);
Move textToMove(Board& b, const char* text);
char pieceToChar(PieceType t);
PieceType charToPiece(char c);
char colorToChar(Colour c);

// ---- Game end ---------------------------------------------------------------------------
void announceResult(int kind);  // 0 white has mated, 1 black has mated
void gameEndStep(Board& b);      // after every move played on the game board
