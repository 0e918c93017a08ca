// Exchange evaluation: values of typical exchanges, x-rays behind the capturers.
#include <gtest/gtest.h>

#include "eval/eval.h"
#include "support.h"

namespace {

TEST(Exchange, Values) {
    initEngineForTests();
    struct Case {
        const char* fen;
        const char* from;
        const char* to;
        int value;
    } cases[] = {
        {"4k3/8/8/3r4/8/8/8/3QK3[] w - - 0 1", "d1", "d5", 200},       // undefended
        {"4k3/8/2p5/3n4/4P3/8/8/4K3[] w - - 0 1", "e4", "d5", 92},     // pawn for knight
        {"4k3/8/2p5/3p4/8/8/8/3QK3[] w - - 0 1", "d1", "d5", -290},    // queen for pawn
        {"4k3/8/2p5/3n4/8/4N3/8/4K3[] w - - 0 1", "e3", "d5", 0},      // knight for knight
        {"3rk3/8/8/3p4/8/8/3R4/3RK3[] w - - 0 1", "d2", "d5", 100},    // rook behind rook
        {"4k3/8/2p5/3n4/4P3/5B2/8/4K3[] w - - 0 1", "e4", "d5", 192},  // bishop behind pawn
        {"4k3/8/2p5/3n4/4B3/5R2/8/4K3[] w - - 0 1", "e4", "d5", -3},   // rook behind bishop
        {"4k3/8/2p5/3n4/4B3/5Q2/8/4K3[] w - - 0 1", "e4", "d5", 97},   // queen behind bishop
        {"4k3/8/8/8/8/8/3p4/4K3[] w - - 0 1", "e1", "d2", 100},        // king, undefended
        {"4k3/8/8/8/8/1n6/3p4/4K3[] w - - 0 1", "e1", "d2", 100},      // king, defended
        {"4k3/8/2p1n3/3p4/8/4N2B/8/3QK3[] w - - 0 1", "e3", "d5", 8},  // queen backs up
        {"4k3/8/2p1n3/3p4/8/4N2B/8/3QK3[] w - - 0 1", "d1", "d5", -190},
        {"4k3/8/8/3p4/4N3/8/8/4K3[] b - - 0 1", "d5", "e4", 192},  // Black takes
    };
    for (const Case& c : cases) {
        Board& b = gameBoard;
        setUpFen(b, c.fen);
        const PieceType piece = b.pieceOn[sq(c.from)];
        const Move m = makeMoveWord(sq(c.from), sq(c.to), piece);
        EXPECT_EQ(staticExchange(b, b.sideToMove, m), c.value) << c.fen << " " << c.from << c.to;
        EXPECT_EQ(boardProblem(b), "");
    }
}

TEST(Exchange, CheapestRecapturerFirst) {
    // Black retakes with the pawn, not the queen, and the exchange ends even; had the
    // queen gone first, White would come out a knight up (192).
    initEngineForTests();
    Board& b = gameBoard;
    setUpFen(b, "3qk3/8/2p5/3n4/8/2N1N3/8/4K3[] w - - 0 1");
    EXPECT_EQ(staticExchange(b, kWhite, makeMoveWord(sq("e3"), sq("d5"), kKnight)), 0);
}

}  // namespace
