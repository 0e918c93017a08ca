#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "movegen/movegen.h"
#include "partner/partner.h"
#include "protocol/protocol.h"
#include "protocol/xboard_fixture.h"
#include "search/control.h"
#include "search/scores.h"
#include "search/search.h"
#include "search/strong/strong.h"
#include "search/worker.h"
#include "support.h"

namespace {

class Root : public ::testing::Test {
   protected:
    void SetUp() override {
        initXboardForTests();
        ensureHashTables();
        ttClear();
        searchWorker().stop = control.searchAgain = control.moveNow = 0;
        control.analyzeMode = control.forceMode = xboardMode = 0;
        bughouseState.engineSitting = 0;
        personality.sd = 0;
    }
    void TearDown() override {
        personality.sd = 0;
        control.analyzeMode = 0;
    }
    std::string run(const char* fen, Move& move, int& score, bool bughouse = false) {
        setUpFen(gameBoard, fen, bughouse);
        gameClock.engine = gameBoard.sideToMove;
        copyBoard(gameBoard, searchWorker().board);
        searchWorker().state.searchNodes = searchWorker().state.quiesceNodes =
            searchWorker().ttHits = ttFreshStores = 0;
        searchWorker().stop = 0;  // as the move decision does before every search
        testing::internal::CaptureStdout();
        searchPrepared(searchWorker(), interfaceLimits(searchWorker().board, gameClock), move,
                       score);
        return testing::internal::GetCapturedStdout();
    }
    // A new decision searched from the game board under limits, its output dropped; the
    // nodes it counted.
    static std::int64_t startOnGameBoard(const SearchLimits& limits, Move& move) {
        beginDecision(searchWorker());
        int score;
        testing::internal::CaptureStdout();
        startSearch(searchWorker(), gameBoard, limits, move, score);
        testing::internal::GetCapturedStdout();
        return searchWorker().state.searchNodes + searchWorker().state.quiesceNodes;
    }
};

const char* kOpening = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R[] w KQkq - 2 3";
const char* kOneMove = "k7/8/8/8/8/8/8/K1q5[] w - - 0 1";  // only Ka2

TEST_F(Root, DepthLimitAndTheReport) {
    personality.sd = 5;
    Move move;
    int score;
    std::string out = run(kOpening, move, score);
    EXPECT_TRUE(isLegalMove(gameBoard, move));
    EXPECT_EQ(searchWorker().state.iterationNumber, 5);
    // The report's figures vary with the machine: read them back and compare the text
    // with what the format makes of them.
    std::size_t at = out.rfind("\nFound move: ");
    ASSERT_NE(at, std::string::npos) << out;
    char text[8];
    int reported, fply, searches, quiesces, hits, full, alloc, used;
    ASSERT_EQ(
        std::sscanf(out.c_str() + at,
                    "\nFound move: %7s %d fply: %d searches: %d quiesces: %d T-hits: %d "
                    "T-full: %d (percent) Time : Time Alloc: %d Clock Ticks Used (in "
                    "Thousands): %d",
                    text, &reported, &fply, &searches, &quiesces, &hits, &full, &alloc, &used),
        9)
        << out;
    char expect[512];
    std::snprintf(expect, sizeof expect,
                  "\nFound move: %s %+d fply: %d  searches: %d quiesces: %d \n            T-hits: "
                  "%d T-full: %d (percent)\nTime      : Time Alloc: %d Clock Ticks Used (in "
                  "Thousands): %d\n\n\n",
                  text, reported, fply, searches, quiesces, hits, full, alloc, used);
    EXPECT_EQ(out.substr(at), expect);
    EXPECT_EQ(fply, 4);
    EXPECT_EQ(alloc, 750);  // the depth limit leaves the clock's allotment (60 s) in place
    EXPECT_EQ(reported, score);
    EXPECT_EQ(searches, searchWorker().state.searchNodes);
    EXPECT_GT(searchWorker().state.searchNodes, 0);
}

// The first iteration always runs: "sd 1" plays the move it finds (it searched for
// nothing before, over and over).
TEST_F(Root, DepthLimitOfOneStillPlays) {
    personality.sd = 1;
    Move move = kNoMove;
    int score;
    std::string out = run(kOpening, move, score);
    EXPECT_TRUE(isLegalMove(gameBoard, move));
    EXPECT_NE(out.find("fply: 1 "), std::string::npos) << out;
    char text[8];
    EXPECT_TRUE(moveToText(move, text));
    EXPECT_NE(out.find(std::string("Found move: ") + text + " "), std::string::npos) << out;
}

// Analysis that reaches its depth limit waits for the next command, as it does after
// its last iteration: returning at once, it was started again and again, printing the
// same lines without end.
int waitsForInput = 0;
void countWait() { ++waitsForInput; }

TEST_F(Root, AnalysisAtItsDepthLimitWaitsForTheNextCommand) {
    const SearchHooks saved = searchHooks;
    searchHooks.waitForInput = countWait;
    waitsForInput = 0;
    control.analyzeMode = 1;
    personality.sd = 3;
    Move move = kNoMove;
    int score;
    run(kOpening, move, score);
    EXPECT_EQ(searchWorker().state.iterationNumber, 3);
    EXPECT_EQ(waitsForInput, 1);
    searchHooks = saved;
}

// A lost position: from iteration 6 on the allotment doubles at every iteration while
// the score is -10000 or worse. With 3 s on the clock it starts at 100 ms and stops at
// the ceiling of 240 ms (it reported 2147483647 under a depth limit).
TEST_F(Root, BadScoreDoublingStopsAtTheCeiling) {
    personality.sd = 12;
    setUpFen(gameBoard, "7k/6pp/8/4NPP1/6P1/8/B7/2K4R[] b - - 0 1");
    Move move;
    int score;
    gameClock.ms[kWhite] = gameClock.ms[kBlack] = 3000;
    gameClock.engine = gameBoard.sideToMove;
    copyBoard(gameBoard, searchWorker().board);
    searchWorker().state.searchNodes = searchWorker().state.quiesceNodes = searchWorker().ttHits =
        ttFreshStores = 0;
    searchWorker().stop = 0;
    testing::internal::CaptureStdout();
    searchPrepared(searchWorker(), interfaceLimits(searchWorker().board, gameClock), move, score);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_LE(score, -10000);
    EXPECT_NE(out.find("Time Alloc: 240 "), std::string::npos) << out;
    EXPECT_EQ(searchWorker().time.timeCeiling, 240);
}

// A node limit stops the search at the poll that reaches it (the poll comes early for
// it, below the poll's rhythm too), without a clock: the limit is the worker's, not the
// front end's hook.
TEST_F(Root, NodeLimitStopsAtTheNodeThatReachesIt) {
    for (const std::int64_t limit : {300, 2000, 7777, 50000}) {
        SCOPED_TRACE(limit);
        ttClear();
        setUpFen(gameBoard, kOpening);
        static SearchLimits limits;
        limits = SearchLimits{};
        limits.nodes = limit;  // no clock: only the limit ends it
        Move move = kNoMove;
        const std::int64_t nodes = startOnGameBoard(limits, move);
        EXPECT_EQ(searchWorker().stop, 1);
        EXPECT_GE(nodes, limit);
        // The nodes under way when the limit is reached still count as they unwind.
        EXPECT_LE(nodes, limit + limit / 20 + kMaxPly);
        EXPECT_TRUE(isLegalMove(gameBoard, move));
    }
}

// UCI's "go ponder": the allotment is made from the clocks at once, but the clock waits.
// "ponderhit", coming in through the input hook while the search runs, starts it (here
// as if long ago): the search then stops on its time, in both searches, where without it
// only the node limit ends the search.
TEST_F(Root, PonderhitStartsTheClockOfASearchThatWaitedForIt) {
    static int polls;
    static bool hit;
    const SearchHooks saved = searchHooks;
    searchHooks.searchPollInput = [] {
        if (++polls == 20 && hit) startTurnClock(searchWorker(), nowMs() - 100000);
    };
    constexpr std::int64_t kNodeLimit = 400000;
    for (const char* kind : {"classic", "strong"}) {
        ASSERT_EQ(selectSearchKind(kind), SearchChoice::done);
        for (const bool ponderhit : {false, true}) {
            SCOPED_TRACE(std::string(kind) + (ponderhit ? ", ponderhit" : ", no ponderhit"));
            ttClear();
            strongClearTables();
            setUpFen(gameBoard, kOpening);
            static SearchLimits limits;
            limits = SearchLimits{};
            limits.ownMs = limits.opponentMs = 1000;  // an allotment of a few milliseconds
            limits.nodes = kNodeLimit;
            limits.turnStartMs = kClockNotStarted;
            polls = 0;
            hit = ponderhit;
            Move move = kNoMove;
            const std::int64_t nodes = startOnGameBoard(limits, move);
            EXPECT_TRUE(isLegalMove(gameBoard, move));
            if (ponderhit)
                EXPECT_LT(nodes, kNodeLimit / 2);
            else
                EXPECT_GE(nodes, kNodeLimit);
        }
    }
    selectSearchKind("classic");
    searchHooks = saved;
}

// Black to move on a crowded board: the quiescence search after the first root move
// alone takes hundreds of thousands of nodes.
const char* kCrowded =
    "rnbqkbnr/pppp1ppp/1pbB1P1p/1NP1pNrq/R1p2N2/1qnpRRN1/PPPPPPbP/RBBQKBNR[PQQpp] b KQkq - 0 21";

// A stop before the first root move of the first iteration has come back still gives a
// move: the first legal one. In bughouse too: without a move the move decision would
// sit on its clock. The stop is "?" at the first poll, or the clock at the first poll
// inside the quiescence search of the first root move.
TEST_F(Root, StoppedBeforeAnyResultGivesTheFirstLegalMove) {
    const struct Case {
        const char* name;
        const char* fen;
        bool bughouse, byClock;
    } cases[] = {
        {"\"?\", crazyhouse", kOpening, false, false},
        {"\"?\", bughouse", kOpening, true, false},
        {"the clock, crazyhouse", kCrowded, false, true},
        {"the clock, bughouse", kCrowded, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ttClear();
        setUpFen(gameBoard, c.fen, c.bughouse);
        gameClock.engine = gameBoard.sideToMove;
        gameClock.ms[kWhite] = 1000;
        gameClock.ms[kBlack] = 1000;
        copyBoard(gameBoard, searchWorker().board);
        Move list[kMaxMoves];
        searchLegalMoves(searchWorker(), list);
        inputResetForTests();
        if (!c.byClock) {
            ASSERT_EQ(inputAcceptBytes("?\n", 2), 2);
        }
        searchWorker().stop = control.moveNow = 0;
        // "?" runs at the search's first node; the clock is first read 2,000 nodes on.
        searchWorker().pollCountdown = c.byClock ? kPollInterval : 1;
        searchWorker().state.searchNodes = searchWorker().state.quiesceNodes = 0;
        Move move = kNoMove;
        int score = 1;
        SearchLimits limits = interfaceLimits(searchWorker().board, gameClock);
        // The clock: the move's 40 ms ran out long ago.
        limits.turnStartMs = nowMs() - (c.byClock ? 100000 : 0);
        testing::internal::CaptureStdout();
        searchPrepared(searchWorker(), limits, move, score);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(inputLinesWaiting(), 0);
        EXPECT_EQ(control.moveNow, c.byClock ? 0 : 1);
        EXPECT_LE(searchWorker().state.searchNodes + searchWorker().state.quiesceNodes,
                  kPollInterval);
        EXPECT_EQ(move, list[0]);
        EXPECT_EQ(score, 0);
        char text[8];
        EXPECT_TRUE(moveToText(move, text));
        EXPECT_EQ(out.rfind(std::string("\nFound move: ") + text + " +0 fply: 0 ", 0), 0u) << out;
        control.moveNow = 0;
    }
}

TEST_F(Root, OneLegalMoveInCrazyhouseIsPlayedWithoutThinking) {
    Move move;
    int score;
    EXPECT_EQ(run(kOneMove, move, score), "");
    EXPECT_EQ(move, makeMoveWord(sq("a1"), sq("a2"), kKing));
    EXPECT_EQ(searchWorker().state.searchNodes, 0);
}

TEST_F(Root, OneLegalMoveInBughouseIsSearchedForOneIteration) {
    bughouseState.partnerSitting = 1;
    Move move;
    int score;
    std::string out = run(kOneMove, move, score, true);
    EXPECT_EQ(move, makeMoveWord(sq("a1"), sq("a2"), kKing));
    EXPECT_NE(out.find("Found move: a1a2"), std::string::npos);
    // The stop comes at the end of iteration 1, before the count moves on.
    EXPECT_NE(out.find("fply: 0 "), std::string::npos) << out;
}

TEST_F(Root, ExactTableEntryStartsDeeper) {
    setUpFen(gameBoard, kOpening);
    copyBoard(gameBoard, searchWorker().board);
    Move nc3 = makeMoveWord(sq("b1"), sq("c3"), kKnight);
    ttStore(searchWorker().board, 16, nc3, 15, -32000, 32000);
    personality.sd = 6;  // iterations 1 to 4 are skipped, 5 takes the entry for its first move
    Move move;
    int score;
    std::string out = run(kOpening, move, score);
    EXPECT_EQ(out.rfind("  5      15      0       0  b1c3 <already searched>\n", 0), 0u) << out;
    EXPECT_NE(out.find("fply: 5 "), std::string::npos) << out;
}

// The shallow floor, either way, is no result of a search: the root searches such a
// position from its first iteration and does not report it as searched.
TEST_F(Root, AFloorScoreInTheTableIsNotASearchedResult) {
    const SearchHooks saved = searchHooks;
    searchHooks.waitForInput = [] {};  // the analysis at its depth limit goes on at once
    for (int floor : {-kShallowFloorScore, kShallowFloorScore}) {
        SCOPED_TRACE(floor);
        ttClear();
        setUpFen(gameBoard, kOpening);
        copyBoard(gameBoard, searchWorker().board);
        ttStore(searchWorker().board, 12, makeMoveWord(sq("b1"), sq("c3"), kKnight), floor, -32000,
                32000);
        personality.sd = 3;
        control.analyzeMode = 1;  // every line is posted
        Move move;
        int score;
        std::string out = run(kOpening, move, score);
        control.analyzeMode = 0;
        EXPECT_EQ(out.find("already searched"), std::string::npos) << out;
        EXPECT_EQ(out.rfind("  1  ", 0), 0u) << out;
        EXPECT_EQ(out.find(std::to_string(floor)), std::string::npos) << out;
    }
    searchHooks = saved;
}

// Lines of a thinking output without the columns that depend on the clock and on what
// the table held before: iteration, score and moves.
std::vector<std::string> iterationsScoresAndLines(const std::string& out) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : out + "\n") {
        if (c != '\n' && c != '\r') {
            line += c;
            continue;
        }
        int iteration, score, centis;
        long long nodes;
        int used = 0;
        if (std::sscanf(line.c_str(), "%d %d %d %lld %n", &iteration, &score, &centis, &nodes,
                        &used) == 4)
            lines.push_back(std::to_string(iteration) + " " + std::to_string(score) + " " +
                            line.substr(std::size_t(used)));
        line.clear();
    }
    return lines;
}

long long pollsLeft = 0;

// After pondering, the opponent's reply hangs a piece that the engine takes at once: a
// shallow node of the ponder search that may not stand pat found nothing to lift its
// floor. The engine's own search must report what a search from an empty table reports
// (it showed "5 10000 0 0 h6g5 <already searched>", then a hundred pawns from the first
// iteration on).
TEST_F(Root, AfterPonderingTheSearchReportsAsFromAnEmptyTable) {
    const struct {
        const char* fen;
        const char* reply;
    } cases[] = {
        {"r1bqkbnr/ppp2pp1/n2pp2p/1N6/8/3P3N/PPP1PPPP/R1BQKB1R[] w KQkq - 0 5", "c1g5"},
        {"r2qkb1r/ppp1pppp/2np1n2/5b2/Q2P4/N1P5/PP2PPPP/R1B1KBNR[] w KQkq - 4 5", "a4c6"},
    };
    const SearchHooks saved = searchHooks;
    // The opponent's move "arrives" after a fixed number of nodes (polls come every
    // kPollInterval nodes).
    searchHooks.searchPollInput = [] {
        if (--pollsLeft == 0) searchWorker().stop = 1;
    };
    searchHooks.waitForInput = [] {};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        std::vector<std::string> reports[2];
        for (bool pondered : {true, false}) {
            ttClear();
            historyReset(searchWorker());
            setUpFen(gameBoard, c.fen);
            gameClock.engine = opposite(gameBoard.sideToMove);
            gameActive = 1;
            searchWorker().stop = 0;
            if (pondered) {
                pollsLeft = 300000 / kPollInterval;
                SearchLimits pondering = interfaceLimits(gameBoard, gameClock);
                pondering.ponder = true;
                Move none;
                int noScore;
                testing::internal::CaptureStdout();
                startSearch(searchWorker(), gameBoard, pondering, none, noScore);
                testing::internal::GetCapturedStdout();
            }
            pollsLeft = -1;
            makeMove(gameBoard, textToMove(gameBoard, c.reply));
            copyBoard(gameBoard, searchWorker().board);
            searchWorker().stop = 0;
            control.analyzeMode = 1;  // every line is posted
            personality.sd = 7;
            Move move;
            int score;
            testing::internal::CaptureStdout();
            searchPrepared(searchWorker(), interfaceLimits(searchWorker().board, gameClock), move,
                           score);
            const std::string out = testing::internal::GetCapturedStdout();
            control.analyzeMode = 0;
            EXPECT_EQ(out.find("already searched"), std::string::npos) << out;
            reports[pondered] = iterationsScoresAndLines(out);
        }
        ASSERT_GE(reports[0].size(), 6u);
        EXPECT_EQ(reports[1], reports[0]);
    }
    searchHooks = saved;
    gameActive = 0;
}

TEST_F(Root, MateFoundEndsTheIterations) {
    Move move;
    int score;
    std::string out = run("6k1/5ppp/8/8/8/8/8/4K3[R] w - - 0 1", move, score);
    EXPECT_EQ(score, 29990);
    makeMove(gameBoard, move);
    EXPECT_TRUE(isMated(gameBoard));
}

TEST_F(Root, ThinkAndMoveAgesTheHistoryOnce) {
    setUpFen(gameBoard, kOpening);
    gameClock.engine = gameBoard.sideToMove;
    // A rook drop White cannot make: the search never credits it.
    searchWorker().historyCount[sq("a8")][kRook][kWhite][1] = 25;
    personality.sd = 3;
    Move move;
    testing::internal::CaptureStdout();
    thinkAndMove(move);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(isLegalMove(gameBoard, move));
    EXPECT_EQ(searchWorker().historyCount[sq("a8")][kRook][kWhite][1], 5u);
}

}  // namespace
