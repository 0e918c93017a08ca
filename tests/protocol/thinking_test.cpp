/*
 * Checks the text that postThinking, postStatus and xboardReporter.onAlreadySearched print, on the
 * console and in xboard mode. No search runs: the fixture writes a principal variation, an
 * iteration number and a node count straight into the search worker, and post() captures what one
 * call prints. Figures that depend on the clock are read back from the output and put into the
 * expected text, then checked against a range where they matter. The tests share the worker,
 * gameBoard, control and xboardMode, so whatever TearDown does not reset is put back by the test
 * that changed it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "protocol/protocol.h"
#include "protocol/xboard_fixture.h"
#include "search/search.h"
#include "search/worker.h"
#include "support.h"

namespace {

class Thinking : public ::testing::Test {
   protected:
    // The worker's board is copied from the game board so that the knight line set by setLine can
    // be played on it. Iteration 5 and 1234 nodes are the figures the expected columns repeat.
    void SetUp() override {
        initXboardForTests();
        copyBoard(gameBoard, searchWorker().board);
        control.analyzeMode = xboardMode = searchWorker().stop = 0;
        searchWorker().state.decisiveMoveNumber = 0;
        searchWorker().state.iterationNumber = 5;
        searchWorker().state.searchNodes = 1234;
    }
    void TearDown() override { control.analyzeMode = xboardMode = searchWorker().stop = 0; }

    // A line of n knight moves out and back from the start position.
    void setLine(int n) {
        // After these four moves the start position is back, so repeating them with i % 4 gives a
        // playable line of whatever length is asked for.
        const Move shuffle[4] = {
            makeMoveWord(sq("g1"), sq("f3"), kKnight), makeMoveWord(sq("g8"), sq("f6"), kKnight),
            makeMoveWord(sq("f3"), sq("g1"), kKnight), makeMoveWord(sq("f6"), sq("g8"), kKnight)};
        for (int i = 0; i < n; ++i) searchWorker().state.pvTable[0][i] = shuffle[i % 4];
        searchWorker().state.pvLength[0] = n;
    }
    // The time column is the only figure that depends on the clock: read it back and
    // compare the whole text with what the columns must hold.
    static int centisOf(const std::string& line) {
        // centis stays -1 when fewer than three numbers can be read, so a missing or malformed
        // line fails the lower bounds below.
        int iteration, score, centis = -1;
        std::sscanf(line.c_str(), "%d %d %d", &iteration, &score, &centis);
        return centis;
    }
    static std::string columns(int iteration, int score, int centis, int nodes) {
        char text[64];
        std::snprintf(text, sizeof text, "%3d  %6d  %5d %8d ", iteration, score, centis, nodes);
        return text;
    }
    std::string post(int score, int ageMs = 1000) {
        // The last post is back-dated before each call. The default of 1000 ms is well past the 20
        // ms limit, so the line is printed, and it reads as about 100 centiseconds on the console.
        searchWorker().time.lastPostTime = nowMs() - ageMs;
        testing::internal::CaptureStdout();
        postThinking(searchWorker(), score);
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(Thinking, ColumnsAndPaddingOfAShortLine) {
    setLine(3);
    std::string out = post(42);
    // Three moves of five characters take 15 columns, and 30 spaces bring that to 45, the width of
    // the nine moves a line can show.
    std::string pad(30, ' ');
    EXPECT_EQ(out, columns(5, 42, centisOf(out), 1234) + "g1f3 g8f6 f3g1 " + pad + "\n");
    EXPECT_EQ(searchWorker().board.historyIndex, 1);  // the line's moves were taken back
}

TEST_F(Thinking, LongLinesAreCutAfterNineMoves) {
    setLine(12);
    std::string out = post(-7);
    EXPECT_NE(out.find("g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3  ..\n"), std::string::npos)
        << out;
}

TEST_F(Thinking, TimeColumnCountsCentisecondsSinceTheLastPost) {
    setLine(1);
    std::string out = post(0, 2500);
    int centis = centisOf(out);
    // rfind with position 0 can match only at the start of the text, so a result of 0 means the
    // output begins with these columns.
    EXPECT_EQ(out.rfind(columns(5, 0, centis, 1234), 0), 0u) << out;
    // 2500 ms are 250 centiseconds; the upper bound leaves half a second for a slow machine.
    EXPECT_GE(centis, 250);
    EXPECT_LT(centis, 300);
}

// An interface reads the column as the time since the search began; the console
// keeps the time since the previous line.
TEST_F(Thinking, XboardTimeColumnCountsFromTheSearchStart) {
    setLine(1);
    // The two ages differ on purpose: 4000 ms since the start gives about 400 and 1000 ms since
    // the last post about 100, so the value shows which clock was used.
    searchWorker().time.searchStartTime = nowMs() - 4000;
    xboardMode = 1;
    std::string out = post(0, 1000);
    int centis = centisOf(out);
    EXPECT_EQ(out.rfind(columns(5, 0, centis, 1234), 0), 0u) << out;
    EXPECT_GE(centis, 400);
    EXPECT_LT(centis, 450);
    // A later line counts on from the same start.
    out = post(0, 1000);
    EXPECT_GE(centisOf(out), 400);
    xboardMode = 0;
    out = post(0, 1000);
    EXPECT_GE(centisOf(out), 100);
    EXPECT_LT(centisOf(out), 150);
}

// Node counts beyond 32 bits print whole, in the same column.
TEST_F(Thinking, NodeCountsBeyondThirtyTwoBits) {
    setLine(1);
    // This is above 2^32 (4294967296); cut to 32 bits it would print as 705032704. Its ten digits
    // widen the column instead of being cut.
    searchWorker().state.searchNodes = 5000000000;
    std::string out = post(0);
    EXPECT_NE(out.find(" 5000000000 g1f3 "), std::string::npos) << out;
    // Eight digits fill the column exactly, so the one space in front is the separator and not
    // padding.
    searchWorker().state.searchNodes = 12345678;
    out = post(0);
    EXPECT_NE(out.find(" 12345678 g1f3 "), std::string::npos) << out;
}

TEST_F(Thinking, PostsCloserThanTwentyMillisecondsAreDropped) {
    setLine(2);
    EXPECT_EQ(post(10, 0), "");
    control.analyzeMode = 1;  // analysis posts anyway, overwriting the line
    std::string out = post(10, 0);
    EXPECT_EQ(out.back(), '\r');
    // Once enough time has passed, analysis mode also ends its line with a newline, so that line
    // stays on the screen.
    EXPECT_EQ(post(10, 500).back(), '\n');
}

// An interface reads mate scores as 100000 + N (mate in N moves) and -100000 - N (mated
// in N moves); the console keeps the search's own scores. Both lines an interface
// parses use the form: the thinking line and the table's "already searched".
TEST_F(Thinking, MateScoresInTheInterfaceForm) {
    setLine(1);
    // A mate score is 30000 less ten per move, with part of a move rounded up: -29975 is 25 away,
    // 2.5 moves, and reads as mated in 3. 20001 is 9999 away and gives 1000 moves, hence 101000,
    // while 20000 is still an ordinary score and passes unchanged.
    const struct {
        int score, xboard;
    } cases[] = {
        {29990, 100001},
        {29980, 100002},
        {30000 - 170, 100017},
        {-29990, -100001},
        {-29970, -100003},
        {-29975, -100003},
        {20001, 101000},
        {-20001, -101000},
        {20000, 20000},
        {-20000, -20000},
        {-18000, -18000},
        {10000, 10000},
        {0, 0},
    };
    for (const auto& c : cases) {
        for (int xboard : {1, 0}) {
            xboardMode = xboard;
            const int want = xboard ? c.xboard : c.score;
            std::string out = post(c.score);
            int iteration = 0, score = 0;
            std::sscanf(out.c_str(), "%d %d", &iteration, &score);
            EXPECT_EQ(score, want) << c.score << (xboard ? " xboard " : " console ") << out;

            testing::internal::CaptureStdout();
            xboardReporter.onAlreadySearched(4, c.score, searchWorker().state.pvTable[0][0]);
            char expect[96];
            std::snprintf(expect, sizeof expect,
                          "  4  %6d      0       0  g1f3 <already searched>\n", want);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), expect);
        }
    }
}

TEST_F(Thinking, MateKibitzInXboardModeOnly) {
    setLine(1);
    searchWorker().stop = 1;
    xboardMode = 1;
    // With stop set, xboard mode gets an announcement in place of the thinking line. The score is
    // 70 below 30000, which makes 7 moves.
    EXPECT_EQ(post(30000 - 70), "\ntellics kibitz Mate in 7 moves or less ! \n");
    xboardMode = 0;
    EXPECT_EQ(post(30000 - 70), "");
    xboardMode = 1;
    EXPECT_EQ(post(30000 - 20), "");  // a short mate needs no announcement
}

TEST_F(Thinking, WhisperFacesAndTheDecisivePoint) {
    setLine(2);
    searchWorker().stop = 1;
    xboardMode = 1;
    // Set after SetUp copied the board, so the worker's own index stays behind and the 23 expected
    // below can come only from the game board.
    gameBoard.historyIndex = 23;
    std::string out = post(600);
    EXPECT_EQ(out.rfind("\n\ntellics whisper :-))  5: g1f3 g8f6 (M: +0 D: +0 C: +", 0), 0u) << out;
    EXPECT_EQ(out.back(), '\n');
    EXPECT_EQ(searchWorker().state.decisiveMoveNumber, 23);
    post(-600);
    EXPECT_EQ(searchWorker().state.decisiveMoveNumber, 23);
    // The limits are not symmetric: 500 and 140 still get the milder face, while -500 and -140
    // already get the worse one.
    struct {
        int score;
        const char* face;
    } faces[] = {{501, ":-))"}, {500, ":-)"},  {141, ":-)"},  {140, ":-|"},
                 {-139, ":-|"}, {-140, ":-("}, {-499, ":-("}, {-500, ":-(("}};
    for (auto& f : faces)
        EXPECT_EQ(post(f.score).rfind(std::string("\n\ntellics whisper ") + f.face + " ", 0), 0u)
            << f.score;
    gameBoard.historyIndex = 1;
}

TEST_F(Thinking, BughouseAlwaysPostsTheThinkingLine) {
    setLine(1);
    searchWorker().stop = 1;
    // stop is set and xboardMode is 0 here, yet the ordinary thinking line is expected.
    selectBughouse(searchWorker().board);
    EXPECT_EQ(post(600).rfind("  5     600 ", 0), 0u);
    // TearDown does not reset the variant.
    selectCrazyhouse(searchWorker().board);
}

TEST_F(Thinking, StatusLineOnlyAfterAPostLaterThanTheStart) {
    searchWorker().state.plyMoveLists[0][0] = makeMoveWord(sq("e2"), sq("e4"), kPawn);
    searchWorker().state.rootMoveIndex = 0;
    searchWorker().time.searchStartTime = nowMs() - 10000;
    // Only the distance from the search start counts here: 100 ms keeps the status line back, the
    // 300 ms set below lets it through.
    searchWorker().time.lastStatusTime =
        searchWorker().time.searchStartTime + 100;  // nothing posted after 200 ms yet
    testing::internal::CaptureStdout();
    postStatus(searchWorker());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    searchWorker().time.lastStatusTime = searchWorker().time.searchStartTime + 300;
    searchWorker().time.lastPostTime = searchWorker().time.lastStatusTime;
    testing::internal::CaptureStdout();
    postStatus(searchWorker());
    std::string out = testing::internal::GetCapturedStdout();
    // Time and table use vary from run to run, so they are read back to build the expected line.
    // The node count is read back too, which is why it needs its own check at the end.
    int centis = -1, nodes = -1, percent = -1;
    std::sscanf(out.c_str(), "%d %d", &centis, &nodes);
    std::size_t ht = out.find("HT: ");
    ASSERT_NE(ht, std::string::npos) << out;
    std::sscanf(out.c_str() + ht + 4, "%d", &percent);
    char expect[160];
    std::snprintf(expect, sizeof expect,
                  "             %5d %8d  searching: e2e4 ..   ( HT: %2d percent )\r", centis, nodes,
                  percent);
    EXPECT_EQ(out, expect);
    EXPECT_EQ(nodes, 1234);
}

}  // namespace
