// The learn file shared by engines in one directory (a match of two learning engines):
// every engine's games are kept, whichever saves last, and the temporary files of
// saves that were killed are removed by a later start, those of running engines not.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "protocol/engine_process.h"

namespace {

using Lines = std::vector<std::string>;
const std::string kFileName = "mw-5k.q.HollowMR.Brisk83.bin";
constexpr std::size_t kFileBytes = 4194304;
constexpr std::size_t kEntryBytes = 16;

// Two games the engine wins as Black, with no position after a Black move in common.
const Lines kGameA = {"variant crazyhouse", "force", "e2e4", "e7e5", "g1f3", "b8c6", "result 0-1"};
const Lines kGameB = {"variant crazyhouse", "force", "d2d4", "d7d5", "c2c4", "e7e6", "result 0-1"};

void play(EngineProcess& e, const Lines& game) {
    for (const std::string& line : game) e.send(line);
    for (const std::string& line : e.sync())
        EXPECT_EQ(line.rfind("Error", 0), std::string::npos) << line;
}

std::string entry(const std::string& file, std::size_t i) {
    return file.substr(i * kEntryBytes, kEntryBytes);
}
bool isEmpty(const std::string& e) { return e.find_first_not_of('\0') == std::string::npos; }
int valueOf(const std::string& e) {
    return std::int16_t(std::uint8_t(e[2]) | std::uint8_t(e[3]) << 8);
}
bool sameKey(const std::string& a, const std::string& b) {
    return a.substr(4, 6) == b.substr(4, 6);
}

// The learn file after one engine, alone in its directory, learned the game.
std::string learnedAlone(const Lines& game) {
    EngineProcess e;
    if (!e.start()) return "";
    e.send("learn");
    play(e, game);
    EXPECT_EQ(e.quit(), 0);
    return e.readFile(kFileName);
}

struct SharedDirectory {
    std::string path = makeTemporaryDirectory();
    ~SharedDirectory() { std::filesystem::remove_all(path); }
};

// Two engines in one directory that have both read the same (new, empty) learn file.
struct TwoLearningEngines {
    SharedDirectory dir;
    EngineProcess a, b;
    bool start() {
        EngineProcess::Options options;
        options.directory = dir.path;
        if (dir.path.empty() || !a.start(options) || !b.start(options)) return false;
        for (EngineProcess* e : {&a, &b}) {
            e->send("learn");
            e->sync();
        }
        return true;
    }
};

// The last save holds both engines' games: an entry only one game taught is as that
// game left it, the one both taught (the starting position) has both amounts.
TEST(SharedLearnFile, TwoEnginesKeepEachOthersGames) {
    const std::string alone[2] = {learnedAlone(kGameA), learnedAlone(kGameB)};
    for (const std::string& f : alone) ASSERT_EQ(f.size(), kFileBytes);
    TwoLearningEngines engines;
    ASSERT_TRUE(engines.start());
    EngineProcess &a = engines.a, &b = engines.b;
    // Each saves a game of its own.
    play(a, kGameA);
    play(b, kGameB);
    EXPECT_EQ(a.quit(), 0);
    EXPECT_EQ(b.quit(), 0);
    const std::string merged = a.readFile(kFileName);
    ASSERT_EQ(merged.size(), kFileBytes);
    int onlyA = 0, onlyB = 0, both = 0;
    for (std::size_t i = 0; i < kFileBytes / kEntryBytes; ++i) {
        const std::string ea = entry(alone[0], i), eb = entry(alone[1], i), m = entry(merged, i);
        if (isEmpty(ea) && isEmpty(eb)) {
            EXPECT_TRUE(isEmpty(m)) << i;
        } else if (isEmpty(eb)) {
            EXPECT_EQ(m, ea) << i;
            ++onlyA;
        } else if (isEmpty(ea)) {
            EXPECT_EQ(m, eb) << i;
            ++onlyB;
        } else {
            ASSERT_TRUE(sameKey(ea, eb)) << i;
            EXPECT_TRUE(sameKey(m, ea)) << i;
            EXPECT_EQ(valueOf(m), valueOf(ea) + valueOf(eb)) << i;
            ++both;
        }
    }
    EXPECT_GE(onlyA, 1);
    EXPECT_GE(onlyB, 1);
    EXPECT_EQ(both, 1);
}

// Saves at the same moment, round after round: none is lost.
TEST(SharedLearnFile, SavesAtTheSameTimeLoseNothing) {
    const std::string alone[2] = {learnedAlone(kGameA), learnedAlone(kGameB)};
    TwoLearningEngines engines;
    ASSERT_TRUE(engines.start());
    EngineProcess &a = engines.a, &b = engines.b;
    for (int round = 0; round < 4; ++round) {
        for (std::size_t k = 0; k < kGameA.size(); ++k) {
            a.send(kGameA[k]);
            b.send(kGameB[k]);
        }
        a.sync();
        b.sync();
    }
    EXPECT_EQ(a.quit(), 0);
    EXPECT_EQ(b.quit(), 0);
    const std::string merged = a.readFile(kFileName);
    ASSERT_EQ(merged.size(), kFileBytes);
    // Every position either game taught is there, with at least what one round taught.
    for (const std::string& f : alone)
        for (std::size_t i = 0; i < kFileBytes / kEntryBytes; ++i) {
            const std::string e = entry(f, i), m = entry(merged, i);
            if (isEmpty(e)) continue;
            EXPECT_TRUE(sameKey(m, e)) << i;
            EXPECT_GE(valueOf(m), valueOf(e)) << i;
        }
}

// The id of a process that has ended.
long endedProcess() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return long(pid);
}

bool exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

TEST(SharedLearnFile, StartRemovesOnlyTheTemporaryFilesOfEndedSaves) {
    SharedDirectory dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string base = dir.path + "/" + kFileName + ".";
    const std::string dead = base + std::to_string(endedProcess()) + ".tmp";
    const std::string deadToo = base + std::to_string(endedProcess()) + ".tmp";
    const std::string running = base + std::to_string(getpid()) + ".tmp";
    const std::string kept[] = {
        running,
        base + "12ab.tmp",                                   // no process id
        base + std::to_string(endedProcess()) + ".tmp.old",  // not the pattern
        dir.path + "/other.bin." + std::to_string(endedProcess()) + ".tmp",
    };
    for (const std::string& path : {dead, deadToo}) std::ofstream(path) << std::string(1000, 'x');
    for (const std::string& path : kept) std::ofstream(path) << "kept";
    // Only regular files: a directory or a link of that pattern stays, and so does
    // what the link points to.
    const std::string directory = base + std::to_string(endedProcess()) + ".tmp";
    ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
    const std::string link = base + std::to_string(endedProcess()) + ".tmp";
    ASSERT_EQ(symlink(kept[1].c_str(), link.c_str()), 0);

    EngineProcess e;
    EngineProcess::Options options;
    options.directory = dir.path;
    ASSERT_TRUE(e.start(options));
    e.sync();
    EXPECT_FALSE(exists(dead));
    EXPECT_FALSE(exists(deadToo));
    for (const std::string& path : kept) EXPECT_TRUE(exists(path)) << path;
    EXPECT_TRUE(exists(directory));
    EXPECT_TRUE(exists(link));
    EXPECT_EQ(e.readFile(kept[1].substr(dir.path.size() + 1)), "kept");
    EXPECT_EQ(e.quit(), 0);
}

int temporaryFiles(const std::string& directory) {
    int n = 0;
    for (const auto& f : std::filesystem::directory_iterator(directory))
        n += f.path().extension() == ".tmp";
    return n;
}

// An engine killed while it saves leaves its temporary file; the next start removes it.
TEST(SharedLearnFile, KilledInTheMiddleOfASaveTheNextStartCleansUp) {
    SharedDirectory dir;
    EngineProcess::Options options;
    options.directory = dir.path;
    // Results one after another, each one a save; a kill mostly comes in the middle of
    // one of them.
    for (int attempt = 0; attempt < 20 && temporaryFiles(dir.path) == 0; ++attempt) {
        EngineProcess e;
        ASSERT_TRUE(e.start(options));
        e.send("learn");
        e.sync();
        for (int i = 0; i < 100; ++i) e.send("result 0-1");
        usleep(20000 + 5000 * attempt);
        e.sendSignal(SIGKILL);
        e.waitExit();
    }
    ASSERT_GT(temporaryFiles(dir.path), 0);
    EngineProcess next;
    ASSERT_TRUE(next.start(options));
    next.sync();
    EXPECT_EQ(temporaryFiles(dir.path), 0);
    EXPECT_EQ(next.readFile(kFileName).size(), kFileBytes);  // the saved file is whole
    EXPECT_EQ(next.quit(), 0);
}

}  // namespace
