// The console channel of the real executable where the system gets in its way: a
// standard output closed at start, a log that cannot be created or written, and two
// engines in one directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "protocol/engine_process.h"

namespace {

using Lines = std::vector<std::string>;
const std::string kLog = "mw-5k.q.HollowMR.Brisk83.txt";

// Without a standard output the protocol's lines go nowhere; the log still holds each
// of them once, marked, and never a bare copy written through a descriptor it took over.
TEST(ClosedOutput, LogKeepsItsOwnDescriptorAndTheEngineRunsOn) {
    EngineProcess e;
    EngineProcess::Options options;
    options.noOutputDescriptor = true;
    ASSERT_TRUE(e.start(options));
    for (const char* line : {"ping 1", "variant crazyhouse", "force", "e2e4", "ping 2"})
        e.send(line);
    EXPECT_EQ(e.quit(), 0);
    EXPECT_EQ(e.errorOutput(), "");
    const std::string log = e.readFile(kLog);
    EXPECT_NE(log.find("\n< ping 1\n> pong 1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\n< e2e4\n< ping 2\n> pong 2\n< quit\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("\npong"), std::string::npos) << log;
    EXPECT_EQ(log.find("\nCreated 16777216"), std::string::npos) << log;
}

// A log that cannot be created, or whose writes fail (a full disk), is reported once on
// standard error; the engine answers as ever and ends as usual.
TEST(LogFailure, ReportedOnceAndTheEngineGoesOnWithoutALog) {
    struct {
        const char* what;
        bool (*prepare)(const std::string& log);
        std::string error;
    } cases[] = {
        {"a full disk",
         [](const std::string& log) { return symlink("/dev/full", log.c_str()) == 0; },
         "Error (log): cannot write " + kLog +
             " (No space left on device); the engine goes on without a log\n"},
        {"a directory in the log's place",
         [](const std::string& log) { return mkdir(log.c_str(), 0700) == 0; },
         "Error (log): cannot create " + kLog +
             " (Is a directory); the engine runs without a log\n"},
    };
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = makeTemporaryDirectory();
        ASSERT_FALSE(dir.empty());
        ASSERT_TRUE(c.prepare(dir + "/" + kLog));
        {
            EngineProcess e;
            EngineProcess::Options options;
            options.directory = dir;
            ASSERT_TRUE(e.start(options));
            e.send("variant crazyhouse");
            e.send("force");
            e.send("e2e4");
            e.send("tellics one");
            Lines lines = e.sync();
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back(), "tellics one");
            EXPECT_EQ(e.sync(), Lines{});
            EXPECT_EQ(e.quit(), 0);
            EXPECT_EQ(e.errorOutput(), c.error);
        }
        std::filesystem::remove_all(dir);
    }
}

// Two engines started in one directory (an interface may start one for each side) each
// write a log of their own, whole: the second one's has "-2" before the extension. Once
// both have ended, the next engine there writes the first name anew.
TEST(SharedDirectory, EachEngineKeepsItsOwnLog) {
    const std::string dir = makeTemporaryDirectory();
    ASSERT_FALSE(dir.empty());
    const std::string second = "mw-5k.q.HollowMR.Brisk83-2.txt";
    {
        EngineProcess a, b;
        EngineProcess::Options options;
        options.directory = dir;
        ASSERT_TRUE(a.start(options));
        a.send("ping 101");
        a.readUntil("pong 101");
        ASSERT_TRUE(b.start(options));
        for (int i = 0; i < 50; ++i) {
            a.send("ping " + std::to_string(1000 + i));
            b.send("ping " + std::to_string(2000 + i));
        }
        b.sync();
        a.sync();
        EXPECT_EQ(a.quit(), 0);
        EXPECT_EQ(b.quit(), 0);
        EXPECT_EQ(a.errorOutput(), "");
        EXPECT_EQ(b.errorOutput(), "");
        const std::string first = a.readFile(kLog), other = b.readFile(second);
        for (int i = 0; i < 50; ++i) {
            const std::string pa = std::to_string(1000 + i), pb = std::to_string(2000 + i);
            EXPECT_NE(first.find("\n< ping " + pa + "\n> pong " + pa + "\n"), std::string::npos);
            EXPECT_NE(other.find("\n< ping " + pb + "\n> pong " + pb + "\n"), std::string::npos);
            EXPECT_EQ(first.find("ping " + pb), std::string::npos);
            EXPECT_EQ(other.find("ping " + pa), std::string::npos);
        }
        EXPECT_NE(first.find("\n< quit\n"), std::string::npos) << first;
        EXPECT_NE(other.find("\n< quit\n"), std::string::npos) << other;
    }
    {
        EngineProcess c;
        EngineProcess::Options options;
        options.directory = dir;
        ASSERT_TRUE(c.start(options));
        c.send("ping 303");
        c.readUntil("pong 303");
        EXPECT_EQ(c.quit(), 0);
        const std::string log = c.readFile(kLog);
        EXPECT_NE(log.find("< ping 303\n"), std::string::npos) << log;
        EXPECT_EQ(log.find("ping 101"), std::string::npos) << log;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
