// The engine's move decision: copy the game, search, and in bughouse decide whether to
// play, to sit (keep the turn and wait for pieces from the partner) or to ask the
// partner to sit; plus the check made while the opponent thinks.
//
// Every wait here is a wait for input (waitForInput), after which the flags the
// commands and tells changed are read again; nothing spins.
#include "movegen/movegen.h"
#include "movegen/notation.h"
#include "partner/partner.h"
#include "platform/platform.h"
#include "protocol/xboard.h"
#include "search/search.h"
#include "search/worker.h"

namespace {

// An opponent kept waiting this long on its move (ms) makes the engine ask its partner
// to sit.
constexpr double kOpponentWaitsMs = 10000;

bool deciding = false;      // a move decision runs (its searches and its waits)
bool waitingMated = false;  // ... and waits, mated, without a search
bool handsMoved = false;    // the game board's hands changed during this pass
bool piecesCame = false;    // ... and the side to move received a piece
// ... and the partner has let the engine move (go, a move, sitting or mated, cancel)
// since the last search that ended with a verdict: a word that came while the engine
// searched counts when the search ends, as if it had come then.
bool partnerLetGo = false;
// When the decision began (the interface's clock was read then): a search that starts
// later in the decision is allotted from what is left of that clock.
std::int32_t decisionStart = 0;

// The next search of this decision gets an allotment of its own, counted from now.
void freshAllotment() { startGameTurn(); }

// One search on a fresh copy of the game. In bughouse the opponent is expected to
// receive a pawn and a knight from its partner unless ours sits or said "go": that
// expectation lives only on the search board, set up here before the search starts.
void searchPass(Move& move, int& score) {
    static Board prepared;
    copyBoard(gameBoard, prepared);
    // The clock as it stands: the time this decision has spent is gone from it, so
    // the allotment and its ceiling are computed from what is left.
    GameClock clock = gameClock;
    const std::int32_t spent = std::int32_t(gameTurnStartMs) - decisionStart;
    if (spent > 0) {
        const std::int32_t left = gameClock.ms[clock.engine] - spent;
        clock.ms[clock.engine] = left > 0 ? left : 0;
    }
    bughouseState.partnerMove = kNoMove;
    handsMoved = piecesCame = false;
    if (!isCrazyhouse(gameBoard) && !bughouseState.partnerSitting && !bughouseState.partnerSaidGo) {
        const Colour opponent = opposite(prepared.sideToMove);
        addToHand(prepared, opponent, kPawn, true);
        addToHand(prepared, opponent, kKnight, true);
    }
    bughouseState.partnerSaidGo = 0;
    SearchLimits limits = interfaceLimits(prepared, clock);
    limits.turnStartMs = gameTurnStartMs;
    startSearch(searchWorker(), prepared, limits, move, score);
}

void announceSitting(Move move, int score) {
    char text[8];
    if (!moveToText(move, text)) output(kBadPieceComplaint);
    outputf(
        "tellics ptell sitting (%s%s). Tell me \"sitting\" if no stuff comes for me or \"go\" "
        "to make one move .\n",
        text, score > kMateBound ? " with mate" : "");
}

// Whether the decision still belongs to the game it started in.
bool stillOurs(std::int32_t version) {
    return gameActive && !control.forceMode && !control.analyzeMode &&
           gameBoardVersion == version && sideToMove(gameBoard) == gameClock.engine;
}

enum class MatedWaitEnd { play, searchAndPlay, redecide, leave };

// The engine is mated and sits: it waits until its partner (or the interface) lets it
// move, or pieces arrive that may save it. letGo: the partner let it move while it
// searched; that word, or a "?" that came then, ends the wait before it blocks.
MatedWaitEnd waitWhileMated(std::int32_t version, bool letGo) {
    waitingMated = true;
    MatedWaitEnd end;
    for (;;) {
        if (!letGo && !control.moveNow) waitForInput();
        letGo = letGo || partnerLetGo;
        partnerLetGo = false;
        if (!stillOurs(version)) {
            end = MatedWaitEnd::leave;
        } else if (control.moveNow || letGo || !bughouseState.engineSitting) {
            end = MatedWaitEnd::play;  // "?", or the partner's go, move, sitting, cancel
        } else if (piecesCame) {
            end = MatedWaitEnd::redecide;  // more for the opponent cannot save it
        } else if (control.searchAgain) {
            end = MatedWaitEnd::searchAndPlay;  // the interface's "go"
        } else {
            continue;
        }
        waitingMated = false;
        return end;
    }
}

}  // namespace

void handsChanged(bool engineGained) {
    if (!deciding) return;  // the next decision copies the new hands anyway
    handsMoved = true;
    piecesCame = piecesCame || engineGained;
    if (waitingMated) return;  // no search runs; the wait decides
    // Stopped even while sitting: the running search has the old hands. No report of
    // it is printed, and the decision searches again.
    searchWorker().stop = 1;
    control.searchAgain = 1;
}

void partnerLetsMove() {
    stopSitting();
    if (deciding) partnerLetGo = true;
}

void thinkAndMove(Move& move) {
    beginDecision(searchWorker());
    deciding = true;
    partnerLetGo = false;
    decisionStart = std::int32_t(gameTurnStartMs);
    const std::int32_t version = gameBoardVersion;
    bool matedTold = false;  // the mated tells went out during this decision
    // The no-move tell went out during this decision. It goes out again only after the
    // partner's "go" (a partner in its mated wait plays on when told sitting), never in
    // answer to a partner's bare sitting: one without a move of its own answers the
    // tell with the same tell, and the two would tell each other for ever.
    bool noMoveTold = false;
    bool mayWaitMated = true;  // cleared once the interface's "go" ended a mated wait
    int score = 0;
    for (;;) {
        const bool partnerSaidGo = bughouseState.partnerSaidGo;  // the search clears it
        searchPass(move, score);
        // New hands: a new search from the game board, and no verdict on the old one.
        // It has an allotment of its own: counted from the search's old start, it would
        // be spent at once, and the first iteration's move would be played.
        if (handsMoved && !control.moveNow && gameActive && !control.forceMode &&
            gameBoardVersion == version) {
            freshAllotment();
            continue;
        }
        // What the partner said during the search counts for this verdict only.
        const bool letGo = partnerLetGo;
        partnerLetGo = false;
        // Analysis and force mode play no move: they never sit and never tell.
        const bool talks = !isCrazyhouse(gameBoard) && !control.analyzeMode && !control.forceMode;
        bool decided = false;  // a wait ended by the partner or "?": play now
        if (!isCrazyhouse(gameBoard)) {
            const bool playable = isLegalMove(gameBoard, move);
            if (!playable) {
                // No move, or the game board changed under the search.
                if (talks && (!noMoveTold || partnerSaidGo)) {
                    announceSitting(move, score);
                    noMoveTold = true;
                }
                bughouseState.sitAnnounced = 1;
                waitForInput();
                control.searchAgain = 1;
                freshAllotment();
            }
            if (talks && score > -kMateBound && bughouseState.askedPartnerToSit) {
                output("tellics ptell go (I am ok)\n");
                bughouseState.askedPartnerToSit = bughouseState.partnerBoardStill = 0;
            }
            // A pass without a playable move is no verdict on the position: its score
            // is the -kInfiniteScore of an empty search, or belongs to another position.
            // Mated within nine moves, the engine sits and waits for pieces.
            if (talks && playable && score <= -mateScore(9)) {
                if (!bughouseState.engineSitting && mayWaitMated) {
                    if (!matedTold) {
                        output("tellics ptell sitting (I am mated)\ntellics ptell go\n");
                        matedTold = true;
                        bughouseState.partnerBoardStill = 0;
                    }
                    bughouseState.engineSitting = 1;
                    switch (waitWhileMated(version, letGo)) {
                        case MatedWaitEnd::play:
                            decided = true;
                            break;
                        case MatedWaitEnd::searchAndPlay:
                            // One fresh search, then the move: sitting again would
                            // ignore the interface.
                            stopSitting();
                            mayWaitMated = false;
                            continue;
                        case MatedWaitEnd::redecide:
                            // A full allotment for the new hands: the time of the
                            // search before the wait is long gone, and a search cut
                            // off after its first iteration would not see the mate
                            // that may still be there.
                            stopSitting();
                            freshAllotment();
                            continue;
                        case MatedWaitEnd::leave:
                            decided = true;
                            break;
                    }
                }
            } else if (talks && playable && score <= -kMateBound && !bughouseState.partnerSitting) {
                control.searchAgain = 1;
                freshAllotment();
                output("tellics ptell sit (I am in trouble)\n");
                bughouseState.partnerSitting = 1;
                bughouseState.askedPartnerToSit = 1;
            }
        }
        if (decided || !control.searchAgain) break;
        // Nothing to search for once the game is no longer the engine's to play.
        if (!gameActive || control.forceMode || gameBoardVersion != version) break;
        if (isLegalMove(gameBoard, bughouseState.partnerMove) || control.moveNow) break;
    }
    deciding = false;
    if (!isCrazyhouse(gameBoard)) {
        bughouseState.engineSitting = bughouseState.sitAnnounced = 0;
        if (bughouseState.askedPartnerToSit) bughouseState.partnerSitting = 0;
    }
    pollInput();
    historyAge(searchWorker());
}

void waitingCheck() {
    if (nowMs() - gameTurnStartMs >= kOpponentWaitsMs && !bughouseState.askedPartnerToSit &&
        !bughouseState.partnerSitting) {
        bughouseState.askedPartnerToSit = 1;
        output("tellics ptell sit (my opponent is waiting for something)\n");
    }
    // While no search runs the poll's time test must stop nothing (pondering comes next).
    clearAllotment(searchWorker());
}
