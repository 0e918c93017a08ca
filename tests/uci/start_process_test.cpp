// The start of a UCI session as hurried, slow or bulky interfaces make it: "uci" long
// after the start, a whole game in the same write as "uci", a settings file whose
// replies far exceed what any buffer holds; and the ends of the settings: hash sizes
// the tables cannot take exactly, the longest game the record takes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "protocol/engine_process.h"
#include "uci/uci_session.h"

namespace {

using Lines = std::vector<std::string>;

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

bool isUciLine(const std::string& line) {
    return startsWith(line, "id ") || startsWith(line, "option ") || line == "uciok" ||
           line == "readyok" || startsWith(line, "info ") || startsWith(line, "bestmove ");
}

TEST(UciStart, UciLongAfterTheStartStillStartsUci) {
    EngineProcess e;
    ASSERT_TRUE(e.start());
    // The banner comes once a second has passed without a first line: the engine has
    // waited as long as it waits for an interface that speaks first.
    bool found = false;
    e.readUntil("Created 16777216 byte transposition table", 20000, &found);
    ASSERT_TRUE(found);
    e.send("uci");
    // Only the blank line after the table report, which went out before "uci" came.
    const Lines hello = e.readUntil("uciok", 20000, &found, true);
    ASSERT_TRUE(found);
    ASSERT_GE(hello.size(), 2u);
    EXPECT_EQ(hello[0], "");
    EXPECT_EQ(hello[1], "id name Marrowick 5k.q.HollowMR.Brisk83");
    e.send("position startpos moves e2e4");
    e.send("go depth 1");
    const Bestmove best = nextBestmove(e);
    EXPECT_FALSE(best.move.empty());
    for (const std::string& line : best.before) EXPECT_TRUE(isUciLine(line)) << line;
    EXPECT_EQ(e.quit(), 0);
}

// The long line already sits in the pipe when the engine starts reading; it is never
// refused as too long for an xboard line, however the reads fall and however busy the
// machine (engines started several at a time, round after round).
TEST(UciStart, WholeGameInTheSameWriteAsUciIsTaken) {
    const char* const cycle[] = {" g1f3", " g8f6", " f3g1", " f6g8"};
    std::string game = "position startpos moves";
    for (int i = 0; i < 136; ++i) game += cycle[i % 4];
    game += " e2e4";  // Black to move at the end
    ASSERT_GT(game.size(), 600u);
    constexpr int kAtOnce = 8;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        EngineProcess engines[kAtOnce];
        for (EngineProcess& e : engines) {
            ASSERT_TRUE(e.start());
            e.sendRaw("uci\n" + game + "\ngo depth 1\n");
        }
        for (EngineProcess& e : engines) {
            const Bestmove best = nextBestmove(e);
            const std::string& move = best.move;
            for (const std::string& line : best.before)
                EXPECT_FALSE(startsWith(line, "info string")) << line;
            // A Black move: the position line was taken.
            ASSERT_GE(move.size(), 4u);
            EXPECT_TRUE(move[1] == '@' || move[1] == '7' || move[1] == '8') << move;
            EXPECT_EQ(e.quit(), 0);
        }
    }
}

TEST(UciStart, SettingsFileRepliesBeyondAnyBufferStayOffTheProtocol) {
    EngineProcess::Options options;
    options.directory = makeTemporaryDirectory();
    ASSERT_FALSE(options.directory.empty());
    const int kLines = 3000;  // about 100 KiB of replies
    {
        std::ofstream settings(options.directory + "/mw-5k.q.HollowMR.Brisk83.ini");
        for (int i = 0; i < kLines; ++i) settings << "unknown-setting-word-" << i << "\n";
    }
    EngineProcess e;
    ASSERT_TRUE(e.start(options));
    e.send("uci");
    e.send("isready");
    bool found = false;
    e.readUntil("readyok", 20000, &found, true);
    ASSERT_TRUE(found);
    EXPECT_EQ(e.quit(), 0);
    const Lines all = e.allLines();
    EXPECT_EQ(all.front(), "id name Marrowick 5k.q.HollowMR.Brisk83");
    for (const std::string& line : all) EXPECT_TRUE(isUciLine(line)) << line;
    // Every reply went to standard error, in order.
    const std::string errors = e.errorOutput();
    EXPECT_NE(errors.find("Illegal move: unknown-setting-word-0\n"), std::string::npos);
    EXPECT_NE(errors.find("Illegal move: unknown-setting-word-" + std::to_string(kLines - 1)),
              std::string::npos);
    std::filesystem::remove_all(options.directory);
}

TEST(UciStart, HashSaysTheSizeTheTablesTakeWhenItIsNotTheOneAsked) {
    EngineProcess e;
    ASSERT_TRUE(startUci(e));
    bool found = false;
    const struct {
        const char* value;
        Lines said;
    } cases[] = {
        {"100", {"info string Hash 100: the tables take 64 MiB (a power of two)"}},
        {"64", {}},
        {"4095", {"info string Hash 4095: the tables take 2048 MiB (a power of two)"}},
        {"16", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        e.send(std::string("setoption name Hash value ") + c.value);
        e.send("isready");
        Lines lines = e.readUntil("readyok", 20000, &found, true);
        ASSERT_TRUE(found);
        lines.pop_back();
        EXPECT_EQ(lines, c.said);
    }
    EXPECT_EQ(e.quit(), 0);
}

// 1,119 half moves fit the game record; one more ends the list there: the 1,119 stand.
TEST(UciStart, GameRecordTakes1119HalfMoves) {
    EngineProcess e;
    ASSERT_TRUE(startUci(e));
    bool found = false;
    const char* const cycle[] = {" g1f3", " g8f6", " f3g1", " f6g8"};
    std::string game = "position startpos moves";
    for (int i = 0; i < 1119; ++i) game += cycle[i % 4];
    e.send(game);  // White made the last move: Black to move
    e.send("isready");
    EXPECT_EQ(e.readUntil("readyok", 20000, &found, true), Lines{"readyok"});
    e.send("go depth 1");
    std::string move = nextBestmove(e).move;
    ASSERT_GE(move.size(), 4u);
    EXPECT_TRUE(move[1] == '@' || move[1] == '7' || move[1] == '8') << move;
    e.send("position startpos moves e2e4");
    e.send(game + cycle[1119 % 4]);
    e.send("isready");
    EXPECT_EQ(e.readUntil("readyok", 20000, &found, true),
              (Lines{"info string position: the game is too long at f6g8; the moves before it "
                     "stand",
                     "readyok"}));
    e.send("go depth 1");
    move = nextBestmove(e).move;  // after the 1,119 half moves: Black to move again
    ASSERT_GE(move.size(), 4u);
    EXPECT_TRUE(move[1] == '@' || move[1] == '7' || move[1] == '8') << move;
    EXPECT_EQ(e.quit(), 0);
}

}  // namespace
