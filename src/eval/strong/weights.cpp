// The strong evaluation's weight table: defaults and names.
#include "eval/strong/weights.h"

#include <cstdio>

namespace strongeval {

namespace {

constexpr const char* kTypeNames = "PRNBQK";

// Pieces in hand are worth a little more than on the board: they land where they are
// needed, with tempo.
constexpr StrongWeights makeDefaults() {
    StrongWeights d{};
    const int board[5] = {100, 330, 250, 260, 600};
    const int hand[5] = {115, 330, 270, 270, 620};
    for (int t = 0; t < 5; ++t) {
        d.w[kBoardValue + t] = board[t];
        d.w[kHandValue + t] = hand[t];
    }
    // Folded files and own ranks, by type (P R N B Q K).
    const int files[6][4] = {{-5, 0, 5, 10}, {-5, 0, 5, 5}, {-20, -5, 5, 10},
                             {-10, 0, 5, 5}, {-5, 0, 0, 0}, {10, 10, -10, -20}};
    const int ranks[6][8] = {
        {0, 0, 5, 10, 20, 35, 60, 0},    {0, 0, 0, 0, 5, 10, 20, 10},
        {-15, 0, 5, 10, 15, 15, 5, -10}, {-5, 5, 5, 5, 5, 0, 0, -10},
        {0, 0, 0, 0, 0, 0, -5, -10},     {0, -20, -40, -60, -70, -80, -80, -80}};
    for (int t = 0; t < 6; ++t) {
        for (int f = 0; f < 4; ++f) d.w[kFileTable + t * 4 + f] = files[t][f];
        for (int r = 0; r < 8; ++r) d.w[kRankTable + t * 8 + r] = ranks[t][r];
    }
    const int mobility[4] = {3, 4, 4, 2};
    for (int t = 0; t < 4; ++t) d.w[kMobility + t] = mobility[t];
    d.w[kDropMobility] = 2;
    d.w[kShelterMissing] = -15;
    d.w[kShelterAdvanced] = -8;
    d.w[kStormNear] = -10;
    d.w[kStormFar] = -5;
    d.w[kKingCentre] = -30;
    d.w[kKingNearCentre] = -15;
    d.w[kKingAdvanced] = -20;
    d.w[kUndevelopedHeld] = -15;
    d.w[kUndeveloped] = -5;
    d.w[kTempo] = 15;

    d.w[kDangerBase] = -40;
    d.w[kDangerRingAttack] = 12;
    d.w[kDangerWeakSquare] = 30;
    d.w[kDangerDropRing] = 25;
    d.w[kDangerDropNear] = 10;
    const int checks[5] = {30, 55, 60, 45, 70};
    const int held[5] = {8, 22, 20, 18, 40};
    for (int t = 0; t < 5; ++t) {
        d.w[kDangerCheck + t] = checks[t];
        d.w[kDangerHand + t] = held[t];
    }
    d.w[kDangerShelter] = 20;
    d.w[kDangerNoDefence] = 25;
    d.w[kDangerDefenceHand] = -10;
    d.w[kDangerPartner] = 20;
    return d;
}

char names[kWeightCount][24];

void nameRow(int start, int count, const char* row) {
    for (int i = 0; i < count; ++i)
        std::snprintf(names[start + i], sizeof names[0], "%s.%c", row, kTypeNames[i]);
}

bool buildNames() {
    nameRow(kBoardValue, 5, "board");
    nameRow(kHandValue, 5, "hand");
    for (int t = 0; t < 6; ++t) {
        for (int f = 0; f < 4; ++f)
            std::snprintf(names[kFileTable + t * 4 + f], sizeof names[0], "file.%c.%d",
                          kTypeNames[t], f);
        for (int r = 0; r < 8; ++r)
            std::snprintf(names[kRankTable + t * 8 + r], sizeof names[0], "rank.%c.%d",
                          kTypeNames[t], r);
    }
    for (int t = 0; t < 4; ++t)
        std::snprintf(names[kMobility + t], sizeof names[0], "mobility.%c", kTypeNames[t + 1]);
    nameRow(kDangerCheck, 5, "danger.check");
    nameRow(kDangerHand, 5, "danger.hand");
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
    };
    for (const auto& s : single) std::snprintf(names[s.index], sizeof names[0], "%s", s.name);
    return true;
}

}  // namespace

const StrongWeights kDefaultStrongWeights = makeDefaults();
StrongWeights strongWeights = kDefaultStrongWeights;

const char* weightName(int index) {
    static const bool built = buildNames();
    (void)built;
    return index >= 0 && index < kWeightCount ? names[index] : "?";
}

}  // namespace strongeval
