#include "eval/eval.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "eval/params.h"
#include "position/bughouse.h"
#include "search/search.h"
#include "search/worker.h"
#include "support.h"

namespace {

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1";
constexpr const char* kBareKings = "4k3/8/8/8/8/8/8/4K3[] w - - 0 1";
// A Black knight on g4 contests e3 and f2 next to the White king and covers f6 in
// front of its own king.
constexpr const char* kKnightG4 = "4k3/8/8/8/6n1/8/8/4K3[] w - - 0 1";

class Eval : public ::testing::Test {
   protected:
    Board& b = gameBoard;
    void SetUp() override { initEngineForTests(); }
    void TearDown() override {
        bughouseState.partnerSitting = 1;
        bughouseState.partnerSaidGo = 0;
    }
    // Sets the position up with the partner neither sitting nor having said go (a new
    // game starts with the partner sitting).
    void setUp(const char* fen, bool bughouse = false) {
        setUpFen(b, fen, bughouse);
        bughouseState.partnerSitting = 0;
        bughouseState.partnerSaidGo = 0;
    }
};

TEST_F(Eval, StartPositionIsLevelInBothVariantsForEitherSide) {
    for (bool bughouse : {false, true}) {
        setUp(kStart, bughouse);
        EXPECT_EQ(eval(b), 0);
        EXPECT_EQ(kingDanger(b, kWhite), 0);
        EXPECT_EQ(kingDanger(b, kBlack), 0);
        EXPECT_EQ(boardControl(b), 0);
        setSideToMove(b, kBlack);
        EXPECT_EQ(eval(b), 0);
    }
}

TEST_F(Eval, HandFactorGrowsWithTheHandAndStopsAtTwelve) {
    struct {
        const char* hand;
        int factor;
    } cases[] = {
        {"", 2},         {"P", 3},         {"N", 4},      {"Q", 6},          {"QQ", 11},
        {"PPPPPPP", 10}, {"PPPPPPPP", 12}, {"QRBNP", 12}, {"QQQQQQQQQ", 12},
    };
    for (auto& c : cases) {
        std::string fen = "4k3/8/8/8/8/8/8/4K3[" + std::string(c.hand) + "] w - - 0 1";
        setUp(fen.c_str());
        EXPECT_EQ(handFactor(b, kWhite), c.factor) << c.hand;
        EXPECT_EQ(handFactor(b, kBlack), 2) << c.hand;
    }
}

// Hand-counted king zones. Bare White king on e1, zone d1 d2 d3 e1 e2 e3 f1 f2 f3:
// d2 +1 (defended, but a poor flight square), d3 +2, e1 +1 (occupied, d = 0),
// e2 +1+1, e3 +1+2, f2 +2+1, f3 +3+2: total 17, danger 17 x nkfactor 5 = 85.
// With the knight on g4, e3 (d = 1) and f2 (d = 0, empty) grow to total 19 (95) for
// White, and f6, now covered by the knight, shrinks Black's total to 16 (80).
TEST_F(Eval, KingDangerCountedByHand) {
    setUp(kBareKings);
    EXPECT_EQ(kingDanger(b, kWhite), 85);
    EXPECT_EQ(kingDanger(b, kBlack), 85);
    setUp(kKnightG4);
    EXPECT_EQ(kingDanger(b, kWhite), 95);
    EXPECT_EQ(kingDanger(b, kBlack), 80);
    EXPECT_EQ(boardControl(b), 10 * (5 - 9));
    // The mirror image is not scored alike: Black's zone is walked from the squares in
    // front of the king towards the back rank, so the contested squares come later,
    // when the running total is larger (total 20).
    setUp("4k3/8/8/6N1/8/8/8/4K3[] b - - 0 1");
    EXPECT_EQ(kingDanger(b, kBlack), 100);
    EXPECT_EQ(kingDanger(b, kWhite), 80);
}

TEST_F(Eval, BoardControlCountsFilesCToG) {
    // Beside the kings' five squares each: the a1 knight's c2 counts and b3 does not;
    // the h1 knight's f2 and g3 both count.
    setUp("4k3/8/8/8/8/8/8/N3K3[] w - - 0 1");
    EXPECT_EQ(boardControl(b), 10);
    setUp("4k3/8/8/8/8/8/8/4K2N[] w - - 0 1");
    EXPECT_EQ(boardControl(b), 20);
    personality.bcfactor = 7;
    EXPECT_EQ(boardControl(b), 14);
    personality.bcfactor = 10;
}

TEST_F(Eval, DefendedKingZoneGivesNoNegativeDanger) {
    // Rooks and queens crowd the White king's zone: relief outweighs the total.
    setUp("k7/8/8/8/8/8/3QR3/3RK3[] w - - 0 1");
    EXPECT_EQ(kingDanger(b, kWhite), 0);
}

TEST_F(Eval, ScoresFromTheSideToMove) {
    struct {
        const char* fen;
        bool bughouse;
        int white;  // the score with White to move
    } cases[] = {
        {kBareKings, false, 0},
        // A crazyhouse board's material is half the difference of the armies, hands
        // included (a capture moves a piece's value once): 195 for the queen in hand,
        // then hand factors 6 and 2 against dangers of 85: 195 + 510 - 170.
        {"4k3/8/8/8/8/8/8/4K3[Q] w - - 0 1", false, 535},
        // -96 material, -40 control, 2 x 80 - 2 x 95
        {kKnightG4, false, -166},
        // Bughouse: White holds rook, knight and pawn, Black none of them.
        // 492 material + (8 - 2) x 85 + 492 hand shortage
        {"4k3/8/8/8/8/8/8/4K3[RNP] w - - 0 1", true, 1494},
        // Both hands empty in bughouse: the shortages cancel.
        {kBareKings, true, 0},
    };
    for (auto& c : cases) {
        setUp(c.fen, c.bughouse);
        EXPECT_EQ(eval(b), c.white) << c.fen;
        setSideToMove(b, kBlack);
        EXPECT_EQ(eval(b), -c.white) << c.fen;
    }
}

TEST_F(Eval, BughouseHandShortage) {
    setUp("4k3/8/8/8/8/8/8/4K3[RNPq] w - - 0 1", true);
    // Black lacks all three: +200 +192 +100; White lacks none.
    EXPECT_EQ(handShortage(b), 492);
    EXPECT_EQ(opponentHandShortage(b), 492);
    setSideToMove(b, kBlack);
    EXPECT_EQ(opponentHandShortage(b), 0);
    setUp("4k3/8/8/8/8/8/8/4K3[Prrn] b - - 0 1", true);
    EXPECT_EQ(handShortage(b), 100 - 200 - 192);
    EXPECT_EQ(opponentHandShortage(b), 200 + 192);

    // Off while the partner sits or has said go, and always in crazyhouse.
    bughouseState.partnerSitting = 1;
    EXPECT_EQ(handShortage(b), 0);
    EXPECT_EQ(opponentHandShortage(b), 0);
    bughouseState.partnerSitting = 0;
    bughouseState.partnerSaidGo = 1;
    EXPECT_EQ(handShortage(b), 0);
    EXPECT_EQ(opponentHandShortage(b), 0);
    bughouseState.partnerSaidGo = 0;
    selectCrazyhouse(b);
    EXPECT_EQ(handShortage(b), 0);
    EXPECT_EQ(opponentHandShortage(b), 0);
}

// The side the breakdown reads from, as the engine's colour.
Colour viewer = kWhite;

std::string breakdown(Board& b) {
    char text[128];
    evalBreakdown(b, viewer, text, sizeof text);
    return text;
}

TEST_F(Eval, BreakdownReadsFromTheEnginesSide) {
    setUp(kStart);
    viewer = kWhite;
    EXPECT_EQ(breakdown(b), "(M: +0 D: +0 C: +0 KW: +0 KB: +0 )");
    setUp(kKnightG4);
    viewer = kWhite;
    EXPECT_EQ(breakdown(b), "(M: -96 D: +0 C: -40 KW: -190 KB: +160 )");
    viewer = kBlack;
    EXPECT_EQ(breakdown(b), "(M: +96 D: +0 C: +40 KW: +190 KB: -160 )");
}

TEST_F(Eval, BreakdownOfAMatedSideIsAHash) {
    setUp("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR[] w KQkq - 0 3");
    EXPECT_EQ(breakdown(b), "#");
    // A back-rank rook check: mate in crazyhouse; in bughouse a dropped piece could
    // still come between.
    setUp("R6k/6pp/8/8/8/8/8/6K1[] b - - 0 1");
    EXPECT_EQ(breakdown(b), "#");
    setUp("R6k/6pp/8/8/8/8/8/6K1[] b - - 0 1", true);
    EXPECT_EQ(breakdown(b).substr(0, 4), "(M: ");
    // Stalemate is no mate.
    setUp("7k/8/6Q1/8/8/8/8/K7[] b - - 0 1");
    EXPECT_EQ(breakdown(b).substr(0, 4), "(M: ");
}

// In crazyhouse the five printed numbers add up to the score from the engine's side.
TEST_F(Eval, BreakdownAddsUpToTheScore) {
    const char* fens[] = {
        kKnightG4,
        "r1bq1rk1/ppp2ppp/2n2n2/3pp3/1b1PP3/2N2N2/PPP2PPP/R1BQKB1R[Pp] w KQ - 0 6",
        "r4rk1/ppp2ppp/2n5/3qN3/5n2/3P4/PPP2PPP/R2Q1RK1[BBNpp] b - - 0 12",
        "6k1/5ppp/8/8/8/8/5PPP/6K1[QRRBBNNPPPPP] w - - 0 30",
        "2kr3r/ppp2ppp/2n5/8/4q3/8/PPP2PPP/R3K2R[NBbp] w KQ - 0 15",
    };
    for (const char* fen : fens) {
        for (Colour engine : {kWhite, kBlack}) {
            setUp(fen);
            viewer = engine;
            int m, d, c, kw, kb;
            ASSERT_EQ(std::sscanf(breakdown(b).c_str(), "(M: %d D: %d C: %d KW: %d KB: %d )", &m,
                                  &d, &c, &kw, &kb),
                      5)
                << fen;
            const int engineView = b.sideToMove == engine ? eval(b) : -eval(b);
            EXPECT_EQ(m + d + c + kw + kb, engineView) << fen;
        }
    }
}

// eval and the breakdown share one record of terms: the printed five plus the bughouse
// hand shortage, which is not printed, add up to the score in both variants, and the
// record holds what is printed.
TEST_F(Eval, TermsAddUpToTheScoreInBothVariants) {
    const char* fens[] = {
        kKnightG4,
        "4k3/8/8/8/8/8/8/4K3[RNPq] w - - 0 1",
        "r4rk1/ppp2ppp/2n5/3qN3/5n2/3P4/PPP2PPP/R2Q1RK1[BBNpp] b - - 0 12",
        "6k1/5ppp/8/8/8/8/5PPP/6K1[QRRBBNNPPPPP] w - - 0 30",
        "2kr3r/ppp2ppp/2n5/8/4q3/8/PPP2PPP/R3K2R[NBbp] w KQ - 0 15",
    };
    bool sawShortage = false;
    for (const char* fen : fens) {
        for (bool bughouse : {false, true}) {
            setUp(fen, bughouse);
            viewer = kWhite;
            const EvalTerms t = evalTerms(b);
            int m, d, c, kw, kb;
            ASSERT_EQ(std::sscanf(breakdown(b).c_str(), "(M: %d D: %d C: %d KW: %d KB: %d )", &m,
                                  &d, &c, &kw, &kb),
                      5)
                << fen;
            EXPECT_EQ(m, t.material) << fen;
            EXPECT_EQ(d, t.squares) << fen;
            EXPECT_EQ(c, t.control) << fen;
            EXPECT_EQ(kw, t.whiteKing) << fen;
            EXPECT_EQ(kb, t.blackKing) << fen;
            EXPECT_EQ(t.handShortage, handShortage(b)) << fen;
            const int white = b.sideToMove == kWhite ? eval(b) : -eval(b);
            EXPECT_EQ(m + d + c + kw + kb + t.handShortage, white) << fen << " " << bughouse;
            sawShortage = sawShortage || t.handShortage != 0;
        }
    }
    EXPECT_TRUE(sawShortage);
}

TEST_F(Eval, BreakdownKeepsToItsBuffer) {
    setUp(kKnightG4);
    viewer = kWhite;
    char* small = new char[8];
    evalBreakdown(b, viewer, small, 8);
    EXPECT_EQ(std::string(small), "(M: -96");
    evalBreakdown(b, viewer, small, 1);
    EXPECT_EQ(std::string(small), "");
    small[0] = 'x';
    evalBreakdown(b, viewer, small, 0);
    EXPECT_EQ(small[0], 'x');
    delete[] small;
}

}  // namespace

namespace {


}  // namespace
