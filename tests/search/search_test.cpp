#include "search/search.h"

#include <gtest/gtest.h>

#include "eval/eval.h"
#include "movegen/movegen.h"
#include "partner/partner.h"
#include "protocol/protocol.h"
#include "support.h"

namespace {

class Search : public ::testing::Test {
   protected:
    void SetUp() override {
        initEngineForTests();
        if (!transpositionTable[0]) {
            testing::internal::CaptureStdout();
            ttAllocate(kDefaultHashBytes);
            testing::internal::GetCapturedStdout();
        }
        ttClear();
        stopSearch = searchAgain = moveNow = 0;
        analyzeMode = forceMode = 0;
        iterationNumber = 4;
        nullreduct = 2;
        sd = 0;
    }
    void TearDown() override { crazyhouseMode = 1; }

    // Sets up the search board from a FEN and searches it at ply 1.
    int searchFen(const char* fen, int depth, bool bughouse = false, int alpha = -32000,
                  int beta = 32000) {
        setUpFen(gameBoard, fen, bughouse);
        crazyhouseMode = bughouse ? 0 : 1;
        copyBoard(gameBoard, searchBoard);
        ttClear();  // keys do not tell the variants apart; a new game clears the table
        searchNodes = quiesceNodes = 0;
        return search(alpha, beta, depth, 1, false);
    }
};

TEST_F(Search, MateScoresCountFromTheNode) {
    // White mates at once by dropping the rook on the back rank.
    EXPECT_EQ(searchFen("6k1/5ppp/8/8/8/8/8/4K3[R] w - - 0 1", 16), 29990);
    // Black, to move, is mated already.
    EXPECT_EQ(searchFen("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR[] w KQkq - 1 3", 8),
              -29990);
}

TEST_F(Search, StalemateCountsAsALossInTheFullBranch) {
    EXPECT_EQ(searchFen("7k/5Q2/6K1/8/8/8/8/8[] b - - 0 1", 16), -29990);
}

TEST_F(Search, BughouseMateThatADropCouldParryIsNotFinal) {
    // The rook on d1 checks from a distance: a piece from the partner could block.
    const char* fen = "6k1/5ppp/8/8/8/8/5PPP/3r2K1[PP] w - - 0 1";
    EXPECT_EQ(searchFen(fen, 16, true), -18000);
    EXPECT_EQ(searchFen(fen, 16, false), -29990);
    // A smothered mate by a knight cannot be parried by any drop.
    partnerSitting = 1;  // no hand terms
    EXPECT_EQ(searchFen("6rk/5Npp/8/8/8/8/5PPP/6K1[] b - - 0 1", 16, true), -29990);
}

TEST_F(Search, DeepNodesGoToTheQuiescenceSearchAndStoreDepthThree) {
    setUpFen(gameBoard, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R[] w KQkq - 2 3");
    copyBoard(gameBoard, searchBoard);
    int s = search(-32000, 32000, 40, 33, false);
    EXPECT_EQ(s, quiesce(-32000, 32000, 33));
    const TTEntry* e = ttProbe(searchBoard);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->depth, 3);
}

TEST_F(Search, NullMoveOnlyInTheFullBranch) {
    const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R[] w KQkq - 2 3";
    auto nodes = [&](int depth, int reduction) {
        nullreduct = reduction;
        ttClear();
        historyReset();
        searchFen(fen, depth);
        return searchNodes;
    };
    // Up to three plies the shallow branch never tries it.
    EXPECT_EQ(nodes(12, 0), nodes(12, 2));
    // Deeper, it cuts: the counts differ.
    EXPECT_NE(nodes(20, 0), nodes(20, 2));
}

TEST_F(Search, HistoryIsCreditedOnlyForQuietBestMoves) {
    // White wins the undefended queen: the best move of the node is a capture.
    setUpFen(gameBoard, "4k3/8/8/3q4/8/8/3R4/4K3[] w - - 0 1");
    copyBoard(gameBoard, searchBoard);
    historyReset();
    search(-32000, 32000, 16, 1, false);
    EXPECT_EQ(pvTable[1][0], makeMoveWord(sq("d2"), sq("d5"), kRook));
    EXPECT_EQ(historyCount[sq("d5")][kRook][kWhite][0], 0u);
}

TEST_F(Search, StopFlagEndsTheNodeAtOnce) {
    stopSearch = 1;
    EXPECT_EQ(searchFen("6k1/5ppp/8/8/8/8/8/4K3[R] w - - 0 1", 16), 0);
    EXPECT_EQ(searchNodes, 1);
    stopSearch = 0;
}

TEST_F(Search, QuiescenceStandsPatAndSkipsBadCaptures) {
    // The queen could take a defended pawn; the exchange loses, so it is not tried.
    setUpFen(gameBoard, "4k3/8/2p5/3p4/8/8/8/3QK3[] w - - 0 1");
    copyBoard(gameBoard, searchBoard);
    quiesceNodes = 0;
    EXPECT_EQ(quiesce(-32000, 32000, 1), eval(searchBoard));
    EXPECT_EQ(quiesce(-32000, 32000, kMaxPly), eval(searchBoard));
}

struct Tactic {
    const char* fen;
    int mateIn;
};

TEST_F(Search, FindsForcedMatesWithDrops) {
    const Tactic tactics[] = {
        {"6k1/5ppp/8/8/8/8/8/4K3[R] w - - 0 1", 1},
        {"6rk/6pp/8/8/8/8/5PPP/6K1[N] w - - 0 1", 1},
        {"6k1/5p1p/6p1/8/8/8/5PPP/6K1[QB] w - - 0 1", 2},
        {"5rk1/5p1p/6p1/8/8/8/5PPP/6K1[QB] w - - 0 1", 2},
        {"6k1/5p1p/6p1/8/8/8/5PPP/6K1[QN] w - - 0 1", 3},
    };
    for (const Tactic& t : tactics) {
        setUpFen(gameBoard, t.fen);
        gameBoard.engineColour = gameBoard.sideToMove;
        copyBoard(gameBoard, searchBoard);
        ttClear();
        stopSearch = 0;  // as the move decision does before every search
        sd = 10;
        Move move;
        int score;
        testing::internal::CaptureStdout();
        rootSearch(32, move, score);
        testing::internal::GetCapturedStdout();
        // The iterations stop at the first mate found, which may be a longer one than
        // the shortest; it can never be shorter.
        EXPECT_GT(score, 20000) << t.fen;
        EXPECT_LE(score, 30000 - 10 * t.mateIn) << t.fen;
        if (t.mateIn <= 2) {
            EXPECT_EQ(score, 30000 - 10 * t.mateIn) << t.fen;
        }
        ASSERT_TRUE(isLegalMove(gameBoard, move)) << t.fen;
        if (t.mateIn == 1) {
            makeMove(gameBoard, move);
            EXPECT_TRUE(isMated(gameBoard)) << t.fen;
        }
    }
    sd = 0;
}

}  // namespace
