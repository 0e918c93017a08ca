// Capture ordering: the capture list sorted by exchange value, best first, with the
// end of the good captures and the best gain recorded for the threat test.
#include "eval/eval.h"
#include "eval/params.h"

int orderCaptures(Board& b, Move* list) {
    int score[kMaxMoves];
    int n = 0;
    const Colour side = b.sideToMove;
    for (; n < kMaxMoves && isMove(list[n]); ++n) {
        const Move m = list[n];
        // A push promotion or an en-passant capture has no piece on its to-square.
        score[n] = b.pieceOn[moveTo(m)] ? staticExchange(b, side, m) : pieceValue[kKnight];
    }
    // Stable bubble sort: equal scores keep the generator's order.
    for (int end = n - 1; end > 0; --end) {
        bool swapped = false;
        for (int i = 0; i < end; ++i) {
            if (score[i] < score[i + 1]) {
                const int s = score[i];
                score[i] = score[i + 1], score[i + 1] = s;
                const Move m = list[i];
                list[i] = list[i + 1], list[i + 1] = m;
                swapped = true;
            }
        }
        if (!swapped) break;
    }
    b.bestCaptureGain[b.historyIndex] = n > 0 && score[0] > 0 ? score[0] : 0;
    int good = 0;
    while (good < n && score[good] >= goodCaptureMargin) ++good;
    return good;
}
