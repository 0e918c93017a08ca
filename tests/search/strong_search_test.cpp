// The strong search in process: the mates of the test positions, found through the
// root search as the move decision calls it and at a fixed depth; the bughouse rule
// that a check a dropped piece could block is no mate; a fixed-depth search that
// repeats exactly; and its move facts (checks, exchanges of drops and quiet moves).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eval/params.h"
#include "movegen/movegen.h"
#include "movegen/notation.h"
#include "position/bughouse.h"
#include "search/control.h"
#include "search/reporter.h"
#include "search/scores.h"
#include "search/search.h"
#include "search/strong/strong.h"
#include "search/strong/worker.h"
#include "search/worker.h"
#include "support.h"

namespace {

// The clocks of the game the tests' searches play: a long one.
GameClock testClock;

class StrongSearch : public ::testing::Test {
   protected:
    void SetUp() override {
        initEngineForTests();
        ensureHashTables();
        ASSERT_EQ(selectSearchKind("strong"), SearchChoice::done);
        searchWorker().stop = control.searchAgain = control.moveNow = 0;
        control.analyzeMode = control.forceMode = 0;
        bughouseState.engineSitting = 0;
        bughouseState.partnerSitting = 1;  // no bughouse hand terms, no expected pieces
        personality.sd = 0;
    }
    void TearDown() override {
        selectSearchKind("classic");
        personality.sd = 0;
    }

    // The root search as the move decision runs it, with a depth limit and the time of
    // a long game, its output captured.
    Move rootMove(const char* fen, bool bughouse, int sd, int& score) {
        setUpFen(gameBoard, fen, bughouse);
        testClock.engine = gameBoard.sideToMove;
        testClock.ms[kWhite] = 600000;
        testClock.ms[kBlack] = 600000;
        copyBoard(gameBoard, searchWorker().board);
        ttClear();
        historyReset(searchWorker());
        searchWorker().stop = 0;
        personality.sd = sd;
        const Move move = runRoot(score);
        personality.sd = 0;
        return move;
    }
    // The root search on searchBoard, its output captured.
    static Move runRoot(int& score) {
        Move move = kNoMove;
        testing::internal::CaptureStdout();
        searchPrepared(searchWorker(), interfaceLimits(searchWorker().board, testClock), move,
                       score);
        testing::internal::GetCapturedStdout();
        return move;
    }
};

struct Mate {
    const char* fen;
    int mateIn;
};

// The drop mates of the classic search's tests, and the scholar's mate.
const Mate kMates[] = {
    {"6k1/5ppp/8/8/8/8/8/4K3[R] w - - 0 1", 1},
    {"6rk/6pp/8/8/8/8/5PPP/6K1[N] w - - 0 1", 1},
    {"6k1/5p1p/6p1/8/8/8/5PPP/6K1[QB] w - - 0 1", 2},
    {"5rk1/5p1p/6p1/8/8/8/5PPP/6K1[QB] w - - 0 1", 2},
    {"6k1/5p1p/6p1/8/8/8/5PPP/6K1[QN] w - - 0 1", 3},
    {"r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR[] w KQkq - 4 4", 1},
};

TEST_F(StrongSearch, FindsTheShortestMatesThroughTheRootSearch) {
    for (const Mate& m : kMates) {
        SCOPED_TRACE(m.fen);
        int score = 0;
        const Move move = rootMove(m.fen, false, 12, score);
        ASSERT_TRUE(isLegalMove(gameBoard, move));
        EXPECT_EQ(score, mateScore(m.mateIn));
        if (m.mateIn == 1) {
            makeMove(gameBoard, move);
            EXPECT_TRUE(isMated(gameBoard));
        }
    }
}

TEST_F(StrongSearch, FixedDepthFindsTheSameMates) {
    for (const Mate& m : kMates) {
        SCOPED_TRACE(m.fen);
        setUpFen(gameBoard, m.fen);
        const StrongFixedResult r = strongSearchFixedDepth(gameBoard, 10);
        EXPECT_EQ(r.score, mateScore(m.mateIn));
        EXPECT_TRUE(isLegalMove(gameBoard, r.move));
    }
}

TEST_F(StrongSearch, BughouseCheckThatADropCouldBlockIsNoMate) {
    // Black's rook to the first rank: in crazyhouse a back-rank mate; in bughouse a
    // piece from White's partner could still block it.
    const char* fen = "3r2k1/5ppp/8/8/8/8/5PPP/6K1[] b - - 0 1";
    int score = 0;
    Move move = rootMove(fen, false, 8, score);
    EXPECT_EQ(score, mateScore(1));
    EXPECT_EQ(move, makeMoveWord(sq("d8"), sq("d1"), kRook));
    move = rootMove(fen, true, 8, score);
    EXPECT_EQ(score, -kParryableMateScore);
    EXPECT_LT(score, kMateBound);
    // A knight's check cannot be blocked: the smothered mate stays a mate in bughouse.
    rootMove("6rk/6pp/8/8/8/8/5PPP/6K1[N] w - - 0 1", true, 8, score);
    EXPECT_EQ(score, mateScore(1));
}

TEST_F(StrongSearch, FixedDepthSearchRepeatsExactly) {
    const char* fens[] = {
        "r1bqk2r/pppp1ppp/2n1p3/4P3/1b1Pn3/2NB1N2/PPP2PPP/R1BQK2R[] b KQkq - 0 1",
        "r2q1r1k/2p2pp1/p4n2/1p1pb1Nb/6pP/NB2P3/PPPQ1P2/5RK1[BNPrpp] w - - 0 24",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        setUpFen(gameBoard, fen);
        const StrongFixedResult a = strongSearchFixedDepth(gameBoard, 7);
        // Another search in between leaves its tables behind; the next one clears them.
        strongSearchFixedDepth(gameBoard, 5);
        const StrongFixedResult b = strongSearchFixedDepth(gameBoard, 7);
        EXPECT_EQ(a.move, b.move);
        EXPECT_EQ(a.score, b.score);
        EXPECT_EQ(a.nodes, b.nodes);
        EXPECT_EQ(a.completedDepth, 7);
        EXPECT_TRUE(isLegalMove(gameBoard, a.move));
        EXPECT_EQ(boardProblem(gameBoard), "");
    }
}

TEST_F(StrongSearch, StopBeforeTheFirstIterationStillPlaysALegalMove) {
    setUpFen(gameBoard, "r1bqk2r/pppp1ppp/2n1p3/4P3/1b1Pn3/2NB1N2/PPP2PPP/R1BQK2R[] b KQkq - 0 1");
    testClock.engine = gameBoard.sideToMove;
    copyBoard(gameBoard, searchWorker().board);
    searchWorker().stop = 1;
    int score = 0;
    EXPECT_TRUE(isLegalMove(gameBoard, runRoot(score)));
    searchWorker().stop = 0;
}

// ---- What a front end asks of the root ----------------------------------------------------

// The lines a search reports, as the reporter hands them on.
struct Reported {
    int depth, score, rank;
    Move first;
};
std::vector<Reported> reported;
void keepReport(const ThinkingReport& r) {
    reported.push_back(Reported{r.depthPlies, r.score, r.rank, r.lineLength ? r.line[0] : kNoMove});
}

struct RootCase {
    const char* fen;
    std::vector<const char*> asked;  // the searchmoves; empty: every move
    int lines;
    int expectLines;  // per iteration
    int mateMoves;
};

// The root moves asked for are the only ones searched, played and reported; several
// lines come ranked after each iteration, best first, each its own move; a mate asked
// for ends the search once found, and a longer one does not.
TEST_F(StrongSearch, HonoursTheRootMovesTheLinesAndTheMateAskedFor) {
    const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1";
    const char* mateInTwo = "k7/p7/8/8/8/8/8/K6R[RB] w - - 0 1";
    const RootCase cases[] = {
        {start, {"a2a3", "b1c3", "h2h4"}, 1, 1, 0},
        {start, {"g1h3"}, 1, 1, 0},  // one move asked for is searched all the same
        {start, {"a2a3", "b2b3"}, 3, 2, 0},
        {start, {}, 4, 4, 0},
        {"7k/8/8/8/8/8/8/K7[] w - - 0 1", {}, 5, 3, 0},  // three legal moves
        // The search finds a mate in three first and the mate in two iterations later.
        {mateInTwo, {}, 2, 2, 3},
        {mateInTwo, {}, 3, 3, 2},
    };
    const SearchReporter saved = searchReporter;
    searchReporter.onThinking = keepReport;
    for (const RootCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " lines " + std::to_string(c.lines));
        setUpFen(gameBoard, c.fen);
        testClock.engine = gameBoard.sideToMove;
        testClock.ms[kWhite] = 600000;
        testClock.ms[kBlack] = 600000;
        copyBoard(gameBoard, searchWorker().board);
        personality.sd = c.mateMoves ? 0 : 7;  // five plies
        static SearchLimits limits;
        limits = interfaceLimits(gameBoard, testClock);
        limits.root.lines = c.lines;
        limits.root.mateMoves = c.mateMoves;
        limits.root.searchMoveCount = 0;
        for (const char* m : c.asked)
            limits.root.searchMoves[limits.root.searchMoveCount++] = textToMove(gameBoard, m);
        reported.clear();
        strongClearTables();
        searchWorker().stop = 0;
        Move move = kNoMove;
        int score = 0;
        testing::internal::CaptureStdout();
        searchPrepared(searchWorker(), limits, move, score);
        const std::string out = testing::internal::GetCapturedStdout();
        personality.sd = 0;
        ASSERT_TRUE(isLegalMove(gameBoard, move));
        const auto allowed = [&](Move m) {
            if (c.asked.empty()) return true;
            for (const char* a : c.asked)
                if (textToMove(gameBoard, a) == m) return true;
            return false;
        };
        EXPECT_TRUE(allowed(move));
        // Ended by the mate asked for (no depth or time would end it this soon).
        if (c.mateMoves) {
            EXPECT_GE(score, mateScore(c.mateMoves));
        }
        for (const Reported& r : reported) EXPECT_TRUE(allowed(r.first));
        // One line is reported at most every 20 ms: a quick search may show none.
        if (c.lines == 1) {
            for (const Reported& r : reported) EXPECT_EQ(r.rank, 0);
            if (!reported.empty()) {
                EXPECT_EQ(reported.back().first, move);
            }
            continue;
        }
        ASSERT_FALSE(reported.empty()) << out;
        if (!c.mateMoves) {
            EXPECT_EQ(reported.back().depth, 5);
        }
        // Whole sets, one an iteration (and the closing one), ranked and best first.
        ASSERT_EQ(reported.size() % c.expectLines, 0u);
        for (std::size_t set = 0; set < reported.size(); set += c.expectLines) {
            std::vector<Move> firsts;
            for (int k = 0; k < c.expectLines; ++k) {
                const Reported& r = reported[set + k];
                EXPECT_EQ(r.rank, k + 1);
                EXPECT_EQ(r.depth, reported[set].depth);
                if (k > 0) {
                    EXPECT_LE(r.score, reported[set + k - 1].score);
                }
                for (Move f : firsts) EXPECT_NE(f, r.first);
                firsts.push_back(r.first);
            }
        }
        EXPECT_EQ(reported[reported.size() - c.expectLines].first, move);
        // The first iteration that finds a mate that near is the last.
        const int last = reported.back().depth;
        for (const Reported& r : reported)
            if (c.mateMoves && r.rank == 1 && r.depth < last) {
                EXPECT_LT(r.score, mateScore(c.mateMoves));
            }
    }
    searchReporter = saved;
}

// ---- Move facts -------------------------------------------------------------------------

struct CheckCase {
    const char* fen;
    const char* move;
    bool checks;
};

TEST_F(StrongSearch, GivesCheckSeesDirectDiscoveredAndDroppedChecks) {
    const CheckCase cases[] = {
        {"4k3/8/8/8/8/8/8/4K3[R] w - - 0 1", "R@e2", true},     // a drop on the file
        {"4k3/8/8/8/8/8/8/4K3[R] w - - 0 1", "R@d2", false},    // beside it
        {"4k3/8/8/8/8/8/8/4K3[N] w - - 0 1", "N@d6", true},     // a knight's jump
        {"4k3/8/8/8/8/8/8/4K3[P] w - - 0 1", "P@d7", true},     // a pawn's
        {"4k3/8/8/8/8/8/4N3/4RK2[] w - - 0 1", "e2c3", true},   // discovered by the rook
        {"4k3/8/8/8/8/8/4P3/4RK2[] w - - 0 1", "e2e3", false},  // still in the line
        {"4k3/8/8/8/8/8/8/R3K3[] w - - 0 1", "a1a8", true},     // along the rank
        {"4k3/8/8/8/8/4p3/8/R3K2R[] w - - 0 1", "h1h8", true},  // the rook's own
        {"8/3P4/8/8/8/8/8/k3K3[] w - - 0 1", "d7d8q", false},   // the queen misses
        {"k7/3P4/8/8/8/8/8/4K3[] w - - 0 1", "d7d8q", true},    // along the eighth
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        setUpFen(gameBoard, c.fen);
        Board before;
        copyBoard(gameBoard, before);
        const Move m = textToMove(gameBoard, c.move);
        ASSERT_TRUE(isLegalMove(gameBoard, m));
        EXPECT_EQ(givesCheck(gameBoard, m), c.checks);
        makeMove(gameBoard, m);
        EXPECT_EQ(checkCount(gameBoard, gameBoard.sideToMove) != 0, c.checks);
    }
}

struct ExchangeCase {
    const char* fen;
    const char* move;
    int value;  // in pawns of 100, with the default piece values
};

TEST_F(StrongSearch, ExchangeOfDropsAndQuietMoves) {
    const ExchangeCase cases[] = {
        {"4k3/8/8/8/8/8/8/4K3[N] w - - 0 1", "N@e5", 0},        // nothing attacks e5
        {"4k3/8/3p4/8/8/8/8/4K3[N] w - - 0 1", "N@e5", -192},   // the pawn takes it
        {"4k3/8/3p4/8/1P6/8/8/4K3[N] w - - 0 1", "N@c5", -92},  // ... a pawn for it
        {"4k3/8/8/4r3/8/8/4R3/4K3[N] w - - 0 1", "N@e4", 0},    // the rook's trade pays
        {"8/8/8/8/8/8/4k3/K7[N] w - - 0 1", "N@e3", -192},      // the king takes it
        {"8/8/8/8/8/7R/4k3/K7[N] w - - 0 1", "N@e3", 0},        // ... not when defended
        {"4k3/8/8/8/8/8/8/R3K3[] w - - 0 1", "a1a7", 0},        // a quiet move
    };
    for (const ExchangeCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        setUpFen(gameBoard, c.fen);
        const Move m = textToMove(gameBoard, c.move);
        ASSERT_TRUE(isLegalMove(gameBoard, m));
        EXPECT_EQ(moveExchange(gameBoard, m), c.value);
    }
}

}  // namespace
