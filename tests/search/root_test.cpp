// The root search as the core sees it: what it reports through its reporter (the
// core fixture keeps the reports), without a front end to print them.
#include <gtest/gtest.h>

#include <string>

#include "eval/params.h"
#include "movegen/movegen.h"
#include "position/bughouse.h"
#include "search/control.h"
#include "search/search.h"
#include "search/worker.h"
#include "support.h"

namespace {

const char* kOpening = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R[] w KQkq - 2 3";
const char* kOneMove = "k7/8/8/8/8/8/8/K1q5[] w - - 0 1";  // only Ka2

class RootSearch : public ::testing::Test {
   protected:
    void SetUp() override {
        initEngineForTests();
        ensureHashTables();
        ttClear();
        searchWorker().stop = control.searchAgain = control.moveNow = 0;
        control.analyzeMode = control.forceMode = 0;
        bughouseState.engineSitting = 0;
        bughouseState.partnerSitting = 1;  // no bughouse hand terms
    }
    void TearDown() override {
        personality.sd = 0;
        bughouseState.partnerSitting = 0;
    }
};

// The search hands the move it found, with its own figures, to the reporter once, and
// prints nothing; a table entry that holds an exact result deep enough lets it start
// deeper and say so.
TEST_F(RootSearch, ReportsTheFoundMoveWithItsFiguresAndPrintsNothing) {
    const Move nc3 = makeMoveWord(sq("b1"), sq("c3"), kKnight);
    const Move ka2 = makeMoveWord(sq("a1"), sq("a2"), kKing);
    const struct {
        const char* name;
        const char* fen;
        bool bughouse;
        int sd;
        bool exactEntry;    // Nc3 stored as searched 16 plies deep, score 15
        int foundReports;   // a crazyhouse side with one move plays it unsearched
        int lastIteration;  // as the found-move report gives it
        int alreadySearched;
        Move move;  // kNoMove: any legal move
    } cases[] = {
        {"depth limit 1", kOpening, false, 1, false, 1, 1, 0, kNoMove},
        {"depth limit 5", kOpening, false, 5, false, 1, 4, 0, kNoMove},
        {"exact entry", kOpening, false, 6, true, 1, 5, 1, kNoMove},
        {"one move, crazyhouse", kOneMove, false, 0, false, 0, 0, 0, ka2},
        {"one move, bughouse", kOneMove, true, 0, false, 1, 0, 0, ka2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ttClear();
        setUpFen(gameBoard, c.fen, c.bughouse);
        GameClock clock;  // a new game's clocks, the engine to move
        clock.engine = gameBoard.sideToMove;
        SearchWorker& w = searchWorker();
        copyBoard(gameBoard, w.board);
        if (c.exactEntry) ttStore(w.board, 16, nc3, 15, -32000, 32000);
        w.state.searchNodes = w.state.quiesceNodes = w.ttHits = ttFreshStores = 0;
        w.stop = 0;
        personality.sd = c.sd;
        installCoreTestHooks();
        Move move = kNoMove;
        int score = 1;
        testing::internal::CaptureStdout();
        searchPrepared(w, interfaceLimits(w.board, clock), move, score);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_TRUE(isLegalMove(gameBoard, move));
        if (isMove(c.move)) {
            EXPECT_EQ(move, c.move);
        }
        EXPECT_EQ(reportLog.alreadySearched, c.alreadySearched);
        ASSERT_EQ(reportLog.foundMove, c.foundReports);
        if (c.foundReports == 0) {
            EXPECT_EQ(w.state.searchNodes, 0);
            continue;
        }
        const FoundMoveReport& f = reportLog.lastFound;
        EXPECT_EQ(f.move, move);
        EXPECT_EQ(f.score, score);
        EXPECT_EQ(f.iterations, c.lastIteration);
        EXPECT_EQ(f.nodes, w.state.searchNodes);
        EXPECT_EQ(f.quiesces, w.state.quiesceNodes);
    }
}

}  // namespace
