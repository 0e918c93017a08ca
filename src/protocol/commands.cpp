// The command interpreter's core: splitting a line into words, reading numbers, the
// dispatch table, and the four small operations through which commands steer a
// running search.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "partner/partner.h"
#include "protocol/protocol.h"
#include "search/search.h"
#include "search/strong/strong.h"

std::int32_t ponderOn = 1, partnerSet = 0, gameEndSent = 0, xboardMode = 0;
std::int32_t gameActive = 0;
std::int32_t insideSearchPoll = 0;

namespace {

struct CommandRow {
    const char* name;
    void (*handler)(const CommandLine&);
    std::int32_t* parameter;  // the value a parameter command sets
    bool prefix = false;      // the word only has to begin with the name
};

// Every command may arrive while a search runs: the search's input hook runs the
// interpreter at its nodes (and the sitting and pondering waits poll as well). The
// search only learns of a command through the flags it changes. Those that steer the
// running search:
//   stop it at once (requestStop): "variant", "reset", "setboard", "undo", "remove",
//     "force" in analysis, "exit" in analysis, a typed move, a partner's "go";
//   stop it and search again with fresh tables (restartSearch): "go";
//   stop it, stop sitting and move now: "?", "result", a partner's move tell, "force"
//     (whose move is then not played);
//   stop sitting only: a partner's "sitting", "frozen", "cancel";
//   give the running search more material: "holding" (bughouse);
//   change its weights from the next node on: the parameter commands and "sd" (the
//     strong search's helper threads stop first, see changesWeights);
//   change its time from the next time test on: "time", "level", "st".
// "hash" is the one command that must not act inside a search (the search holds
// pointers into the tables): there it is kept and carried out between moves.
// Everything else only changes state that the main loop reads after the search.
const CommandRow commandTable[] = {
    // The engine's original command set, in its order.
    {"", commandIgnore, nullptr},
    {"beep", commandIgnore, nullptr},
    {"random", commandIgnore, nullptr},
    {"bogus", commandIgnore, nullptr},
    {"draw", commandIgnore, nullptr},
    {"level", commandLevel, nullptr},
    {"zchall", commandIgnore, nullptr},
    {"name", commandIgnore, nullptr},
    {"set", commandIgnore, nullptr},
    {"iset", commandIgnore, nullptr},
    {"post", commandIgnore, nullptr},
    {"computer", commandIgnore, nullptr},
    {"protover", commandProtover, nullptr},
    {"xboard", commandXboard, nullptr},
    {"learn", commandLearn, nullptr},
    {"analyze", commandAnalyze, nullptr},
    {"hard", commandHard, nullptr},
    {"easy", commandEasy, nullptr},
    {"result", commandResult, nullptr, true},
    {"new", commandIgnore, nullptr},
    {"accept", commandIgnore, nullptr},
    {"variant", commandNewGame, nullptr},
    {"reset", commandNewGame, nullptr},
    {"partner", commandPartner, nullptr},
    {"?", commandMoveNow, nullptr},
    {"resign", commandResign, nullptr},
    {"personality", commandPersonality, nullptr},
    {"hash", commandHash, nullptr},
    {"tellics", commandTellics, nullptr},
    {"rating", commandRating, nullptr},
    {"sd", commandParameter, &personality.sd},
    {"nullreduct", commandParameter, &personality.nullreduct},
    {"capext", commandParameter, &personality.capext},
    {"checkext", commandParameter, &personality.checkext},
    {"forceext", commandParameter, &personality.forceext},
    {"qvalue", commandParameter, &pieceValue[kQueen]},
    {"rvalue", commandParameter, &pieceValue[kRook]},
    {"bvalue", commandParameter, &pieceValue[kBishop]},
    {"nvalue", commandParameter, &pieceValue[kKnight]},
    {"bcfactor", commandParameter, &personality.bcfactor},
    {"nkfactor", commandParameter, &personality.nkfactor},
    {"defactor", commandParameter, &personality.defactor},
    {"time", commandTime, nullptr},
    {"otim", commandOtim, nullptr},
    {"white", commandWhite, nullptr},
    {"black", commandBlack, nullptr},
    {"go", commandGo, nullptr},
    {"quit", commandQuit, nullptr},
    {"exit", commandExit, nullptr},
    {"undo", commandUndo, nullptr},
    {"remove", commandRemove, nullptr},
    {"force", commandForce, nullptr},
    {"holding", commandHolding, nullptr},
    {"ptell", commandPtell, nullptr},
    // What today's interfaces expect besides.
    {"ping", commandPing, nullptr},
    {"setboard", commandSetboard, nullptr},
    {"perft", commandPerft, nullptr},
    {"help", commandHelp, nullptr},
    {"partnerpieces", commandPartnerPieces, nullptr},
    {"search", commandSearch, nullptr},
    {"evaluation", commandEvaluation, nullptr},
    // Protocol-2 words the engine has no use for: accepted, never taken as moves.
    {"accepted", commandIgnore, nullptr},
    {"rejected", commandIgnore, nullptr},
    {"nopost", commandIgnore, nullptr},
    {"ics", commandIgnore, nullptr},
    {"hint", commandIgnore, nullptr},
    {"bk", commandIgnore, nullptr},
    {"pause", commandIgnore, nullptr},
    {"resume", commandIgnore, nullptr},
    {"memory", commandIgnore, nullptr},
    {"cores", commandCores, nullptr},
    {"egtpath", commandIgnore, nullptr},
    {"option", commandOption, nullptr},
    {"st", commandSt, nullptr},
    {"nps", commandIgnore, nullptr},
    // XBoard asks for a status update with "." every few seconds of analysis; read as
    // a move it was answered "Illegal move: .", which an interface may take as the
    // refusal of the move it sent last. The thinking lines already give the status.
    {".", commandIgnore, nullptr},
    // Anything else is a move: commandMove.
};

bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Copies the next word (at most kMaxLineChars characters, the longest a line holds)
// and returns the text after it.
const char* nextWord(const char* p, char* word) {
    while (isBlank(*p)) ++p;
    int n = 0;
    while (*p && !isBlank(*p)) {
        if (n < kMaxLineChars) word[n++] = *p;
        ++p;
    }
    word[n] = 0;
    return p;
}

// Commands that change what the strong search's helper threads read (the weights, the
// evaluation or search chosen, the parameters): inside a search the helpers stop before
// such a command runs, and the main worker searches on alone.
bool changesWeights(const CommandRow& row) {
    return row.parameter || row.handler == commandPersonality || row.handler == commandSearch ||
           row.handler == commandEvaluation || row.handler == commandOption;
}

bool matches(const CommandRow& row, const char* word) {
    if (row.prefix) return std::strncmp(word, row.name, std::strlen(row.name)) == 0;
    return std::strcmp(word, row.name) == 0;
}

}  // namespace

std::int64_t readWideNumber(const char* text) {
    // Far beyond any real argument, and still safe to scale (x 10 for clocks).
    constexpr std::int64_t kLimit = 1000000000000000;
    const char* p = text;
    while (isBlank(*p)) ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    std::int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)  // saturates instead of overflowing
        value = value < kLimit / 10 ? value * 10 + (*p - '0') : kLimit;
    return negative ? -value : value;
}

std::int32_t clampToInt32(std::int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return std::int32_t(value);
}

std::int32_t readNumber(const char* text) { return clampToInt32(readWideNumber(text)); }

void handleCommand(const char* line) {
    if (std::strlen(line) > std::size_t(kMaxLineChars)) {
        outputf("Error (line too long): a command line holds at most %d characters\n",
                kMaxLineChars);
        return;
    }
    CommandLine c;
    c.line = line;
    const char* p = nextWord(line, c.word[0]);
    c.rest = p;
    while (isBlank(*c.rest)) ++c.rest;
    p = nextWord(p, c.word[1]);
    nextWord(p, c.word[2]);
    for (const CommandRow& row : commandTable) {
        if (!matches(row, c.word[0])) continue;
        c.parameter = row.parameter;
        if (insideSearchPoll && changesWeights(row)) holdStrongHelpers();
        row.handler(c);
        return;
    }
    c.parameter = nullptr;
    commandMove(c);
}

void commandIgnore(const CommandLine&) {}

namespace {

// Words in rows of at most 78 characters, each row indented by two blanks.
void listCommands(bool ignored) {
    char row[96];
    int n = std::snprintf(row, sizeof row, " ");
    for (const CommandRow& r : commandTable) {
        if (r.name[0] == 0 || (r.handler == commandIgnore) != ignored) continue;
        const int length = int(std::strlen(r.name));
        if (n + 1 + length > 78) {
            outputf("%s\n", row);
            n = std::snprintf(row, sizeof row, " ");
        }
        n += std::snprintf(row + n, sizeof row - std::size_t(n), " %s", r.name);
    }
    outputf("%s\n", row);
}

}  // namespace

// The list comes from the dispatch table itself, so it names every command there is.
void commandHelp(const CommandLine&) {
    output("Commands (README.md, \"Command reference\", tells what each does):\n");
    listCommands(false);
    output("Accepted and ignored:\n");
    listCommands(true);
    output(
        "Any other first word is read as a move: e2e4, e7e8q, P@e4, Nf3, exd5, O-O.\n"
        "In bughouse the partner's tells come as \"ptell ...\" (\"ptell help\" lists them).\n");
}
