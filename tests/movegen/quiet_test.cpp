// The quiet-move generator: its order (preferred squares first, groups by piece),
// pawn pushes, drops and castling conditions.
#include <gtest/gtest.h>

#include <cstring>

#include "search/search.h"
#include "walk.h"

namespace {

class QuietMoves : public ::testing::Test {
   protected:
    void SetUp() override { initEngineForTests(); }
    Board& b = gameBoard;
    std::string quiet(const std::string& fen) {
        setUpFen(b, fen);
        return quietNow();
    }
    std::string quietNow() {
        Move list[kMaxMoves];
        int n = generateQuietMoves(b, list);
        EXPECT_FALSE(isMove(list[n]));
        return listText(list, n);
    }
};

TEST_F(QuietMoves, StartPositionPreferredCentreFirst) {
    EXPECT_EQ(quiet("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1"),
              "d2d3 e2e3 d2d4 e2e4 b1a3 b1c3 g1f3 g1h3 a2a3 b2b3 c2c3 f2f3 g2g3 h2h3 "
              "a2a4 b2b4 c2c4 f2f4 g2g4 h2h4");
}

TEST_F(QuietMoves, GroupOrderAndPreferredDrops) {
    // Bishop, rook, queen, knight, pawn pushes, pawn drops, piece drops R N B Q; then the
    // second pass; then king steps. A preferred drop square puts that drop first.
    const char* fen = "7k/8/8/8/8/8/8/K7[PNQ] w - - 0 1";
    setUpFen(b, fen);
    Move list[kMaxMoves];
    int n = generateQuietMoves(b, list);
    // 3 kinds of drops: 62 knight/queen squares, 62 - 14 pawn squares, 3 king steps.
    EXPECT_EQ(n, 48 + 62 + 62 + 3);
    EXPECT_EQ(moveText(list[0]), "P@a2");
    EXPECT_EQ(moveText(list[48]), "N@a2");
    EXPECT_EQ(moveText(list[110]), "Q@a2");
    EXPECT_EQ(listText(list + 172, 3), "a1a2 a1b1 a1b2");

    PreferredSquares preferred;
    std::memcpy(preferred, kStartingPreferredSquares, sizeof preferred);
    preferred[kQueen][kWhite][1] = squareBit[sq("g7")];
    preferred[kPawn][kWhite][1] = squareBit[sq("e4")] | squareBit[sq("e8")];
    n = generateQuietMoves(b, list, preferred);
    EXPECT_EQ(n, 48 + 62 + 62 + 3);
    EXPECT_EQ(listText(list, 3), "P@e4 Q@g7 P@a2");
}

TEST_F(QuietMoves, PawnPushes) {
    // The seventh-rank pawn has no quiet move; b2 may not jump over the piece on b3;
    // c2 has both pushes; Black's g7 pushes down the board.
    EXPECT_EQ(quiet("7k/P5p1/8/8/8/1b6/1PP5/K7[] w - - 0 1"), "c2c3 c2c4 a1a2 a1b1");
    EXPECT_EQ(quiet("7k/6p1/8/8/8/8/8/K7[] b - - 0 1"), "g7g6 g7g5 h8g8 h8h7");
}

TEST_F(QuietMoves, DropsFollowHandAndRanks) {
    // Pawn drops never on ranks 1 and 8; other pieces anywhere empty; several pieces of
    // one type give one drop per square; a type with count 0 gives none.
    setUpFen(b, "k7/8/8/8/8/8/8/7K[RRp] w - - 0 1");
    Move list[kMaxMoves];
    int n = generateQuietMoves(b, list);
    EXPECT_EQ(n, 62 + 3);
    int firstRank = 0;
    for (int i = 0; i < n; ++i) {
        EXPECT_NE(movePiece(list[i]), kPawn);
        if (moveFrom(list[i]) == kDropFrom && (rankOf(moveTo(list[i])) % 7 == 0)) ++firstRank;
    }
    EXPECT_EQ(firstRank, 14);
    setUpFen(b, "k7/8/8/8/8/8/8/7K[Pr] w - - 0 1");
    n = generateQuietMoves(b, list);
    EXPECT_EQ(n, 48 + 3);
    for (int i = 0; i < 48; ++i) {
        EXPECT_EQ(movePiece(list[i]), kPawn);
        EXPECT_TRUE(rankOf(moveTo(list[i])) >= 1 && rankOf(moveTo(list[i])) <= 6);
    }
}

TEST_F(QuietMoves, CastlingConditions) {
    struct Case {
        const char* fen;
        const char* castles;  // the castling moves the list ends with
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R[] w KQkq - 0 1", "e1g1 e1c1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R[] b KQkq - 0 1", "e8g8 e8c8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R[] w Qk - 0 1", "e1c1"},
        // King in check: no castling at all.
        {"r3k2r/8/8/8/8/8/8/R3K2r[] w Q - 0 1", ""},
        {"r3k2r/8/8/8/4r3/8/8/R3K2R[] w KQ - 0 1", ""},
        // f1 attacked stops the king side only; an attacked b1 does not stop the queen
        // side, an attacked d1 or c1 does, an occupied b1 does.
        {"r3k2r/8/8/8/8/6n1/8/R3K2R[] w KQ - 0 1", "e1c1"},
        {"r3k2r/8/8/8/8/8/8/RN2K2R[] w KQ - 0 1", "e1g1"},
        {"r3k2r/8/8/8/8/1n6/8/R3K2R[] w KQ - 0 1", "e1g1"},
        {"1r2k2r/8/8/8/8/8/8/R3K2R[] w KQ - 0 1", "e1g1 e1c1"},
        {"2r1k2r/8/8/8/8/8/8/R3K2R[] w KQ - 0 1", "e1g1"},
        {"4k3/8/8/8/8/8/8/R3K2R[] w KQ - 0 1", "e1g1 e1c1"},
    };
    for (const Case& c : cases) {
        std::string list = quiet(c.fen);
        std::string tail;
        for (const char* m : {"e1g1", "e1c1", "e8g8", "e8c8"}) {
            if (list.find(m) == std::string::npos) continue;
            if (!tail.empty()) tail += ' ';
            tail += m;
        }
        EXPECT_EQ(tail, c.castles) << c.fen;
        if (*c.castles) {
            EXPECT_EQ(list.substr(list.size() - tail.size()), tail) << c.fen;
        }
    }
}

TEST_F(QuietMoves, CastlingWordsAndKingStepsOntoAttackedSquares) {
    setUpFen(b, "r3k2r/8/8/8/8/8/8/R3K2R[] w KQkq - 0 1");
    Move list[kMaxMoves];
    int n = generateQuietMoves(b, list);
    EXPECT_EQ(list[n - 2], 0x63020u);
    EXPECT_EQ(list[n - 1], 0x61020u);
    setUpFen(b, "r3k2r/8/8/8/8/8/8/R3K2R[] b KQkq - 0 1");
    n = generateQuietMoves(b, list);
    EXPECT_EQ(list[n - 2], 0x63727u);
    EXPECT_EQ(list[n - 1], 0x61727u);
    // The rook on d8 attacks d1 and d2; the king steps there anyway (pseudo-legal).
    EXPECT_EQ(quiet("3rk3/8/8/8/8/8/8/4K3[] w - - 0 1"), "e1d1 e1d2 e1e2 e1f1 e1f2");
}

TEST_F(QuietMoves, EmptyListGetsItsEndMarkOnly) {
    setUpFen(b, "7k/8/8/8/8/ppp5/PPP5/KB6[] w - - 0 1");
    Move list[kMaxMoves];
    list[0] = 0x1234;
    list[1] = 0x5678;
    EXPECT_EQ(generateQuietMoves(b, list), 0);
    EXPECT_EQ(list[0], 0x1234u | kNoMove);
    EXPECT_EQ(list[1], 0x5678u);
}

}  // namespace
