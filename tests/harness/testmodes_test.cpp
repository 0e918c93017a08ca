/*
 * Runs the engine's two game-file modes, the test mode that searches positions of a replayed game
 * and the speed test that times calls over its moves, and checks what they print and the board
 * they leave. In the fixture tests a game file is written to a private directory, run() calls the
 * mode inside this process and captures its output, and matches() compares that with a pattern.
 * The board, settings and hash table are globals shared by these calls, so a test that runs
 * several cases resets the board before each replay. The last two tests start the real program
 * instead, to cover its arguments, settings file and exit status.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "movegen/movegen.h"
#include "protocol/engine_process.h"
#include "protocol/protocol.h"
#include "protocol/xboard_fixture.h"
#include "search/search.h"
#include "support.h"

namespace {

// Counts overlapping occurrences too, since the search resumes one character after each hit: "aa"
// is found twice in "aaa".
int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Whole-text match of a simple pattern: '*' stands for any text, '#' for a number
// and '~' for a move text; every other character stands for itself.
bool matches(const char* t, const char* p) {
    // A move text may hold capture, drop, promotion, check and mate signs, but no hyphen, so '~'
    // does not match O-O as a whole.
    auto isMoveChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '@' || c == '=' || c == '+' || c == '#';
    };
    for (; *p; ++p, ++t) {
        if (*p == '*') {
            // Tries the rest of the pattern at every point of the remaining text, beginning with
            // an empty stretch for the star. The end of the text is tested after the attempt, so
            // that a star at the end of a pattern can match nothing. Both ways out return, so the
            // outer loop never steps on from a star.
            for (const char* rest = t;; ++rest) {
                if (matches(rest, p + 1)) return true;
                if (!*rest) return false;
            }
        }
        if (*p == '#' || *p == '~') {
            // Takes the longest run first and then gives characters back one by one until the rest
            // of the pattern fits. With "~+" on "Qh7+" the run first takes all four characters,
            // then leaves the plus sign to the literal.
            const char* end = t;
            while (*p == '#' ? (*end >= '0' && *end <= '9') : isMoveChar(*end)) ++end;
            // Unlike the star, '#' and '~' need at least one character.
            if (end == t) return false;
            for (; end > t; --end)
                if (matches(end, p + 1)) return true;
            return false;
        }
        // A text that ends early fails here too, because its terminating zero differs from the
        // pattern character; the loop therefore never steps past the end.
        if (*t != *p) return false;
    }
    // The pattern is used up, so anything left in the text means no match.
    return *t == '\0';
}
bool matches(const std::string& text, const std::string& pattern) {
    return matches(text.c_str(), pattern.c_str());
}

// Each test gets a new crazyhouse game on the game board, its own directory for game
// files, and a shallow search depth so that the searches of the test mode stay cheap.
class TestModes : public ::testing::Test {
   protected:
    void SetUp() override {
        initXboardForTests();
        inputResetForTests();
        // The table is allocated again only when its size differs from the expected number of
        // entries, and what the allocation prints is dropped, so it does not mix with the test's
        // output.
        if (ttEntries != 524288) {
            testing::internal::CaptureStdout();
            ttAllocate(kDefaultHashBytes);
            testing::internal::GetCapturedStdout();
        }
        // The settings outlive the test, so the old depth is kept for TearDown to put back.
        savedSd = personality.sd;
        personality.sd = 2;
        // mkdtemp replaces the X characters in place, so the name has to be a writable array and
        // is copied to dir only after the call.
        char pattern[] = "/tmp/marrowick-games-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        personality.sd = savedSd;
        EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
    }

    // The counter gives each file of a test its own name. The temporary stream is closed at the
    // end of its statement, so the text is written before a mode opens the path.
    std::string gameFile(const std::string& text) {
        const std::string path = dir + "/game" + std::to_string(files++) + ".bpgn";
        std::ofstream(path) << text;
        return path;
    }

    // Runs a mode with the words after the program name; returns its output.
    std::string run(int (*mode)(int, char**), std::vector<std::string> words, int* result) {
        // The program name goes in before any pointer is taken: inserting moves the strings, which
        // would invalidate pointers into them. The words are passed by value, so the mode gets
        // writable characters that live until it returns.
        words.insert(words.begin(), "marrowick");
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        testing::internal::CaptureStdout();
        *result = mode(int(argv.size()), argv.data());
        return testing::internal::GetCapturedStdout();
    }

    // A board-A game of plies legal moves (in coordinates) to positions not met before,
    // none of them mate, with a board-B move, a comment and a tag around them.
    std::string generatedGame(int plies) {
        std::string text = "[Event \"generated\"]\n[Site \"here\"]\n";
        // Holds the keys of all positions so far, the start included, so that no position occurs
        // twice in the game.
        std::set<HashKey> seen{gameBoard.hashKey};
        // The moves are tried on a copy; the game board stays at the start position for the replay
        // that follows.
        static Board b;
        b = gameBoard;
        Move list[kMaxMoves];
        for (int p = 0; p < plies; ++p) {
            const int n = legalMoves(b, list);
            Move chosen = kNoMove;
            for (int k = 0; k < n && !isMove(chosen); ++k) {
                // The scan begins at a different place in the move list on each ply and wraps
                // round: with 20 moves at ply 3 it begins at index 21 % 20 = 1. This varies the
                // game while keeping it the same in every run.
                const Move m = list[(p * 7 + k) % n];
                makeMove(b, m);
                if (!seen.count(b.hashKey) && !isMated(b)) chosen = m;
                // Every candidate is taken back, the chosen one as well; it is made for good only
                // after the loop.
                unmakeMove(b);
            }
            EXPECT_TRUE(isMove(chosen));
            makeMove(b, chosen);
            seen.insert(b.hashKey);
            char move[8];
            EXPECT_TRUE(moveToText(chosen, move));
            // Plies 0 and 1 become "1A." and "1a.", ply 2 becomes "2A.". The braces hold a comment
            // that the reader has to skip.
            text += std::to_string(p / 2 + 1) + (p % 2 ? "a. " : "A. ") + move + " {" +
                    std::to_string(p) + ".5} ";
            // Adds a move of the other board after plies 0, 5, 10 and so on. It is never made on
            // the board here, so a replay that played it would leave the game.
            if (p % 5 == 0) text += std::to_string(p / 2 + 1) + "B. d4 ";
            if (p % 6 == 5) text += "\n";
        }
        return text + "1-0\n";
    }

    std::string dir;
    int files = 0;
    int savedSd = 0;
};

// Four plies on board A and one on board B; only the four are replayed.
const char* const kShortGame = "1A. e2e4 1a. e7e5 1B. d4 2A. g1f3 2a. b8c6 1-0\n";
// A pattern for matches(), with '#' for each figure, as the counts and times differ from run to
// run.
const std::string kTotals =
    "\n\n Searches overall: #\nQSearches overall: #\nClockTicks       : #\nmNPS             : "
    "#\n\n";

// The fields start at -1, so totals that were not found or only partly read fail the checks for
// counts above zero.
struct Totals {
    long searches = -1, quiesces = -1, ticks = -1, mnps = -1;
};
// Reads the last totals block of the output. A space in the sscanf format matches any run of
// spaces and line ends, so one format covers all four lines.
Totals totals(const std::string& out) {
    Totals t;
    const std::size_t at = out.rfind("\n\n Searches overall:");
    if (at != std::string::npos)
        std::sscanf(out.c_str() + at,
                    " Searches overall: %ld QSearches overall: %ld ClockTicks : %ld mNPS : %ld",
                    &t.searches, &t.quiesces, &t.ticks, &t.mnps);
    return t;
}

// Both texts are compared whole, so they show that the usage has no line end and that nothing else
// is printed.
TEST_F(TestModes, UsageLinesForWrongArgumentCounts) {
    int r;
    const std::string testUsage =
        "Usage:\nmarrowick test <input file> <positionNr*> <Color*>  * = optional";
    EXPECT_EQ(run(runTestMode, {"test"}, &r), testUsage);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(run(runTestMode, {"test", "f", "1", "BLACK", "x"}, &r), testUsage);
    EXPECT_EQ(r, 1);
    const std::string speedUsage = "Usage:\nmarrowick speedtest <input file>";
    EXPECT_EQ(run(runSpeedTest, {"speedtest"}, &r), speedUsage);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(run(runSpeedTest, {"speedtest", "f", "g"}, &r), speedUsage);
    EXPECT_EQ(r, 1);
}

TEST_F(TestModes, UnopenableGameFileIsOneLine) {
    int r;
    const std::string missing = dir + "/missing.bpgn";
    EXPECT_EQ(run(runTestMode, {"test", missing}, &r), "Cannot open game file " + missing + "\n");
    EXPECT_EQ(run(runSpeedTest, {"speedtest", missing}, &r),
              "Cannot open game file " + missing + "\n");
    EXPECT_EQ(r, 1);
}

TEST_F(TestModes, TestModeSearchesOnlyTheChosenPosition) {
    const std::string file = gameFile(kShortGame);
    struct Case {
        const char* number;
        const char* colour;
        const char* before;  // the replay up to the search
        const char* after;   // the replay after the suggestion
    };
    // The number and colour name the side to move: 2 BLACK is the position after White's second
    // move. The search comes between two moves of the replay, which then goes on with the file's
    // own move and not with the suggestion.
    const Case cases[] = {
        {"2", "BLACK", "1.e2e4 e7e5 2.g1f3 ", "b8c6 3."},  // after 2A: black to move at 2
        {"2", "black", "1.e2e4 e7e5 ", "2.g1f3 b8c6 3."},  // any other spelling is white
        {"1", "BLACK", "1.e2e4 ", "e7e5 2.g1f3 b8c6 3."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.number << " " << c.colour);
        initXboardForTests();
        int r;
        const std::string out = run(runTestMode, {"test", file, c.number, c.colour}, &r);
        EXPECT_EQ(r, 0);
        EXPECT_EQ(count(out, "Marrowick suggests:"), 1);
        // Found at index 0, so nothing is printed ahead of the replay and no earlier position was
        // searched.
        EXPECT_EQ(out.find(std::string(c.before) + "\n\n"), 0u) << out;
        const std::size_t line = out.find("Marrowick suggests:");
        ASSERT_NE(line, std::string::npos);
        const std::size_t end = out.find("\n\n", line);
        ASSERT_NE(end, std::string::npos);
        EXPECT_TRUE(matches(out.substr(line, end - line), "Marrowick suggests:~"));
        const std::string rest = out.substr(end + 2);
        EXPECT_TRUE(matches(rest, c.after + kTotals)) << rest;
        // The one search is counted, although the game totals take it in only at the
        // next decision.
        EXPECT_GT(totals(rest).searches + totals(rest).quiesces, 0);
        EXPECT_EQ(gameBoard.historyIndex, 5);  // the file's moves were played, not ours
    }
}

TEST_F(TestModes, TestModeSearchesEveryPositionAndPrintsConsistentTotals) {
    const std::string file = gameFile(kShortGame);
    // A number without a colour does not choose a position: both calls search before each of the
    // four plies.
    for (std::vector<std::string> words :
         {std::vector<std::string>{"test", file}, {"test", file, "3"}}) {
        SCOPED_TRACE(words.size());
        initXboardForTests();
        int r;
        const std::string out = run(runTestMode, words, &r);
        EXPECT_EQ(r, 0);
        EXPECT_EQ(count(out, "Marrowick suggests:"), 4);
        ASSERT_TRUE(matches(out, "*" + kTotals)) << out;
        const Totals t = totals(out);
        EXPECT_GT(t.searches + t.quiesces, 0);
        // Recomputes the rate from the printed figures. The added 1 keeps the division defined
        // when no tick has passed: 900 nodes in 2 ticks give 300.
        EXPECT_EQ(t.mnps, (t.searches + t.quiesces) / (t.ticks + 1));
    }
}

TEST_F(TestModes, TestModeStopsAtMateAtAnIllegalMoveAndAtTheFileEnd) {
    struct Case {
        const char* name;
        std::string text;
        std::string pattern;
    };
    // Only the mate prints totals. The other two patterns end at their message, so any text after
    // it would fail the match.
    const Case cases[] = {
        // The mating move is played but not echoed; the totals follow at once.
        {"mate", "1A. f3 1a. e5 2A. g4 2a. Qh4 3A. Nf3 1-0", "1.f3 e5 2.g4 *" + kTotals},
        {"illegal", "1A. e4 1a. e5 2A. Ke5 2a. Nc6 1-0", "1.e4 e5 2.Illegal move in file: Ke5\n"},
        {"no result", "1A. e4 1a. e5\n", "1.e4 e5 2.  EOF \n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        initXboardForTests();
        int r;
        // Move 99 is beyond each game, so nothing is searched and the output is the plain replay;
        // the status is 0 even after an illegal move.
        const std::string out = run(runTestMode, {"test", gameFile(c.text), "99", "BLACK"}, &r);
        EXPECT_EQ(r, 0);
        EXPECT_TRUE(matches(out, c.pattern)) << out;
    }
}

// Searching every position, the replay ends at a stalemate as at a mate (the search
// of a position without a move would wait for input for ever).
TEST_F(TestModes, TestModeStopsAtAStalemate) {
    const std::string loyd =
        "1A. e3 1a. a5 2A. Qh5 2a. Ra6 3A. Qxa5 3a. h5 4A. h4 4a. Rah6 5A. Qxc7 5a. f6 "
        "6A. Qxd7+ 6a. Kf7 7A. Qxb7 7a. Qd3 8A. Qxb8 8a. Qh7 9A. Qxc8 9a. Kg6 10A. Qe6 *\n";
    int r;
    const std::string out = run(runTestMode, {"test", gameFile(loyd)}, &r);
    EXPECT_EQ(r, 0);
    // The second star takes in the suggestion printed between Black's ninth move and the number
    // 10. The stalemating move itself is not echoed, and the totals follow directly.
    EXPECT_TRUE(matches(out, "*Kg6 *10." + kTotals)) << out;
    // Shows that the last move was really played and that the board stands in the stalemate.
    EXPECT_EQ(countLegalMoves(gameBoard), 0);
}

TEST_F(TestModes, TestModeStopsWhereTheGameRecordIsFull) {
    std::string text;
    // These four plies lead back to the same position, so the game can be made as long as needed
    // from legal moves alone.
    const char* shuffle[4] = {"Nf3", "Nf6", "Ng1", "Ng8"};
    for (int p = 0; p < kHistorySize + 40; ++p)
        text += std::to_string(p / 2 + 1) + (p % 2 ? "a. " : "A. ") + shuffle[p % 4] + " ";
    int r;
    const std::string out = run(runTestMode, {"test", gameFile(text), "9999", "BLACK"}, &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(gameBoard.historyIndex, kMaxGameHistory);
    EXPECT_EQ(boardProblem(gameBoard), "");
    // The history index starts at 1 and grows by one per ply, so at the limit kMaxGameHistory - 1
    // plies have been played and that number is the index of the refused ply. A limit of 6 would
    // allow plies 0 to 4 and stop before ply 5, which is shuffle[1], Nf6.
    const std::string last = "Game too long: the replay stops before " +
                             std::string(shuffle[(kMaxGameHistory - 1) % 4]) + "\n";
    EXPECT_EQ(out.substr(out.size() - last.size()), last);
}

TEST_F(TestModes, SpeedTestOfFortyMovesCountsItsCalls) {
    const std::string file = gameFile(generatedGame(40));
    int r;
    const std::string out = run(runSpeedTest, {"speedtest", file}, &r);
    EXPECT_EQ(r, 0);
    // The counts are proportional to the plies: 10000 make/unmake pairs and 20000 calls each of
    // eval and MoveGen per ply, so 40 plies give 400000 and 800000.
    EXPECT_TRUE(matches(out,
                        "1.~ ~ 2.* 20.~ ~ \n\n Game stored, starting makeUnmake speed test ... \n"
                        "400000 make/unmake at # make/unmake per second. \n"
                        "\n\n starting eval() speed test ... \n"
                        "800000 eval() at # eval per second. \n"
                        "\n\n starting MoveGen speed test ... \n"
                        "800000 MoveGen at # MoveGen per second. \n"))
        << out;
    EXPECT_EQ(gameBoard.historyIndex, 41);  // the game stands at its end again
    EXPECT_EQ(boardProblem(gameBoard), "");
}

TEST_F(TestModes, SpeedTestTimesTheMovesBeforeAnIllegalOneAndCopesWithNone) {
    int r;
    // An illegal move ends the reading but not the test: the two plies before it are timed, giving
    // 2 x 10000 and 2 x 20000 calls.
    std::string out = run(runSpeedTest, {"speedtest", gameFile("1A. e4 1a. e5 2A. Ke5 1-0")}, &r);
    EXPECT_EQ(out.find("1.e4 e5 2.Illegal move in file: Ke5\n\n\n Game stored"), 0u) << out;
    EXPECT_NE(out.find("\n20000 make/unmake at "), std::string::npos);
    EXPECT_NE(out.find("\n40000 MoveGen at "), std::string::npos);

    initXboardForTests();
    out = run(runSpeedTest, {"speedtest", gameFile("[Event \"empty\"]\n")}, &r);
    EXPECT_EQ(r, 0);
    // No moves, so every interval is 0 ms: the figures are defined all the same.
    EXPECT_EQ(out.find("  EOF \n\n\n\n Game stored"), 0u) << out;
    EXPECT_NE(out.find("\n0 make/unmake at 0 make/unmake per second. \n"), std::string::npos);
    EXPECT_NE(out.find("\n0 eval() at 0 eval per second. \n"), std::string::npos);
    EXPECT_NE(out.find("\n0 MoveGen at 0 MoveGen per second. \n"), std::string::npos);
}

TEST_F(TestModes, ShippedGameFilesReplayWithoutAnIllegalMove) {
    const std::string data = std::string(MARROWICK_SOURCE_DIR) + "/data";
    DIR* d = opendir(data.c_str());
    ASSERT_NE(d, nullptr);
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        // The length check comes first, as substr would otherwise start before the beginning of a
        // short name; a file called just ".bpgn" is left out.
        if (name.size() > 5 && name.substr(name.size() - 5) == ".bpgn") names.push_back(name);
    }
    closedir(d);
    // Without this an empty directory would pass, since the loop below would check nothing.
    EXPECT_GE(names.size(), 2u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        initXboardForTests();
        int r;
        const std::string out = run(runTestMode, {"test", data + "/" + name, "9999", "BLACK"}, &r);
        EXPECT_EQ(out.find("Illegal"), std::string::npos) << out;
        // The totals are printed when a replay reaches its result, not when it runs into the end
        // of the file, so this also asks for a complete game.
        EXPECT_TRUE(matches(out, "*" + kTotals)) << out;
        EXPECT_GE(gameBoard.historyIndex, 40);
    }
}

}  // namespace

namespace {

// The program entry dispatches the two modes; the process ends with status 0 whatever
// the mode reports.
TEST(TestModesProgram, ModesRunFromTheCommandLineAndExitWithStatusZero) {
    struct Case {
        std::vector<std::string> args;
        std::string expected;  // a line of the output
    };
    // The game has four plies, which makes 80000 MoveGen calls. Move 9 for Black lies beyond it,
    // so that run reports zero searches.
    const Case cases[] = {
        {{"speedtest", "game.bpgn"}, "80000 MoveGen at "},
        {{"speedtest", "game.bpgn", "more"}, "marrowick speedtest <input file>"},
        {{"test", "missing.bpgn"}, "Cannot open game file missing.bpgn"},
        {{"test", "game.bpgn", "9", "BLACK"}, " Searches overall: 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const std::string dir = makeTemporaryDirectory();
        std::ofstream(dir + "/game.bpgn") << "1A. e4 1a. e5 2A. Nf3 2a. Nc6 1-0\n";
        EngineProcess engine;
        EngineProcess::Options options;
        options.args = c.args;
        options.directory = dir;
        ASSERT_TRUE(engine.start(options));
        EXPECT_EQ(engine.quit(), 0);  // the modes end by themselves and read no input
        std::vector<std::string> lines = engine.allLines();
        lines.push_back(engine.partialLine());  // the usage text has no line end
        bool found = false;
        // Only the beginning of a line has to agree, so the measured speed after "80000 MoveGen at
        // " may be anything.
        for (const std::string& line : lines)
            if (line.rfind(c.expected, 0) == 0) found = true;
        EXPECT_TRUE(found) << c.expected;
        EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
    }
}

// No interface keeps a clock in the test mode: the settings file's depth limit alone ends
// each search (the clock rules cut them to 750 ms, so that the totals depended on the
// machine), and with the start-up draw fixed by -seed two runs count the same nodes.
TEST(TestModesProgram, ADepthLimitAloneEndsEachSearchAndSeededRunsRepeat) {
    const std::string dir = makeTemporaryDirectory();
    std::ofstream(dir + "/game.bpgn") << "1A. e4 1a. e5 2A. Nf3 2a. Nc6 3A. Bc4 1-0\n";
    // The engine is started in this directory and takes its depth limit from the settings file
    // there.
    std::ofstream(dir + "/mw-5k.q.HollowMR.Brisk83.ini") << "sd 7\n";
    std::string totalsOfRuns[2];
    for (std::string& runTotals : totalsOfRuns) {
        EngineProcess engine;
        EngineProcess::Options options;
        options.args = {"test", "game.bpgn", "-seed", "1"};
        options.directory = dir;
        ASSERT_TRUE(engine.start(options));
        EXPECT_EQ(engine.waitExit(60000), 0);
        int reports = 0;
        for (const std::string& line : engine.allLines()) {
            if (line.rfind("Found move: ", 0) == 0) {
                ++reports;
                // A search cut short by a clock would report a smaller value, so each report has
                // to show the one that belongs to the full depth.
                EXPECT_NE(line.find(" fply: 6 "), std::string::npos) << line;
            }
            if (line.rfind("Time      : Time Alloc: ", 0) == 0) {
                EXPECT_EQ(line.rfind("Time      : Time Alloc: 2000000000 ", 0), 0u) << line;
            }
            // Only the two node counts are kept for the comparison; ticks and the rate depend on
            // the machine's speed.
            if (line.rfind(" Searches overall: ", 0) == 0 ||
                line.rfind("QSearches overall: ", 0) == 0)
                runTotals += line + "\n";
        }
        // One report for each of the five plies, as no position is chosen on the command line.
        EXPECT_EQ(reports, 5);
    }
    // Two empty strings would be equal as well, so the first run must have printed its totals.
    EXPECT_NE(totalsOfRuns[0], "");
    EXPECT_EQ(totalsOfRuns[0], totalsOfRuns[1]);
    EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

}  // namespace
