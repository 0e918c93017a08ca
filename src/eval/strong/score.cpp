// The strong evaluation's score: the weighted counts, the king dangers, the shares of
// the trace, and the setting that chooses the evaluation of the strong search.
#include <cstring>
#include <initializer_list>

#include "eval/eval.h"
#include "eval/strong/strong_eval.h"

namespace strongeval {

namespace {

struct GroupRange {
    const char* name;
    int first, end;          // weights [first, end) of the linear counts
    int moreFirst, moreEnd;  // and [moreFirst, moreEnd), from the second linear block
};
constexpr GroupRange kGroups[kTermWhiteKing] = {
    {"material", kBoardValue, kHandValue, 0, 0},
    {"hand", kHandValue, kFileTable, 0, 0},
    {"squares", kFileTable, kMobility, kSquareTable, kThreatLesser},
    {"mobility", kMobility, kDropMobility, 0, 0},
    {"dropMobility", kDropMobility, kShelterMissing, 0, 0},
    {"shelter", kShelterMissing, kKingCentre, 0, 0},
    {"kingPlace", kKingCentre, kUndevelopedHeld, 0, 0},
    {"development", kUndevelopedHeld, kTempo, 0, 0},
    {"tempo", kTempo, kLinearCount, 0, 0},
    {"threats", kThreatLesser, kDangerAttackers, 0, 0},  // and the drop forks
};

}  // namespace

const char* termName(int group) {
    if (group == kTermWhiteKing) return "whiteKing";
    if (group == kTermBlackKing) return "blackKing";
    return group >= 0 && group < kTermWhiteKing ? kGroups[group].name : "?";
}

int termContribution(const StrongTrace& t, int group) {
    if (group == kTermWhiteKing) return -t.danger[kWhite];
    if (group == kTermBlackKing) return t.danger[kBlack];
    if (group < 0 || group >= kTermWhiteKing) return 0;
    const GroupRange& g = kGroups[group];
    int v = 0;
    for (int i = g.first; i < g.end; ++i) v += strongWeights.w[i] * t.coef[i];
    for (int i = g.moreFirst; i < g.moreEnd; ++i) v += strongWeights.w[i] * t.coef[i];
    return v;
}

int scoreCounts(StrongTrace& t, const StrongWeights& weights) {
    int linear = 0;
    for (int i = 0; i < kWeightCount; ++i) linear += weights.w[i] * t.coef[i];
    for (Colour c : {kWhite, kBlack}) {
        int units = 0;
        for (int i = 0; i < kWeightCount; ++i) units += weights.w[i] * t.units[c][i];
        t.danger[c] = dangerCost(units);
    }
    t.score = linear - t.danger[kWhite] + t.danger[kBlack];
    return t.score;
}

}  // namespace strongeval

int strongEvalTraced(const Board& b, strongeval::StrongTrace& trace) {
    strongeval::traceCounts(b, trace);
    return strongeval::scoreCounts(trace, strongeval::strongWeights);
}

namespace {

// Made from strongWeights at the first evaluation (they are set before any, at start-up).
strongeval::PieceTable& pieceTable() {
    static strongeval::PieceTable table = [] {
        strongeval::PieceTable t;
        strongeval::buildPieceTable(strongeval::strongWeights, t);
        return t;
    }();
    return table;
}

}  // namespace

void refreshStrongTables() { strongeval::buildPieceTable(strongeval::strongWeights, pieceTable()); }

int strongEval(const Board& b) {
    const int w = strongeval::scoreBoard(b, strongeval::strongWeights, pieceTable());
    return b.sideToMove == kWhite ? w : -w;
}

// The strong evaluation, measured stronger than the classic one inside the strong search,
// in self-play and against Fairy-Stockfish (docs/strength.md).
EvaluationKind evaluationKind = kStrongEvaluation;

bool selectEvaluationKind(const char* name) {
    if (std::strcmp(name, "classic") == 0)
        evaluationKind = kClassicEvaluation;
    else if (std::strcmp(name, "strong") == 0)
        evaluationKind = kStrongEvaluation;
    else
        return false;
    return true;
}

const char* evaluationKindName(EvaluationKind kind) {
    return kind == kClassicEvaluation ? "classic" : "strong";
}

int strongSearchEvaluation(const Board& b) {
    return evaluationKind == kStrongEvaluation ? strongEval(b) : eval(b);
}
