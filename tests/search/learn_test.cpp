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
#include "search/gameboard.h"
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

LearnEntry& entryOf(const Board& b) { return learnTable[b.sideToMove][b.hashKey & learnMask]; }

void plant(const Board& b, int value) {
    LearnEntry& e = entryOf(b);
    e.keyMid = std::uint32_t(b.hashKey >> 16);
    e.keyHigh = std::uint16_t(b.hashKey >> 48);
    e.value = std::int16_t(value);
}

// The learned value of a position, or 0 when its entry holds another position.
int learnedValue(const Board& b) {
    const LearnEntry& e = entryOf(b);
    if (e.keyMid != std::uint32_t(b.hashKey >> 16) || e.keyHigh != std::uint16_t(b.hashKey >> 48))
        return 0;
    return e.value;
}

// Each test runs in a fresh directory of its own (the learn file lives in the current
// directory) with cleared learn tables and learning on in crazyhouse.
class Learning : public ::testing::Test {
   protected:
    void SetUp() override {
        initEngineForTests();
        if (!learnTable[0] || ttEntries != 524288) {
            testing::internal::CaptureStdout();
            ttAllocate(kDefaultHashBytes);
            testing::internal::GetCapturedStdout();
        }
        for (int i = 0; i < 2; ++i)
            std::memset(learnTable[i], 0, kLearnEntries * sizeof(LearnEntry));
        savedLearnOn = control.learnOn;
        control.learnOn = 1;
        ASSERT_NE(getcwd(oldDir, sizeof oldDir), nullptr);
        char pattern[] = "/tmp/marrowick-learn-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override {
        control.learnOn = savedLearnOn;
        searchWorker().state.decisiveMoveNumber = 0;
        EXPECT_EQ(chdir(oldDir), 0);
        std::string rm = "rm -rf '" + dir + "'";
        EXPECT_EQ(std::system(rm.c_str()), 0);
    }

    // Plays plies moves on the game board from a new game, each one to a position not
    // met before in the game, and returns the positions' keys by historyIndex.
    std::vector<HashKey> playGame(int plies) {
        initEngineForTests();
        std::vector<HashKey> keys(plies + 2, 0);
        std::set<HashKey> seen{gameBoard.hashKey};
        keys[1] = gameBoard.hashKey;
        Move list[kMaxMoves];
        for (int p = 0; p < plies; ++p) {
            const int n = legalMoves(gameBoard, list);
            Move chosen = kNoMove;
            for (int k = 0; k < n && !isMove(chosen); ++k) {
                Move m = list[(p * 7 + k) % n];
                makeMove(gameBoard, m);
                if (!seen.count(gameBoard.hashKey)) chosen = m;
                unmakeMove(gameBoard);
            }
            EXPECT_TRUE(isMove(chosen)) << "no new position at ply " << p;
            EXPECT_EQ(playMove(gameBoard, chosen, 0), 0);
            seen.insert(gameBoard.hashKey);
            keys[gameBoard.historyIndex] = gameBoard.hashKey;
        }
        return keys;
    }

    // The learned value of the position the game had at historyIndex h.
    int valueAt(const std::vector<HashKey>& keys, int h) {
        Board probe = gameBoard;
        probe.hashKey = keys[h];
        probe.sideToMove = (h - 1) % 2;
        return learnedValue(probe);
    }

    char oldDir[4096];
    std::string dir;
    int savedLearnOn = 0;
};

// The amounts a result teaches: each learned position gets the previous amount minus
// previous / (t / 2); then every value decays by v / 100.
std::vector<int> amountsFrom(int first, int t, int count) {
    std::vector<int> amounts;
    int a = first;
    for (int i = 0; i < count; ++i) {
        amounts.push_back(a);
        a -= a / (t / 2 > 0 ? t / 2 : 1);
    }
    return amounts;
}

TEST_F(Learning, WinAsWhiteTeachesTheEngineMovesUpToTheDecisivePointNewestFirst) {
    std::vector<HashKey> keys = playGame(46);  // historyIndex 47 at the end
    searchWorker().state.decisiveMoveNumber = 41;
    Board unrelated = gameBoard;
    unrelated.hashKey ^= 0x123456789ABCDEFull;
    plant(unrelated, 500);

    learnFromResult(gameBoard, kWhite, 120);

    EXPECT_EQ(gameBoard.historyIndex, 1);  // the whole game has been taken back
    EXPECT_EQ(boardProblem(gameBoard), "");
    EXPECT_EQ(searchWorker().state.decisiveMoveNumber, 41);
    const std::vector<int> amounts = amountsFrom(120, 41, 20);
    ASSERT_EQ(std::vector<int>(amounts.begin(), amounts.begin() + 4),
              (std::vector<int>{120, 114, 109, 104}));
    for (int i = 0; i < 20; ++i) {
        const int h = 40 - 2 * i;  // black to move: after an engine (white) move
        EXPECT_EQ(valueAt(keys, h), amounts[i] - amounts[i] / 100) << "historyIndex " << h;
    }
    for (int h = 42; h <= 47; ++h) EXPECT_EQ(valueAt(keys, h), 0) << "after the decisive point";
    for (int h = 1; h <= 41; h += 2) EXPECT_EQ(valueAt(keys, h), 0) << "white to move " << h;
    EXPECT_EQ(learnedValue(unrelated), 495);  // decay reaches every entry
}

TEST_F(Learning, VerdictSignAndDecisivePointShapeTheAmounts) {
    struct Case {
        int decisive;  // decisiveMoveNumber before the result
        int amount;    // as the result command computes it
        Colour engine;
        int storedDecisive;
        int firstLearned;  // historyIndex of the newest learned position
        int first;         // the amount it receives, before decay
    };
    const Case cases[] = {
        {41, -120, kWhite, 41, 30, -40},    // a loss after ":-))": a third
        {-41, 120, kWhite, 41, 30, 40},     // a win after ":-((": a third
        {-41, -120, kWhite, 41, 30, -120},  // a loss after ":-((": in full
        {0, 120, kWhite, 31, 30, 120},      // no verdict: the whole game, t = 31
        {0, 20, kBlack, 31, 29, 20},      // rating difference +500, a win; 31 is the final position
        {0, -220, kBlack, 31, 29, -220},  // rating difference +500, a loss
        {-20, 120, kBlack, 20, 19, 40},   // ":-((" at 20: a third, up to move 20
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "decisive " << c.decisive << " amount " << c.amount);
        for (int i = 0; i < 2; ++i)
            std::memset(learnTable[i], 0, kLearnEntries * sizeof(LearnEntry));
        std::vector<HashKey> keys = playGame(30);
        searchWorker().state.decisiveMoveNumber = c.decisive;
        learnFromResult(gameBoard, c.engine, c.amount);
        EXPECT_EQ(searchWorker().state.decisiveMoveNumber, c.storedDecisive);
        const std::vector<int> amounts = amountsFrom(c.first, c.storedDecisive, 16);
        for (int i = 0; c.firstLearned - 2 * i >= 1; ++i) {
            const int h = c.firstLearned - 2 * i;
            EXPECT_EQ(valueAt(keys, h), amounts[i] - amounts[i] / 100) << "historyIndex " << h;
        }
        EXPECT_EQ(valueAt(keys, c.firstLearned + 1), 0);
    }
}

TEST_F(Learning, DecisivePointAtTheFirstMoveLearnsOnlyTheStartPosition) {
    std::vector<HashKey> keys = playGame(10);
    searchWorker().state.decisiveMoveNumber = 1;  // t / 2 is 0: the shrinking must not divide by it
    learnFromResult(gameBoard, kBlack, 120);
    EXPECT_EQ(valueAt(keys, 1), 119);
    for (int h = 2; h <= 11; ++h) EXPECT_EQ(valueAt(keys, h), 0);
}

TEST_F(Learning, DecayLeavesSmallValuesAndTakesOnePercentOfLargeOnes) {
    const int before[] = {250, 99, -99, -250, 1000, 0, 32767, -32768};
    const int after[] = {248, 99, -99, -248, 990, 0, 32440, -32441};
    for (int i = 0; i < 8; ++i) learnTable[i % 2][1000 + i].value = std::int16_t(before[i]);
    learnDecay();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(learnTable[i % 2][1000 + i].value, after[i]) << before[i];
}

TEST_F(Learning, LearnedValuesHoldAtTheEndsOfTheirRange) {
    std::vector<HashKey> keys = playGame(4);
    Board top = gameBoard;
    top.hashKey = keys[4];
    top.sideToMove = kBlack;
    plant(top, 32700);  // receives the full 120
    searchWorker().state.decisiveMoveNumber = 0;
    learnFromResult(gameBoard, kWhite, 120);
    EXPECT_EQ(learnedValue(top), 32767 - 32767 / 100);  // not wrapped to a negative value
}

TEST_F(Learning, ProbeGivesATenthOfTheValueOnlyForItsOwnPositionAndSide) {
    Board& b = gameBoard;
    plant(b, 250);
    EXPECT_EQ(learnProbe(b), 25);
    plant(b, -255);
    EXPECT_EQ(learnProbe(b), -25);  // truncated toward zero
    control.learnOn = 0;
    EXPECT_EQ(learnProbe(b), 0);
    control.learnOn = 1;
    selectBughouse(b);
    EXPECT_EQ(learnProbe(b), 0);  // bughouse learns nothing and uses nothing
    selectCrazyhouse(b);
    Board other = b;
    other.sideToMove = kBlack;
    EXPECT_EQ(learnProbe(other), 0);
    other = b;
    other.hashKey ^= HashKey(1) << 40;  // same index, other key bits
    EXPECT_EQ(learnProbe(other), 0);
}

TEST_F(Learning, FirstLoadCreatesAnEmptyFileOfTheFullSize) {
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

TEST_F(Learning, SavedFileIsLittleEndianInIndexOrderAndLoadsBack) {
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
TEST_F(Learning, FileOfTheWrongSizeIsReportedKeptAsideAndNotLoaded) {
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
TEST_F(Learning, UnreadableFileIsKeptAsideAndNotLoaded) {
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

TEST_F(Learning, SpecialFileIsNotLoadedAndDoesNotBlock) {
    ASSERT_EQ(mkfifo(kFileName.c_str(), 0600), 0);  // nobody ever writes into it
    testing::internal::CaptureStdout();
    EXPECT_EQ(loadLearnFile(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error (learn file): " + kFileName + " is not a regular file; it is not loaded\n");
}

TEST_F(Learning, TemporaryFileIsTheProcessOwn) {
    // The name another engine in the same directory would use is taken.
    ASSERT_EQ(mkdir((kFileName + ".tmp").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((kFileName + "." + std::to_string(getpid() + 1) + ".tmp").c_str(), 0700), 0);
    learnTable[1][3].value = 5;
    testing::internal::CaptureStdout();
    EXPECT_EQ(saveLearnFile(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(long(readFile(kFileName).size()), kFileBytes);
}

TEST_F(Learning, FailedSaveKeepsTheOldFileAndSaysSoOnce) {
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

TEST_F(Learning, RecreatingTheHashTablesKeepsWhatWasLearned) {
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
