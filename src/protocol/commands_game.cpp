// Game control: new games, results and resignations, clocks and colours, go, force
// and analysis, undo and remove, the moves the interface types, quit and exit.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "movegen/movegen.h"
#include "partner/partner.h"
#include "protocol/protocol.h"
#include "search/gameboard.h"
#include "search/search.h"
#include "search/worker.h"

namespace {

// Set while a personality file chosen for a new game runs: a new game started from
// inside that file does not choose again (which would never end).
bool choosingPersonality = false;

void followSideToMoveInAnalysis() {
    if (control.analyzeMode) gameClock.engine = sideToMove(gameBoard);
}

// The file for the new game, with the parameters at their defaults for it to set.
const char* choosePersonality() {
    seedRandom(std::uint32_t(std::time(nullptr)));
    const int r = randomDraw();
    defaultPersonality();
    return personalityFiles[r % personalityCount];
}

void runPersonality(const char* name) {
    choosingPersonality = true;
    runSettingsFile(name);
    choosingPersonality = false;
}

void learnFromTheResult(const char* word) {
    if (control.ratingDifference > 500) control.ratingDifference = 500;
    if (control.ratingDifference < -500) control.ratingDifference = -500;
    const Colour engine = gameClock.engine;
    Colour winner;
    if (std::strcmp(word, "1-0") == 0)
        winner = kWhite;
    else if (std::strcmp(word, "0-1") == 0)
        winner = kBlack;
    else
        return;  // draws and unfinished games teach nothing
    const int amount = (engine == winner ? 120 : -120) - control.ratingDifference / 5;
    learnFromResult(gameBoard, engine, amount);
    saveLearnFile();  // at once: an engine that is killed later loses nothing
}

}  // namespace

void beginGame(bool bughouse) {
    ++gameBoardVersion;
    requestStop();
    newGame(gameBoard);
    gameClock = GameClock{};
    startGameTurn();
    ttClear();
    resetSearchFlags();
    gameActive = 1;
    gameEndSent = 0;
    selectVariant(gameBoard, bughouse ? kBughouse : kCrazyhouse);
    // A search stopped by the new game closes (its last line, its fallback move) under
    // the new game's rules. Only the variant follows: the slots stay those its moves
    // were made with, so that it unmakes them rightly; the next search copies anew.
    searchWorker().board.variant = gameBoard.variant;
    followSideToMoveInAnalysis();
}

// The hello line names the personality file and goes out whole before the file runs:
// the file's own replies would split it.
void commandNewGame(const CommandLine& c) {
    const char* personalityName =
        personalityCount > 0 && !choosingPersonality ? choosePersonality() : nullptr;
    const bool hello = xboardMode && !control.analyzeMode;
    outputf("%s%s%s%s \n", hello ? "tellics kibitz Hello from Marrowick " : "",
            hello ? kVersionLabel : "", personalityName ? " Personality: " : "",
            personalityName ? personalityName : "");
    if (personalityName) runPersonality(personalityName);
    beginGame(std::strcmp(c.word[1], "bughouse") == 0);
}

void commandXboard(const CommandLine&) { xboardMode = 1; }

void commandAnalyze(const CommandLine&) {
    control.forceMode = 0;
    control.analyzeMode = 1;
    // Analysis is of the side to move, from the first position on.
    followSideToMoveInAnalysis();
}

void commandHard(const CommandLine&) { ponderOn = 1; }
// An interface says "easy" to have the opponent's time left alone: a ponder search
// that is already running ends too.
void commandEasy(const CommandLine&) {
    ponderOn = 0;
    if (searchWorker().state.pondering) requestStop();
}

void commandResult(const CommandLine& c) {
    if (isCrazyhouse(gameBoard) && control.learnOn) learnFromTheResult(c.word[1]);
    resetSearchFlags();
    gameActive = 0;
}

void commandMoveNow(const CommandLine&) {
    stopSitting();
    requestStop();
    control.moveNow = 1;
}

void commandResign(const CommandLine&) {
    if (gameClock.engine == kWhite)
        output("1-0 {Black Resigns}\n");
    else
        output("0-1 {White Resigns}\n");
    gameActive = 0;
}

// Centiseconds from the interface; the product is kept within 32 bits.
void commandTime(const CommandLine& c) {
    gameClock.ms[gameClock.engine] = clampToInt32(readWideNumber(c.word[1]) * 10);
}

void commandOtim(const CommandLine& c) {
    gameClock.ms[opposite(gameClock.engine)] = clampToInt32(readWideNumber(c.word[1]) * 10);
}

std::int32_t readDuration(const char* text, std::int32_t unitMs) {
    constexpr double kLongest = 1e9;  // 11 days; keeps every sum within 32 bits
    double whole = 0, fraction = 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '-') return 0;
    if (*p == '+') ++p;
    auto readDigits = [&p](double& value) {
        for (; *p >= '0' && *p <= '9'; ++p)
            value = value < kLongest ? value * 10 + (*p - '0') : value;
        if (*p != '.') return;
        double scale = 0.1;
        for (++p; *p >= '0' && *p <= '9'; ++p, scale /= 10) value += (*p - '0') * scale;
    };
    readDigits(whole);
    double ms = whole * unitMs;
    if (*p == ':') {  // minutes:seconds
        ++p;
        readDigits(fraction);
        ms = whole * 60000 + fraction * 1000;
    }
    return ms < kLongest ? std::int32_t(ms + 0.5) : std::int32_t(kLongest);
}

// "level MPS BASE INC": MPS moves to each time control (0: the whole game), BASE
// minutes ("5") or minutes and seconds ("0:15") a session, INC seconds added after
// each move. A new time control replaces a fixed time per move, and both clocks start
// from BASE (interfaces send the clocks with "time" and "otim" as well).
void commandLevel(const CommandLine& c) {
    const std::int32_t mps = readNumber(c.word[1]);
    const std::int32_t base = readDuration(c.word[2], 60000);
    // The third argument is the third word after the command.
    char inc[kMaxLineChars + 2] = "";
    std::sscanf(c.rest, "%*s %*s %511s", inc);
    searchTime.movesPerSession = mps > 0 ? mps : 0;
    searchTime.incrementMs = readDuration(inc, 1000);
    searchTime.fixedMoveMs = 0;
    if (base > 0) {
        gameClock.ms[kWhite] = base;
        gameClock.ms[kBlack] = base;
    }
}

// "st N": N seconds for every move, the move included as the interface counts it;
// "st 0" ends it.
void commandSt(const CommandLine& c) { searchTime.fixedMoveMs = readDuration(c.word[1], 1000); }

namespace {

// "white" and "black": that colour is to move, the engine plays the other. The move
// record stays: a later take-back undoes the last move played (see takeBack). A side
// may not get the move while the other side's king stands in check, or its first move
// could take the king.
void setColours(Colour toMove) {
    if (checkCount(gameBoard, opposite(toMove)) != 0) {
        outputf("Error (illegal position): %s's king is in check, so %s cannot be to move\n",
                toMove == kWhite ? "Black" : "White", toMove == kWhite ? "White" : "Black");
        return;
    }
    ++gameBoardVersion;
    setSideToMove(gameBoard, toMove);
    gameClock.engine = opposite(toMove);
}

}  // namespace

void commandWhite(const CommandLine&) { setColours(kWhite); }

void commandBlack(const CommandLine&) { setColours(kBlack); }

void commandGo(const CommandLine&) {
    if (!gameActive) return;
    control.forceMode = 0;
    control.analyzeMode = 0;
    // "time" and "otim" name the engine's clock and its opponent's, whatever colour
    // either plays. Interfaces send them just before "go"; when "go" hands the engine
    // the other colour, the two clocks change hands with it, or the engine would
    // think on its opponent's time.
    const Colour before = gameClock.engine;
    gameClock.engine = sideToMove(gameBoard);
    if (gameClock.engine != before) {
        const std::int32_t own = gameClock.ms[before];
        gameClock.ms[before] = gameClock.ms[opposite(before)];
        gameClock.ms[opposite(before)] = own;
    }
    startGameTurn();
    restartSearch();
}

void commandQuit(const CommandLine&) {
    if (control.learnOn) saveLearnFile();
    exitEngine(0);
}

// In the protocol the interfaces speak today, "exit" leaves analysis.
void commandExit(const CommandLine& c) {
    if (control.analyzeMode)
        commandForce(c);
    else
        commandQuit(c);
}

void commandUndo(const CommandLine&) {
    if (takeBack(gameBoard) != 0) {
        output("Cannot undo move\n");
    } else {
        ++gameBoardVersion;
        startGameTurn();
    }
    requestStop();
    followSideToMoveInAnalysis();
}

void commandRemove(const CommandLine&) {
    if (historyIndex(gameBoard) < 3) {
        output("Cannot remove last move\n");
        return;
    }
    takeBack(gameBoard);
    takeBack(gameBoard);
    ++gameBoardVersion;
    startGameTurn();
    requestStop();
}

// The engine's own search (or its sitting) ends without another: in force mode its
// result is not played, so a new search would only burn the clock.
void commandForce(const CommandLine&) {
    control.forceMode = 1;
    if (gameActive) {
        if (control.analyzeMode)
            requestStop();
        else
            resetSearchFlags();
    }
    control.analyzeMode = 0;
}

void commandMove(const CommandLine& c) {
    if (!gameActive) {
        outputf("Illegal move: %s\n", c.line);
        return;
    }
    const Move m = textToMove(gameBoard, c.word[0]);
    if (!isMove(m) || !isLegalMove(gameBoard, m)) {
        outputf("Illegal move: %s\n", c.line);
        return;
    }
    if (sideToMove(gameBoard) == gameClock.engine && !control.forceMode && !control.analyzeMode)
        output("It is not your move\n");  // a line of its own, as every reply
    if (playGameMove(gameBoard, m, 0) != 0) {
        outputf("Tried to play illegal move: %s\n", c.line);
        return;
    }
    ++gameBoardVersion;
    requestStop();
    followSideToMoveInAnalysis();
}
