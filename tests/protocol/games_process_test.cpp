// Games, settings files and personalities through the real executable: scripted games
// in both variants ending in a mate, the engine's own mate, the sequence drivers send,
// the game-end tells of xboard mode, where settings files are found, and the hello
// line with personality files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "protocol/engine_process.h"

namespace {

using Lines = std::vector<std::string>;
const std::string kIni = "mw-5k.q.HollowMR.Brisk83.ini";
const std::string kTablesLine =
    "Created 16777216 byte transposition table and 4194304 byte learn table.";
const std::string kHello = "tellics kibitz Hello from Marrowick 5k.q.HollowMR.Brisk83";

Lines afterStartUp(EngineProcess& e) {
    e.readUntil(kTablesLine);
    Lines lines = e.sync();
    if (!lines.empty() && lines[0].empty()) lines.erase(lines.begin());
    return lines;
}

void writeText(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr) << path;
    std::fputs(text.c_str(), f);
    std::fclose(f);
}

Lines sendAndSync(EngineProcess& e, const Lines& lines) {
    for (const std::string& line : lines) e.send(line);
    return e.sync();
}

TEST(ScriptedGame, CrazyhouseWithCapturesAndADropEndsInMate) {
    EngineProcess e;
    ASSERT_TRUE(e.start());
    afterStartUp(e);
    EXPECT_EQ(sendAndSync(e, {"new", "variant crazyhouse", "force", "e2e4", "f7f5", "exf5", "g7g5",
                              "P@h3", "a7a6"}),
              Lines{" "});
    EXPECT_EQ(sendAndSync(e, {"Qh5#"}), Lines{"1-0 {White Mates}"});
    // The game is over; the engine stays in force mode and takes no moves.
    EXPECT_EQ(sendAndSync(e, {"a6a5", "go"}), Lines{"Illegal move: a6a5"});
    EXPECT_EQ(e.quit(), 0);
}

TEST(ScriptedGame, BughouseWithHoldingsEndsInMate) {
    EngineProcess e;
    ASSERT_TRUE(e.start());
    afterStartUp(e);
    EXPECT_EQ(sendAndSync(
                  e, {"variant bughouse", "force", "f2f4", "e7e5", "f4e5", "f8c5", "g1f3", "Q@f2"}),
              (Lines{" ", "Illegal move: Q@f2"}));  // the capture went to the partner
    EXPECT_EQ(sendAndSync(e, {"holding [] [Q]", "Q@f2"}), Lines{"0-1 {Black Mates}"});
    EXPECT_EQ(e.quit(), 0);
}

TEST(ScriptedGame, TheEngineAnnouncesItsOwnMate) {
    EngineProcess e;
    ASSERT_TRUE(e.start());
    afterStartUp(e);
    for (const char* line :
         {"new", "variant crazyhouse", "force",
          "setboard rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2", "sd 2",
          "time 6000", "otim 6000", "go"})
        e.send(line);
    bool found = false;
    e.readUntil("move d8h4", 30000, &found, true);
    ASSERT_TRUE(found);
    EXPECT_EQ(e.readUntil("0-1 {Black Mates}", 5000), Lines{"0-1 {Black Mates}"});
    EXPECT_EQ(e.quit(), 0);
}

TEST(ScriptedGame, DriverSequenceFromAPositionPlaysALegalMove) {
    EngineProcess e;
    ASSERT_TRUE(e.start());
    afterStartUp(e);
    for (const char* line :
         {"xboard", "protover 2", "new", "variant crazyhouse", "force",
          "setboard rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR[] w KQkq - 0 2", "g1f3", "b8c6",
          "sd 2", "time 6000", "otim 6000", "go"})
        e.send(line);
    std::string move;
    for (bool found = true; found && move.empty();) {
        Lines lines = e.readUntil("move ", 30000, &found);
        if (found && lines.back().rfind("move ", 0) == 0) move = lines.back().substr(5);
    }
    ASSERT_FALSE(move.empty());
    // White's move in that position: one of the legal moves perft lists.
    e.send("force");
    e.send("undo");
    e.send("perft 1");
    bool legal = false;
    for (const std::string& line : e.sync()) legal = legal || line == move + ": 1";
    EXPECT_TRUE(legal) << move;
    EXPECT_EQ(e.quit(), 0);
}

Lines gameEndTells() {
    return {"tellics gameend1", "tellics gameend2", "tellics gameend3", "tellics gameend4"};
}

TEST(GameEndTells, OnceAfterEachGameInXboardModeWithoutAPartner) {
    EngineProcess e;
    ASSERT_TRUE(e.start());
    afterStartUp(e);
    e.send("xboard");
    EXPECT_EQ(e.readUntil("tellics gameend4"), gameEndTells());  // no game started yet
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(e.sync(), Lines{});  // not on every pass
    EXPECT_EQ(sendAndSync(e, {"variant crazyhouse", "force"}), Lines{kHello + " "});
    e.send("result 1-0");
    EXPECT_EQ(e.readUntil("tellics gameend4"), gameEndTells());
    // A mate ends the game as well: the result line, then the tells.
    sendAndSync(e, {"variant crazyhouse", "force", "f2f3", "e7e5", "g2g4"});
    e.send("d8h4");
    EXPECT_EQ(e.readUntil("tellics gameend4"),
              (Lines{"0-1 {Black Mates}", "tellics gameend1", "tellics gameend2",
                     "tellics gameend3", "tellics gameend4"}));
    // With a partner the tells wait until the partner is gone.
    sendAndSync(e, {"partner Bob", "variant bughouse", "force"});
    e.send("result 0-1");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(e.sync(), Lines{});
    e.send("partner");
    EXPECT_EQ(e.readUntil("tellics gameend4"),
              (Lines{"tellics set formula f4 && f2", "tellics gameend1", "tellics gameend2",
                     "tellics gameend3", "tellics gameend4"}));
    EXPECT_EQ(e.quit(), 0);
}

TEST(SettingsFile, FoundInDbDirectoryThenHereThenHome) {
    const std::string db = makeTemporaryDirectory(), here = makeTemporaryDirectory(),
                      home = makeTemporaryDirectory(), empty = makeTemporaryDirectory();
    writeText(db + "/" + kIni, "tellics db\n");
    writeText(here + "/" + kIni, "tellics here\n");
    writeText(home + "/" + kIni, "tellics home\n");
    struct {
        std::string dbDirectory, directory;
        Lines expected;
    } cases[] = {
        {db, here, {"", "tellics db"}},
        {empty, here, {"", "tellics here"}},
        {"", here, {"", "tellics here"}},
        {"", empty, {"", "tellics home"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.dbDirectory + " " + c.directory);
        EngineProcess e;
        EngineProcess::Options options;
        options.directory = c.directory;
        options.setEnv = {{"HOME", home}};
        if (!c.dbDirectory.empty()) options.setEnv.push_back({"DB_DIRECTORY", c.dbDirectory});
        ASSERT_TRUE(e.start(options));
        EXPECT_EQ(afterStartUp(e), c.expected);
        EXPECT_EQ(e.quit(), 0);
    }
    EngineProcess e;  // no HOME, nothing here
    EngineProcess::Options options;
    options.directory = empty;
    options.unsetEnv = {"HOME"};
    ASSERT_TRUE(e.start(options));
    EXPECT_EQ(afterStartUp(e), Lines{});
    EXPECT_EQ(e.quit(), 0);
    for (auto& dir : {db, here, home, empty}) std::filesystem::remove_all(dir);
}

TEST(Personality, ChosenFileRunsAtEveryNewGameAndIsNamed) {
    EngineProcess e;
    EngineProcess::Options options;
    options.args = {"-personality", "p1.txt"};
    ASSERT_TRUE(e.start(options));
    e.writeFile("p1.txt", "tellics frompersonality\nsd 7\n");
    EXPECT_EQ(afterStartUp(e), Lines{"found personality"});
    // The hello line goes out whole, naming the file, before the file's own replies.
    EXPECT_EQ(sendAndSync(e, {"variant crazyhouse"}),
              (Lines{" Personality: p1.txt ", "", "tellics frompersonality"}));
    EXPECT_EQ(sendAndSync(e, {"xboard", "reset"}),
              (Lines{kHello + " Personality: p1.txt ", "", "tellics frompersonality"}));
    // While analysing the greeting is left out (the analysis may print its lines too).
    bool named = false, greeted = false;
    for (const std::string& line :
         sendAndSync(e, {"force", "analyze", "variant bughouse", "exit"})) {
        named = named || line == " Personality: p1.txt ";
        greeted = greeted || line.find("Hello") != std::string::npos;
    }
    EXPECT_TRUE(named);
    EXPECT_FALSE(greeted);
    EXPECT_EQ(e.quit(), 0);
}

TEST(Personality, FilesThatWouldNeverEnd) {
    EngineProcess e;
    ASSERT_TRUE(e.start());
    afterStartUp(e);
    // A personality that starts a new game itself does not choose again.
    e.writeFile("nested.txt", "variant crazyhouse\n");
    EXPECT_EQ(sendAndSync(e, {"personality nested.txt", "easy", "variant crazyhouse"}),
              (Lines{"found personality", " Personality: nested.txt ", " "}));
    EngineProcess f;
    ASSERT_TRUE(f.start());
    afterStartUp(f);
    // The log grows with every line run from it.
    EXPECT_EQ(sendAndSync(f, {"personality mw-5k.q.HollowMR.Brisk83.txt", "variant"}),
              (Lines{"found personality", " Personality: mw-5k.q.HollowMR.Brisk83.txt ",
                     "Error (settings file): mw-5k.q.HollowMR.Brisk83.txt is the engine's log; it "
                     "is not run"}));
    EngineProcess g;
    ASSERT_TRUE(g.start());
    afterStartUp(g);
    // A directory reads as an empty file.
    EXPECT_EQ(sendAndSync(g, {"personality .", "variant"}),
              (Lines{"found personality", " Personality: . "}));
    EXPECT_EQ(e.quit(), 0);
    EXPECT_EQ(f.quit(), 0);
    EXPECT_EQ(g.quit(), 0);
}

// Files that would block the engine or never end are not run: a FIFO nobody writes
// (as the settings file and as a personality), a device that never ends, a file far
// larger than any settings file.
TEST(Personality, SpecialAndHugeFilesAreNotRun) {
    const std::string dir = makeTemporaryDirectory();
    ASSERT_EQ(mkfifo((dir + "/" + kIni).c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((dir + "/fifo.txt").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", (dir + "/zero.txt").c_str()), 0);
    writeText(dir + "/huge.txt", "tellics huge\n" + std::string(1 << 20, '\n'));
    EngineProcess e;
    EngineProcess::Options options;
    options.directory = dir;
    ASSERT_TRUE(e.start(options));
    EXPECT_EQ(afterStartUp(e),
              Lines{"Error (settings file): " + kIni + " is not a regular file; it is not run"});
    struct {
        std::string file, refusal;
    } cases[] = {
        {"zero.txt", "is not a regular file"},  // /dev/zero
        {"fifo.txt", "is not a regular file"},
        {"huge.txt", "holds more than 1048576 bytes"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.file);
        EngineProcess p;
        options.args = {"-personality", c.file};
        ASSERT_TRUE(p.start(options));
        afterStartUp(p);
        EXPECT_EQ(sendAndSync(p, {"variant crazyhouse"}),
                  (Lines{" Personality: " + c.file + " ", "Error (settings file): " + c.file + " " +
                                                              c.refusal + "; it is not run"}));
        EXPECT_EQ(p.quit(), 0);
    }
    EXPECT_EQ(e.quit(), 0);
    std::filesystem::remove_all(dir);
}

TEST(CommandLine, WordsAfterTheSettingsFileAndOverLongOnes) {
    EngineProcess e;
    EngineProcess::Options options;
    options.args = {"-sd", "4", "-tellics", std::string(600, 'w'), "-ping", "5"};
    ASSERT_TRUE(e.start(options));
    EXPECT_EQ(afterStartUp(e),
              (Lines{"Error (line too long): the command -tellics... on the command line holds "
                     "more than 510 characters; it was ignored",
                     "pong 5"}));
    EXPECT_EQ(e.quit(), 0);
}

}  // namespace
