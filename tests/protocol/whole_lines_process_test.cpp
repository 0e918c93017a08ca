// Every reply is a whole line of the engine's own: input that holds control characters
// is echoed with them escaped (an interface that ends lines at a carriage return must
// not read a forged reply), in both protocols and at every place that echoes its
// input; and a personality file's own replies never split the hello line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "protocol/engine_process.h"
#include "uci/uci_session.h"

namespace {

using Lines = std::vector<std::string>;
const std::string kTablesLine =
    "Created 16777216 byte transposition table and 4194304 byte learn table.";
const std::string kHello = "tellics kibitz Hello from Marrowick 5k.q.HollowMR.Brisk83";

// No byte of the output is a control character other than the tab.
void expectNoControlCharacters(const Lines& lines) {
    for (const std::string& line : lines)
        for (unsigned char c : line) EXPECT_TRUE(c >= 0x20 && c != 0x7f) << line;
}

struct Echo {
    std::string line;  // sent
    Lines expect;      // the lines up to the next sync
};

// Past the start-up and in xboard mode, past the game-end tells that follow "xboard".
void startXboard(EngineProcess& e) {
    e.readUntil(kTablesLine);
    e.send("xboard");
    e.readUntil("tellics gameend4");
    e.sync();
}

void runEchoes(EngineProcess& e, const std::vector<Echo>& echoes) {
    for (const Echo& c : echoes) {
        SCOPED_TRACE(c.line);
        e.send(c.line);
        EXPECT_EQ(e.sync(), c.expect);
    }
}

TEST(Echo, XboardRepliesEscapeControlCharacters) {
    EngineProcess e;
    ASSERT_TRUE(e.start());
    startXboard(e);
    runEchoes(
        e, {
               {"x\rpong 5", {"Illegal move: x\\x0Dpong 5"}},
               {"ptell help \x1b[2Jx", {"tellics ptell Sorry I don't have help on \\x1B[2Jx"}},
               {"ptell what\x07 now", {"tellics ptell Sorry , I didn't understand what\\x07 now"}},
               {"partnerpieces o\x7fn", {"Error (partnerpieces): use on or off, not o\\x7Fn"}},
               {"variant crazyhouse", {kHello + " "}},
               {"force", {}},
               {"e2\re4", {"Illegal move: e2\\x0De4"}},
           });
    // A personality file's name is echoed in the hello line.
    e.send(
        "personality a\x1b"
        "b.txt");
    e.send("variant crazyhouse");
    EXPECT_EQ(e.sync(), (Lines{"found personality", kHello + " Personality: a\\x1Bb.txt "}));
    EXPECT_EQ(e.quit(), 0);
    expectNoControlCharacters(e.allLines());
    // The log keeps the input as it came and the output as it went.
    const std::string log = e.readFile("mw-5k.q.HollowMR.Brisk83.txt");
    EXPECT_NE(log.find("< x\rpong 5\n"), std::string::npos);
    EXPECT_NE(log.find("> Illegal move: x\\x0Dpong 5\n"), std::string::npos);
}

TEST(Echo, UciRepliesEscapeControlCharacters) {
    EngineProcess e;
    ASSERT_TRUE(startUci(e));
    bool found = false;
    const Echo echoes[] = {
        {"x\rreadyok", {"info string unknown command \"x\\x0Dreadyok\""}},
        {"setoption name Hash\rreadyok value 32", {"info string no option \"Hash\\x0Dreadyok\""}},
        {"setoption name Ponder value tr\x1bue",
         {"info string Ponder is true or false, not \"tr\\x1Bue\""}},
        {"setoption name Hash value 3\r2",
         {"info string Hash needs a number of MiB, not \"3\\x0D2\""}},
        {"position startpos moves e2e4\rreadyok",
         {"info string position: illegal move e2e4\\x0Dreadyok; the moves before it stand"}},
        {"position nowhere\x7f",
         {"info string position needs startpos or fen, not \"nowhere\\x7F\""}},
    };
    for (const Echo& c : echoes) {
        SCOPED_TRACE(c.line);
        e.send(c.line);
        e.send("isready");
        Lines lines = e.readUntil("readyok", 20000, &found, true);
        ASSERT_TRUE(found);
        lines.pop_back();
        EXPECT_EQ(lines, c.expect);
    }
    // The words a go skips are named.
    e.send(
        "go depth 1 sear\x01"
        "ch");
    const Lines lines = e.readUntil("bestmove ", 20000, &found);
    ASSERT_TRUE(found);
    EXPECT_EQ(lines.front(), "info string go: \"sear\\x01ch\" is not supported; ignored");
    EXPECT_EQ(e.quit(), 0);
    expectNoControlCharacters(e.allLines());
}

// The file's replies (an out-of-range value, a personality it registers, a file that is
// no regular file) come after the hello line, which goes out whole.
TEST(HelloLine, GoesOutWholeBeforeThePersonalityFilesReplies) {
    const struct {
        std::string content;  // "" for a FIFO
        Lines replies;
    } cases[] = {
        {"qvalue 2000\n", {"Error (out of range): qvalue takes 0 to 1000; 2000 is held at 1000"}},
        {"personality other.txt\n", {"found personality"}},
        {"", {"Error (settings file): p.txt is not a regular file; it is not run"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        EngineProcess e;
        ASSERT_TRUE(e.start());
        if (c.content.empty())
            ASSERT_EQ(mkfifo((e.directory() + "/p.txt").c_str(), 0600), 0);
        else
            e.writeFile("p.txt", c.content);
        startXboard(e);
        e.send("personality p.txt");
        EXPECT_EQ(e.sync(), Lines{"found personality"});
        e.send("variant crazyhouse");
        Lines expect{kHello + " Personality: p.txt "};
        expect.insert(expect.end(), c.replies.begin(), c.replies.end());
        EXPECT_EQ(e.sync(), expect);
        EXPECT_EQ(e.quit(), 0);
    }
}

}  // namespace
