// The UCI session's own state and the parts its files share: the line runner with the
// command table (commands.cpp), the search with its hooks and the bestmove (go.cpp)
// and the reporter that prints the info lines (report.cpp).
#pragma once

#include <cstdint>

#include "platform/channel.h"
#include "search/reporter.h"
#include "uci/uci.h"

struct UciSession {
    bool searching = false;     // a "go" runs: the commands that change the game wait
    bool waitsForStop = false;  // "go infinite" or "go ponder": bestmove waits for stop
    bool ponderSearch = false;  // "go ponder" until "ponderhit"
    bool clocked = false;       // the go gave the side to move a clock or a move time
    bool stopped = false;       // "stop" arrived during this search
    bool inputEnded = false;    // the input ended during this search: bestmove, then exit
    bool noPosition = false;    // the last "position" gave none: "go" has nothing to search
    int multiPv = 1;            // the option MultiPV: the best lines a search reports
    // The clocks of the last go that gave them (wtime, btime), a minute each in a new
    // game, and the side to move of the last go.
    GameClock clock;
    // The last info line of this search: its depth, its node count and first move.
    int lastDepth = 0;
    std::int64_t lastLineNodes = -1;
    Move lastLineMove = kNoMove;
    std::int32_t settingsDepth = 0;   // the "sd" of the settings file, for go without depth
    std::int32_t lastProgressMs = 0;  // when the last progress lines were printed
    // A command that may not run during a search ends the search and waits here; the
    // lines behind it stay in the ring, in order.
    bool deferred = false;
    char deferredLine[kMaxWideLineChars + 2];
};
extern UciSession uci;

// Runs one line (the deferral above during a search).
void uciRunLine(const char* line);
// Takes and runs the waiting lines; waits up to timeoutMs for the first. End of the
// input ends the engine.
void uciRunInput(int timeoutMs);

void uciGo(const char* args);
void uciPonderhit();
void uciStop();
void uciInstallFrontEnd();  // the search's hooks and reporter, the game board's hooks
extern const SearchReporter uciReporter;
// An info line with the report's figures, and the table's fill after it unless that is
// below 0.
void uciInfo(const ThinkingReport& r, int hashfullPerMille);
void uciInfoString(const char* text);  // "info string TEXT"
// The fill of the table the search in use works with, per mille.
int uciHashfull();
// Where a long search stands, about once a second while it prints no line of its own:
// the root move it searches, and its figures.
void uciProgress();

// Copies the next blank-separated word (cut at wordSize - 1 characters) and returns
// the text after it; word is "" at the end of the text.
const char* uciNextWord(const char* text, char* word, int wordSize);
bool uciSameWord(const char* a, const char* b);  // letter case aside
