// Partner tells: the short words a bughouse partner sends (sitting, sit, go, flag,
// abort, cancel, greetings, help and moves), the flags they set, the replies, the
// greeting for a new partner and the help texts.
#include <strings.h>

#include "partner/partner.h"
#include "protocol/protocol.h"

namespace {

bool same(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

}  // namespace

void startSitting() {
    engineSitting = 1;
    output("tellics ptell sitting\n");
}

void takePartnerMove(Move m) {
    partnerMove = m;
    moveNow = 1;
    engineSitting = 0;
    sitAnnounced = 0;
    stopSearch = 1;
}

void partnerHelp(const char* w) {
    if (same(w, "intro")) {
        output(
            "tellics ptell Hi.  Thanks for being my partner.  Tell me \"help\" for the "
            "commands I understand and please visit ");
        output(kWebPage);
        output("\n");
    } else if (same(w, "sitting") || same(w, "frozen")) {
        output(
            "tellics ptell if you tell me that you are sitting I know that no stuff comes for "
            "me or my opponent. \n");
    } else if (same(w, "sit") || same(w, "go")) {
        output("tellics ptell sit means to sit, go means to stop sitting. \n");
    } else if (same(w, "flag")) {
        output(
            "tellics ptell Use flag to tell me to flag my opponent (I usally have autoflag on, "
            "but sometimes I forget).\n");
    } else if (same(w, "abort")) {
        output("tellics ptell Use abort to make me offer or accept an abort request\n");
    } else if (!w[0]) {
        output(
            "tellics ptell I understand the following commands:  sitting/frozen, sit, "
            "go/move, flag and abort. Also If you tell me a move then I'll play it. Tell me "
            "help <the command> for help on that command.\n");
    } else {
        outputf("tellics ptell Sorry I don't have help on %s\n", w);
    }
}

int partnerTell(const char* w1, const char* w2) {
    if (same(w1, "help")) {
        partnerHelp(w2);
        return 1;
    }
    // In a running crazyhouse game there is no partner to listen to.
    if (crazyhouseMode == 1 && gameActive) return 1;
    const Move m = textToMove(gameBoard, w1);
    if (isMove(m)) {  // tested for legality only when the move decision uses it
        takePartnerMove(m);
        return 0;
    }
    if (same(w1, "sitting") || same(w1, "frozen")) {
        partnerSitting = 1;
        stopSitting();
        return 0;
    }
    if (same(w1, "sit")) {
        startSitting();
        return 0;
    }
    if (same(w1, "go")) {
        partnerSaidGo = 1;
        stopSitting();
        requestStop();
        return 0;
    }
    if (same(w1, "flag")) {
        output("tellics flag\n");
        return 0;
    }
    if (same(w1, "cancel")) {
        partnerSitting = 0;
        engineSitting = 0;
        sitAnnounced = 0;
        return 0;
    }
    if (same(w1, "abort")) {
        output("tellics abort\n");
        return 0;
    }
    if (same(w1, "hi") || same(w1, "hello") || same(w1, "hiya") || same(w1, "hi!")) {
        output("tellics ptell hi!\n");
        return 1;
    }
    return -1;
}
