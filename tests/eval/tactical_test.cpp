#include <gtest/gtest.h>

#include "eval/eval.h"
#include "support.h"

namespace {

// The tests read the last moves of the history, so every position is reached by
// making moves from a set-up position.
class Tactical : public ::testing::Test {
   protected:
    Board& b = gameBoard;
    void SetUp() override { initEngineForTests(); }
    // What the search keeps by historyIndex: the best capture gain and the in-check mark
    // of the node a move was chosen at.
    int gains[kHistorySize] = {};
    int checks[kHistorySize] = {};
    // Makes the move with gain as the best capture value at the node it was chosen at.
    void play(const char* move, int gain = 0) {
        gains[b.historyIndex] = gain;
        playRaw(b, move);
    }
    int recapture() const { return isRecaptureExtension(b, checks[b.historyIndex - 1] != 0); }
    Square lastFrom() const { return moveFrom(b.moveHistory[b.historyIndex - 1]); }
    Square lastTo() const { return moveTo(b.moveHistory[b.historyIndex - 1]); }
    int threat() const { return threatAfterMove(b, lastTo(), gains[b.historyIndex - 1]); }
    int escape() const { return escapeOrDefence(b, lastFrom(), lastTo()); }
};

TEST_F(Tactical, KnightThreatOnAnUndefendedRookDependsOnTheBestCapture) {
    struct {
        const char* fen;
        int gain;
        int expected;
    } cases[] = {
        {"4k3/8/8/8/3r4/8/8/4K1N1[] w - - 0 1", 0, 1},
        {"4k3/8/8/8/3r4/8/8/4K1N1[] w - - 0 1", 179, 1},
        {"4k3/8/8/8/3r4/8/8/4K1N1[] w - - 0 1", 180, 0},
        // Defended by the c5 pawn: the rook is worth less than the knight plus the margin.
        {"4k3/8/8/2p5/3r4/8/8/4K1N1[] w - - 0 1", 0, 0},
        // Already attacked by the d1 rook: no new threat.
        {"4k3/8/8/8/3r4/8/8/3RK1N1[] w - - 0 1", 0, 0},
        // The knight is outnumbered on f3 (two Black pawns against no defender).
        {"4k3/8/8/8/3rp1p1/8/8/4K1N1[] w - - 0 1", 0, 0},
    };
    for (auto& c : cases) {
        setUpFen(b, c.fen);
        play("g1f3", c.gain);
        EXPECT_EQ(threat(), c.expected) << c.fen << " gain " << c.gain;
    }
}

TEST_F(Tactical, PawnThreatOnAQueenDefendedOrNot) {
    // e3-e4 hits the queen on d5, which the c6 pawn defends; f3 covers e4.
    const char* fen = "4k3/8/2p5/3q4/8/4PP2/8/4K3[] w - - 0 1";
    for (auto [gain, expected] : {std::pair{0, 1}, {269, 1}, {270, 0}}) {
        setUpFen(b, fen);
        play("e3e4", gain);
        EXPECT_EQ(threat(), expected) << "gain " << gain;
    }
}

TEST_F(Tactical, QueenOnAnAttackedSquareIsNoThreat) {
    // Qd1-d4 hits the undefended h8 knight; c3 keeps d4 from being outnumbered.
    setUpFen(b, "4k2n/8/8/8/8/2P5/8/3QK3[] w - - 0 1");
    play("d1d4");
    EXPECT_EQ(threat(), 1);
    setUpFen(b, "4k2n/8/8/2p5/8/2P5/8/3QK3[] w - - 0 1");
    play("d1d4");
    EXPECT_EQ(threat(), 0);
}

TEST_F(Tactical, CaptureAndDropThreats) {
    setUpFen(b, "4k3/8/8/8/3r4/8/8/3RK3[] w - - 0 1");
    play("d1d4", 500);
    EXPECT_EQ(threat(), 1);
    // A dropped knight's whole attack set counts as new.
    setUpFen(b, "4k3/8/8/8/3r4/8/8/4K3[N] w - - 0 1");
    play("N@f3");
    EXPECT_EQ(threat(), 1);
}

TEST_F(Tactical, EscapeFromANewAttack) {
    struct {
        const char* blackMove;
        const char* whiteMove;
        int expected;
    } cases[] = {
        {"e7e5", "d4b3", 1},  // ...e5 hits the knight; b3 is no worse than d4
        {"h7h6", "d4b3", 0},  // nothing attacked the knight
        {"e7e5", "d4c6", 0},  // c6 is covered by the b7 pawn
    };
    for (auto& c : cases) {
        setUpFen(b, "4k3/1p2p2p/8/8/3N4/8/8/4K3[] b - - 0 1");
        play(c.blackMove);
        play(c.whiteMove);
        EXPECT_EQ(escape(), c.expected) << c.blackMove << " " << c.whiteMove;
    }
}

TEST_F(Tactical, DefenceOfAPieceTheLastMoveAttacked) {
    struct {
        const char* fen;
        const char* whiteMove;
        int expected;
    } cases[] = {
        // ...Nc6 hits d4; the rook covers it and is worth more than the pawn.
        {"1n2k3/8/8/8/3P4/8/8/4K2R[] b - - 0 1", "h1h4", 1},
        {"1n2k3/8/8/8/3P4/8/8/R3K3[] b - - 0 1", "a1a4", 1},
        // A knight on d4 is not worth covering with a rook (192 + 20 >= 200).
        {"1n2k3/8/8/8/3N4/8/8/4K2R[] b - - 0 1", "h1h4", 0},
        // The rook lands on a square the e7 bishop attacks.
        {"1n2k3/4b3/8/8/3P4/8/8/4K2R[] b - - 0 1", "h1h4", 0},
        // Covered twice (the e3 pawn already defends d4).
        {"1n2k3/8/8/8/3P4/4P3/8/4K2R[] b - - 0 1", "h1h4", 0},
    };
    for (auto& c : cases) {
        setUpFen(b, c.fen);
        play("b8c6");
        play(c.whiteMove);
        EXPECT_EQ(escape(), c.expected) << c.fen;
    }
}

TEST_F(Tactical, RecaptureExtension) {
    const char* fen = "4k3/8/4p3/3n4/8/1B6/8/4K3[] w - - 0 1";
    setUpFen(b, fen);
    play("e1e2");
    EXPECT_EQ(recapture(), 0);  // quiet move

    setUpFen(b, fen);
    play("b3d5");
    play("e6d5");
    EXPECT_EQ(recapture(), 1);  // nothing else of Black covers d5

    // With the f6 knight also covering d5 only a recapture out of check counts.
    for (int inCheck : {0, 1}) {
        setUpFen(b, "4k3/8/4pn2/3n4/8/1B6/8/4K3[] w - - 0 1");
        play("b3d5");
        checks[b.historyIndex] = inCheck;
        play("e6d5");
        EXPECT_EQ(recapture(), inCheck);
    }

    // A capture on another square than the move before.
    setUpFen(b, "4k3/8/4p3/3n4/8/1B6/6p1/4K2R[] w - - 0 1");
    play("b3d5");
    play("g2h1Q");
    EXPECT_EQ(recapture(), 0);
}

TEST_F(Tactical, StandPat) {
    // A knight that moved to e5 and was taken there at once.
    setUpFen(b, "4k3/8/3p4/8/8/5N2/8/4K3[] w - - 0 1");
    play("f3e5");
    EXPECT_EQ(standPatAllowed(b), 1);  // the move before went to a1 (the empty word)
    play("d6e5");
    EXPECT_EQ(standPatAllowed(b), 0);
    play("e1e2");
    EXPECT_EQ(standPatAllowed(b), 1);

    // The last capture may not win 50 or more over the one before on the same square.
    struct {
        const char* fen;
        const char* first;
        const char* second;
        int expected;
    } cases[] = {
        {"4k3/8/4p3/3n4/8/1B6/8/4K3[] w - - 0 1", "b3d5", "e6d5", 1},
        {"4k3/8/8/3r4/8/1B6/3Q4/4K3[] b - - 0 1", "d5d2", "e1d2", 1},
        {"4k3/8/8/3r4/8/8/3P4/3QK3[] b - - 0 1", "d5d2", "d1d2", 0},
        {"4k3/8/8/3q4/8/8/3P4/3QK3[] b - - 0 1", "d5d2", "d1d2", 0},
    };
    for (auto& c : cases) {
        setUpFen(b, c.fen);
        play(c.first);
        play(c.second);
        EXPECT_EQ(standPatAllowed(b), c.expected) << c.fen;
    }
    // The margin's edge: a pawn, then a rook worth exactly 50 more or 49 more.
    const int rook = pieceValue[kRook];
    setUpFen(b, "4k3/8/8/3r4/8/8/3P4/3QK3[] b - - 0 1");
    play("d5d2");
    play("d1d2");
    pieceValue[kRook] = 150;
    EXPECT_EQ(standPatAllowed(b), 0);
    pieceValue[kRook] = 149;
    EXPECT_EQ(standPatAllowed(b), 1);
    pieceValue[kRook] = rook;
}

TEST_F(Tactical, FirstMoveOfAGameReadsAnEmptyMoveBefore) {
    initEngineForTests();
    EXPECT_EQ(b.historyIndex, 1);
    EXPECT_EQ(standPatAllowed(b), 1);
    EXPECT_EQ(recapture(), 0);
    // A capture on a1 as the first move matches the empty word's to-square: it counts
    // as a recapture of nothing.
    setUpFen(b, "4k3/8/8/8/8/8/1b6/2R1K3[] b - - 0 1");
    play("b2c1");
    EXPECT_EQ(recapture(), 0);
    EXPECT_EQ(standPatAllowed(b), 1);
    setUpFen(b, "4k3/8/8/8/8/8/1b6/R3K3[] b - - 0 1");
    play("b2a1");
    EXPECT_EQ(recapture(), 1);
    EXPECT_EQ(standPatAllowed(b), 0);  // 0 is not above 200 - 50
}

}  // namespace
