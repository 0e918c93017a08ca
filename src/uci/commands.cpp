// The UCI session: the command table, the line runner with its deferral during a
// search, the identification and options, "ucinewgame", "setoption" and "quit".
#include <cstdio>
#include <cstring>

#include "eval/params.h"
#include "eval/strong/strong_eval.h"
#include "platform/version.h"
#include "position/board.h"
#include "search/control.h"
#include "search/gameboard.h"
#include "search/search.h"
#include "search/strong/strong.h"
#include "search/worker.h"
#include "uci/session.h"

UciSession uci;

namespace {

// The hash sizes of the engine's "hash" command: the tables need 16 MiB and their byte
// count must fit 32 bits.
constexpr int kMinHashMiB = int(kDefaultHashBytes / 1048576);
constexpr int kMaxHashMiB = 4095;
constexpr int kMiB = 1048576;
constexpr int kIdleWaitMs = 1000;  // the wait has nothing to test: only input ends it
constexpr int kWordChars = 128;

bool ponderOption = false;  // the interface decides when to ponder; kept for it

bool isBlankChar(char c) { return c == ' ' || c == '\t'; }

void commandUci(const char*) {
    outputf("id name Marrowick %s\n", kVersionLabel);
    output("id author the Marrowick developers\n");
    output("option name UCI_Variant type combo default crazyhouse var crazyhouse\n");
    outputf("option name Hash type spin default %d min %d max %d\n", kMinHashMiB, kMinHashMiB,
            kMaxHashMiB);
    output("option name Ponder type check default false\n");
    outputf("option name MultiPV type spin default 1 min 1 max %d\n", kMaxRankedLines);
    outputf("option name Search type combo default %s var classic var strong\n",
            searchKindName(searchKind));
    outputf("option name Evaluation type combo default %s var classic var strong\n",
            evaluationKindName(evaluationKind));
    outputf("option name Threads type spin default 1 min 1 max %d\n", strongMaxThreads());
    output("uciok\n");
}

void commandIsready(const char*) { output("readyok\n"); }

void newUciGame() {
    newGame(gameBoard);
    selectCrazyhouse(gameBoard);
    ttClear();
    historyReset(searchWorker());
    searchWorker().state.decisiveMoveNumber = 0;
    uci.clock = GameClock{};
}

void commandNewGame(const char*) { newUciGame(); }

// Makes tables of mib MiB, as the "hash" command does: without memory the default size,
// and without that the engine cannot search. The tables come in powers of two: a size
// between two is said.
void resizeClassicTables(int mib) {
    char text[96];
    if (ttAllocate(std::uint32_t(mib) * kMiB) == kTablesMade) {
        const unsigned made = unsigned(ttEntries * 32ull / kMiB);
        if (made == unsigned(mib)) return;
        std::snprintf(text, sizeof text, "Hash %d: the tables take %u MiB (a power of two)", mib,
                      made);
        uciInfoString(text);
        return;
    }
    std::snprintf(text, sizeof text, "no memory for a %d MiB hash; it is %d MiB", mib, kMinHashMiB);
    uciInfoString(text);
    if (ttAllocate(kDefaultHashBytes) != kTablesMade) {
        std::fputs("Not enough memory!\n", stderr);
        exitEngine(1);
    }
}

// The strong search's table takes the same power of two; without the memory it keeps the
// size it had.
void resizeHash(int mib) {
    resizeClassicTables(mib);
    if (setStrongTableMiB(mib)) return;
    char text[96];
    std::snprintf(text, sizeof text, "no memory for a %d MiB strong table; it stays %d MiB", mib,
                  int(strongTableBytes() / kMiB));
    uciInfoString(text);
}

// Adds word to the words in text (kWordChars bytes), a blank between; cut where it is full.
void appendWord(char* text, const char* word) {
    std::size_t n = std::strlen(text);
    if (n > 0 && n + 1 < std::size_t(kWordChars)) text[n++] = ' ';
    for (; *word && n + 1 < std::size_t(kWordChars); ++word) text[n++] = *word;
    text[n] = 0;
}

// "setoption name NAME [value VALUE]": the name may hold blanks, so it runs up to the
// word "value".
void commandSetoption(const char* args) {
    char word[kWordChars], name[kWordChars] = "", value[kWordChars] = "";
    const char* p = uciNextWord(args, word, sizeof word);
    if (!uciSameWord(word, "name")) {
        uciInfoString("setoption needs \"name NAME [value VALUE]\"");
        return;
    }
    bool inValue = false;
    for (p = uciNextWord(p, word, sizeof word); word[0]; p = uciNextWord(p, word, sizeof word)) {
        if (!inValue && uciSameWord(word, "value")) {
            inValue = true;
            continue;
        }
        appendWord(inValue ? value : name, word);
    }
    char text[kWordChars * 2 + 64];
    if (uciSameWord(name, "Hash")) {
        int mib = 0, end = 0;
        if (std::sscanf(value, "%d%n", &mib, &end) != 1 || value[end] != 0) {
            std::snprintf(text, sizeof text, "Hash needs a number of MiB, not \"%s\"", value);
        } else if (mib < kMinHashMiB || mib > kMaxHashMiB) {
            std::snprintf(text, sizeof text, "Hash takes %d to %d MiB; %d is refused", kMinHashMiB,
                          kMaxHashMiB, mib);
        } else {
            resizeHash(mib);
            return;
        }
    } else if (uciSameWord(name, "UCI_Variant")) {
        if (uciSameWord(value, "crazyhouse")) return;
        std::snprintf(text, sizeof text,
                      "UCI_Variant %s is not played: only crazyhouse (bughouse needs a partner)",
                      value);
    } else if (uciSameWord(name, "Ponder")) {
        if (uciSameWord(value, "true") || uciSameWord(value, "false")) {
            ponderOption = uciSameWord(value, "true");
            return;
        }
        std::snprintf(text, sizeof text, "Ponder is true or false, not \"%s\"", value);
    } else if (uciSameWord(name, "MultiPV")) {
        int lines = 0, end = 0;
        if (std::sscanf(value, "%d%n", &lines, &end) == 1 && value[end] == 0 && lines >= 1 &&
            lines <= kMaxRankedLines) {
            uci.multiPv = lines;
            return;
        }
        std::snprintf(text, sizeof text, "MultiPV takes 1 to %d, not \"%s\"", kMaxRankedLines,
                      value);
    } else if (uciSameWord(name, "Search")) {
        const SearchChoice choice = selectSearchKind(value);
        if (choice == SearchChoice::done) return;
        if (choice == SearchChoice::noMemory)
            std::snprintf(text, sizeof text, "no memory for the strong search; it stays classic");
        else
            std::snprintf(text, sizeof text, "Search is classic or strong, not \"%s\"", value);
    } else if (uciSameWord(name, "Evaluation")) {
        if (selectEvaluationKind(value)) return;
        std::snprintf(text, sizeof text, "Evaluation is classic or strong, not \"%s\"", value);
    } else if (uciSameWord(name, "Threads")) {
        int threads = 0, end = 0;
        if (std::sscanf(value, "%d%n", &threads, &end) == 1 && value[end] == 0 &&
            setStrongThreads(threads))
            return;
        std::snprintf(text, sizeof text, "Threads takes 1 to %d, not \"%s\"", strongMaxThreads(),
                      value);
    } else {
        std::snprintf(text, sizeof text, "no option \"%s\"", name);
    }
    uciInfoString(text);
}

void commandPosition(const char* args) {
    char why[320];
    uci.noPosition = uciPosition(args, why, sizeof why) == kPositionNone;
    for (char* line = std::strtok(why, "\n"); line; line = std::strtok(nullptr, "\n"))
        uciInfoString(line);
}

void commandQuit(const char*) { exitEngine(0); }
void commandIgnore(const char*) {}

struct UciCommand {
    const char* word;
    void (*run)(const char* args);
    bool duringSearch;  // runs inside the search's poll; the others wait for its end
};

const UciCommand kCommands[] = {
    {"uci", commandUci, false},
    {"isready", commandIsready, true},
    {"ucinewgame", commandNewGame, false},
    {"setoption", commandSetoption, false},
    {"position", commandPosition, false},
    {"go", uciGo, false},
    {"stop", [](const char*) { uciStop(); }, true},
    {"ponderhit", [](const char*) { uciPonderhit(); }, true},
    {"quit", commandQuit, true},
    {"debug", commandIgnore, true},
    {"register", commandIgnore, true},
};

}  // namespace

const char* uciNextWord(const char* p, char* word, int wordSize) {
    while (isBlankChar(*p)) ++p;
    int n = 0;
    for (; *p && !isBlankChar(*p); ++p)
        if (n < wordSize - 1) word[n++] = *p;
    word[n] = 0;
    return p;
}

bool uciSameWord(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if ((*a | 0x20) != (*b | 0x20)) return false;
    return *a == *b;
}

void uciInfoString(const char* text) { outputf("info string %s\n", text); }

void uciRunLine(const char* line) {
    char word[kWordChars];
    const char* args = uciNextWord(line, word, sizeof word);
    if (!word[0]) return;
    for (const UciCommand& c : kCommands) {
        if (std::strcmp(word, c.word) != 0) continue;
        if (uci.searching && !c.duringSearch) {
            // The interface should have sent "stop": the search ends as if it had.
            std::snprintf(uci.deferredLine, sizeof uci.deferredLine, "%s", line);
            uci.deferred = true;
            uciStop();
            return;
        }
        c.run(args);
        return;
    }
    char text[kWordChars + 32];
    std::snprintf(text, sizeof text, "unknown command \"%s\"", word);
    uciInfoString(text);
}

void uciRunInput(int timeoutMs) {
    // Not static: the search's poll runs this again while a "go" read from here runs.
    char line[kMaxWideLineChars + 2];
    for (int wait = timeoutMs; !uci.deferred && !uci.inputEnded; wait = 0) {
        switch (nextInputLine(line, wait)) {
            case kInputNone:
                return;
            case kInputRefused: {
                char text[96];
                std::snprintf(text, sizeof text, "a line holds at most %d characters; ignored",
                              kMaxWideLineChars);
                uciInfoString(text);
                break;
            }
            case kInputEnded:
                // A running search ends first, and its move goes out (uciGo exits then).
                if (!uci.searching) exitEngine(0);
                uci.inputEnded = true;
                uciStop();
                return;
            default:
                uciRunLine(line);
        }
    }
}

void runUci() {
    widenInputLines();
    uciInstallFrontEnd();
    uci.settingsDepth = personality.sd;
    control.forceMode = control.analyzeMode = 0;
    newUciGame();
    commandUci("");
    for (;;) {
        if (uci.deferred) {
            static char line[kMaxWideLineChars + 2];
            std::memcpy(line, uci.deferredLine, sizeof line);
            uci.deferred = false;
            uciRunLine(line);
            continue;
        }
        uciRunInput(kIdleWaitMs);
    }
}
