// The one-line score breakdown of the thinking output, read from the engine's side.
#include <cstdio>

#include "eval/eval.h"
#include "movegen/movegen.h"

void evalBreakdown(Board& b, char* text, int textSize) {
    if (textSize <= 0) return;
    if (isMated(b)) {
        std::snprintf(text, std::size_t(textSize), "#");
        return;
    }
    const int sign = b.engineColour == kBlack ? -1 : 1;
    const int kw = -handFactor(b, kBlack) * kingDanger(b, kWhite);
    const int kb = handFactor(b, kWhite) * kingDanger(b, kBlack);
    std::snprintf(text, std::size_t(textSize), "(M: %+i D: %+i C: %+i KW: %+i KB: %+i )",
                  sign * b.material, sign * b.squareBonus, sign * boardControl(b), sign * kw,
                  sign * kb);
}
