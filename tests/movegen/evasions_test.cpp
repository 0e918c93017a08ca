// Check evasions and checking moves: the exact lists of the typical cases, and over
// many positions in check, evasions that hold every legal move.
#include <gtest/gtest.h>

#include <algorithm>

#include "walk.h"

namespace {

class Evasions : public ::testing::Test {
   protected:
    void SetUp() override { initEngineForTests(); }
    Board& b = gameBoard;
    std::string run(int (*generate)(const Board&, Move*)) {
        Move list[kMaxMoves];
        int n = generate(b, list);
        EXPECT_FALSE(isMove(list[n]));
        return listText(list, n);
    }
};

TEST_F(Evasions, TypicalChecks) {
    struct Case {
        const char* fen;
        const char* captures;
        const char* moves;
    } cases[] = {
        // Double check: king moves only (e2 and f2 are attacked).
        {"4r1k1/8/8/8/8/3n4/8/4K3[QRBNP] w - - 0 1", "", "e1d1 e1d2 e1f1"},
        // Knight check: no blocks, no drops.
        {"4k3/8/8/8/8/3n4/8/4K3[QRBNPqrbnp] w - - 0 1", "", "e1d1 e1d2 e1e2 e1f1"},
        // Rook along the fourth rank: a double push and pawn and knight drops block.
        {"4k3/8/8/8/K6r/8/2P5/8[PN] w - - 0 1", "",
         "c2c4 P@b4 P@c4 P@d4 P@e4 P@f4 P@g4 N@b4 N@c4 N@d4 N@e4 N@f4 N@g4 a4a3 a4a5 a4b3 a4b5"},
        // A pawn takes the checker on the last rank: queen, then knight.
        {"1r2k3/P7/8/8/8/8/8/1K6[] w - - 0 1", "a7b8Q a7b8N", "b1a1 b1a2 b1c1 b1c2"},
        // The knight on g3 is pinned and may not take; the queen may.
        {"4k3/8/8/3Q4/7b/6N1/8/4K2r[] w - - 0 1", "d5h1", "g3f1 e1d1 e1d2 e1e2 e1f2"},
        // The king takes an undefended checker, not a defended one.
        {"4k3/8/8/8/8/8/3q4/4K3[] w - - 0 1", "e1d2", "e1f1"},
        {"4k3/8/8/8/8/1n6/3q4/4K3[] w - - 0 1", "", "e1f1"},
        // No pawn drops on the first rank; f1 behind the king is not filtered here.
        {"4k3/8/8/8/8/8/8/r3K3[P] w - - 0 1", "", "e1d2 e1e2 e1f1 e1f2"},
        // En passant takes the checking pawn.
        {"8/8/8/2k5/3Pp3/8/8/4K3[] b - d3 0 1", "e4d3 c5d4", "c5b4 c5b5 c5b6 c5c4 c5c6 c5d5 c5d6"},
    };
    for (const Case& c : cases) {
        setUpFen(b, c.fen);
        ASSERT_NE(checkCount(b, b.sideToMove), 0) << c.fen;
        EXPECT_EQ(run(generateEvasionCaptures), c.captures) << c.fen;
        EXPECT_EQ(run(generateEvasionMoves), c.moves) << c.fen;
    }
}

TEST_F(Evasions, ChecksBySupportAndKnightRules) {
    struct Case {
        const char* fen;
        const char* checks;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/3QK3[] w - - 0 1", "d1d7 d1d8"},
        {"4k3/8/1n6/8/8/8/8/3QK3[] w - - 0 1", "d1d8"},  // the knight guards d7
        {"4k3/8/8/8/8/8/8/3QK3[QP] w - - 0 1", "d1d7 d1d8 Q@d7 Q@d8 P@d7"},
        {"4k3/8/8/8/8/8/8/4K3[N] w - - 0 1", "N@c7 N@d6 N@f6 N@g7"},
        {"4k3/4p3/8/8/8/8/8/4K3[N] w - - 0 1", "N@c7 N@g7"},
        {"4k3/8/8/8/8/8/8/3RK3[R] w - - 0 1", "d1d8 R@d8"},
    };
    for (const Case& c : cases) {
        setUpFen(b, c.fen);
        EXPECT_EQ(run(generateChecks), c.checks) << c.fen;
    }
}

// In check, the legal moves are exactly the legal evasions, apart from rook and bishop
// promotions, which the evasion generators leave to the legal list.
void expectEvasionsComplete(Board& b, int& positions) {
    const Colour mover = b.sideToMove;
    if (checkCount(b, mover) == 0) return;
    ++positions;
    Move list[2 * kMaxMoves];
    int n = generateEvasionCaptures(b, list);
    n += generateEvasionMoves(b, list + n);
    std::vector<Move> evasions, legal;
    for (int i = 0; i < n; ++i) {
        makeMove(b, list[i]);
        if (checkCount(b, mover) == 0) evasions.push_back(list[i]);
        unmakeMove(b);
    }
    Move all[kMaxMoves];
    int l = legalMoves(b, all);
    for (int i = 0; i < l; ++i) {
        PieceType q = movePromotion(all[i]);
        if (q != kRook && q != kBishop) legal.push_back(all[i]);
    }
    std::sort(evasions.begin(), evasions.end());
    std::sort(legal.begin(), legal.end());
    ASSERT_EQ(std::adjacent_find(evasions.begin(), evasions.end()), evasions.end());
    ASSERT_EQ(listText(evasions.data(), int(evasions.size())),
              listText(legal.data(), int(legal.size())));
}

TEST_F(Evasions, HoldEveryLegalMoveInBothVariants) {
    for (bool bughouse : {false, true}) {
        int positions = 0;
        forEachWalkPosition(b, bughouse, 6, 60,
                            [&](Board& b) { expectEvasionsComplete(b, positions); });
        EXPECT_GT(positions, 50) << "bughouse " << bughouse;
    }
}

}  // namespace
