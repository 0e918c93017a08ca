// The strong evaluation's weight table and its names (the defaults are the tuner's,
// in default_weights.cpp).
#include "eval/strong/weights.h"

#include <cstdio>

namespace strongeval {

namespace {

// A letter's position is the piece type minus one, the same p - 1 offset the counts use inside a
// weight block, so the order must follow PieceType.
constexpr const char* kTypeNames = "PRNBQK";

// The longest name, "threat.hangingWaiting.P", has 23 characters and fills its slot with the
// terminator; snprintf would cut a longer one short. An entry no row names stays an empty string.
char names[kWeightCount][24];

// A count of 5 stops at the queen, for blocks without a king entry.
void nameRow(int start, int count, const char* row) {
    for (int i = 0; i < count; ++i)
        std::snprintf(names[start + i], sizeof names[0], "%s.%c", row, kTypeNames[i]);
}

bool buildNames() {
    nameRow(kBoardValue, 5, "board");
    nameRow(kHandValue, 5, "hand");
    // Files are folded, so f 3 stands for both d and e, and ranks count from the owner's side:
    // kFileTable + 2 * 4 + 3 becomes "file.N.3".
    for (int t = 0; t < 6; ++t) {
        for (int f = 0; f < 4; ++f)
            std::snprintf(names[kFileTable + t * 4 + f], sizeof names[0], "file.%c.%d",
                          kTypeNames[t], f);
        for (int r = 0; r < 8; ++r)
            std::snprintf(names[kRankTable + t * 8 + r], sizeof names[0], "rank.%c.%d",
                          kTypeNames[t], r);
    }
    // These blocks start at the rook, hence the t + 1 that skips the pawn's letter.
    for (int t = 0; t < 4; ++t) {
        std::snprintf(names[kMobility + t], sizeof names[0], "mobility.%c", kTypeNames[t + 1]);
        std::snprintf(names[kDangerAttackers + t], sizeof names[0], "danger.attackers.%c",
                      kTypeNames[t + 1]);
        std::snprintf(names[kDangerBoardCheck + t], sizeof names[0], "danger.boardCheck.%c",
                      kTypeNames[t + 1]);
    }
    // Squares run up a file before moving to the next: q 28 gives 28 / 8 = 3 and 28 % 8 = 4, so
    // "d5". The name is the owner's view; a black piece on d4 counts under it.
    for (int t = 0; t < 6; ++t)
        for (int q = 0; q < 64; ++q)
            std::snprintf(names[kSquareTable + t * 64 + q], sizeof names[0], "square.%c.%c%d",
                          kTypeNames[t], 'a' + q / 8, 1 + q % 8);
    nameRow(kThreatLesser, 5, "threat.lesser");
    nameRow(kThreatLesserWaiting, 5, "threat.lesserWaiting");
    nameRow(kThreatHanging, 5, "threat.hanging");
    nameRow(kThreatHangingWaiting, 5, "threat.hangingWaiting");
    nameRow(kDangerCheck, 5, "danger.check");
    nameRow(kDangerHand, 5, "danger.hand");
    // Each row carries its own index, so the order here is free, but a new single weight needs a
    // row to get a name.
    const struct {
        int index;
        const char* name;
    } single[] = {
        {kDropMobility, "dropMobility"},
        {kShelterMissing, "shelterMissing"},
        {kShelterAdvanced, "shelterAdvanced"},
        {kStormNear, "stormNear"},
        {kStormFar, "stormFar"},
        {kKingCentre, "kingCentre"},
        {kKingNearCentre, "kingNearCentre"},
        {kKingAdvanced, "kingAdvanced"},
        {kUndevelopedHeld, "undevelopedHeld"},
        {kUndeveloped, "undeveloped"},
        {kTempo, "tempo"},
        {kDangerBase, "danger.base"},
        {kDangerRingAttack, "danger.ringAttack"},
        {kDangerWeakSquare, "danger.weakSquare"},
        {kDangerDropRing, "danger.dropRing"},
        {kDangerDropNear, "danger.dropNear"},
        {kDangerShelter, "danger.shelter"},
        {kDangerNoDefence, "danger.noDefence"},
        {kDangerDefenceHand, "danger.defenceHand"},
        {kDangerPartner, "danger.partner"},
        {kForkKnight, "fork.N"},
        {kForkKnightWaiting, "forkWaiting.N"},
        {kForkPawn, "fork.P"},
        {kForkPawnWaiting, "forkWaiting.P"},
        {kDangerArriveRing, "danger.arriveRing"},
        {kDangerNoDefenceStill, "danger.noDefenceStill"},
        {kDangerDropMate, "danger.dropMate"},
        {kDangerParryHeld, "danger.parryHeld"},
        {kDangerParryArrive, "danger.parryArrive"},
        {kDangerParryNone, "danger.parryNone"},
    };
    for (const auto& s : single) std::snprintf(names[s.index], sizeof names[0], "%s", s.name);
    // The result exists so that a static's initialiser can run the function.
    return true;
}

}  // namespace

// A changeable copy of the defaults. The search's path reads a piece table built from it, so call
// refreshStrongTables after a change.
StrongWeights strongWeights = kDefaultStrongWeights;

const char* weightName(int index) {
    // The names are filled in once, on the first call, before the lookup below reads them.
    static const bool built = buildNames();
    (void)built;
    return index >= 0 && index < kWeightCount ? names[index] : "?";
}

}  // namespace strongeval
