// The console channel in-process: the input ring (wrapping, waiting for room,
// over-long lines, line ends), the polls, and output with its log.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "protocol/engine_process.h"
#include "protocol/protocol.h"
#include "protocol/xboard_fixture.h"
#include "search/worker.h"
#include "support.h"

namespace {

// Feeds bytes as the reader thread would; returns how many the ring took.
int feed(const std::string& bytes) { return inputAcceptBytes(bytes.data(), int(bytes.size())); }

struct Taken {
    int kind;
    std::string text;
};

Taken take() {
    char line[512];
    int kind = inputTakeLine(line);
    return {kind, kind ? std::string(line) : std::string()};
}

class InputRing : public ::testing::Test {
   protected:
    void SetUp() override { inputResetForTests(); }
};

TEST_F(InputRing, LineEndsAndBytesThatCannotBeText) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"CR LF arrives as a plain line", "new\r\n", {"new"}},
        {"empty line", "\n", {""}},
        {"two lines in one burst, in order", "a b\nc\n", {"a b", "c"}},
        {"a CR inside a line stays", "a\rb\n", {"a\rb"}},
        {"only the CR before the LF goes", "a\r\r\n", {"a\r"}},
        {"a NUL is dropped", std::string("g\0o\n", 4), {"go"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        inputResetForTests();
        ASSERT_EQ(feed(c.bytes), int(c.bytes.size()));
        EXPECT_EQ(inputLinesWaiting(), int(c.lines.size()));
        for (const std::string& expected : c.lines) {
            Taken t = take();
            EXPECT_EQ(t.kind, 1);
            EXPECT_EQ(t.text, expected);
        }
        EXPECT_EQ(take().kind, 0);
    }
}

TEST_F(InputRing, LineCrossingTheEndIsDeliveredWhole) {
    const std::string a(300, 'a'), b(150, 'b'), c(200, 'c');
    ASSERT_EQ(feed(a + "\n" + b + "\n"), 452);
    EXPECT_EQ(take().text, a);       // b stays, so the positions do not go back to 0
    ASSERT_EQ(feed(c + "\n"), 201);  // stored from index 454 round to index 143
    EXPECT_EQ(take().text, b);
    EXPECT_EQ(take().text, c);
}

TEST_F(InputRing, FullRingWaitsForRoomAndLosesNothing) {
    const std::string a(200, 'a'), b(200, 'b'), c(200, 'c');
    const std::string all = a + "\n" + b + "\n" + c + "\n";
    int done = feed(all);
    EXPECT_EQ(done, 512 - 3);  // a, b and the start of c, each line with a status byte
    EXPECT_EQ(inputLinesWaiting(), 2);
    EXPECT_EQ(feed(all.substr(done)), 0);  // no room: nothing is overwritten
    EXPECT_EQ(take().text, a);
    done += feed(all.substr(done));
    EXPECT_EQ(done, int(all.size()));
    EXPECT_EQ(take().text, b);
    EXPECT_EQ(take().text, c);
}

TEST_F(InputRing, LongestLineFillsTheRingExactly) {
    const std::string longest(kMaxLineChars, 'x');
    ASSERT_EQ(feed(longest + "\n"), kMaxLineChars + 1);
    Taken t = take();
    EXPECT_EQ(t.kind, 1);
    EXPECT_EQ(t.text, longest);
}

// Feeds bytes as the reader does and takes lines as the polls do, whenever the ring
// is full: the lines in the order they came out ("<refused>" for a refused one).
std::vector<std::string> feedAndTakeAll(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t done = 0;
    for (int rounds = 0; rounds < 100000; ++rounds) {
        done += std::size_t(feed(bytes.substr(done)));
        for (Taken t = take(); t.kind != 0; t = take())
            lines.push_back(t.kind == 2 ? "<refused>" : t.text);
        if (done == bytes.size()) break;
    }
    EXPECT_EQ(done, bytes.size());
    return lines;
}

TEST_F(InputRing, OverLongLineIsRefusedWholeBetweenOthers) {
    for (int length : {kMaxLineChars + 1, 600, 5000}) {
        SCOPED_TRACE(length);
        inputResetForTests();
        const std::string bytes = "ab\n" + std::string(length, 'y') + "\ncd\n";
        EXPECT_EQ(feedAndTakeAll(bytes), (std::vector<std::string>{"ab", "<refused>", "cd"}));
    }
}

TEST_F(InputRing, ManyLinesOfAllLengthsComeOutIntact) {
    std::string bytes;
    std::vector<std::string> expected;
    for (int length = 0; length <= 530; length += 7) {
        std::string line(std::size_t(length), char('a' + length % 26));
        bytes += line + "\r\n";
        expected.push_back(length <= kMaxLineChars ? line : "<refused>");
    }
    EXPECT_EQ(feedAndTakeAll(bytes), expected);
}

TEST_F(InputRing, OverLongLineWaitsForRoomLikeAnyOther) {
    // A line too long to keep still waits for room for its status byte and NUL.
    const std::string first(kMaxLineChars, 'a');
    ASSERT_EQ(feed(first + "\n"), kMaxLineChars + 1);
    const std::string refused = std::string(700, 'z') + "\n";
    EXPECT_EQ(feed(refused), 0);
    EXPECT_EQ(take().text, first);
    EXPECT_EQ(feed(refused), int(refused.size()));
    EXPECT_EQ(take().kind, 2);
}

class Polls : public ::testing::Test {
   protected:
    void SetUp() override {
        initXboardForTests();
        inputResetForTests();
        gameActive = control.analyzeMode = 0;
    }
};

TEST_F(Polls, PollRunsEveryWaitingLineInOrder) {
    ponderOn = 0;
    feed("hard\neasy\nhard\n");
    EXPECT_TRUE(pollInput());
    EXPECT_EQ(ponderOn, 1);  // the last line ran last
    EXPECT_EQ(inputLinesWaiting(), 0);
    EXPECT_FALSE(pollInput());
}

// The search polls on every kPollInterval-th node, alpha-beta and quiescence nodes
// alike (both count down through countNodeForPoll), and its hook runs what is waiting.
TEST_F(Polls, SearchPollsOnEveryPollIntervalthNode) {
    xboardMode = 0;
    feed("xboard\n");
    searchWorker().pollCountdown = kPollInterval;
    for (int i = 1; i < kPollInterval; ++i) countNodeForPoll(searchWorker());
    EXPECT_EQ(xboardMode, 0);
    EXPECT_EQ(inputLinesWaiting(), 1);
    countNodeForPoll(searchWorker());
    EXPECT_EQ(xboardMode, 1);
    EXPECT_EQ(inputLinesWaiting(), 0);
    // The count starts again from kPollInterval.
    ponderOn = 0;
    feed("hard\n");
    for (int i = 1; i < kPollInterval; ++i) countNodeForPoll(searchWorker());
    EXPECT_EQ(ponderOn, 0);
    countNodeForPoll(searchWorker());
    EXPECT_EQ(ponderOn, 1);
    searchWorker().stop = 0;  // the poll also found the time of no search up
}

TEST_F(Polls, RefusedLineIsReportedAndNotRun) {
    xboardMode = 0;
    feed("xboard " + std::string(600, 'q') + "\n");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(pollInput());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "Error (line too long): input lines hold at most 510 characters; the line was "
              "ignored\n");
    EXPECT_EQ(xboardMode, 0);
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(Polls, LogMarksOutputAtLineStartsAndInputLines) {
    const std::string dir = makeTemporaryDirectory();
    const std::string path = dir + "/log.txt";
    ASSERT_EQ(openLogFile(path.c_str()), 0);
    testing::internal::CaptureStdout();
    output("It is not your move");  // no line feed: the next text continues the line
    output("abc\n");
    output("x\ny\n");  // only the first line of a text is marked
    feed("ping 3\n");
    pollInput();
    closeLogFile();
    output("not logged\n");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "It is not your moveabc\nx\ny\npong 3\nnot logged\n");
    EXPECT_EQ(fileText(path), "> It is not your moveabc\n> x\ny\n< ping 3\n> pong 3\n");
    std::remove(path.c_str());
    std::remove(dir.c_str());
}

}  // namespace
