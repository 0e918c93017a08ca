// The console channel of the real executable where the system gets in its way: a
// standard output closed at start, and a log that cannot be created or written.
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

}  // namespace
