// The strong evaluation's counts: every feature it weighs, taken from the board's
// pieces, hands and incremental attack counts. Attack counts make "guarded twice" and
// "a safe drop square" one load each.
#include <algorithm>
#include <initializer_list>
#if defined(__AVX2__)
#include <immintrin.h>
#endif

#include "eval/eval.h"
#include "eval/strong/strong_eval.h"
#include "movegen/movegen.h"
#include "position/bughouse.h"

namespace strongeval {

namespace {

constexpr Bitboard kUpperHalf = 0xF0F0F0F0F0F0F0F0ull;  // ranks 5-8
constexpr Bitboard kLowerHalf = ~kUpperHalf;
constexpr int kHandUnitCap = 6;     // danger units from one type in hand
constexpr int kDefenceHandCap = 4;  // the defender's pieces that help

inline int ownRank(Colour c, Square s) { return c == kWhite ? rankOf(s) : 7 - rankOf(s); }
inline int foldedFile(Square s) { return std::min(fileOf(s), 7 - fileOf(s)); }
// The square as its owner sees it: Black's ranks flipped (a rank is the low three bits).
inline int ownSquare(Colour c, Square s) { return c == kWhite ? s : s ^ 7; }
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

// The squares each colour attacks at all, at least twice, and at least as often as the
// other colour: one compare of the whole attack-count table each, so the king-danger
// and drop-square counts are a mask and a popcount instead of a loop over squares.
struct AttackMasks {
    Bitboard any[2], twice[2], atLeastOther[2];
};

// The squares where a > b - bias: bias 0 is a > b, 1 is a >= b, -1 is a > b + 1.
#if defined(__AVX512BW__)
Bitboard compareMask(const std::int16_t* a, const std::int16_t* b, int bias) {
    Bitboard m = 0;
    for (int half = 0; half < 2; ++half) {
        const __m512i x = _mm512_loadu_si512(a + 32 * half);
        const __m512i y =
            _mm512_sub_epi16(_mm512_loadu_si512(b + 32 * half), _mm512_set1_epi16(bias));
        m |= Bitboard(_mm512_cmpgt_epi16_mask(x, y)) << (32 * half);
    }
    return m;
}
#elif defined(__AVX2__)
Bitboard compareMask(const std::int16_t* a, const std::int16_t* b, int bias) {
    Bitboard m = 0;
    const __m256i by = _mm256_set1_epi16(std::int16_t(bias));
    for (int half = 0; half < 2; ++half) {
        __m256i gt[2];
        for (int i = 0; i < 2; ++i) {
            const int at = 32 * half + 16 * i;
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + at));
            const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + at));
            gt[i] = _mm256_cmpgt_epi16(x, _mm256_sub_epi16(y, by));
        }
        // The pack interleaves the 128-bit lanes; the permute puts the squares back in order.
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packs_epi16(gt[0], gt[1]), 0xD8);
        m |= Bitboard(std::uint32_t(_mm256_movemask_epi8(bytes))) << (32 * half);
    }
    return m;
}
#else
Bitboard compareMask(const std::int16_t* a, const std::int16_t* b, int bias) {
    Bitboard m = 0;
    for (int q = 0; q < 64; ++q) m |= Bitboard(a[q] > b[q] - bias) << q;
    return m;
}
#endif

AttackMasks attackMasks(const Board& b) {
    static constexpr std::int16_t kZero[64] = {};
    AttackMasks m;
    for (Colour c : {kWhite, kBlack}) {
        m.any[c] = compareMask(b.attackCount[c], kZero, 0);
        m.twice[c] = compareMask(b.attackCount[c], kZero, -1);
        m.atLeastOther[c] = compareMask(b.attackCount[c], b.attackCount[opposite(c)], 1);
    }
    return m;
}

int handTotal(const Board& b, Colour c) {
    int n = 0;
    for (PieceType t = kPawn; t <= kQueen; ++t) n += b.hand[c][t];
    return n;
}

// Bughouse: pieces may still reach this board's hands, unless the partner said its board
// stands still. The partner's state is read once per evaluation, from this thread's copy.
bool piecesMayArrive(const Board& b) {
    return !isCrazyhouse(b) && !evaluationBughouse->partnerBoardStill;
}

// The opponent may drop next to the king: it holds pieces, or in bughouse they may come.
bool handHeldAgainst(const Board& b, Colour c, bool arrive) {
    return arrive || handTotal(b, opposite(c)) > 0;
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
            t.add(kSquareTable + (p - 1) * 64 + ownSquare(c, q), sign);
        }
    }
}

// What one colour's pawns and pieces attack, by type, and how many of its pieces of each
// type (rook, knight, bishop, queen) attack the enemy king's ring.
struct PieceAttacks {
    Bitboard byType[7];
    int ringAttackers[4];
};

template <class Sink>
PieceAttacks mobility(const Board& b, Colour c, int sign, Sink& t) {
    PieceAttacks a{};
    a.byType[kPawn] = pawnAttackSet(b, c);
    const Bitboard allowed = ~b.colourPieces[c] & ~pawnAttackSet(b, opposite(c));
    const Bitboard enemyRing = kingAttacks[b.kingSquare[opposite(c)]];
    for (PieceType p = kRook; p <= kQueen; ++p)
        for (Bitboard s = pieces(b, c, p); s; s &= s - 1) {
            const Bitboard att = attacksFrom(b, p, lowestSquare(s));
            a.byType[p] |= att;
            a.ringAttackers[p - kRook] += (att & enemyRing) != 0;
            t.add(kMobility + p - kRook, sign * popCount(att & allowed));
        }
    return a;
}

// c's threats against the other side's pieces: those attacked by a lesser piece of c's
// and those attacked and not defended.
template <class Sink>
void threats(const Board& b, const AttackMasks& m, const PieceAttacks& a, Colour c, int sign,
             Sink& t) {
    const Colour o = opposite(c);
    const bool toMove = b.sideToMove == c;
    const int lesser = toMove ? kThreatLesser : kThreatLesserWaiting;
    const int hanging = toMove ? kThreatHanging : kThreatHangingWaiting;
    const Bitboard minors = a.byType[kPawn] | a.byType[kKnight] | a.byType[kBishop];
    const Bitboard byLesser[6] = {
        0, 0, minors, a.byType[kPawn], a.byType[kPawn], minors | a.byType[kRook]};
    const Bitboard undefended = m.any[c] & ~m.any[o];
    for (PieceType p = kPawn; p <= kQueen; ++p) {
        const Bitboard victims = pieces(b, o, p);
        if (p != kPawn) t.add(lesser + p - 1, sign * popCount(victims & byLesser[p]));
        t.add(hanging + p - 1, sign * popCount(victims & undefended));
    }
    if (b.hand[c][kKnight] == 0 && b.hand[c][kPawn] == 0) return;
    // The squares a drop would attack two targets from: the knight's are where two
    // targets' knight moves meet, the pawn's where two targets' own pawn captures (for
    // o) meet.
    const Bitboard dropSafe = ~occupied(b) & (~m.any[o] | m.atLeastOther[c]);
    if (b.hand[c][kKnight]) {
        Bitboard once = 0, twice = 0;
        const Bitboard targets = b.colourPieces[o] & ~b.typePieces[kPawn] & ~b.typePieces[kKnight];
        for (Bitboard s = targets; s; s &= s - 1) {
            const Bitboard from = knightAttacks[lowestSquare(s)];
            twice |= once & from;
            once |= from;
        }
        t.add(toMove ? kForkKnight : kForkKnightWaiting, sign * popCount(twice & dropSafe));
    }
    if (b.hand[c][kPawn]) {
        Bitboard once = 0, twice = 0;
        for (Bitboard s = b.colourPieces[o] & ~b.typePieces[kPawn]; s; s &= s - 1) {
            const Bitboard from = pawnAttacks[o][lowestSquare(s)];
            twice |= once & from;
            once |= from;
        }
        t.add(toMove ? kForkPawn : kForkPawnWaiting,
              sign * popCount(twice & dropSafe & kPawnDropSquares));
    }
}

// Empty squares in the opponent's half where a dropped piece is not lost at once.
// (Not attacked by the other side, or at least as often by this one: the second covers
// the first.)
template <class Sink>
void dropMobility(const Board& b, const AttackMasks& m, Colour c, int sign, Sink& t) {
    if (b.hand[c][kRook] + b.hand[c][kKnight] + b.hand[c][kBishop] + b.hand[c][kQueen] == 0) return;
    const Bitboard far = c == kWhite ? kUpperHalf : kLowerHalf;
    t.add(kDropMobility, sign * popCount(~occupied(b) & far & m.atLeastOther[c]));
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
void kingPlaceAndDevelopment(const Board& b, Colour c, bool arrive, int sign, Sink& t) {
    const Square k = b.kingSquare[c];
    const bool held = handHeldAgainst(b, c, arrive);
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

// Bughouse: safe drop checks (by type in the attacker's hand) against a king that has no
// flight once the checker stands (its reach and, for a slider, its line through the king
// are lost). Knight and pawn checks and checks from the ring cannot be blocked, and only
// the king would take the checker: mate. A check from further is met on the squares
// between, by a defender's piece that reaches one (the king aside), or by a drop: in hand,
// on its way from the partner's board, or none. (Pawn pushes onto the line are not seen,
// and pawns count as reaching the squares they attack.)
template <class Sink>
void dropParry(const Board& b, const AttackMasks& m, Colour c, const Bitboard checks[5],
               int defence, bool arrive, Sink& t) {
    const Colour o = opposite(c);
    const Square k = b.kingSquare[c];
    const Bitboard ring = kingAttacks[k];
    const Bitboard open = ring & ~b.colourPieces[c] & ~m.any[o];
    const Bitboard blockers = (m.any[c] & ~ring) | (m.twice[c] & ring);
    bool onlyADrop = false;
    for (PieceType p = kPawn; p <= kQueen; ++p)
        for (Bitboard s = checks[p - 1]; s; s &= s - 1) {
            const Square q = lowestSquare(s);
            const Bitboard reach = p == kPawn     ? pawnAttacks[o][q]
                                   : p == kKnight ? knightAttacks[q]
                                                  : attacksFrom(b, p, q) | lineThrough(q, k);
            if (open & ~reach) continue;
            const Bitboard between = pathTo[k][q] & ~squareBit[q];
            if (!between) {
                t.unit(c, kDangerDropMate, 1);
                return;
            }
            onlyADrop = onlyADrop || !(between & blockers);
        }
    if (!onlyADrop) return;
    t.unit(c, defence > 0 ? kDangerParryHeld : arrive ? kDangerParryArrive : kDangerParryNone, 1);
}

// The danger to c's king from what the opponent has on the board and in hand.
template <class Sink>
void kingDanger(const Board& b, const AttackMasks& m, const PieceAttacks& enemy, Colour c,
                int missingShelter, bool arrive, Sink& t) {
    const Colour o = opposite(c);
    const Square k = b.kingSquare[c];
    const Bitboard ring = kingAttacks[k];
    const Bitboard empty = ~occupied(b);
    t.unit(c, kDangerBase, 1);
    int attacks = 0;
    Bitboard near = 0;
    for (Bitboard s = ring; s; s &= s - 1) {
        const Square q = lowestSquare(s);
        attacks += b.attackCount[o][q];
        near |= kingAttacks[q];
    }
    near &= ~ring & ~squareBit[k];
    t.unit(c, kDangerRingAttack, attacks);
    t.unit(c, kDangerWeakSquare, popCount(ring & m.any[o] & ~m.twice[c]));
    t.unit(c, kDangerShelter, missingShelter);
    const int defence = handTotal(b, c);
    t.unit(c, kDangerNoDefence, defence == 0);
    t.unit(c, kDangerDefenceHand, std::min(defence, kDefenceHandCap));
    t.unit(c, kDangerPartner, arrive);
    const bool bughouse = !isCrazyhouse(b);
    if (bughouse && !arrive) t.unit(c, kDangerNoDefenceStill, defence == 0);
    // Check squares no defender covers, or only the king, on a ring square the attacker
    // backs.
    const Bitboard safe = ~m.any[c] | (m.any[c] & ~m.twice[c] & ring & m.any[o]);
    // A piece that moves in to check counts itself among the attackers of its square:
    // where the king alone defends, it needs another attacker behind it.
    const Bitboard safeMove = ~m.any[c] | (m.any[c] & ~m.twice[c] & ring & m.twice[o]);
    // The squares each type checks the king from, the king's own pawn captures naming
    // those of an enemy pawn.
    const Bitboard rookLines = rookAttacksFrom(b, k), bishopLines = bishopAttacksFrom(b, k);
    const Bitboard checkFrom[6] = {0,           pawnAttacks[c][k] & kPawnDropSquares,
                                   rookLines,   knightAttacks[k],
                                   bishopLines, rookLines | bishopLines};
    for (PieceType p = kRook; p <= kQueen; ++p) {
        t.unit(c, kDangerAttackers + p - kRook, enemy.ringAttackers[p - kRook]);
        const Bitboard checks = checkFrom[p] & enemy.byType[p] & ~b.colourPieces[o];
        t.unit(c, kDangerBoardCheck + p - kRook, popCount(checks & safeMove));
    }
    if (handTotal(b, o) == 0) {
        if (arrive) t.unit(c, kDangerArriveRing, popCount(ring & empty & ~m.twice[c]));
        return;
    }
    t.unit(c, kDangerDropRing, popCount(ring & empty & ~m.twice[c]));
    t.unit(c, kDangerDropNear, popCount(near & empty & ~m.twice[c]));
    Bitboard checks[5] = {0, 0, 0, 0, 0};
    for (PieceType p = kPawn; p <= kQueen; ++p) {
        if (b.hand[o][p] == 0) continue;
        t.unit(c, kDangerHand + p - 1, std::min(b.hand[o][p], kHandUnitCap));
        checks[p - 1] = checkFrom[p] & empty & safe;
        t.unit(c, kDangerCheck + p - 1, popCount(checks[p - 1]));
    }
    if (bughouse) dropParry(b, m, c, checks, defence, arrive, t);
}

}  // namespace

namespace {

// The counts go into a sink: the trace records them, the score weighs them at once.
template <class Sink>
void countAll(const Board& b, Sink& t) {
    const AttackMasks masks = attackMasks(b);
    PieceAttacks attacks[2];
    const bool arrive = piecesMayArrive(b);
    for (Colour c : {kWhite, kBlack}) {
        const int sign = c == kWhite ? 1 : -1;
        materialAndSquares(b, c, sign, t);
        attacks[c] = mobility(b, c, sign, t);
        dropMobility(b, masks, c, sign, t);
    }
    for (Colour c : {kWhite, kBlack}) {
        const int sign = c == kWhite ? 1 : -1;
        threats(b, masks, attacks[c], c, sign, t);
        const int missing = shelterAndStorm(b, c, sign, t);
        kingPlaceAndDevelopment(b, c, arrive, sign, t);
        kingDanger(b, masks, attacks[opposite(c)], c, missing, arrive, t);
    }
    t.add(kTempo, b.sideToMove == kWhite ? 1 : -1);
}

struct TraceSink {
    static constexpr bool kPieceTable = false;
    StrongTrace& trace;
    void add(int weight, int n) { trace.coef[weight] += n; }
    void unit(Colour king, int weight, int n) { trace.units[king][weight] += n; }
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
                              weights.w[kRankTable + (p - 1) * 8 + ownRank(c, q)] +
                              weights.w[kSquareTable + (p - 1) * 64 + ownSquare(c, q)];
                table.v[c][p][q] = c == kWhite ? v : -v;
            }
}

int scoreBoard(const Board& b, const StrongWeights& weights, const PieceTable& table) {
    ScoreSink sink{weights.w, &table};
    countAll(b, sink);
    return sink.linear - dangerCost(sink.units[kWhite]) + dangerCost(sink.units[kBlack]);
}

}  // namespace strongeval
