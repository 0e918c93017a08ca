// The one-line score breakdown of the thinking output: the evaluation's terms, read
// from the engine's side (the bughouse hand shortage is not among the printed ones).
#include <cstdio>

#include "eval/eval.h"
#include "movegen/movegen.h"

void evalBreakdown(Board& b, Colour engine, char* text, int textSize) {
    if (textSize <= 0) return;
    if (isMated(b)) {
        std::snprintf(text, std::size_t(textSize), "#");
        return;
    }
    const int sign = engine == kBlack ? -1 : 1;
    const EvalTerms t = evalTerms(b);
    std::snprintf(text, std::size_t(textSize), "(M: %+i D: %+i C: %+i KW: %+i KB: %+i )",
                  sign * t.material, sign * t.squares, sign * t.control, sign * t.whiteKing,
                  sign * t.blackKing);
}
