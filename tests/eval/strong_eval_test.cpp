// The strong evaluation: its counts on small positions, the trace adding up to the
// score, colour symmetry, and the setting that leaves the classic evaluation to the
// classic search.
#include "eval/strong/strong_eval.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "eval/eval.h"
#include "position/bughouse.h"
#include "search/gameboard.h"
#include "support.h"

namespace {

using namespace strongeval;

// The same position seen from the other side: ranks reversed, colours swapped.
std::string mirrored(const std::string& fen) {
    const std::size_t space = fen.find(' ');
    std::string board = fen.substr(0, space), hand;
    const std::size_t bracket = board.find('[');
    if (bracket != std::string::npos) {
        hand = board.substr(bracket);
        board = board.substr(0, bracket);
    }
    std::string ranks, row;
    for (char c : board + "/") {
        if (c != '/') {
            row += c;
            continue;
        }
        ranks = ranks.empty() ? row : row + "/" + ranks;
        row.clear();
    }
    auto swapCase = [](std::string s) {
        for (char& c : s)
            c = std::isupper(static_cast<unsigned char>(c)) ? char(std::tolower(c))
                                                            : char(std::toupper(c));
        return s;
    };
    std::string rest = fen.substr(space + 1);
    const char side = rest[0] == 'w' ? 'b' : 'w';
    std::string castle = rest.substr(2, rest.find(' ', 2) - 2);
    std::string tail = rest.substr(2 + castle.size());
    if (castle != "-") castle = swapCase(castle);
    // The en-passant square, if any, moves to the mirrored rank.
    if (tail.size() > 2 && tail[1] != '-') tail[2] = char('1' + ('8' - tail[2]));
    return swapCase(ranks) + swapCase(hand) + " " + side + " " + castle + tail;
}

class StrongEval : public ::testing::Test {
   protected:
    Board& b = gameBoard;
    void SetUp() override { initEngineForTests(); }
    void TearDown() override { evaluationKind = kStrongEvaluation; }
    StrongTrace trace(const std::string& fen, bool bughouse = false) {
        setUpFen(b, fen, bughouse);
        StrongTrace t;
        strongEvalTraced(b, t);
        return t;
    }
    static int unit(const StrongTrace& t, Colour king, int weight) {
        return t.units[king][weight];
    }
};

const char* const kMiddlegames[] = {
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R[] w KQkq - 4 4",
    "r1b1k2r/ppp2ppp/2n5/3qp3/1b6/2N2N2/PPPP1PPP/R1BQKB1R[Pnp] w KQkq - 0 7",
    "r4rk1/ppp2ppp/2n1b3/3q4/3P4/2PB1N2/P4PPP/R2Q1RK1[BNPbnp] b - - 0 12",
    "2kr3r/ppp2ppp/8/3n4/8/2N5/PPP2PPP/2KR3R[QRBNPPqrbnpp] w - - 0 20",
    "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR[] w KQkq e6 0 2",
    "6k1/5ppp/8/8/8/8/5PPP/6K1[QQNNnnbp] b - - 0 30",
};

TEST_F(StrongEval, TheTraceAddsUpToTheScoreInBothVariants) {
    for (bool bughouse : {false, true}) {
        for (const std::string fen : kMiddlegames) {
            SCOPED_TRACE(fen);
            const StrongTrace t = trace(fen, bughouse);
            int sum = 0;
            for (int g = 0; g < kTermCount; ++g) sum += termContribution(t, g);
            EXPECT_EQ(sum, t.score);
            EXPECT_EQ(strongEval(b), b.sideToMove == kWhite ? t.score : -t.score);
        }
    }
}

TEST_F(StrongEval, TheMirroredPositionScoresTheNegation) {
    for (bool bughouse : {false, true}) {
        for (const std::string fen : kMiddlegames) {
            SCOPED_TRACE(fen);
            const int score = trace(fen, bughouse).score;
            EXPECT_EQ(trace(mirrored(fen), bughouse).score, -score) << mirrored(fen);
            // From the side to move the two are the same position.
            EXPECT_EQ(strongEval(b), b.sideToMove == kWhite ? -score : score);
        }
    }
}

TEST_F(StrongEval, TheStartIsLevelButForTheTempo) {
    const StrongTrace t = trace("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1");
    EXPECT_EQ(t.score, strongWeights.w[kTempo]);
    EXPECT_EQ(t.danger[kWhite], t.danger[kBlack]);
}

// Knight checks on the king at h1 come from f2 and g3; the h2 pawn guards g3.
TEST_F(StrongEval, SafeDropChecksAreCountedByTypeInHand) {
    const struct {
        const char* fen;
        int knightChecks, pawnChecks, bishopChecks;
    } cases[] = {
        {"4k3/8/8/8/8/8/6PP/7K[n] w - - 0 1", 1, 0, 0},
        {"4k3/8/8/8/8/8/6P1/7K[n] w - - 0 1", 2, 0, 0},
        {"4k3/8/8/8/8/8/6PP/7K[] w - - 0 1", 0, 0, 0},  // nothing to drop
        // g2 is guarded by the king alone, and Black's bishop on d5 backs a pawn there.
        {"4k3/8/8/3b4/8/8/7P/7K[p] w - - 0 1", 0, 1, 0},
        // Without the backing the king takes the pawn.
        {"4k3/8/8/8/8/8/7P/7K[p] w - - 0 1", 0, 0, 0},
        // A bishop checks from g2 (the king alone guards it, nothing backs it) or from
        // further along the open diagonal: f3 to a8 are safe.
        {"4k3/8/8/8/8/8/7P/7K[b] w - - 0 1", 0, 0, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        const StrongTrace t = trace(c.fen);
        EXPECT_EQ(unit(t, kWhite, kDangerCheck + kKnight - 1), c.knightChecks);
        EXPECT_EQ(unit(t, kWhite, kDangerCheck + kPawn - 1), c.pawnChecks);
        EXPECT_EQ(unit(t, kWhite, kDangerCheck + kBishop - 1), c.bishopChecks);
    }
}

// The king on g1 behind f2, g2, h2: each missing pawn opens a shelter file.
TEST_F(StrongEval, AMissingShelterPawnIsCounted) {
    const struct {
        const char* fen;
        int missing, advanced, stormNear;
    } cases[] = {
        {"4k3/8/8/8/8/8/5PPP/6K1[] w - - 0 1", 0, 0, 0},
        {"4k3/8/8/8/8/8/5PP1/6K1[] w - - 0 1", 1, 0, 0},
        {"4k3/8/8/8/8/7P/5P2/6K1[] w - - 0 1", 1, 0, 0},
        {"4k3/8/8/8/7P/8/5PP1/6K1[] w - - 0 1", 0, 1, 0},
        {"4k3/8/8/8/8/6p1/5P1P/6K1[] w - - 0 1", 1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        const StrongTrace t = trace(c.fen);
        // Black's king on e8 has no pawns at all: three missing files of its own.
        EXPECT_EQ(t.coef[kShelterMissing], c.missing - 3);
        EXPECT_EQ(unit(t, kWhite, kDangerShelter), c.missing);
        EXPECT_EQ(t.coef[kShelterAdvanced], c.advanced);
        EXPECT_EQ(t.coef[kStormNear], c.stormNear);
    }
}

// The king on g1: f1 and h1 are empty ring squares the king alone guards; a rook on
// a1 guards f1 a second time. Without a piece in Black's hand nothing can land there.
TEST_F(StrongEval, DropSquaresInTheKingRingNotGuardedTwice) {
    const struct {
        const char* fen;
        int ring, weak;
    } cases[] = {
        {"4k3/8/8/8/8/8/5PPP/6K1[n] w - - 0 1", 2, 0},
        {"4k3/8/8/8/8/8/5PPP/R5K1[n] w - - 0 1", 1, 0},
        {"4k3/8/8/8/8/8/5PPP/6K1[] w - - 0 1", 0, 0},
        // A black rook on the first rank attacks f1 (guarded by the king alone) and h1
        // behind the king is not reached.
        {"4k3/8/8/8/8/8/5PPP/r5K1[n] w - - 0 1", 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        const StrongTrace t = trace(c.fen);
        EXPECT_EQ(unit(t, kWhite, kDangerDropRing), c.ring);
        EXPECT_EQ(unit(t, kWhite, kDangerWeakSquare), c.weak);
    }
}

TEST_F(StrongEval, TheHeldHandWeighsOnTheKingAndTheCentralKing) {
    const StrongTrace empty = trace("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1");
    const StrongTrace held = trace("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[q] w KQkq - 0 1");
    EXPECT_EQ(empty.coef[kKingCentre], 0);
    EXPECT_EQ(held.coef[kKingCentre], 1);  // White's king on e1 against Black's queen
    EXPECT_EQ(held.coef[kUndevelopedHeld], 4);
    EXPECT_EQ(held.coef[kUndeveloped], -4);
    EXPECT_EQ(unit(held, kWhite, kDangerHand + kQueen - 1), 1);
    EXPECT_EQ(held.coef[kHandValue + kQueen - 1], -1);
}

// The danger is the square of the units over the scale, capped, never negative.
TEST_F(StrongEval, DangerUnitsCostTheirSquare) {
    StrongTrace t = trace("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[qq] w KQkq - 0 1");
    StrongWeights w{};
    w.w[kDangerHand + kQueen - 1] = 100;
    scoreCounts(t, w);
    EXPECT_EQ(t.danger[kWhite], 200 * 200 / kDangerScale);
    EXPECT_EQ(t.danger[kBlack], 0);
    EXPECT_EQ(t.score, -t.danger[kWhite]);
    w.w[kDangerHand + kQueen - 1] = 5000;
    scoreCounts(t, w);
    EXPECT_EQ(t.danger[kWhite], kDangerCap * kDangerCap / kDangerScale);
    w.w[kDangerHand + kQueen - 1] = -100;
    scoreCounts(t, w);
    EXPECT_EQ(t.danger[kWhite], 0);
}

// In bughouse pieces may arrive from the partner's board even to an empty hand.
TEST_F(StrongEval, BughouseCountsThePiecesThatMayArrive) {
    const char* fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1";
    EXPECT_EQ(unit(trace(fen), kWhite, kDangerPartner), 0);
    const StrongTrace t = trace(fen, true);
    EXPECT_EQ(unit(t, kWhite, kDangerPartner), 1);
    EXPECT_EQ(unit(t, kBlack, kDangerPartner), 1);
    EXPECT_EQ(t.coef[kKingCentre], 0);  // both kings on e: the counts cancel
}

TEST_F(StrongEval, DropMobilityCountsSafeSquaresInTheFarHalfWhileHoldingAPiece) {
    // White holds a knight; Black's king attacks d7, e7, f7, d8, f8 and nothing guards them
    // twice: 32 squares in Black's half less e8, less the five the king alone attacks
    // (one attacker against none).
    const StrongTrace t = trace("4k3/8/8/8/8/8/8/4K3[N] w - - 0 1");
    EXPECT_EQ(t.coef[kDropMobility], 31 - 5);
    EXPECT_EQ(trace("4k3/8/8/8/8/8/8/4K3[P] w - - 0 1").coef[kDropMobility], 0);
}

TEST_F(StrongEval, TheSettingLeavesTheClassicEvaluationAsItIs) {
    for (const std::string fen : kMiddlegames) {
        setUpFen(b, fen);
        EXPECT_EQ(evaluationKind, kStrongEvaluation);
        EXPECT_EQ(strongSearchEvaluation(b), strongEval(b));
        ASSERT_TRUE(selectEvaluationKind("classic"));
        EXPECT_EQ(strongSearchEvaluation(b), eval(b));
        EXPECT_FALSE(selectEvaluationKind("fast"));
        EXPECT_EQ(evaluationKind, kClassicEvaluation);
        ASSERT_TRUE(selectEvaluationKind("strong"));
        EXPECT_EQ(strongSearchEvaluation(b), strongEval(b));
    }
}

TEST_F(StrongEval, EveryWeightHasAName) {
    for (int i = 0; i < kWeightCount; ++i) EXPECT_STRNE(weightName(i), "") << i;
    EXPECT_STREQ(weightName(kDangerCheck + kQueen - 1), "danger.check.Q");
    EXPECT_STREQ(weightName(kRankTable + (kPawn - 1) * 8 + 6), "rank.P.6");
}

}  // namespace
