// The strong search under UCI through the real executable: the root moves of
// "searchmoves", the lines of "MultiPV" and the mate of "go mate" are what it searches,
// plays and reports.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "protocol/engine_process.h"
#include "support.h"
#include "uci/uci_session.h"

namespace {

// The info lines that report a line of the search.
Lines searchLines(const Lines& lines) {
    Lines out;
    for (const std::string& l : lines)
        if (startsWith(l, "info depth ") && l.find(" pv ") != std::string::npos) out.push_back(l);
    return out;
}

struct RootCase {
    int multiPv;
    const char* position;
    const char* go;
    std::set<std::string> allowed;  // the moves that may be played and shown; empty: any
    int lines;                      // per depth
    int depth;                      // of the last line; 0: any
    int mateMoves;                  // the last line mates in this many or fewer; 0: no mate
};

TEST(StrongUciRoot, SearchesPlaysAndReportsWhatTheGoAndTheOptionsAsk) {
    const char* mateInTwo = "position fen k7/p7/8/8/8/8/8/K6R[RB] w - - 0 1";
    const RootCase cases[] = {
        {1,
         "position startpos",
         "go depth 5 searchmoves a2a3 b2b3 h2h4",
         {"a2a3", "b2b3", "h2h4"},
         1,
         5,
         0},
        {1, "position startpos", "go searchmoves g1h3 depth 4", {"g1h3"}, 1, 4, 0},
        {3, "position startpos", "go searchmoves a2a3 b2b3 depth 4", {"a2a3", "b2b3"}, 2, 4, 0},
        {3, "position startpos moves e2e4", "go depth 5", {}, 3, 5, 0},
        {1, mateInTwo, "go mate 2", {}, 1, 0, 2},
        {2, mateInTwo, "go mate 3", {}, 2, 0, 3},
    };
    EngineProcess e;
    ASSERT_TRUE(startUci(e));
    e.send("setoption name Search value strong");
    for (const RootCase& c : cases) {
        SCOPED_TRACE(std::string(c.position) + " / " + c.go);
        e.send("setoption name MultiPV value " + std::to_string(c.multiPv));
        e.send("ucinewgame");
        e.send(c.position);
        e.send(c.go);
        const Bestmove b = nextBestmove(e);
        ASSERT_FALSE(b.move.empty());
        const Lines lines = searchLines(b.before);
        ASSERT_FALSE(lines.empty());
        if (!c.allowed.empty()) {
            EXPECT_TRUE(c.allowed.count(b.move)) << b.move;
        }
        if (c.depth) {
            EXPECT_EQ(infoNumber(lines.back(), "depth"), c.depth) << lines.back();
        }
        if (c.mateMoves) {
            const int mate = infoNumber(lines.back(), "mate");
            EXPECT_GE(mate, 1) << lines.back();
            EXPECT_LE(mate, c.mateMoves) << lines.back();
        }
        std::set<std::string> shown;
        for (const std::string& l : lines) {
            const std::string first = infoField(l, "pv");
            if (!c.allowed.empty()) {
                EXPECT_TRUE(c.allowed.count(first)) << l;
            }
            shown.insert(first);
        }
        if (c.lines == 1) {
            for (const std::string& l : lines) EXPECT_EQ(l.find("multipv"), std::string::npos) << l;
            EXPECT_EQ(infoField(lines.back(), "pv"), b.move);
            continue;
        }
        // Whole sets, ranked 1 to N, each its own first move, the best first.
        ASSERT_EQ(lines.size() % c.lines, 0u) << lines.back();
        for (std::size_t set = 0; set < lines.size(); set += c.lines) {
            std::set<std::string> firsts;
            for (int k = 0; k < c.lines; ++k) {
                const std::string& l = lines[set + k];
                EXPECT_EQ(infoNumber(l, "multipv"), k + 1) << l;
                EXPECT_EQ(infoNumber(l, "depth"), infoNumber(lines[set], "depth")) << l;
                firsts.insert(infoField(l, "pv"));
            }
            EXPECT_EQ(int(firsts.size()), c.lines);
        }
        EXPECT_EQ(infoField(lines[lines.size() - c.lines], "pv"), b.move);
        // With as many lines as moves asked for, each move has its line.
        if (!c.allowed.empty() && int(c.allowed.size()) == c.lines) {
            EXPECT_EQ(shown, c.allowed);
        }
    }
    EXPECT_EQ(e.quit(), 0);
}

}  // namespace
