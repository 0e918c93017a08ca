// Server, partner and setting commands: learning, the partner's handle and tells,
// personality files, hash size, one-word server commands, ratings, the engine
// parameters and the bughouse holdings.
#include <cstdio>
#include <cstring>

#include "partner/partner.h"
#include "protocol/protocol.h"
#include "search/gameboard.h"
#include "search/search.h"
#include "search/strong/strong.h"
#include "search/worker.h"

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
    if (allocateTables(bytes) != 0 && allocateTables(kDefaultHashBytes) != 0) {
        // The search cannot run without tables.
        std::fputs("Not enough memory!\n", stderr);
        exitEngine(1);
    }
    // The strong search's table follows, at the classic tables' least where they refuse.
    const int strongMiB = mib < kDefaultStrongTableMiB ? kDefaultStrongTableMiB : int(mib);
    if (!setStrongTableMiB(strongMiB))
        outputf("Error (hash): not enough memory for a %d MiB strong table; it stays %d MiB\n",
                strongMiB, int(strongTableBytes() / 1048576));
}

PieceType holdingPiece(char c) {
    const PieceType t = charToPiece(c);
    return t == kKing ? kNone : t;  // kings are never in hand
}

}  // namespace

int allocateTables(std::uint32_t sizeBytes) {
    const int made = ttAllocate(sizeBytes);
    if (made == kTablesTooSmall)
        outputf("The transposition table size must be > %d bytes\n", int(kDefaultHashBytes));
    else if (made == kTablesNoMemory)
        output("Not enough memory to make the transposition tables\n");
    else
        outputf("Created %u byte transposition table and %d byte learn table.\n\n", ttEntries * 32u,
                kLearnEntries * 32);
    return made;
}

namespace {

int tellLearnFile(const LearnFileResult& r) {
    const char* path = r.path;
    const char* why = std::strerror(r.error);
    switch (r.outcome) {
        case kLearnFileDone:
            return 0;
        case kLearnFileCreated:
            output("Created empty learn file.\n\n");
            return 0;
        case kLearnNoTableToWrite:
            outputf("Error (learn file): there is no learn table to write; %s is kept\n", path);
            break;
        case kLearnCannotWrite:
            outputf("Error (learn file): cannot write %s (%s); the old file is kept\n", path, why);
            break;
        case kLearnNoTableToRead:
            outputf("Error (learn file): there is no learn table to read %s into\n", path);
            break;
        case kLearnNotRegularFile:
            outputf("Error (learn file): %s is not a regular file; it is not loaded\n", path);
            break;
        case kLearnWrongSize:
            outputf(
                "Error (learn file): %s holds %lld bytes, not %ld; it is not loaded and is kept "
                "as %s\n",
                path, r.size, kLearnFileBytes, r.damaged);
            break;
        case kLearnWrongSizeStays:
            outputf("Error (learn file): %s holds %lld bytes, not %ld; it is not loaded (%s)\n",
                    path, r.size, kLearnFileBytes, why);
            break;
        case kLearnUnreadable:
            outputf("Error (learn file): cannot read %s (%s); it is not loaded and is kept as %s\n",
                    path, why, r.damaged);
            break;
        case kLearnUnreadableStays:
            outputf("Error (learn file): cannot read %s (%s); it is not loaded\n", path, why);
            break;
        case kLearnPartlyRead:
            outputf("Error (learn file): reading %s failed (%s); only part of it is loaded\n", path,
                    why);
            break;
    }
    return -1;
}

}  // namespace

int loadLearnFile() { return tellLearnFile(learnFileLoad()); }
int saveLearnFile() { return tellLearnFile(learnFileSave()); }

void runPendingHash() {
    if (pendingHashMiB < 0) return;
    const std::int64_t mib = pendingHashMiB;
    pendingHashMiB = -1;
    resizeHash(mib);
}

// Only the first "learn" loads the file: what was learned since is in the tables (and
// saved after every learned result), and a reload would throw it away.
void commandLearn(const CommandLine&) {
    if (!control.learnOn) {
        control.learnOn = 1;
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
    control.ratingDifference = own - other;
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
        searchWorker().board.material = materialFromScratch(searchWorker().board);
    }
}

namespace {

// The hand term of the key for count pieces of one kind (counts 1 to count).
HashKey handTerm(Colour c, PieceType t, int count) {
    HashKey x = 0;
    for (int n = 1; n <= count && n < kHandKeyCounts; ++n) x ^= handKey[c][t][n];
    return x;
}

// A take-back restores the key its move saved, which holds the hands of that time. New
// holdings change every earlier position's hands by the same amount (a taken-back drop
// returns its piece to the hand as it is now), so the saved keys are corrected by the
// difference, walking back the way the take-backs would. The mover of each move is read
// from a scratch copy taken back move by move, as takeBack reads it: after a colour
// command two moves in a row may be one side's.
Board rekeyScratch;

void rekeyGameRecord(const std::int32_t before[2][7]) {
    int was[2][7], now[2][7];
    for (Colour c = kWhite; c <= kBlack; ++c)
        for (PieceType t = kPawn; t <= kQueen; ++t) {
            was[c][t] = before[c][t];
            now[c][t] = gameBoard.hand[c][t];
        }
    copyBoard(gameBoard, rekeyScratch);
    for (int n = historyIndex(gameBoard) - 1; n >= 1; --n) {
        const Move m = gameBoard.moveHistory[n];
        const Colour mover = colourOn(rekeyScratch, moveTo(m));
        rekeyScratch.sideToMove = opposite(mover);
        unmakeMove(rekeyScratch);
        if (moveFrom(m) == kDropFrom) {
            ++was[mover][movePiece(m)];
            ++now[mover][movePiece(m)];
        }
        HashKey delta = 0;
        for (Colour c = kWhite; c <= kBlack; ++c)
            for (PieceType t = kPawn; t <= kQueen; ++t)
                if (was[c][t] != now[c][t])
                    delta ^= handTerm(c, t, was[c][t]) ^ handTerm(c, t, now[c][t]);
        gameBoard.undo[n].savedHashKey ^= delta;
    }
}

}  // namespace

// Returns whether the game board's hands changed.
bool parseHolding(const char* text) {
    int count[2][7] = {};
    const char* p = text;
    for (Colour colour = kWhite; colour <= kBlack; ++colour) {
        p = std::strchr(p, '[');
        if (!p) return false;
        for (++p; *p != ']'; ++p) {
            const PieceType t = holdingPiece(*p);
            if (t == kNone) return false;  // a king, a blank or the end of the text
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
                return false;
            }
    std::int32_t before[2][7];
    std::memcpy(before, gameBoard.hand, sizeof before);
    for (Colour colour = kWhite; colour <= kBlack; ++colour)
        for (PieceType t = kPawn; t <= kQueen; ++t)
            setHandCount(gameBoard, colour, t, count[colour][t]);
    if (std::memcmp(before, gameBoard.hand, sizeof before) == 0) return false;
    rekeyGameRecord(before);
    return true;
}

// The running search keeps the hands it started with: a search whose board changed
// under it would unmake its moves into a position that never was. New hands instead
// end the engine's move decision's search, which starts again from the game board
// (where the opponent's expected pieces are added as before).
void commandHolding(const CommandLine& c) {
    if (isCrazyhouse(gameBoard)) return;
    char joined[2 * sizeof c.word[0]];
    std::snprintf(joined, sizeof joined, "%s%s", c.word[1], c.word[2]);
    // The side to move is the engine while it decides (or sits) on its move.
    const Colour mover = sideToMove(gameBoard);
    std::int32_t before[2][7];
    std::memcpy(before, gameBoard.hand, sizeof before);
    if (!parseHolding(joined)) return;
    bool gained = false, captured = false;
    for (Colour colour = kWhite; colour <= kBlack; ++colour)
        for (PieceType t = kPawn; t <= kQueen; ++t) {
            const bool more = handCount(gameBoard, colour, t) > before[colour][t];
            captured |= more;
            if (colour == mover) gained |= more;
        }
    // A piece that grew a hand was taken on the partner's board: it moves again.
    if (captured) bughouseState.partnerBoardStill = 0;
    handsChanged(gained);
}

void commandPtell(const CommandLine& c) {
    partnerSet = 1;
    if (partnerTell(c.rest) != -1) return;
    // Never answer an apology or an acknowledgement with another one.
    if (std::strstr(c.word[1], "Sorry") || std::strstr(c.word[1], "OK,")) return;
    outputf("tellics ptell Sorry , I didn't understand %s %s\n", c.word[1], c.word[2]);
}

// "partnerpieces on" (or "1", or nothing): bughouse games start expecting pieces from
// the partner, so that the engine asks its partner to sit when it is in trouble and
// tells it when it is fine again; "partnerpieces off" (or "0"): they start with the
// partner taken as sitting until it says "cancel". A running game keeps its state.
void commandPartnerPieces(const CommandLine& c) {
    const char* w = c.word[1];
    if (!w[0] || std::strcmp(w, "on") == 0 || std::strcmp(w, "1") == 0)
        bughouseState.partnerPiecesAtStart = 1;
    else if (std::strcmp(w, "off") == 0 || std::strcmp(w, "0") == 0)
        bughouseState.partnerPiecesAtStart = 0;
    else
        outputf("Error (partnerpieces): use on or off, not %s\n", w);
}
