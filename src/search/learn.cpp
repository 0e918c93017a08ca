// Learn tables: the lookups of the root search, learning from a game's result, and the
// learn file, the engine's only persistent data.
//
// The file holds, for every index in order, the entry of table 0 and then the entry of
// table 1, each 16 bytes little-endian field by field, so that it reads the same on any
// host. It is written to a temporary file beside it (named after the process, so that
// engines learning in one directory never share it) and renamed over the old one, so a
// failed or interrupted save leaves the previous file whole. A file of any other size
// than the tables', or one that cannot be read, is not loaded but moved aside under a
// name no earlier one holds, and the next save writes a whole one.
//
// Engines learning in one directory (a match of two of them) share the file: a save
// merges what the file holds now with what this engine learned since it last read or
// wrote the file, so that neither engine's games are lost, and loads and saves take a
// lock (a file beside it) so that no save runs between another's reading and renaming.
// A save killed half way leaves its temporary file; the next engine to start removes
// the ones whose process no longer runs.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/version.h"
#include "search/control.h"
#include "search/gameboard.h"
#include "search/search.h"
#include "search/worker.h"

namespace {

constexpr int kEntryBytes = 16;
constexpr int kPairBytes = 2 * kEntryBytes;

constexpr long kFileBytes = long(kLearnEntries) * kPairBytes;
static_assert(kFileBytes == kLearnFileBytes);

struct LearnFileName {
    char path[64];
    char temporary[96];
    char lock[80];
    char damaged[80];  // where moveAside put the file
    LearnFileName() {
        std::snprintf(path, sizeof path, "mw-%s.bin", kVersionLabel);
        std::snprintf(temporary, sizeof temporary, "%s.%ld.tmp", path, long(getpid()));
        std::snprintf(lock, sizeof lock, "%s.lock", path);
        damaged[0] = 0;
    }
};

// Another engine holds the lock only while it reads or writes the file; one that holds
// it longer is stuck, and the save goes on without it.
constexpr int kLockWaitMs = 5000;

// Held for the life of the object; without the lock (no lock file can be made, or the
// wait ran out) the work goes on all the same.
struct LearnFileLock {
    int fd;
    explicit LearnFileLock(const LearnFileName& name, int waitMs = kLockWaitMs)
        : fd(lockFile(name.lock, waitMs)) {}
    ~LearnFileLock() { unlockFile(fd); }
    LearnFileLock(const LearnFileLock&) = delete;
    LearnFileLock& operator=(const LearnFileLock&) = delete;
};

constexpr int kMaxAsideNames = 100;

// Moves the learn file to "NAME.damaged" (or "NAME.damaged.2" and on when that is
// taken: a file moved aside before is never overwritten); false with errno set when it
// stays where it is.
bool moveAside(LearnFileName& name) {
    for (int n = 1; n <= kMaxAsideNames; ++n) {
        if (n == 1)
            std::snprintf(name.damaged, sizeof name.damaged, "%s.damaged", name.path);
        else
            std::snprintf(name.damaged, sizeof name.damaged, "%s.damaged.%d", name.path, n);
        // A new hard link fails where the name is taken; renaming could replace it.
        if (link(name.path, name.damaged) == 0) {
            if (unlink(name.path) == 0) return true;
            const int error = errno;
            unlink(name.damaged);
            errno = error;
            return false;
        }
        if (errno == EEXIST) continue;
        // A file system without hard links: the name is checked first instead.
        if (access(name.damaged, F_OK) == 0) continue;
        return std::rename(name.path, name.damaged) == 0;
    }
    errno = EEXIST;
    return false;
}

void put16(unsigned char* p, std::uint16_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
void put32(unsigned char* p, std::uint32_t v) {
    put16(p, std::uint16_t(v));
    put16(p + 2, std::uint16_t(v >> 16));
}
std::uint16_t get16(const unsigned char* p) { return std::uint16_t(p[0] | p[1] << 8); }
std::uint32_t get32(const unsigned char* p) { return get16(p) | std::uint32_t(get16(p + 2)) << 16; }

void encodeEntry(const LearnEntry& e, unsigned char* p) {
    put16(p, e.unused0);
    put16(p + 2, std::uint16_t(e.value));
    put32(p + 4, e.keyMid);
    put16(p + 8, e.keyHigh);
    std::memcpy(p + 10, e.unused1, sizeof e.unused1);
}

void decodeEntry(const unsigned char* p, LearnEntry& e) {
    e.unused0 = get16(p);
    e.value = std::int16_t(get16(p + 2));
    e.keyMid = get32(p + 4);
    e.keyHigh = get16(p + 8);
    std::memcpy(e.unused1, p + 10, sizeof e.unused1);
}

bool haveTables() { return learnTable[0] && learnTable[1]; }

// Writes both tables in file order to f; false on any write error.
bool writeTables(std::FILE* f) {
    unsigned char pair[kPairBytes];
    for (int i = 0; i < kLearnEntries; ++i) {
        encodeEntry(learnTable[0][i], pair);
        encodeEntry(learnTable[1][i], pair + kEntryBytes);
        if (std::fwrite(pair, 1, kPairBytes, f) != std::size_t(kPairBytes)) return false;
    }
    if (std::fflush(f) != 0) return false;
    if (fsync(fileno(f)) != 0) return false;
    return true;
}

LearnFileResult resultOf(const LearnFileName& name, int outcome, int error = 0,
                         long long size = 0) {
    LearnFileResult r{outcome, error, size, {}, {}};
    std::snprintf(r.path, sizeof r.path, "%s", name.path);
    std::snprintf(r.damaged, sizeof r.damaged, "%s", name.damaged);
    return r;
}

// Adds amount to a 16-bit learned value, held at the ends of the range rather than
// wrapping over to the other sign.
std::int16_t addLearned(std::int16_t value, int amount) {
    int v = value + amount;
    if (v > 32767) v = 32767;
    if (v < -32768) v = -32768;
    return std::int16_t(v);
}

// The tables as the file held them when this engine last read or wrote it: what this
// engine learned since is the difference from them. None until the first load or save
// (and none without the memory: saves then write the tables as they are).
LearnEntry* fileTable[2] = {nullptr, nullptr};

bool haveFileTables() {
    for (int i = 0; i < 2 && !fileTable[i]; ++i)
        fileTable[i] = static_cast<LearnEntry*>(std::calloc(kLearnEntries, sizeof(LearnEntry)));
    return fileTable[0] && fileTable[1];
}

void rememberFileTables() {
    if (!haveFileTables()) return;
    for (int i = 0; i < 2; ++i)
        std::memcpy(fileTable[i], learnTable[i], kLearnEntries * sizeof(LearnEntry));
}

bool isEmptyEntry(const LearnEntry& e) {
    static const LearnEntry empty{};
    return std::memcmp(&e, &empty, sizeof e) == 0;
}

// The entry as this engine holds it (mine), as the file holds it now (disk) and as the
// file held it before (before): the value gets both changes; the position is the one
// this engine learned there if it did, else the file's. An empty entry on disk (a
// file made anew) never undoes what this engine holds.
LearnEntry mergedEntry(const LearnEntry& mine, const LearnEntry& disk, const LearnEntry& before) {
    if (isEmptyEntry(disk)) return mine;
    const bool moved = mine.keyMid != before.keyMid || mine.keyHigh != before.keyHigh;
    LearnEntry e = moved ? mine : disk;
    e.value = addLearned(disk.value, mine.value - before.value);
    return e;
}

// Opens the learn file for reading without waiting on a special file (a FIFO of that
// name would block an ordinary open); errno tells why when it returns none.
std::FILE* openForReading(const char* path, struct stat* info) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK);
    if (fd < 0) return nullptr;
    std::FILE* f = fstat(fd, info) == 0 ? fdopen(fd, "rb") : nullptr;
    if (!f) {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return f;
}

// Merges a whole learn file that another engine may have written since into the
// tables; the file's entries become those the next save measures against. Any other
// file (missing, damaged, special) is left to the save to replace.
void mergeFileIntoTables(const LearnFileName& name) {
    if (!haveFileTables()) return;
    struct stat info;
    std::FILE* f = openForReading(name.path, &info);
    if (!f) return;
    if (S_ISREG(info.st_mode) && info.st_size == kFileBytes) {
        unsigned char pair[kPairBytes];
        for (int i = 0;
             i < kLearnEntries && std::fread(pair, 1, kPairBytes, f) == std::size_t(kPairBytes);
             ++i) {
            for (int side = 0; side < 2; ++side) {
                LearnEntry disk;
                decodeEntry(pair + side * kEntryBytes, disk);
                learnTable[side][i] = mergedEntry(learnTable[side][i], disk, fileTable[side][i]);
                fileTable[side][i] = disk;
            }
        }
    }
    std::fclose(f);
}

}  // namespace

int learnProbe(const Board& b) {
    if (!control.learnOn || !isCrazyhouse(b)) return 0;
    const LearnEntry* table = learnTable[b.sideToMove];
    if (!table) return 0;
    const LearnEntry& e = table[b.hashKey & learnMask];
    if (e.keyMid != std::uint32_t(b.hashKey >> 16) || e.keyHigh != std::uint16_t(b.hashKey >> 48))
        return 0;
    return e.value / 10;
}

namespace {

// The save proper: the caller holds the lock.
LearnFileResult saveLocked(const LearnFileName& name) {
    if (!haveTables()) return resultOf(name, kLearnNoTableToWrite);
    mergeFileIntoTables(name);
    std::FILE* f = std::fopen(name.temporary, "wb");
    if (!f) return resultOf(name, kLearnCannotWrite, errno);
    bool written = writeTables(f);
    int error = errno;
    if (std::fclose(f) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && std::rename(name.temporary, name.path) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        std::remove(name.temporary);
        return resultOf(name, kLearnCannotWrite, error);
    }
    rememberFileTables();
    return resultOf(name, kLearnFileDone);
}

// A file that is no whole learn file is reported; a regular one is moved aside so that
// the next save cannot overwrite what it may still hold.
LearnFileResult refuseDamagedFile(LearnFileName& name, const struct stat& info) {
    if (!S_ISREG(info.st_mode)) return resultOf(name, kLearnNotRegularFile);
    const long long size = static_cast<long long>(info.st_size);
    if (moveAside(name)) return resultOf(name, kLearnWrongSize, 0, size);
    return resultOf(name, kLearnWrongSizeStays, errno, size);
}

// A file that exists but cannot be opened may still hold what was learned: it is moved
// aside as a damaged one, since the next save would replace it.
LearnFileResult refuseUnreadableFile(LearnFileName& name, int error) {
    return resultOf(name, moveAside(name) ? kLearnUnreadable : kLearnUnreadableStays, error);
}

// The load proper: the caller holds the lock. The tables as they are afterwards are
// what the next save measures this engine's learning against.
LearnFileResult loadLocked(LearnFileName& name) {
    struct stat info;
    std::FILE* f = openForReading(name.path, &info);
    if (!f) {
        // Only a missing file is replaced by an empty one: a file that exists but
        // cannot be read may still hold what was learned.
        if (errno != ENOENT) return refuseUnreadableFile(name, errno);
        const LearnFileResult saved = saveLocked(name);
        if (saved.outcome != kLearnFileDone) return saved;
        return resultOf(name, kLearnFileCreated);  // the file holds the tables as they are
    }
    if (!S_ISREG(info.st_mode) || info.st_size != kFileBytes) {
        std::fclose(f);
        return refuseDamagedFile(name, info);
    }
    unsigned char pair[kPairBytes];
    int i = 0;
    for (; i < kLearnEntries && std::fread(pair, 1, kPairBytes, f) == std::size_t(kPairBytes);
         ++i) {
        decodeEntry(pair, learnTable[0][i]);
        decodeEntry(pair + kEntryBytes, learnTable[1][i]);
    }
    const int error = errno;
    std::fclose(f);
    if (i < kLearnEntries) return resultOf(name, kLearnPartlyRead, error);
    return resultOf(name, kLearnFileDone);
}

}  // namespace

LearnFileResult learnFileSave() {
    const LearnFileName name;
    const LearnFileLock lock(name);
    return saveLocked(name);
}

LearnFileResult learnFileLoad() {
    LearnFileName name;
    if (!haveTables()) return resultOf(name, kLearnNoTableToRead);
    const LearnFileLock lock(name);
    const LearnFileResult r = loadLocked(name);
    rememberFileTables();
    return r;
}

namespace {

// The process id in the name of a save's temporary file beside the learn file, or -1
// for any other name.
long temporaryFileProcess(const char* entry, const LearnFileName& name) {
    const std::size_t prefix = std::strlen(name.path);
    if (std::strncmp(entry, name.path, prefix) != 0 || entry[prefix] != '.') return -1;
    const char* digits = entry + prefix + 1;
    long pid = 0;
    int n = 0;
    for (; digits[n] >= '0' && digits[n] <= '9'; ++n) {
        if (n == 9) return -1;  // longer than any process id
        pid = pid * 10 + (digits[n] - '0');
    }
    if (n == 0 || std::strcmp(digits + n, ".tmp") != 0) return -1;
    return pid;
}

// A temporary file of a save that can no longer finish: its process has ended (an id
// equal to this engine's is a process before it, as this engine has not saved yet).
bool isLeftover(const char* entry, const LearnFileName& name) {
    const long pid = temporaryFileProcess(entry, name);
    if (pid < 0) return false;
    struct stat info;
    if (lstat(entry, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return pid == long(getpid()) || !processRuns(pid);
}

// Runs remove on every leftover in the current directory; false when there is none.
bool forEachLeftover(const LearnFileName& name, bool remove) {
    DIR* directory = opendir(".");
    if (!directory) return false;
    bool found = false;
    while (const dirent* entry = readdir(directory)) {
        if (!isLeftover(entry->d_name, name)) continue;
        found = true;
        if (!remove) break;
        unlink(entry->d_name);
    }
    closedir(directory);
    return found;
}

constexpr int kLeftoverLockWaitMs = 1000;

}  // namespace

void learnFileRemoveLeftovers() {
    const LearnFileName name;
    // The lock only when there is work: most starts find nothing and make no lock file.
    if (!forEachLeftover(name, false)) return;
    // A save under way holds the lock while its temporary file exists: under the lock
    // every temporary file is one that no save will finish.
    const LearnFileLock lock(name, kLeftoverLockWaitMs);
    if (lock.fd < 0) return;
    forEachLeftover(name, true);
}

void learnDecay() {
    if (!haveTables()) return;
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < kLearnEntries; ++i) {
            LearnEntry& e = learnTable[side][i];
            e.value = std::int16_t(e.value - e.value / 100);
        }
    }
}

void learnFromResult(Board& b, Colour engine, int amount) {
    int t = searchWorker().state.decisiveMoveNumber;
    // A result against the engine's own verdict is probably luck: it teaches less.
    if ((t > 0 && amount < 0) || (t < 0 && amount > 0)) amount /= 3;
    if (t < 0) t = -t;
    if (t == 0) t = b.historyIndex;
    searchWorker().state.decisiveMoveNumber = t;
    // The shrink rate 1/(t/2) spreads the amount over the engine's moves before the
    // decisive point; a point at the first move leaves a single position to learn.
    const int spread = t / 2 > 0 ? t / 2 : 1;
    while (takeBack(b) == 0) {
        if (b.historyIndex > t || b.sideToMove == engine) continue;
        LearnEntry* table = learnTable[b.sideToMove];
        if (!table) continue;
        LearnEntry& e = table[b.hashKey & learnMask];
        e.keyMid = std::uint32_t(b.hashKey >> 16);
        e.keyHigh = std::uint16_t(b.hashKey >> 48);
        e.value = addLearned(e.value, amount);
        amount -= amount / spread;
    }
    learnDecay();
}
