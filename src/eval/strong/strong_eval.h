// Strong evaluation: owns the evaluation the strong search calls, which knows the hand
// (pieces in hand valued apart from those on the board, safe drop checks, drop squares
// by the king, weak king-ring squares, shelter and storm, the king in the centre and
// undeveloped minors while the opponent holds pieces, drop mobility, square tables for
// every piece), its trace of each term's share, and the setting that lets the strong
// search call the classic evaluation instead (for measurement). The classic search
// always calls the classic evaluation.
#pragma once

#include "eval/strong/weights.h"
#include "position/board.h"

namespace strongeval {

// Every count the evaluation took from a board, with the score they make under the
// weights: the linear counts are White's minus Black's; the danger units are counted
// for each defending king. Both are indexed by weight (a linear weight's units and a
// danger weight's count stay zero).
struct StrongTrace {
    std::int32_t coef[kWeightCount];
    std::int32_t units[2][kWeightCount];
    std::int32_t danger[2];  // what each king's danger costs its owner (never below 0)
    std::int32_t score;      // from White's side
};

// The terms as shown, from White's side; they add up to the score.
enum TermGroup : int {
    kTermMaterial,
    kTermHand,
    kTermSquares,
    kTermMobility,
    kTermDropMobility,
    kTermShelter,
    kTermKingPlace,
    kTermDevelopment,
    kTermTempo,
    kTermThreats,
    kTermWhiteKing,
    kTermBlackKing,
    kTermCount
};
const char* termName(int group);
int termContribution(const StrongTrace& t, int group);

// The counts of b into t, without the score.
void traceCounts(const Board& b, StrongTrace& t);
// The score of counts under weights, from White's side (fills danger and score).
int scoreCounts(StrongTrace& t, const StrongWeights& weights);
// Danger units beyond this cost no more (bughouse hands are unbounded).
constexpr int kDangerCap = 1500;
// What a king's danger units cost its owner.
inline int dangerCost(int units) {
    units = units < 0 ? 0 : units > kDangerCap ? kDangerCap : units;
    return units * units / kDangerScale;
}
// Each piece's board value and square rows under one weight table, signed for White.
struct PieceTable {
    std::int32_t v[2][7][64];
};
void buildPieceTable(const StrongWeights& weights, PieceTable& table);
// The score of b under weights (and their piece table) from White's side, without a
// trace: the search's path, the same counts as traceCounts.
int scoreBoard(const Board& b, const StrongWeights& weights, const PieceTable& table);

}  // namespace strongeval

// The strong evaluation from the side to move, under strongWeights.
int strongEval(const Board& b);
// Called after strongWeights change: the search's path reads a table made from them.
void refreshStrongTables();
// The same from White's side, with every count and share in trace.
int strongEvalTraced(const Board& b, strongeval::StrongTrace& trace);

// Which evaluation the strong search calls: "classic" or "strong" (the default).
enum EvaluationKind : int { kClassicEvaluation = 0, kStrongEvaluation = 1 };
extern EvaluationKind evaluationKind;
bool selectEvaluationKind(const char* name);  // false for an unknown word (nothing changes)
const char* evaluationKindName(EvaluationKind kind);
// The evaluation the strong search calls, from the side to move.
int strongSearchEvaluation(const Board& b);
