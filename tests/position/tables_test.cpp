/*
 * Compares the precomputed attack and geometry tables, and the lookups built on them, with square
 * sets written out by hand or found by walking the board. The fixture initialises the engine
 * before each test, because the tables are global. Tests that need pieces load a FEN into the
 * shared gameBoard first.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "support.h"

namespace {

Bitboard squares(std::initializer_list<const char*> names) {
    Bitboard b = 0;
    for (const char* n : names) b |= squareBit[sq(n)];
    return b;
}

class Tables : public ::testing::Test {
   protected:
    void SetUp() override { initEngineForTests(); }
};

TEST_F(Tables, LineTablesStopAtTheFirstBlockerAndIncludeIt) {
    EXPECT_EQ(fileAttacks[sq("a1")][0], squares({"a2", "a3", "a4", "a5", "a6", "a7", "a8"}));
    // The index is the occupancy of the line, one bit per square: bit 3 is a4, so the ray ends
    // there. Below, bits 1 and 6 are the b and g files.
    EXPECT_EQ(fileAttacks[sq("a1")][1 << 3], squares({"a2", "a3", "a4"}));
    EXPECT_EQ(rankAttacks[sq("d4")][(1 << 1) | (1 << 6)], squares({"b4", "c4", "e4", "f4", "g4"}));
}

TEST_F(Tables, RookAttacksIncludeOwnPiecesAsBlockers) {
    Board& b = gameBoard;
    setUpFen(b, "4k3/8/8/8/8/8/4P3/4RB1K[] w - - 0 1");
    EXPECT_EQ(attacksFrom(b, kRook, sq("e1")), squares({"e2", "f1", "d1", "c1", "b1", "a1"}));
}

TEST_F(Tables, DiagonalLookupsMatchAWalkOnEveryOccupancy) {
    // Queen attacks from the board's rotated views agree with a plain walk.
    Board& b = gameBoard;
    setUpFen(b, "r3k2r/1p1q1pb1/2n1pnp1/3pN3/1p1PP3/2N2Q1p/PPPBBPPP/R3K2R[] w KQkq - 0 1");
    for (Square s = 0; s < 64; ++s) {
        Bitboard expect = 0;
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                // A zero step would never leave the square, and on an empty one the inner loop
                // would not end.
                if (!df && !dr) continue;
                for (int f = fileOf(s) + df, r = rankOf(s) + dr; f >= 0 && f < 8 && r >= 0 && r < 8;
                     f += df, r += dr) {
                    // Squares are numbered file * 8 + rank, so e2 is 4 * 8 + 1 = 33. The square is
                    // added before the occupancy test, which keeps the blocker in the set.
                    expect |= squareBit[f * 8 + r];
                    if (occupied(b) & squareBit[f * 8 + r]) break;
                }
            }
        EXPECT_EQ(attacksFrom(b, kQueen, s), expect) << "square " << s;
    }
}

TEST_F(Tables, PathBeyondAndSlidingType) {
    // A path leaves out its start and includes its target. A knight's jump has only the target,
    // and squares joined by neither a line nor a jump give an empty set.
    EXPECT_EQ(pathTo[sq("e1")][sq("e8")], squares({"e2", "e3", "e4", "e5", "e6", "e7", "e8"}));
    EXPECT_EQ(pathTo[sq("e1")][sq("f3")], squares({"f3"}));
    EXPECT_EQ(pathTo[sq("e1")][sq("f4")], 0u);
    EXPECT_EQ(beyond[sq("a1")][sq("c3")], squares({"d4", "e5", "f6", "g7", "h8"}));
    EXPECT_EQ(slidingType[sq("a1")][sq("h8")], kBishop);
    EXPECT_EQ(slidingType[sq("a1")][sq("a8")], kRook);
    EXPECT_EQ(slidingType[sq("a1")][sq("b3")], 0);
    EXPECT_EQ(slidingType[sq("a1")][sq("a1")], 0);
}

TEST_F(Tables, KingZonesReachTheSquareInFront) {
    EXPECT_EQ(kingZone[sq("e1")][kWhite],
              squares({"d1", "d2", "d3", "e1", "e2", "e3", "f1", "f2", "f3"}));
    EXPECT_EQ(kingZone[sq("e8")][kBlack],
              squares({"d6", "d7", "d8", "e6", "e7", "e8", "f6", "f7", "f8"}));
    // Plain index arithmetic: a king on a8 also gets the neighbours of b1.
    EXPECT_TRUE(kingZone[sq("a8")][kWhite] & squareBit[sq("c2")]);
}

TEST_F(Tables, XrayThroughAnEmptySquareOnly) {
    Board& b = gameBoard;
    setUpFen(b, "3rk3/8/8/8/8/8/8/3RK3[] w - - 0 1");
    // The d1 rook's line is continued past d4. The d8 rook belongs to the other side, so d1 to d3
    // are not in the result.
    EXPECT_EQ(xrayThrough(b, kWhite, sq("d4")), squares({"d5", "d6", "d7", "d8"}));
    setUpFen(b, "3rk3/8/8/8/3n4/8/8/3RK3[] w - - 0 1");
    EXPECT_EQ(xrayThrough(b, kWhite, sq("d4")), 0u);
}

// Index 64 is one past h8, which is 63. Its empty mask can be combined into a set without changing
// it.
TEST_F(Tables, DropFromSquareHasNoBit) { EXPECT_EQ(squareBit[64], 0u); }

TEST_F(Tables, PawnAttacksAndContactSquares) {
    EXPECT_EQ(pawnAttacksFrom(kWhite, sq("e4")), squares({"d5", "f5"}));
    EXPECT_EQ(pawnAttacksFrom(kBlack, sq("a5")), squares({"b4"}));
    EXPECT_EQ(contactSquares(kRook, sq("e4")), squares({"e3", "e5", "d4", "f4"}));
    EXPECT_EQ(contactSquares(kBishop, sq("a1")), squares({"b2"}));
    EXPECT_EQ(contactSquares(kQueen, sq("h8")), squares({"g8", "g7", "h7"}));
}

}  // namespace
