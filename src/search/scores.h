// Search scores: owns the fixed scores of the search and of those who read its results
// (the ends of the search window, the mate scores and their steps, the scores that stand
// in for a node without a searched move). Scores are in evaluation units (pawn = 100)
// from the side to move's view. The decisive score that the learning marks lives with
// the search reporter (kDecisiveScore).
#pragma once

// The ends of the search window: every score lies strictly between. A node whose last
// move left its own king in check returns kInfiniteScore, so its parent never takes the
// move; a node's best score starts at -kInfiniteScore, which is still there when no
// legal move was found.
constexpr int kInfiniteScore = 32000;
// A side to move that is mated scores -kMateScore (plus, in bughouse, what its opponent
// lacks in hand). On its way to the root a mated score comes kMateStep nearer to zero at
// every node of the losing side, so a mate in n moves scores mateScore(n): a nearer mate
// is worth more.
constexpr int kMateScore = 30000;
constexpr int kMateStep = 10;
constexpr int mateScore(int moves) { return kMateScore - moves * kMateStep; }
// Scores beyond this bound, either way, are mates.
constexpr int kMateBound = 20000;
// The moves to the mate a mate score stands for (at least 1), as the interfaces show it.
constexpr int mateMoves(int score) {
    const int distance = kMateScore - (score > 0 ? score : -score);
    const int moves = (distance + kMateStep - 1) / kMateStep;
    return moves < 1 ? 1 : moves;
}
// Bughouse: mated on the board, but a dropped piece could parry the check. Lost unless
// the partner sends one, so it stays inside the mate bound and takes no mate steps.
constexpr int kParryableMateScore = -18000;
// A shallow node whose side may not stand pat starts from this floor: only the good
// captures and checks it tries can lift it.
constexpr int kShallowFloorScore = -10000;
// The floor, or its negation one node up: a score no search has measured.
constexpr bool isShallowFloor(int score) {
    return score == kShallowFloorScore || score == -kShallowFloorScore;
}
// A root score at or below this is lost: a mate, a mate that only a drop could parry,
// or nothing found above the shallow floor.
constexpr int kLostScore = kShallowFloorScore;
// A score this far below another is well below it: the root's first move against the
// last iteration's second best, a pondered reply against the one before.
constexpr int kScoreDropMargin = 80;
