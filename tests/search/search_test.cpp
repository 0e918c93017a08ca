#include "search/search.h"

#include <gtest/gtest.h>

#include "eval/eval.h"
#include "eval/params.h"
#include "movegen/movegen.h"
#include "platform/platform.h"
#include "position/bughouse.h"
#include "search/worker.h"
#include "support.h"

namespace {

class Search : public ::testing::Test {
   protected:
    void SetUp() override {
        initEngineForTests();
        ensureHashTables();
        ttClear();
        searchWorker().stop = control.searchAgain = control.moveNow = 0;
        control.analyzeMode = control.forceMode = 0;
        searchWorker().state.iterationNumber = 4;
        personality.nullreduct = 2;
        personality.sd = 0;
    }

    // Sets up the search board from a FEN and searches it at ply 1.
    int searchFen(const char* fen, int depth, bool bughouse = false, int alpha = -32000,
                  int beta = 32000) {
        setUpFen(gameBoard, fen, bughouse);
        copyBoard(gameBoard, searchWorker().board);
        ttClear();  // keys do not tell the variants apart; a new game clears the table
        searchWorker().state.searchNodes = searchWorker().state.quiesceNodes = 0;
        return search(searchWorker(), alpha, beta, depth, 1, false);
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
    bughouseState.partnerSitting = 1;  // no hand terms
    EXPECT_EQ(searchFen("6rk/5Npp/8/8/8/8/5PPP/6K1[] b - - 0 1", 16, true), -29990);
}

TEST_F(Search, DeepNodesGoToTheQuiescenceSearchAndStoreDepthThree) {
    setUpFen(gameBoard, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R[] w KQkq - 2 3");
    copyBoard(gameBoard, searchWorker().board);
    int s = search(searchWorker(), -32000, 32000, 40, 33, false);
    EXPECT_EQ(s, quiesce(searchWorker(), -32000, 32000, 33));
    const TTEntry* e = ttProbe(searchWorker().board);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->depth, 3);
}

TEST_F(Search, NullMoveOnlyInTheFullBranch) {
    const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R[] w KQkq - 2 3";
    auto nodes = [&](int depth, int reduction) {
        personality.nullreduct = reduction;
        ttClear();
        historyReset(searchWorker());
        searchFen(fen, depth);
        return searchWorker().state.searchNodes;
    };
    // Up to three plies the shallow branch never tries it.
    EXPECT_EQ(nodes(12, 0), nodes(12, 2));
    // Deeper, it cuts: the counts differ.
    EXPECT_NE(nodes(20, 0), nodes(20, 2));
}

TEST_F(Search, HistoryIsCreditedOnlyForQuietBestMoves) {
    // White wins the undefended queen: the best move of the node is a capture.
    setUpFen(gameBoard, "4k3/8/8/3q4/8/8/3R4/4K3[] w - - 0 1");
    copyBoard(gameBoard, searchWorker().board);
    historyReset(searchWorker());
    search(searchWorker(), -32000, 32000, 16, 1, false);
    EXPECT_EQ(searchWorker().state.pvTable[1][0], makeMoveWord(sq("d2"), sq("d5"), kRook));
    EXPECT_EQ(searchWorker().historyCount[sq("d5")][kRook][kWhite][0], 0u);
}

TEST_F(Search, StopFlagEndsTheNodeAtOnce) {
    searchWorker().stop = 1;
    EXPECT_EQ(searchFen("6k1/5ppp/8/8/8/8/8/4K3[R] w - - 0 1", 16), 0);
    EXPECT_EQ(searchWorker().state.searchNodes, 1);
    searchWorker().stop = 0;
}

TEST_F(Search, QuiescenceStandsPatAndSkipsBadCaptures) {
    // The queen could take a defended pawn; the exchange loses, so it is not tried.
    setUpFen(gameBoard, "4k3/8/2p5/3p4/8/8/8/3QK3[] w - - 0 1");
    copyBoard(gameBoard, searchWorker().board);
    searchWorker().state.quiesceNodes = 0;
    EXPECT_EQ(quiesce(searchWorker(), -32000, 32000, 1), eval(searchWorker().board));
    EXPECT_EQ(quiesce(searchWorker(), -32000, 32000, kMaxPly), eval(searchWorker().board));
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
        GameClock clock;  // a new game's clocks, the engine to move
        clock.engine = gameBoard.sideToMove;
        copyBoard(gameBoard, searchWorker().board);
        ttClear();
        searchWorker().stop = 0;  // as the move decision does before every search
        personality.sd = 10;
        Move move;
        int score;
        testing::internal::CaptureStdout();
        searchPrepared(searchWorker(), interfaceLimits(searchWorker().board, clock), move, score);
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
    personality.sd = 0;
}

}  // namespace

namespace {

class SearchRules : public ::testing::Test {
   protected:
    void SetUp() override {
        initEngineForTests();
        ensureHashTables();
        searchWorker().stop = control.searchAgain = control.moveNow = 0;
        searchWorker().state.iterationNumber = 4;
        personality.nullreduct = 2;
        personality.forceext = 2;
    }
    void TearDown() override { personality.forceext = 2; }
    int nodes(const char* fen, int depth, Move hashMove = kNoMove) {
        setUpFen(gameBoard, fen);
        copyBoard(gameBoard, searchWorker().board);
        ttClear();
        historyReset(searchWorker());
        if (isMove(hashMove)) ttStore(searchWorker().board, 0, hashMove, 0, -32000, 32000);
        searchWorker().state.searchNodes = searchWorker().state.quiesceNodes = 0;
        search(searchWorker(), -32000, 32000, depth, 1, false);
        return searchWorker().state.searchNodes + searchWorker().state.quiesceNodes;
    }
};

// White's king on h1 is checked along the first rank by the rook on a1, and no White
// piece can reach the first rank.
const char* kOneEvasion = "4k3/1Bq2p2/3pp3/5N2/8/6P1/7P/r6K[] w - - 0 1";  // only Kg2
const char* kTwoEvasions = "4k3/1Bq2p2/3pp3/5N2/8/6P1/8/r6K[] w - - 0 1";  // Kg2 and Kh2

// The depth at which the position after the reply was stored: the root searched at
// 16 in check gives its children 16 - 4 + checkext (3), plus forceext for a single reply.
int childDepthAfter(Move reply) {
    makeMove(searchWorker().board, reply);
    const TTEntry* e = ttProbe(searchWorker().board);
    int depth = e ? e->depth : -1;
    unmakeMove(searchWorker().board);
    return depth;
}

TEST_F(SearchRules, SingleReplyExtension) {
    const Move kg2 = makeMoveWord(sq("h1"), sq("g2"), kKing);
    nodes(kOneEvasion, 16);
    EXPECT_EQ(childDepthAfter(kg2), 15 + 2);
    nodes(kTwoEvasions, 16);
    EXPECT_EQ(childDepthAfter(kg2), 15);
    // The hash move in front of its own duplicate still counts as a single reply.
    nodes(kOneEvasion, 16, kg2);
    EXPECT_EQ(childDepthAfter(kg2), 15 + 2);
    personality.forceext = 0;
    nodes(kOneEvasion, 16);
    EXPECT_EQ(childDepthAfter(kg2), 15);
    // The check extension applies only while ply < 2 x iterationNumber.
    personality.forceext = 2;
    searchWorker().state.iterationNumber = 0;
    nodes(kOneEvasion, 16);
    EXPECT_EQ(childDepthAfter(kg2), 12 + 2);
}

TEST_F(SearchRules, HashMoveIsSearchedOnce) {
    // The evasions come in the order Kg2, Kh2; with Kg2 as the hash move the list is
    // Kg2, (Kg2), Kh2 and the duplicate is skipped, so the tree is the same.
    Move kg2 = makeMoveWord(sq("h1"), sq("g2"), kKing);
    EXPECT_EQ(nodes(kTwoEvasions, 16, kg2), nodes(kTwoEvasions, 16));
}

TEST_F(SearchRules, ForeignHashMoveIsNotMade) {
    // A table move that does not fit the position (a knight that is not there) is
    // treated as no move; the search is the same as without it.
    Move foreign = makeMoveWord(sq("b1"), sq("c3"), kKnight);
    EXPECT_EQ(nodes(kTwoEvasions, 16, foreign), nodes(kTwoEvasions, 16));
    EXPECT_EQ(boardProblem(searchWorker().board), "");
}

TEST_F(SearchRules, TimeUpStopsTheSearchAtTheNextPoll) {
    setUpFen(gameBoard, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R[] w KQkq - 2 3");
    copyBoard(gameBoard, searchWorker().board);
    ttClear();
    startTurnClock(searchWorker(), nowMs() - 1000);
    searchWorker().time.timeAllotted = 1;  // the time is up already
    searchWorker().state.searchNodes = 0;
    search(searchWorker(), -32000, 32000, 200, 1,
           false);  // fifty plies: without the stop it would not end
    EXPECT_EQ(searchWorker().stop, 1);
    // The search tests the time on every kPollInterval-th node; after the stop every
    // node returns at once, so the rest of the count is the calls that unwind the line.
    EXPECT_LE(searchWorker().state.searchNodes, kPollInterval + kMaxPly * 64);
    searchWorker().stop = 0;
    searchWorker().time.timeAllotted = 2000000000;
}

// Black to move on a crowded board: its quiescence search alone takes about 1.5 million
// nodes. The poll reaches it, and the value it returns once stopped is no value of the
// node: nothing is stored for it.
TEST_F(SearchRules, TimeUpStopsTheQuiescenceSearchAtTheNextPoll) {
    setUpFen(gameBoard,
             "rnbqkbnr/pppp1ppp/1pbB1P1p/1NP1pNrq/R1p2N2/1qnpRRN1/PPPPPPbP/RBBQKBNR[PQQpp] b KQkq "
             "- 0 21");
    copyBoard(gameBoard, searchWorker().board);
    ttClear();
    startTurnClock(searchWorker(), nowMs() - 1000);
    searchWorker().time.timeAllotted = 1;  // the time is up already
    searchWorker().pollCountdown = kPollInterval;
    searchWorker().state.searchNodes = searchWorker().state.quiesceNodes = 0;
    search(searchWorker(), -32000, 32000, 0, 1,
           false);  // at the horizon: one node, then the quiescence search
    EXPECT_EQ(searchWorker().stop, 1);
    EXPECT_EQ(searchWorker().state.searchNodes, 1);
    // After the stop a quiescence node returns before it counts.
    EXPECT_LE(searchWorker().state.quiesceNodes, kPollInterval);
    EXPECT_EQ(ttProbe(searchWorker().board), nullptr);
    searchWorker().stop = 0;
    searchWorker().time.timeAllotted = 2000000000;
}

}  // namespace
