// Capture ordering: the capture list sorted by exchange value, best first, with the
// end of the good captures and the best gain recorded for the threat test; the legal
// list with its captures so ordered; and the stable sort it shares with the root
// search and pondering.
#include "eval/eval.h"
#include "eval/params.h"

// Bubble sort, ended by the first pass that exchanges nothing: the lists are short,
// and equal scores keep their order (the generator's, or the last iteration's).
void sortByScore(Move* moves, int* scores, int n) {
    for (int end = n - 1; end > 0; --end) {
        bool swapped = false;
        for (int i = 0; i < end; ++i) {
            if (scores[i] < scores[i + 1]) {
                const int s = scores[i];
                scores[i] = scores[i + 1], scores[i + 1] = s;
                const Move m = moves[i];
                moves[i] = moves[i + 1], moves[i + 1] = m;
                swapped = true;
            }
        }
        if (!swapped) break;
    }
}

int orderCaptures(const Board& b, Move* list, int& bestGain) {
    int score[kMaxMoves];
    int n = 0;
    const Colour side = b.sideToMove;
    for (; n < kMaxMoves && isMove(list[n]); ++n) {
        const Move m = list[n];
        // A push promotion or an en-passant capture has no piece on its to-square.
        score[n] = b.pieceOn[moveTo(m)] ? staticExchange(b, side, m) : pieceValue[kKnight];
    }
    sortByScore(list, score, n);
    bestGain = n > 0 && score[0] > 0 ? score[0] : 0;
    int good = 0;
    while (good < n && score[good] >= goodCaptureMargin) ++good;
    return good;
}

int orderedLegalMoves(Board& b, Move* result, const PreferredSquares& preferred, int& bestGain) {
    // Each generator gets a full list of its own behind the previous one, as in legalMoves.
    Move scratch[3 * kMaxMoves];
    int n = generateCaptures(b, scratch);
    orderCaptures(b, scratch, bestGain);
    n += generateQuietMoves(b, scratch + n, preferred);
    n += generateUnderpromotions(b, scratch + n);
    return keepLegalMoves(b, scratch, n, result);
}

int orderedLegalMoves(Board& b, Move* result) {
    int gain;
    return orderedLegalMoves(b, result, kStartingPreferredSquares, gain);
}
