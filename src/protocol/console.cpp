// The xboard front end's polls: the complete lines of the console channel
// (platform/channel.h) run as commands, held back while the engine's own move is
// pending; the search's hooks; the end of the input as a last "quit".
#include "protocol/console.h"

#include "partner/partner.h"
#include "protocol/protocol.h"
#include "search/gameboard.h"
#include "search/search.h"
#include "search/worker.h"

std::int32_t ownMoveUnderWay = 0;

namespace {

// The waits wake this often even without input: the polls also test the clock and
// post the status line of analysis (every few seconds).
constexpr int kWaitSliceMs = 100;

void reportRefusedLine() {
    outputf(
        "Error (line too long): input lines hold at most %d characters; the line was "
        "ignored\n",
        kMaxLineChars);
}

// While the engine's own move is pending after "?" (or a partner's move tell, "force",
// a new game, "result"), the lines behind it wait: the interface must see the move
// before any answer to a later line. A sitting engine is not about to move, so it
// keeps reading.
bool inputHeld() {
    return ownMoveUnderWay && control.moveNow && !bughouseState.engineSitting &&
           !control.analyzeMode;
}

// The end of the input acts as a last line "quit", behind every complete line.
void quitIfInputEnded() {
    char line[kMaxLineChars + 2];
    if (inputEndsEngineNow() && nextInputLine(line, 0) == kInputEnded) handleCommand("quit");
}

// Steps 1 to 4 of the poll; true when a line was run.
bool pollSteps() {
    if (timeUp(searchWorker())) requestStop();
    if (control.analyzeMode && gameActive) postStatus(searchWorker());
    bool ran = false;
    char line[kMaxLineChars + 2];
    while (!inputHeld() && inputLineReady()) {
        ran = true;
        // The line is logged as it is taken; a refused one is reported instead.
        if (nextInputLine(line, 0) == kInputRefused) {
            reportRefusedLine();
            continue;
        }
        handleCommand(line);
    }
    quitIfInputEnded();
    return ran;
}

}  // namespace

// ---- Polls -----------------------------------------------------------------------------

bool pollInput() { return pollSteps(); }

void waitForInput() {
    while (!pollSteps()) {
        if (inputHeld()) return;  // nothing to wait for: the move comes first
        awaitInputLine(kWaitSliceMs);
    }
}

bool waitForInputFor(int timeoutMs) {
    if (pollSteps()) return true;
    if (inputHeld()) return false;
    awaitInputLine(timeoutMs);
    return pollSteps();
}

void searchPollInput() {
    insideSearchPoll = 1;
    pollSteps();
    insideSearchPoll = 0;
}

// A ponder search that searched through waits for the opponent's move while the game
// is still one to ponder in.
bool ponderWaits() {
    return sideToMove(gameBoard) != gameClock.engine && gameActive && !control.forceMode &&
           !control.analyzeMode;
}

void installXboardFrontEnd() {
    searchHooks = SearchHooks{searchPollInput, waitForInput, ponderWaits};
    searchReporter = xboardReporter;
    gameBoardHooks = GameBoardHooks{giveMove, gameEndStep};
}
