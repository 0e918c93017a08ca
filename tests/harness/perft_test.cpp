// Perft against the reference counts (crazyhouse), bughouse rules on positions with
// known or hand-checked counts, the command-line perft mode, and the perft command
// giving way to the next command.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "harness/harness.h"
#include "protocol/engine_process.h"
#include "protocol/protocol.h"
#include "protocol/xboard_fixture.h"
#include "support.h"

namespace {

// Bulk counting runs the whole reference file in a few seconds, even with sanitizers.
#ifdef MARROWICK_SANITIZED
constexpr std::uint64_t kNodeBudget = 20000000;
#else
constexpr std::uint64_t kNodeBudget = 50000000;
#endif

struct PerftRow {
    std::string id, fen;
    int depth;
    std::uint64_t nodes;
};

std::vector<PerftRow> referenceRows() {
    std::vector<PerftRow> rows;
    std::ifstream in(MARROWICK_DATA_DIR "/zh-perft.tsv");
    std::string line;
    std::getline(in, line);  // column names
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        PerftRow row;
        std::string depth, nodes;
        if (!std::getline(fields, row.id, '\t') || !std::getline(fields, row.fen, '\t') ||
            !std::getline(fields, depth, '\t') || !std::getline(fields, nodes, '\t'))
            continue;
        row.depth = std::stoi(depth);
        row.nodes = std::stoull(nodes);
        if (row.nodes <= kNodeBudget) rows.push_back(row);
    }
    return rows;
}

std::uint64_t perftOf(const std::string& fen, int depth, bool bughouse) {
    Board& b = gameBoard;
    setUpFen(b, fen, bughouse);
    const HashKey key = b.hashKey;
    const std::uint64_t nodes = perft(b, depth);
    EXPECT_EQ(b.hashKey, key);
    EXPECT_EQ(b.historyIndex, 1);
    EXPECT_EQ(boardProblem(b), "");
    return nodes;
}

class ReferencePerft : public ::testing::TestWithParam<PerftRow> {};

TEST_P(ReferencePerft, MatchesTheReferenceCount) {
    const PerftRow& row = GetParam();
    EXPECT_EQ(perftOf(row.fen, row.depth, false), row.nodes) << row.id << " depth " << row.depth;
}

TEST(ReferencePerftFile, IsReadAndMostlyWithinBudget) { EXPECT_GE(referenceRows().size(), 130u); }

INSTANTIATE_TEST_SUITE_P(Rows, ReferencePerft, ::testing::ValuesIn(referenceRows()),
                         [](const ::testing::TestParamInfo<PerftRow>& info) {
                             std::string name =
                                 info.param.id + "_d" + std::to_string(info.param.depth);
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

const char* const kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1";

TEST(BughousePerft, EmptyHandsPlayOrthodoxChess) {
    // Captured pieces leave the board, so with empty hands these are the classical
    // counts of orthodox chess.
    initXboardForTests();
    struct Case {
        const char* fen;
        std::vector<std::uint64_t> counts;  // depth 1, 2, ...
    } cases[] = {
        {kStart, {20, 400, 8902, 197281}},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", {48, 2039, 97862}},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {14, 191, 2812, 43238}},
    };
    for (const Case& c : cases)
        for (int d = 1; d <= int(c.counts.size()); ++d)
            EXPECT_EQ(perftOf(c.fen, d, true), c.counts[d - 1]) << c.fen << " depth " << d;
#ifndef MARROWICK_SANITIZED
    EXPECT_EQ(perftOf(kStart, 5, true), 4865609u);
    EXPECT_EQ(perftOf("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, true), 674624u);
#endif
}

TEST(BughousePerft, AgreesWithCrazyhouseUntilACapturedPieceCouldBeDropped) {
    initXboardForTests();
    // A capture needs two more plies before its piece can come back, so the variants
    // agree up to the ply before that.
    struct Case {
        const char* fen;
        int depth;
        std::uint64_t crazyhouse, bughouse;
    } cases[] = {
        {kStart, 4, 197281, 197281},
        {"4k3/8/8/8/8/8/8/4K3[PPPPpppp] w - - 0 1", 3, 134200, 134200},
        {"2k5/8/8/8/8/8/8/4K3[QRBNPqrbnp] w - - 0 1", 2, 75353, 75353},
        // Hand-checked: Kxb2 is forced, Black's king has three squares, then White has
        // eight king steps, and in crazyhouse 62 rook drops as well: 3 x 70 or 3 x 8.
        {"7k/8/8/8/8/8/1r6/K7[] w - - 0 1", 1, 1, 1},
        {"7k/8/8/8/8/8/1r6/K7[] w - - 0 1", 2, 3, 3},
        {"7k/8/8/8/8/8/1r6/K7[] w - - 0 1", 3, 210, 24},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(perftOf(c.fen, c.depth, false), c.crazyhouse) << c.fen;
        EXPECT_EQ(perftOf(c.fen, c.depth, true), c.bughouse) << c.fen;
    }
#ifndef MARROWICK_SANITIZED
    EXPECT_EQ(perftOf(kStart, 5, false), 4888832u);
    EXPECT_EQ(perftOf(kStart, 5, true), 4865609u);
#endif
}

TEST(Perft, DepthZeroAndOneAndTheLegalList) {
    initXboardForTests();
    EXPECT_EQ(perftOf(kStart, 0, false), 1u);
    EXPECT_EQ(perftOf("7k/5Q2/6K1/8/8/8/8/8[] b - - 0 1", 1, false), 0u);
}

// Runs "marrowick ARGS" with "quit" on its input; returns its output and exit status.
std::string runEngine(const std::string& args, int& status) {
    const std::string command = "printf 'quit\\n' | '" MARROWICK_BINARY "' " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    const int raw = pipe ? pclose(pipe) : -1;
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

TEST(PerftMode, PrintsEveryRootMoveAndTheTotal) {
    int status = 0;
    std::string out = runEngine("perft 2", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.substr(0, 30), "d2d3: 20\ne2e3: 20\nd2d4: 20\ne2e");
    EXPECT_NE(out.find("h2h4: 20\n\nNodes searched: 400\n"), std::string::npos) << out;

    out = runEngine("perft 1 4k3/8/8/8/8/8/8/4K3[P] w - - 0 1", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.substr(0, 10), "P@a2: 1\nP@") << out;
    EXPECT_NE(out.find("e1f2: 1\n\nNodes searched: 53\n"), std::string::npos) << out;
}

TEST(PerftMode, BughouseRules) {
    int status = 0;
    std::string out = runEngine("perft bughouse 3 7k/8/8/8/8/8/1r6/K7[] w - - 0 1", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "a1b2: 24\n\nNodes searched: 24\n");
    out = runEngine("perft 3 7k/8/8/8/8/8/1r6/K7[] w - - 0 1", status);
    EXPECT_EQ(out, "a1b2: 210\n\nNodes searched: 210\n");
}

TEST(PerftMode, RefusesBadInput) {
    int status = 0;
    std::string out = runEngine("perft 2 rnbqkbnr/pppppppp/8/8 w", status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out.rfind("Error (bad FEN): ", 0), 0u) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    for (const char* args : {"perft", "perft 0", "perft x", "perft -3", "perft 2x", "perft 99",
                             "perft bughouse", "perft bughouse e4"}) {
        out = runEngine(args, status);
        EXPECT_EQ(status, 1) << args;
        EXPECT_EQ(out.rfind("Usage: marrowick perft", 0), 0u) << args << ": " << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << args;
    }
}

// On the protocol a short count finishes though a "ping" follows at once; a deep one
// (hours at depth 8) stops at the next command, which is answered at once, and leaves
// the game board as it was.
TEST(PerftCommand, ShortCountsFinishAndDeepOnesGiveWayToTheNextCommand) {
    EngineProcess e;
    ASSERT_TRUE(e.start());
    e.readUntil("Created 16777216 byte transposition table");
    e.send("variant crazyhouse");
    e.send("force");
    e.sync();
    e.send("perft 4");
    std::vector<std::string> lines = e.sync();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 2], "Nodes searched: 197281");
    EXPECT_EQ(lines.back().rfind("Time: ", 0), 0u);
    e.send("perft 8");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the count has begun
    lines = e.sync();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "");
    EXPECT_EQ(lines.back(), "Perft stopped: another command arrived");
    for (const std::string& l : lines) EXPECT_EQ(l.find("Nodes searched"), std::string::npos) << l;
    e.send("perft 1");
    lines = e.sync();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "Nodes searched: 20");
    EXPECT_EQ(e.quit(), 0);
    EXPECT_EQ(e.errorOutput(), "");
}

// The lines that were already waiting when a count began were sent with it: they run
// after it, however long it takes (a script's "perft 6" and "quit" never printed the
// total). The count of depth 6 takes longer than the quarter second that any count runs.
TEST(PerftCommand, LinesSentWithTheCountRunAfterIt) {
    for (const char* after : {"ping 7\n", "quit\n"}) {
        SCOPED_TRACE(after);
        EngineProcess e;
        ASSERT_TRUE(e.start());
        e.sendRaw(std::string("xboard\nvariant crazyhouse\nforce\nperft 6\n") + after);
        bool found = false;
        std::vector<std::string> lines = e.readUntil("Nodes searched: ", 60000, &found);
        EXPECT_TRUE(found);
        for (const std::string& l : lines) EXPECT_EQ(l.find("Perft stopped"), std::string::npos);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "Nodes searched: 120812942");
        if (after[0] == 'p') {
            e.readUntil("pong 7", 20000, &found);
            EXPECT_TRUE(found);
            EXPECT_EQ(e.quit(), 0);
        } else {
            EXPECT_EQ(e.waitExit(), 0);
        }
    }
}

}  // namespace
