// Attack, step, line, path and king-zone tables, filled once by buildTables.
#include "position/board.h"

// Precomputes piece steps, line attacks and square-to-square relations, so that later code can
// look them up instead of walking the board. buildTables has to run before the lookups, since the
// tables hold zeros until then. Its order matters: squareBit and the step sets come first, because
// the pair tables and king zones are made from them. Line attacks are stored by square and 8-bit
// occupancy pattern. attackersOf and xrayThrough combine such sets with a board's pieces.
Bitboard squareBit[65];
// Filled for ranks where no pawn can stand too, because attackersOf reads it backwards: for a
// target on e8 it needs Black's entry for e8, which is d7 and f7.
Bitboard pawnAttacks[2][64];
Bitboard knightAttacks[64];
Bitboard kingAttacks[64];
Bitboard rookSteps[64];
Bitboard bishopSteps[64];
Bitboard fileAttacks[64][256];
Bitboard rankAttacks[64][256];
Bitboard diagAttacksA[64][256];
Bitboard diagAttacksB[64][256];
// kRook or kBishop when the two squares share a line, else 0. A knight's jump also gives 0,
// although pathTo is set for it.
std::int32_t slidingType[64][64];
Bitboard pathTo[64][64];
Bitboard beyond[64][64];
Bitboard kingZone[64][2];

namespace {

bool onBoard(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }
// Numbers run up each file: a1 is 0, a2 is 1, b1 is 8, and e4 is 4 * 8 + 3 = 35.
Square sq(int f, int r) { return f * 8 + r; }

// File and rank are tested separately, since a plain offset on the square number could wrap into
// the next file. From a1 the knight keeps only b3 and c2.
Bitboard stepSet(Square s, const int (*offsets)[2], int count) {
    Bitboard set = 0;
    for (int i = 0; i < count; ++i) {
        int f = fileOf(s) + offsets[i][0], r = rankOf(s) + offsets[i][1];
        if (onBoard(f, r)) set |= Bitboard(1) << sq(f, r);
    }
    return set;
}

// Walks from s in direction (df, dr), adding each square and stopping after the
// first one whose bit (bitOf(square)) is set in the line pattern.
template <typename BitOf>
Bitboard walkLine(Square s, int df, int dr, int pattern, BitOf bitOf) {
    Bitboard set = 0;
    for (int f = fileOf(s) + df, r = rankOf(s) + dr; onBoard(f, r); f += df, r += dr) {
        set |= Bitboard(1) << sq(f, r);
        // The blocker is already in the set, whatever its colour. The bit of s itself is not
        // tested, as the walk starts one step away.
        if (pattern >> bitOf(sq(f, r)) & 1) break;
    }
    return set;
}

constexpr int kKnightSteps[8][2] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2},
                                    {1, -2},  {1, 2},  {2, -1},  {2, 1}};
constexpr int kKingSteps[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                  {0, 1},   {1, -1}, {1, 0},  {1, 1}};
constexpr int kRookSteps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
constexpr int kBishopSteps[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
constexpr int kWhitePawn[2][2] = {{-1, 1}, {1, 1}};
constexpr int kBlackPawn[2][2] = {{-1, -1}, {1, -1}};

}  // namespace

void buildTables() {
    for (Square s = 0; s < 64; ++s) squareBit[s] = Bitboard(1) << s;
    // Index 64 yields an empty set. It needs its own line because shifting a 64-bit value by 64 is
    // undefined.
    squareBit[64] = 0;

    for (Square s = 0; s < 64; ++s) {
        pawnAttacks[kWhite][s] = stepSet(s, kWhitePawn, 2);
        pawnAttacks[kBlack][s] = stepSet(s, kBlackPawn, 2);
        rookSteps[s] = stepSet(s, kRookSteps, 4);
        bishopSteps[s] = stepSet(s, kBishopSteps, 4);
        knightAttacks[s] = stepSet(s, kKnightSteps, 8);
        kingAttacks[s] = stepSet(s, kKingSteps, 8);
    }

    // On a file the rank is the bit number: for a1 and p = 9 (a1 and a4 occupied) the walks give
    // a2, a3 and a4.
    auto fileBit = [](Square x) { return rankOf(x); };
    auto rankBit = [](Square x) { return fileOf(x); };
    for (Square s = 0; s < 64; ++s) {
        auto diagBitA = [s](Square x) { return diagIndexA[x] - diagShiftA[s]; };
        auto diagBitB = [s](Square x) { return diagIndexB[x] - diagShiftB[s]; };
        for (int p = 0; p < 256; ++p) {
            fileAttacks[s][p] = walkLine(s, 0, 1, p, fileBit) | walkLine(s, 0, -1, p, fileBit);
            rankAttacks[s][p] = walkLine(s, 1, 0, p, rankBit) | walkLine(s, -1, 0, p, rankBit);
            // file + rank constant: the a8-h1 direction
            diagAttacksA[s][p] = walkLine(s, 1, -1, p, diagBitA) | walkLine(s, -1, 1, p, diagBitA);
            // rank - file constant: the a1-h8 direction
            diagAttacksB[s][p] = walkLine(s, 1, 1, p, diagBitB) | walkLine(s, -1, -1, p, diagBitB);
        }
    }

    for (Square a = 0; a < 64; ++a) {
        for (Square b = 0; b < 64; ++b) {
            slidingType[a][b] = 0;
            pathTo[a][b] = 0;
            beyond[a][b] = 0;
            // Equal squares must be skipped: both step signs would be 0 and the loop filling
            // beyond would never leave the board.
            if (a == b) continue;
            int df = fileOf(b) - fileOf(a), dr = rankOf(b) - rankOf(a);
            if (knightAttacks[a] & squareBit[b]) pathTo[a][b] = squareBit[b];
            bool straight = df == 0 || dr == 0;
            bool diagonal = df == dr || df == -dr;
            if (!straight && !diagonal) continue;
            slidingType[a][b] = straight ? kRook : kBishop;
            int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
            int f = fileOf(a) + sf, r = rankOf(a) + sr;
            // Needs no board test, because b is known to lie on this line. From a1 to a4 the path
            // is a2, a3, a4, and beyond is a5 to a8.
            for (; sq(f, r) != b; f += sf, r += sr) pathTo[a][b] |= squareBit[sq(f, r)];
            pathTo[a][b] |= squareBit[b];
            for (f += sf, r += sr; onBoard(f, r); f += sf, r += sr)
                beyond[a][b] |= squareBit[sq(f, r)];
        }
    }

    for (Square s = 0; s < 64; ++s) {
        kingZone[s][kWhite] = kingAttacks[s] | (s + 1 <= 63 ? kingAttacks[s + 1] : 0);
        kingZone[s][kBlack] = kingAttacks[s] | (s - 1 >= 0 ? kingAttacks[s - 1] : 0);
    }
}

Bitboard contactSquares(PieceType t, Square s) {
    switch (t) {
        case kRook:
            return rookSteps[s];
        case kKnight:
            return knightAttacks[s];
        case kBishop:
            return bishopSteps[s];
        // The queen shares the king's eight steps; a pawn would get them too.
        default:
            return kingAttacks[s];
    }
}

Bitboard attackersOf(const Board& b, Square s) {
    const Bitboard* tp = b.typePieces;
    // Looks from the target outwards: White pawns attacking e4 stand on d3 or f3, just where a
    // Black pawn on e4 would attack. Both colours are returned, but kings are not included.
    Bitboard pawns = (tp[kPawn] & b.colourPieces[kWhite] & pawnAttacks[kBlack][s]) |
                     (tp[kPawn] & b.colourPieces[kBlack] & pawnAttacks[kWhite][s]);
    return pawns | (tp[kKnight] & knightAttacks[s]) |
           ((tp[kBishop] | tp[kQueen]) & bishopAttacksFrom(b, s)) |
           ((tp[kRook] | tp[kQueen]) & rookAttacksFrom(b, s));
}

Bitboard xrayThrough(const Board& b, Colour c, Square s) {
    // For a slider g that reaches s, the squares it would gain past s are the part of
    // s's own line (taken with s empty) that lies beyond s as seen from g.
    if (occupied(b) & squareBit[s]) return 0;  // the sliders' lines stop at s
    const Bitboard own = b.colourPieces[c];
    const Bitboard rq = (b.typePieces[kRook] | b.typePieces[kQueen]) & own;
    const Bitboard bq = (b.typePieces[kBishop] | b.typePieces[kQueen]) & own;
    Bitboard result = 0;
    const Bitboard lines[4] = {fileLine(b, s), rankLine(b, s), diagLineA(b, s), diagLineB(b, s)};
    for (int i = 0; i < 4; ++i) {
        // The first two lines pair with rooks and queens, the others with bishops and queens. With
        // a rook on a1, s on a4 and a piece on a6, beyond gives a5 to a8 and the line cuts that to
        // a5 and a6.
        for (Bitboard g = lines[i] & (i < 2 ? rq : bq); g; g &= g - 1)
            result |= beyond[lowestSquare(g)][s] & lines[i];
    }
    return result;
}
