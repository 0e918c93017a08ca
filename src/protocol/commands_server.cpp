// Server, partner and setting commands: learning, the partner's handle and tells,
// personality files, hash size, one-word server commands, ratings, the engine
// parameters and the bughouse holdings.
#include <cstdio>
#include <cstring>

#include "partner/partner.h"
#include "protocol/protocol.h"
#include "search/search.h"

char partnerName[kMaxLineChars + 2] = "";
char personalityFiles[kMaxPersonalityFiles][kMaxLineChars + 2];
int personalityCount = 0;

namespace {

constexpr std::int64_t kMaxHashMiB = 4095;  // the byte count must fit 32 bits
constexpr int kMaxHoldingPerType = 32;

std::int64_t pendingHashMiB = -1;  // a "hash" that arrived inside a search

void resizeHash(std::int64_t mib) {
    if (mib > kMaxHashMiB) {
        outputf("Error (hash too large): the tables take at most %d MiB; they are unchanged\n",
                int(kMaxHashMiB));
        return;
    }
    const std::uint32_t bytes = mib > 0 ? std::uint32_t(mib * 1048576) : 0;
    if (ttAllocate(bytes) != 0 && ttAllocate(kDefaultHashBytes) != 0) {
        // The search cannot run without tables.
        std::fputs("Not enough memory!\n", stderr);
        exitEngine(1);
    }
}

PieceType holdingPiece(char c) {
    const PieceType t = charToPiece(c);
    return t == kKing ? kNone : t;  // kings are never in hand
}

}  // namespace

void runPendingHash() {
    if (pendingHashMiB < 0) return;
    const std::int64_t mib = pendingHashMiB;
    pendingHashMiB = -1;
    resizeHash(mib);
}

// Only the first "learn" loads the file: what was learned since is in the tables (and
// saved after every learned result), and a reload would throw it away.
void commandLearn(const CommandLine&) {
    if (!learnOn) {
        learnOn = 1;
        loadLearnFile();
    }
    output("Learning is on.\n");
}

void commandPartner(const CommandLine& c) {
    if (!c.word[1][0]) {
        partnerName[0] = 0;
        partnerSet = 0;
        output("tellics set formula f4 && f2\n");
        return;
    }
    // Handles are compared as stored, so that a BEL-marked handle named again is
    // still the same partner.
    const char* name = c.word[1][0] == '\a' ? c.word[1] + 1 : c.word[1];
    if (std::strcmp(name, partnerName) == 0) return;
    std::snprintf(partnerName, sizeof partnerName, "%s", name);
    partnerSet = 1;
    partnerHelp("intro");
    output("tellics set formula f4 && f1 \n");
    output("tellics unseek\n");
}

void commandPersonality(const CommandLine& c) {
    const char* name = c.word[1];
    if (!name[0]) {
        output("Error (personality): the command needs a file name\n");
        return;
    }
    if (personalityCount == kMaxPersonalityFiles) {
        outputf("Error (too many personality files): at most %d are kept; %s is not added\n",
                kMaxPersonalityFiles, name);
        return;
    }
    output("found personality\n");
    std::snprintf(personalityFiles[personalityCount++], sizeof personalityFiles[0], "%s", name);
}

void commandHash(const CommandLine& c) {
    const std::int64_t mib = readWideNumber(c.word[1]);
    if (insideSearchPoll) {
        pendingHashMiB = mib < 0 ? 0 : mib;  // carried out by the main loop after the search
        return;
    }
    resizeHash(mib);
}

void commandTellics(const CommandLine& c) { outputf("\ntellics %s\n", c.word[1]); }

namespace {

// The number held in [minimum, maximum], with a message when it was outside.
std::int32_t numberInRange(const char* what, const char* text, std::int32_t minimum,
                           std::int32_t maximum) {
    const std::int64_t value = readWideNumber(text);
    if (value >= minimum && value <= maximum) return std::int32_t(value);
    const std::int32_t held = value < minimum ? minimum : maximum;
    outputf("Error (out of range): %s takes %d to %d; %lld is held at %d\n", what, minimum, maximum,
            static_cast<long long>(value), held);
    return held;
}

}  // namespace

void commandRating(const CommandLine& c) {
    const std::int32_t own = numberInRange("rating", c.word[1], kMinRating, kMaxRating);
    const std::int32_t other = numberInRange("rating", c.word[2], kMinRating, kMaxRating);
    ratingDifference = own - other;
}

void commandParameter(const CommandLine& c) {
    const ParameterRange* range = parameterRange(c.word[0]);
    *c.parameter = range ? numberInRange(range->name, c.word[1], range->minimum, range->maximum)
                         : readNumber(c.word[1]);
    // The boards' running material sums hold the old piece values: taken afresh, every
    // later make and unmake keeps them exact under the new ones (a running search's
    // board included).
    if (c.parameter >= pieceValue && c.parameter < pieceValue + 7) {
        gameBoard.material = materialFromScratch(gameBoard);
        searchBoard.material = materialFromScratch(searchBoard);
    }
}

void parseHolding(const char* text) {
    int count[2][7] = {};
    const char* p = text;
    for (Colour colour = kWhite; colour <= kBlack; ++colour) {
        p = std::strchr(p, '[');
        if (!p) return;
        for (++p; *p != ']'; ++p) {
            const PieceType t = holdingPiece(*p);
            if (t == kNone) return;  // a king, a blank or the end of the text
            ++count[colour][t];
        }
        ++p;
    }
    for (Colour colour = kWhite; colour <= kBlack; ++colour)
        for (PieceType t = kPawn; t <= kQueen; ++t)
            if (count[colour][t] > kMaxHoldingPerType) {
                outputf(
                    "Error (bad holding): at most %d pieces of one kind in a hand; the "
                    "holdings are unchanged\n",
                    kMaxHoldingPerType);
                return;
            }
    for (Colour colour = kWhite; colour <= kBlack; ++colour)
        for (PieceType t = kPawn; t <= kQueen; ++t)
            setHandCount(gameBoard, colour, t, count[colour][t]);
}

void commandHolding(const CommandLine& c) {
    if (crazyhouseMode == 1) return;
    char joined[2 * sizeof c.word[0]];
    std::snprintf(joined, sizeof joined, "%s%s", c.word[1], c.word[2]);
    parseHolding(joined);
    // The running search (if any) expects the opponent to be fed by its partner.
    const Colour other = opposite(sideToMove(gameBoard));
    addToHand(searchBoard, other, kPawn, true);
    addToHand(searchBoard, other, kKnight, true);
}

void commandPtell(const CommandLine& c) {
    partnerSet = 1;
    if (partnerTell(c.word[1], c.word[2]) != -1) return;
    // Never answer an apology or an acknowledgement with another one.
    if (std::strstr(c.word[1], "Sorry") || std::strstr(c.word[1], "OK,")) return;
    outputf("tellics ptell Sorry , I didn't understand %s %s\n", c.word[1], c.word[2]);
}
