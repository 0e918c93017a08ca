// Settings and personality files: found in DB_DIRECTORY, then the current directory,
// then HOME, and run line by line as commands. Only regular files are run, and only as
// far as they reached when opened: a FIFO or a device (/dev/zero) would block the engine
// or never end.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "protocol/protocol.h"

namespace {

// A settings file is a few dozen commands; a larger file is surely something else.
constexpr long kMaxSettingsBytes = 1 << 20;

struct SettingsFile {
    FILE* file = nullptr;
    long bytesLeft = 0;  // what may still be read
    bool special = false;
};

// Opens without waiting (a FIFO without a writer would block an ordinary open).
SettingsFile openIn(const char* directory, const char* name) {
    SettingsFile s;
    char path[kMaxLineChars + 2];
    const int n = std::snprintf(path, sizeof path, "%s/%s", directory, name);
    if (n < 0 || n >= int(sizeof path)) {
        outputf("Error (path too long): %s/%s is not searched\n", directory, name);
        return s;
    }
    const int fd = open(path, O_RDONLY | O_NONBLOCK);
    if (fd < 0) return s;
    struct stat info;
    if (fstat(fd, &info) != 0 || !(s.file = fdopen(fd, "r"))) {
        close(fd);
        return s;
    }
    // A directory reads as an empty file.
    s.special = !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
    s.bytesLeft = S_ISREG(info.st_mode) ? long(info.st_size) : 0;
    return s;
}

// Reads one line without its line end. Returns 0 at the end of the file (or on a read
// error, such as a directory given as the file), 1 for a line, 2 for a line longer
// than kMaxLineChars, which is skipped whole.
int readSettingsLine(SettingsFile& s, char* line) {
    int n = 0, c = EOF;
    bool tooLong = false;
    while (s.bytesLeft > 0) {  // the end is where the file ended when it was opened
        --s.bytesLeft;
        c = std::fgetc(s.file);
        if (c == EOF || c == '\n') break;
        if (c == 0) continue;  // as on standard input: a NUL is no part of a text line
        if (n < kMaxLineChars)
            line[n++] = char(c);
        else
            tooLong = true;
    }
    if (c != '\n' && n == 0 && !tooLong) return 0;
    if (n > 0 && line[n - 1] == '\r') --n;
    line[n] = 0;
    return tooLong ? 2 : 1;
}

}  // namespace

void runSettingsFile(const char* name) {
    SettingsFile s;
    if (const char* db = std::getenv("DB_DIRECTORY")) s = openIn(db, name);
    if (!s.file) s = openIn(".", name);
    if (!s.file)
        if (const char* home = std::getenv("HOME")) s = openIn(home, name);
    FILE* file = s.file;
    if (!file) return;
    const char* refusal = nullptr;
    if (isLogFile(file))  // every line run would add a line to it: it would never end
        refusal = "is the engine's log";
    else if (s.special)
        refusal = "is not a regular file";
    else if (s.bytesLeft > kMaxSettingsBytes)
        refusal = "holds more than 1048576 bytes";
    if (refusal) {
        outputf("Error (settings file): %s %s; it is not run\n", name, refusal);
        std::fclose(file);
        return;
    }
    char line[kMaxLineChars + 2];
    for (int kind; (kind = readSettingsLine(s, line)) != 0;) {
        if (kind == 2) {
            outputf(
                "Error (line too long): a line of %s holds more than %d characters; it was "
                "ignored\n",
                name, kMaxLineChars);
            continue;
        }
        handleCommand(line);
    }
    std::fclose(file);
}
