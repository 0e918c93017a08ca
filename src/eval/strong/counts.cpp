// The strong evaluation's counts: every feature it weighs, taken from the board's
// pieces, hands and incremental attack counts. Attack counts make "guarded twice" and
// "a safe drop square" one load each.
#include <algorithm>
#include <initializer_list>

#include "eval/strong/strong_eval.h"
#include "movegen/movegen.h"

namespace strongeval {

namespace {

constexpr Bitboard kUpperHalf = 0xF0F0F0F0F0F0F0F0ull;  // ranks 5-8
constexpr Bitboard kLowerHalf = ~kUpperHalf;
constexpr int kHandUnitCap = 6;     // danger units from one type in hand
constexpr int kDefenceHandCap = 4;  // the defender's pieces that help

inline int ownRank(Colour c, Square s) { return c == kWhite ? rankOf(s) : 7 - rankOf(s); }
inline int foldedFile(Square s) { return std::min(fileOf(s), 7 - fileOf(s)); }
inline Bitboard pieces(const Board& b, Colour c, PieceType t) {
    return b.typePieces[t] & b.colourPieces[c];
}

// A file is eight bits, so a step to the next rank on a neighbouring file is a shift by
// 9 or 7; pawns never stand on the far rank, whose step would wrap into the next file.
Bitboard pawnAttackSet(const Board& b, Colour c) {
    if (c == kWhite) {
        const Bitboard p = pieces(b, c, kPawn) & ~kRank8;
        return (p << 9) | (p >> 7);
    }
    const Bitboard p = pieces(b, c, kPawn) & ~kRank1;
    return (p >> 9) | (p << 7);
}

int handTotal(const Board& b, Colour c) {
    int n = 0;
    for (PieceType t = kPawn; t <= kQueen; ++t) n += b.hand[c][t];
    return n;
}

// The opponent may drop next to the king: it holds pieces, or in bughouse they may come.
bool handHeldAgainst(const Board& b, Colour c) {
    return !isCrazyhouse(b) || handTotal(b, opposite(c)) > 0;
}

template <class Sink>
void materialAndSquares(const Board& b, Colour c, int sign, Sink& t) {
    if constexpr (Sink::kPieceTable) {
        // The board values and square rows of every piece, summed once per weight table.
        for (PieceType p = kPawn; p <= kKing; ++p) {
            if (p != kKing) t.add(kHandValue + p - 1, sign * b.hand[c][p]);
            for (Bitboard s = pieces(b, c, p); s; s &= s - 1)
                t.linear += t.pieceTable->v[c][p][lowestSquare(s)];
        }
        return;
    }
    for (PieceType p = kPawn; p <= kKing; ++p) {
        const Bitboard set = pieces(b, c, p);
        if (p != kKing) {
            t.add(kBoardValue + p - 1, sign * popCount(set));
            t.add(kHandValue + p - 1, sign * b.hand[c][p]);
        }
        for (Bitboard s = set; s; s &= s - 1) {
            const Square q = lowestSquare(s);
            t.add(kFileTable + (p - 1) * 4 + foldedFile(q), sign);
            t.add(kRankTable + (p - 1) * 8 + ownRank(c, q), sign);
        }
    }
}

template <class Sink>
void mobility(const Board& b, Colour c, int sign, Sink& t) {
    const Bitboard allowed = ~b.colourPieces[c] & ~pawnAttackSet(b, opposite(c));
    for (PieceType p = kRook; p <= kQueen; ++p)
        for (Bitboard s = pieces(b, c, p); s; s &= s - 1)
            t.add(kMobility + p - kRook,
                  sign * popCount(attacksFrom(b, p, lowestSquare(s)) & allowed));
}

// Empty squares in the opponent's half where a dropped piece is not lost at once.
template <class Sink>
void dropMobility(const Board& b, Colour c, int sign, Sink& t) {
    if (b.hand[c][kRook] + b.hand[c][kKnight] + b.hand[c][kBishop] + b.hand[c][kQueen] == 0) return;
    const Colour o = opposite(c);
    int n = 0;
    for (Bitboard s = ~occupied(b) & (c == kWhite ? kUpperHalf : kLowerHalf); s; s &= s - 1) {
        const Square q = lowestSquare(s);
        n += b.attackCount[o][q] == 0 || b.attackCount[c][q] >= b.attackCount[o][q];
    }
    t.add(kDropMobility, sign * n);
}

// Shelter and storm on the king's file and the files beside it; returns the shelter
// files without an own pawn ahead of the king.
template <class Sink>
int shelterAndStorm(const Board& b, Colour c, int sign, Sink& t) {
    const Square k = b.kingSquare[c];
    const int kf = fileOf(k), kr = ownRank(c, k);
    int missing = 0;
    for (int f = std::max(0, kf - 1); f <= std::min(7, kf + 1); ++f) {
        const Bitboard file = Bitboard(0xFF) << (f * 8);
        int own = 8, enemy = 8;  // the nearest pawn ahead, as ranks ahead of the king
        for (Bitboard p = pieces(b, c, kPawn) & file; p; p &= p - 1) {
            const int d = ownRank(c, lowestSquare(p)) - kr;
            if (d > 0) own = std::min(own, d);
        }
        for (Bitboard p = pieces(b, opposite(c), kPawn) & file; p; p &= p - 1) {
            const int d = ownRank(c, lowestSquare(p)) - kr;
            if (d > 0) enemy = std::min(enemy, d);
        }
        if (own == 8) {
            ++missing;
            t.add(kShelterMissing, sign);
        } else if (own >= 3) {
            t.add(kShelterAdvanced, sign);
        }
        if (enemy <= 2)
            t.add(kStormNear, sign);
        else if (enemy == 3)
            t.add(kStormFar, sign);
    }
    return missing;
}

template <class Sink>
void kingPlaceAndDevelopment(const Board& b, Colour c, int sign, Sink& t) {
    const Square k = b.kingSquare[c];
    const bool held = handHeldAgainst(b, c);
    if (held) {
        const int f = foldedFile(k);
        if (f == 3) t.add(kKingCentre, sign);
        if (f == 2) t.add(kKingNearCentre, sign);
        t.add(kKingAdvanced, sign * std::max(0, ownRank(c, k) - 1));
    }
    // Knights on b and g, bishops on c and f of the first rank.
    const int home = c == kWhite ? 0 : 7;
    int idle = 0;
    for (int f : {1, 6}) idle += (pieces(b, c, kKnight) >> (f * 8 + home)) & 1;
    for (int f : {2, 5}) idle += (pieces(b, c, kBishop) >> (f * 8 + home)) & 1;
    t.add(held ? kUndevelopedHeld : kUndeveloped, sign * idle);
}

// The danger to c's king from what the opponent has on the board and in hand.
template <class Sink>
void kingDanger(const Board& b, Colour c, int missingShelter, Sink& t) {
    const Colour o = opposite(c);
    const Square k = b.kingSquare[c];
    const Bitboard ring = kingAttacks[k];
    const Bitboard empty = ~occupied(b);
    t.unit(c, kDangerBase, 1);
    int attacks = 0, weak = 0;
    Bitboard near = 0;
    for (Bitboard s = ring; s; s &= s - 1) {
        const Square q = lowestSquare(s);
        attacks += b.attackCount[o][q];
        weak += b.attackCount[o][q] > 0 && b.attackCount[c][q] <= 1;
        near |= kingAttacks[q];
    }
    near &= ~ring & ~squareBit[k];
    t.unit(c, kDangerRingAttack, attacks);
    t.unit(c, kDangerWeakSquare, weak);
    t.unit(c, kDangerShelter, missingShelter);
    const int defence = handTotal(b, c);
    t.unit(c, kDangerNoDefence, defence == 0);
    t.unit(c, kDangerDefenceHand, std::min(defence, kDefenceHandCap));
    t.unit(c, kDangerPartner, !isCrazyhouse(b));
    if (handTotal(b, o) == 0) return;
    int dropRing = 0, dropNear = 0;
    for (Bitboard s = ring & empty; s; s &= s - 1)
        dropRing += b.attackCount[c][lowestSquare(s)] < 2;
    for (Bitboard s = near & empty; s; s &= s - 1)
        dropNear += b.attackCount[c][lowestSquare(s)] < 2;
    t.unit(c, kDangerDropRing, dropRing);
    t.unit(c, kDangerDropNear, dropNear);
    for (PieceType p = kPawn; p <= kQueen; ++p) {
        if (b.hand[o][p] == 0) continue;
        t.unit(c, kDangerHand + p - 1, std::min(b.hand[o][p], kHandUnitCap));
        // A piece of type p on a square it would check from; the king's own pawn
        // captures name the squares an enemy pawn checks from.
        const Bitboard from =
            (p == kPawn ? pawnAttacks[c][k] & kPawnDropSquares : attacksFrom(b, p, k)) & empty;
        int safe = 0;
        for (Bitboard s = from; s; s &= s - 1) {
            const Square q = lowestSquare(s);
            const int guards = b.attackCount[c][q];
            safe +=
                guards == 0 || (guards == 1 && (ring & squareBit[q]) && b.attackCount[o][q] > 0);
        }
        t.unit(c, kDangerCheck + p - 1, safe);
    }
}

}  // namespace

namespace {

// The counts go into a sink: the trace records them, the score weighs them at once.
template <class Sink>
void countAll(const Board& b, Sink& t) {
    for (Colour c : {kWhite, kBlack}) {
        const int sign = c == kWhite ? 1 : -1;
        materialAndSquares(b, c, sign, t);
        mobility(b, c, sign, t);
        dropMobility(b, c, sign, t);
        const int missing = shelterAndStorm(b, c, sign, t);
        kingPlaceAndDevelopment(b, c, sign, t);
        kingDanger(b, c, missing, t);
    }
    t.add(kTempo, b.sideToMove == kWhite ? 1 : -1);
}

struct TraceSink {
    static constexpr bool kPieceTable = false;
    StrongTrace& trace;
    void add(int weight, int n) { trace.coef[weight] += n; }
    void unit(Colour king, int weight, int n) { trace.units[king][weight - kLinearCount] += n; }
};

struct ScoreSink {
    static constexpr bool kPieceTable = true;
    const std::int32_t* w;
    const PieceTable* pieceTable;
    int linear = 0;
    int units[2] = {0, 0};
    void add(int weight, int n) { linear += w[weight] * n; }
    void unit(Colour king, int weight, int n) { units[king] += w[weight] * n; }
};

}  // namespace

void traceCounts(const Board& b, StrongTrace& t) {
    for (auto& v : t.coef) v = 0;
    for (auto& side : t.units)
        for (auto& v : side) v = 0;
    TraceSink sink{t};
    countAll(b, sink);
}

void buildPieceTable(const StrongWeights& weights, PieceTable& table) {
    for (Colour c : {kWhite, kBlack})
        for (PieceType p = kPawn; p <= kKing; ++p)
            for (Square q = 0; q < 64; ++q) {
                const int v = (p == kKing ? 0 : weights.w[kBoardValue + p - 1]) +
                              weights.w[kFileTable + (p - 1) * 4 + foldedFile(q)] +
                              weights.w[kRankTable + (p - 1) * 8 + ownRank(c, q)];
                table.v[c][p][q] = c == kWhite ? v : -v;
            }
}

int scoreBoard(const Board& b, const StrongWeights& weights, const PieceTable& table) {
    ScoreSink sink{weights.w, &table};
    countAll(b, sink);
    return sink.linear - dangerCost(sink.units[kWhite]) + dangerCost(sink.units[kBlack]);
}

}  // namespace strongeval
