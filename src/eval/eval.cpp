// Static evaluation: material and square sums come ready from the board, board
// control is one pass over the central files' attack counts, and the danger around
// each king is scaled by what the opponent holds in hand, since any piece in hand can
// land next to the king.
#include "eval/eval.h"

#include <cstdint>

#include "eval/params.h"
#include "position/bughouse.h"

void buildSquareTables() { scaleSquareTables(personality.defactor); }

int boardControl(const Board& b) {
    int c = 0;
    for (Square s = 16; s < 56; ++s) c += b.attackCount[kWhite][s] - b.attackCount[kBlack][s];
    return personality.bcfactor * c;
}

int handFactor(const Board& b, Colour c) {
    // Wide sum: bughouse hands and piece values arrive from outside without bounds.
    std::int64_t h = 0;
    for (PieceType t = kPawn; t <= kQueen; ++t) h += std::int64_t(pieceValue[t]) * b.hand[c][t];
    std::int64_t f = h / 80 + 2;
    return f > 12 ? 12 : f < 2 ? 2 : int(f);
}

thread_local const BughouseState* evaluationBughouse = &bughouseState;

namespace {

// In bughouse a side without a rook, knight or pawn to drop is short of defence,
// unless the partner is waiting for pieces anyway or has sent them on their way.
bool handTermsOff(const Board& b) {
    return isCrazyhouse(b) || evaluationBughouse->partnerSitting ||
           evaluationBughouse->partnerSaidGo;
}

constexpr PieceType kShortTypes[3] = {kRook, kKnight, kPawn};

}  // namespace

int handShortage(const Board& b) {
    if (handTermsOff(b)) return 0;
    int v = 0;
    for (PieceType t : kShortTypes) {
        if (b.hand[kBlack][t] == 0) v += pieceValue[t];
        if (b.hand[kWhite][t] == 0) v -= pieceValue[t];
    }
    return v;
}

int opponentHandShortage(const Board& b) {
    if (handTermsOff(b)) return 0;
    const Colour o = opposite(b.sideToMove);
    int v = 0;
    for (PieceType t : kShortTypes)
        if (b.hand[o][t] == 0) v += pieceValue[t];
    return v;
}

namespace {

// The terms are composed here only, and inlined into eval, which the search calls at
// every node: a call and the record in memory cost eval about a nanosecond. The
// running sums are read after the calls, so they need not wait on the stack.
[[gnu::always_inline]] inline EvalTerms composeTerms(const Board& b) {
    EvalTerms t;
    t.control = boardControl(b);
    t.blackKing = handFactor(b, kWhite) * kingDanger(b, kBlack);
    t.whiteKing = -handFactor(b, kBlack) * kingDanger(b, kWhite);
    t.handShortage = handShortage(b);
    t.material = b.material;
    t.squares = b.squareBonus;
    return t;
}

}  // namespace

EvalTerms evalTerms(const Board& b) { return composeTerms(b); }

int eval(const Board& b) {
    const EvalTerms t = composeTerms(b);
    const int w = t.material + t.squares + t.control + t.whiteKing + t.blackKing + t.handShortage;
    return b.sideToMove == kWhite ? w : -w;
}
