// The engine's move decision: copy the game, search, and in bughouse decide whether to
// play, to sit (keep the turn and wait for pieces from the partner) or to ask the
// partner to sit; plus the check made while the opponent thinks.
#include "movegen/movegen.h"
#include "partner/partner.h"
#include "protocol/protocol.h"
#include "search/search.h"

namespace {

// One search on a fresh copy of the game. In bughouse the opponent is expected to
// receive a pawn and a knight from its partner unless ours sits or said "go".
void searchPass(Move& move, int& score) {
    copyBoard(gameBoard, searchBoard);
    partnerMove = kNoMove;
    if (!crazyhouseMode && !partnerSitting && !partnerSaidGo) {
        const Colour opponent = opposite(searchBoard.sideToMove);
        addToHand(searchBoard, opponent, kPawn, true);
        addToHand(searchBoard, opponent, kKnight, true);
    }
    moveNow = searchAgain = stopSearch = partnerSaidGo = 0;
    rootSearch(32, move, score);
}

void announceSitting(Move move, int score) {
    char text[8];
    moveToText(move, text);
    outputf(
        "tellics ptell sitting (%s%s). Tell me \"sitting\" if no stuff comes for me or \"go\" "
        "to make one move .\n",
        text, score > 20000 ? " with mate" : "");
}

}  // namespace

void thinkAndMove(Move& move) {
    overallSearches += searchNodes;
    overallQuiesces += quiesceNodes;
    pondering = 0;
    searchNodes = quiesceNodes = ttHits = ttFreshStores = 0;
    int score = 0;
    for (;;) {
        searchPass(move, score);
        bool skipRepeatTest = false;  // the mated wait ended with searchAgain set
        if (!crazyhouseMode) {
            const bool playable = isLegalMove(gameBoard, move);
            if (!playable) {
                // No move, or the game board changed under the search.
                if (!sitAnnounced) {
                    announceSitting(move, score);
                    sitAnnounced = 1;
                }
                waitForInput();
                searchAgain = 1;
                gameBoard.timeStamp = nowMs();
            }
            if (score > -20000 && askedPartnerToSit) {
                output("tellics ptell go (I am ok)\n");
                askedPartnerToSit = 0;
            }
            // A pass without a playable move is no verdict on the position: its score
            // is the -32000 of an empty search, or belongs to another position.
            if (playable && score <= -29910) {
                // In force mode the move will not be played: nothing to sit for.
                if (!engineSitting && !forceMode) {
                    output("tellics ptell sitting (I am mated)\ntellics ptell go\n");
                    engineSitting = 1;
                    for (;;) {
                        searchPollInput();
                        if (!engineSitting) break;
                        if (searchAgain) {
                            // "go" or "force": the next pass is a fresh decision, not
                            // a sitting search that only a partner tell could end.
                            stopSitting();
                            skipRepeatTest = true;
                            break;
                        }
                    }
                }
            } else if (playable && score <= -20000 && !partnerSitting) {
                searchAgain = 1;
                gameBoard.timeStamp = nowMs();
                output("tellics ptell sit (I am in trouble)\n");
                partnerSitting = 1;
                askedPartnerToSit = 1;
            }
        }
        if (!skipRepeatTest && !searchAgain) break;
        if (isLegalMove(gameBoard, partnerMove) || moveNow) break;
    }
    if (!crazyhouseMode) {
        engineSitting = sitAnnounced = 0;
        if (askedPartnerToSit) partnerSitting = 0;
    }
    pollInput();
    historyAge();
}

void waitingCheck() {
    timeAllotted = 10000;
    if (timeUp(gameBoard) && !askedPartnerToSit && !partnerSitting) {
        askedPartnerToSit = 1;
        output("tellics ptell sit (my opponent is waiting for something)\n");
    }
    timeAllotted = 100000000;
}
