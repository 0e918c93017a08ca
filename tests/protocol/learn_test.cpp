// The learn file through the xboard front end: its load and save with their
// messages, the hash tables made anew, and the commands of a running engine.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "movegen/movegen.h"
#include "protocol/engine_process.h"
#include "protocol/protocol.h"
#include "protocol/xboard_fixture.h"
#include "search/gameboard.h"
#include "search/learn_tables.h"
#include "search/search.h"
#include "search/worker.h"
#include "support.h"

namespace {

const std::string kFileName = std::string("mw-") + kVersionLabel + ".bin";
constexpr long kFileBytes = 4194304;

std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary);
    out << bytes;
}

// The file a save of this process writes before it renames it.
std::string temporaryName() { return kFileName + "." + std::to_string(getpid()) + ".tmp"; }

// On the xboard front end, whose messages the load and the save print.
class LearnFile : public LearnTables {
   protected:
    void SetUp() override {
        LearnTables::SetUp();
        installXboardFrontEnd();
    }
};

TEST_F(LearnFile, FirstLoadCreatesAnEmptyFileOfTheFullSize) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(loadLearnFile(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Created empty learn file.\n\n");
    const std::string bytes = readFile(kFileName);
    ASSERT_EQ(long(bytes.size()), kFileBytes);
    EXPECT_EQ(bytes.find_first_not_of('\0'), std::string::npos);
    testing::internal::CaptureStdout();
    EXPECT_EQ(loadLearnFile(), 0);  // now there is one: nothing to say
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(LearnFile, SavedFileIsLittleEndianInIndexOrderAndLoadsBack) {
    LearnEntry& a = learnTable[0][5];
    a.unused0 = 0x0201;
    a.value = -2;
    a.keyMid = 0x06050403;
    a.keyHigh = 0x0807;
    for (int i = 0; i < 6; ++i) a.unused1[i] = std::uint8_t(9 + i);
    learnTable[1][5].value = 300;
    learnTable[1][kLearnEntries - 1].keyHigh = 0xBEEF;
    ASSERT_EQ(saveLearnFile(), 0);

    const std::string bytes = readFile(kFileName);
    ASSERT_EQ(long(bytes.size()), kFileBytes);
    const std::string expectA = {1, 2, char(0xFE), char(0xFF), 3,  4,  5,  6,
                                 7, 8, 9,          10,         11, 12, 13, 14};
    EXPECT_EQ(bytes.substr(5 * 32, 16), expectA);
    EXPECT_EQ(bytes.substr(5 * 32 + 16, 4), std::string("\0\0\x2c\x01", 4));
    EXPECT_EQ(bytes.substr(kFileBytes - 8, 2), "\xEF\xBE");
    EXPECT_EQ(access(temporaryName().c_str(), F_OK), -1);  // nothing left beside it

    std::vector<LearnEntry> saved[2];
    for (int i = 0; i < 2; ++i) {
        saved[i].assign(learnTable[i], learnTable[i] + kLearnEntries);
        std::memset(learnTable[i], 0x55, kLearnEntries * sizeof(LearnEntry));
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(loadLearnFile(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(std::memcmp(saved[i].data(), learnTable[i], kLearnEntries * sizeof(LearnEntry)),
                  0);
}

// Each damaged file is kept under a name of its own: a later one never overwrites it.
TEST_F(LearnFile, FileOfTheWrongSizeIsReportedKeptAsideAndNotLoaded) {
    const struct {
        long size;
        const char* aside;
    } cases[] = {
        {0L, ".damaged"},
        {32L + 24, ".damaged.2"},
        {kFileBytes - 1, ".damaged.3"},
        {kFileBytes + 1, ".damaged.4"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.size);
        std::string bytes(std::size_t(c.size), '\x07');
        writeFile(kFileName, bytes);
        learnTable[0][0].value = 77;
        testing::internal::CaptureStdout();
        EXPECT_EQ(loadLearnFile(), -1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Error (learn file): " + kFileName + " holds " + std::to_string(c.size) +
                      " bytes, not 4194304; it is not loaded and is kept as " + kFileName +
                      c.aside + "\n");
        EXPECT_EQ(learnTable[0][0].value, 77);  // the tables are as they were
        EXPECT_EQ(learnTable[0][1].value, 0);
        EXPECT_EQ(readFile(kFileName + c.aside), bytes);
        EXPECT_EQ(access(kFileName.c_str(), F_OK), -1);
        // The next save writes a whole file from the tables.
        ASSERT_EQ(saveLearnFile(), 0);
        EXPECT_EQ(long(readFile(kFileName).size()), kFileBytes);
        std::remove(kFileName.c_str());
    }
    EXPECT_EQ(readFile(kFileName + ".damaged"), "");
    EXPECT_EQ(long(readFile(kFileName + ".damaged.4").size()), kFileBytes + 1);
}

// A file that exists but cannot be opened (here a link to itself) is moved aside
// rather than replaced by the next save.
TEST_F(LearnFile, UnreadableFileIsKeptAsideAndNotLoaded) {
    ASSERT_EQ(symlink(kFileName.c_str(), kFileName.c_str()), 0);
    learnTable[1][5].value = 9;
    testing::internal::CaptureStdout();
    EXPECT_EQ(loadLearnFile(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error (learn file): cannot read " + kFileName +
                  " (Too many levels of symbolic links); it is not loaded and is kept as " +
                  kFileName + ".damaged\n");
    EXPECT_EQ(learnTable[1][5].value, 9);
    struct stat info;
    ASSERT_EQ(lstat((kFileName + ".damaged").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(lstat(kFileName.c_str(), &info), -1);
    ASSERT_EQ(saveLearnFile(), 0);
    EXPECT_EQ(long(readFile(kFileName).size()), kFileBytes);
}

TEST_F(LearnFile, SpecialFileIsNotLoadedAndDoesNotBlock) {
    ASSERT_EQ(mkfifo(kFileName.c_str(), 0600), 0);  // nobody ever writes into it
    testing::internal::CaptureStdout();
    EXPECT_EQ(loadLearnFile(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error (learn file): " + kFileName + " is not a regular file; it is not loaded\n");
}

TEST_F(LearnFile, TemporaryFileIsTheProcessOwn) {
    // The name another engine in the same directory would use is taken.
    ASSERT_EQ(mkdir((kFileName + ".tmp").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((kFileName + "." + std::to_string(getpid() + 1) + ".tmp").c_str(), 0700), 0);
    learnTable[1][3].value = 5;
    testing::internal::CaptureStdout();
    EXPECT_EQ(saveLearnFile(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(long(readFile(kFileName).size()), kFileBytes);
}

TEST_F(LearnFile, FailedSaveKeepsTheOldFileAndSaysSoOnce) {
    const std::string old = "what was learned before";
    writeFile(kFileName, old);
    // A directory where the new file would be written makes the write fail.
    ASSERT_EQ(mkdir(temporaryName().c_str(), 0700), 0);
    learnTable[0][0].value = 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(saveLearnFile(), -1);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(said.rfind("Error (learn file): cannot write " + kFileName, 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
    EXPECT_EQ(readFile(kFileName), old);
}

TEST_F(LearnFile, RecreatingTheHashTablesKeepsWhatWasLearned) {
    plant(gameBoard, 250);
    LearnEntry* before[2] = {learnTable[0], learnTable[1]};
    testing::internal::CaptureStdout();
    EXPECT_EQ(allocateTables(20u * 1048576), 0);
    EXPECT_EQ(allocateTables(8u * 1048576), -1);  // refused: the transposition tables go
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Created 16777216 byte transposition table and 4194304 byte learn table.\n\n"
              "The transposition table size must be > 16777216 bytes\n");
    EXPECT_EQ(learnProbe(gameBoard), 25);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ttAllocate(kDefaultHashBytes), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(learnTable[0], before[0]);
    EXPECT_EQ(learnTable[1], before[1]);
    EXPECT_EQ(learnProbe(gameBoard), 25);
}

// Through the commands: what "learn" loaded survives "hash" and is written back
// unchanged by "quit".
TEST(LearnFileProgram, LearnedDataSurvivesHashAndQuit) {
    EngineProcess engine;
    ASSERT_TRUE(engine.start());
    std::string bytes(kFileBytes, '\0');
    for (long i = 0; i < kFileBytes; i += 4099) bytes[i] = char(i % 251 + 1);
    engine.writeFile(kFileName, bytes);
    engine.send("learn");
    bool found = false;
    engine.readUntil("Learning is on.", 20000, &found);
    EXPECT_TRUE(found);
    engine.send("hash 20");
    engine.send("hash 8");  // refused, then the default size
    EXPECT_EQ(engine.quit(), 0);
    EXPECT_TRUE(engine.readFile(kFileName) == bytes);
}

TEST(LearnFileProgram, FirstLearnCreatesTheFile) {
    EngineProcess engine;
    ASSERT_TRUE(engine.start());
    engine.send("learn");
    bool found = false;
    const std::vector<std::string> lines = engine.readUntil("Learning is on.", 20000, &found);
    ASSERT_TRUE(found);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3], "Created empty learn file.");
    EXPECT_EQ(lines[lines.size() - 2], "");
    EXPECT_EQ(long(engine.readFile(kFileName).size()), kFileBytes);
    EXPECT_EQ(engine.quit(), 0);
}

// The learn file's bytes hold something besides zeros.
bool holdsLearnedValues(const std::string& bytes) {
    return long(bytes.size()) == kFileBytes && bytes.find_first_not_of('\0') != std::string::npos;
}

const std::vector<std::string> kWonGameAsBlack = {
    "variant crazyhouse", "force", "e2e4", "e7e5", "g1f3", "b8c6", "result 0-1"};

// A learned result reaches the disk at once; a second "learn" keeps the tables in
// memory instead of reloading the file.
TEST(LearnFileProgram, ResultIsSavedAtOnceAndARepeatedLearnKeepsTheTables) {
    EngineProcess engine;
    ASSERT_TRUE(engine.start());
    engine.send("learn");
    for (const std::string& line : kWonGameAsBlack) engine.send(line);
    engine.sync();
    EXPECT_TRUE(holdsLearnedValues(engine.readFile(kFileName)));
    // The file is emptied behind the engine's back: "learn" again must not load it.
    engine.writeFile(kFileName, std::string(kFileBytes, '\0'));
    engine.send("learn");
    EXPECT_EQ(engine.quit(), 0);
    EXPECT_TRUE(holdsLearnedValues(engine.readFile(kFileName)));
    EXPECT_EQ(engine.errorOutput(), "");
}

TEST(LearnFileProgram, KilledAfterAResultTheEngineHasSavedIt) {
    EngineProcess engine;
    ASSERT_TRUE(engine.start());
    engine.send("learn");
    for (const std::string& line : kWonGameAsBlack) engine.send(line);
    engine.sync();
    engine.sendSignal(SIGKILL);
    engine.waitExit();
    EXPECT_TRUE(holdsLearnedValues(engine.readFile(kFileName)));
}

// Two engines learning in one directory (an engine match) both save.
TEST(LearnFileProgram, TwoEnginesInOneDirectoryBothSave) {
    const std::string dir = makeTemporaryDirectory();
    ASSERT_FALSE(dir.empty());
    {
        EngineProcess a, b;
        EngineProcess::Options options;
        options.directory = dir;
        ASSERT_TRUE(a.start(options));
        ASSERT_TRUE(b.start(options));
        for (EngineProcess* e : {&a, &b}) e->send("learn");
        a.sync();
        b.sync();
        for (int round = 0; round < 3; ++round)
            for (const std::string& line : kWonGameAsBlack)
                for (EngineProcess* e : {&a, &b}) e->send(line);
        for (EngineProcess* e : {&a, &b}) {
            bool saved = true;
            for (const std::string& l : e->sync())
                if (l.rfind("Error (learn file)", 0) == 0) saved = false;
            EXPECT_TRUE(saved);
            EXPECT_EQ(e->quit(), 0);
        }
        EXPECT_TRUE(holdsLearnedValues(a.readFile(kFileName)));
    }
    std::string rm = "rm -rf '" + dir + "'";
    EXPECT_EQ(std::system(rm.c_str()), 0);
}

}  // namespace
