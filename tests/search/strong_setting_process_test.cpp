// The "search" setting through every path into the real executable: the protocol
// command, the settings file, the command line and the interface's engine option in
// xboard mode, and the UCI option. The feature line (and UCI's option line) names the
// search in use, and the "Found move" report shows its time plan: a long game's
// allotment is a twenty-fifth of the clock in the strong search, an eightieth in the
// classic one.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "movegen/movegen.h"
#include "movegen/notation.h"
#include "protocol/engine_process.h"
#include "search/gameboard.h"
#include "support.h"

namespace {

using Lines = std::vector<std::string>;

const std::string kIni = "mw-5k.q.HollowMR.Brisk83.ini";
const std::string kClassicFeature = "feature option=\"Search -combo *classic /// strong\"";
const std::string kStrongFeature = "feature option=\"Search -combo classic /// *strong\"";
// A minute on each clock, the depth held small: the allotment shows which search ran.
const Lines kShortSearch = {"variant crazyhouse", "time 6000", "otim 6000", "sd 4", "go"};
const std::string kClassicAllotment = "Time      : Time Alloc: 750 ";
const std::string kStrongAllotment = "Time      : Time Alloc: 2400 ";

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

bool holds(const Lines& lines, const std::string& prefix) {
    for (const std::string& l : lines)
        if (startsWith(l, prefix)) return true;
    return false;
}

struct Path {
    const char* name;
    std::vector<std::string> args;  // the command line
    std::string settings;           // the settings file, "" for none
    Lines lines;                    // sent after "xboard"
    bool strong;
};

TEST(StrongSetting, EveryXboardPathChoosesTheSearch) {
    const Path paths[] = {
        {"default", {}, "", {}, false},
        {"protocol command", {}, "", {"search strong"}, true},
        {"protocol command, then back", {}, "", {"search strong", "search classic"}, false},
        {"engine option", {}, "", {"option Search=strong"}, true},
        {"command line", {"-search", "strong"}, "", {}, true},
        {"settings file", {}, "search strong\n", {}, true},
    };
    for (const Path& p : paths) {
        SCOPED_TRACE(p.name);
        EngineProcess e;
        EngineProcess::Options options;
        options.directory = makeTemporaryDirectory();
        options.args = p.args;
        if (!p.settings.empty())
            std::ofstream(options.directory + "/" + kIni, std::ios::binary) << p.settings;
        ASSERT_TRUE(e.start(options));
        e.send("xboard");
        for (const std::string& l : p.lines) e.send(l);
        e.send("protover 2");
        bool found = false;
        e.readUntil("feature ping=", 20000, &found);
        ASSERT_TRUE(found);
        EXPECT_TRUE(holds(e.allLines(), p.strong ? kStrongFeature : kClassicFeature));
        for (const std::string& l : kShortSearch) e.send(l);
        const Lines lines = e.readUntil("move ", 20000, &found);
        ASSERT_TRUE(found);
        EXPECT_TRUE(holds(lines, p.strong ? kStrongAllotment : kClassicAllotment));
        EXPECT_EQ(e.quit(), 0);
        EXPECT_EQ(e.errorOutput(), "");
    }
}

TEST(StrongSetting, OtherWordsAreRefused) {
    EngineProcess e;
    ASSERT_TRUE(e.start());
    e.readUntil("Created 16777216 byte transposition table and 4194304 byte learn table.");
    e.send("xboard");
    // Without a game the xboard idle loop announces the game's end once: past it, the
    // replies below are the only lines.
    e.readUntil("tellics gameend4");
    e.send("search fast");
    e.send("option Search=fast");
    e.send("option Hash=64");  // no other engine option is offered: nothing to answer
    const Lines lines = e.sync();
    EXPECT_EQ(lines, (Lines{"Error (search): use classic or strong, not fast",
                            "Error (search): use classic or strong, not fast"}));
    e.send("protover 2");
    bool found = false;
    e.readUntil("feature ping=", 20000, &found);
    EXPECT_TRUE(holds(e.allLines(), kClassicFeature));
    EXPECT_EQ(e.quit(), 0);
}

// The UCI option, and the settings file under UCI: the option line names the search
// in use; a game of a few moves under the strong search gives legal bestmoves.
TEST(StrongSetting, UciOptionChoosesTheSearch) {
    initEngineForTests();
    EngineProcess e;
    EngineProcess::Options options;
    options.directory = makeTemporaryDirectory();
    std::ofstream(options.directory + "/" + kIni, std::ios::binary) << "search strong\n";
    ASSERT_TRUE(e.start(options));
    auto optionLine = [&e]() {
        e.send("uci");
        bool found = false;
        const Lines lines = e.readUntil("uciok", 20000, &found, true);
        for (const std::string& l : lines)
            if (startsWith(l, "option name Search ")) return l;
        return std::string();
    };
    EXPECT_EQ(optionLine(), "option name Search type combo default strong var classic var strong");
    e.send("setoption name Search value classic");
    EXPECT_EQ(optionLine(), "option name Search type combo default classic var classic var strong");
    e.send("setoption name Search value fast");
    bool found = false;
    EXPECT_EQ(e.readUntil("info string", 20000, &found).back(),
              "info string Search is classic or strong, not \"fast\"");
    e.send("setoption name Search value strong");
    EXPECT_EQ(optionLine(), "option name Search type combo default strong var classic var strong");

    setUpFen(gameBoard, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1");
    std::string moves;
    for (int i = 0; i < 6; ++i) {
        e.send("position startpos" + (moves.empty() ? "" : " moves" + moves));
        e.send("go depth 4");
        const Lines lines = e.readUntil("bestmove ", 20000, &found);
        ASSERT_TRUE(found);
        const std::string move = lines.back().substr(9, lines.back().find(' ', 9) - 9);
        // The reader takes UCI's small promotion letters too.
        const Move played = textToMove(gameBoard, move.c_str());
        ASSERT_TRUE(isLegalMove(gameBoard, played)) << move;
        playMove(gameBoard, played, 0);
        moves += " " + move;
    }
    EXPECT_EQ(e.quit(), 0);
}

}  // namespace
