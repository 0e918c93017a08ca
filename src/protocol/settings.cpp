// Settings and personality files: found in DB_DIRECTORY, then the current directory,
// then HOME, and run line by line as commands.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "protocol/protocol.h"

namespace {

FILE* openIn(const char* directory, const char* name) {
    char path[kMaxLineChars + 2];
    const int n = std::snprintf(path, sizeof path, "%s/%s", directory, name);
    if (n < 0 || n >= int(sizeof path)) {
        outputf("Error (path too long): %s/%s is not searched\n", directory, name);
        return nullptr;
    }
    return std::fopen(path, "r");
}

// Reads one line without its line end. Returns 0 at the end of the file (or on a read
// error, such as a directory given as the file), 1 for a line, 2 for a line longer
// than kMaxLineChars, which is skipped whole.
int readSettingsLine(FILE* file, char* line) {
    int n = 0, c;
    bool tooLong = false;
    while ((c = std::fgetc(file)) != EOF && c != '\n') {
        if (c == 0) continue;  // as on standard input: a NUL is no part of a text line
        if (n < kMaxLineChars)
            line[n++] = char(c);
        else
            tooLong = true;
    }
    if (c == EOF && n == 0 && !tooLong) return 0;
    if (n > 0 && line[n - 1] == '\r') --n;
    line[n] = 0;
    return tooLong ? 2 : 1;
}

}  // namespace

void runSettingsFile(const char* name) {
    FILE* file = nullptr;
    if (const char* db = std::getenv("DB_DIRECTORY")) file = openIn(db, name);
    if (!file) file = openIn(".", name);
    if (!file)
        if (const char* home = std::getenv("HOME")) file = openIn(home, name);
    if (!file) return;
    if (isLogFile(file)) {
        // Every line run would add a line to it: the file would never end.
        outputf("Error (settings file): %s is the engine's log; it is not run\n", name);
        std::fclose(file);
        return;
    }
    char line[kMaxLineChars + 2];
    for (int kind; (kind = readSettingsLine(file, line)) != 0;) {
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
