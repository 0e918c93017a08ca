// The engine's layers point one way: platform <- position <- movegen <- eval <- search
// <- the front ends (protocol, partner, harness, uci). These tests read the include lines of
// every source file below src/ and fail on an include that points the other way, and
// on a core file that prints without being one of the few that still do.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kFrontEnd = 5;
const std::map<std::string, int> kLayerOf = {
    {"platform", 0},    {"position", 1},         {"movegen", 2},         {"eval", 3},
    {"search", 4},      {"protocol", kFrontEnd}, {"partner", kFrontEnd}, {"harness", kFrontEnd},
    {"uci", kFrontEnd},
};

struct Include {
    std::string file;    // "position/newgame.cpp"
    std::string header;  // "search/search.h"
};

struct SourceFile {
    std::string file;  // "search/root.cpp"
    std::string text;
};

const fs::path kSourceRoot = fs::path(MARROWICK_SOURCE_DIR) / "src";

// Every file below src/, its path relative to src/.
std::vector<SourceFile> engineSources() {
    std::vector<SourceFile> found;
    for (const auto& entry : fs::recursive_directory_iterator(kSourceRoot)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path());
        std::string text, line;
        while (std::getline(in, line)) text += line + "\n";
        found.push_back({fs::relative(entry.path(), kSourceRoot).generic_string(), text});
    }
    return found;
}

// The header of a line '#include "header"' (blanks allowed around the '#'), else "".
std::string quotedInclude(const std::string& line) {
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return "";
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return "";
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || line[i] != '"') return "";
    const std::size_t end = line.find('"', i + 1);
    return end == std::string::npos ? "" : line.substr(i + 1, end - i - 1);
}

// Every quoted include of every file below src/, as paths relative to src/.
std::vector<Include> engineIncludes() {
    std::vector<Include> found;
    for (const auto& source : engineSources()) {
        std::size_t start = 0;
        for (std::size_t end; (end = source.text.find('\n', start)) != std::string::npos;
             start = end + 1) {
            const std::string header = quotedInclude(source.text.substr(start, end - start));
            if (!header.empty()) found.push_back({source.file, header});
        }
    }
    return found;
}

// True when the text calls output or outputf: the name followed by "(" and not part of
// a longer name.
bool callsOutput(const std::string& text) {
    for (const char* name : {"output(", "outputf("}) {
        for (std::size_t at = text.find(name); at != std::string::npos;
             at = text.find(name, at + 1)) {
            const char before = at > 0 ? text[at - 1] : ' ';
            if (!std::isalnum(static_cast<unsigned char>(before)) && before != '_' && before != '.')
                return true;
        }
    }
    return false;
}

// The program entry (src/main.cpp) stands above the front ends: it chooses one.
constexpr int kProgramEntry = kFrontEnd + 1;

// The layer of a path's first folder, or -1 when the folder is not a known module.
int layerOf(const std::string& path) {
    if (path == "main.cpp") return kProgramEntry;
    const auto slash = path.find('/');
    if (slash == std::string::npos) return -1;
    const auto it = kLayerOf.find(path.substr(0, slash));
    return it == kLayerOf.end() ? -1 : it->second;
}

// Includes of a higher core layer that are still to be removed: each is a lower module
// that reads state or calls code owned above it. Remove a row when its include goes;
// a row whose include is gone fails the test, so the list only shrinks.
const std::set<std::pair<std::string, std::string>> kKnownUpward = {
    {"position/board.cpp", "eval/params.h"},     // piece values in the material sum
    {"position/makemove.cpp", "eval/eval.h"},    // square tables in the square bonus
    {"position/makemove.cpp", "eval/params.h"},  // piece values in the material sum
    {"position/verify.cpp", "eval/eval.h"},      // the same sums from scratch
    {"position/verify.cpp", "eval/params.h"},    // the same sums from scratch
    {"movegen/legal.cpp", "eval/eval.h"},        // legal lists order their captures
};

// Core files that still print through the output interface: messages that answer a
// command or report a fault, to become results their callers print. Remove a row when
// its file stops printing; a row whose file no longer prints fails the test. The
// search prints nothing: its reports go through its reporter, and the table and the
// learn file say what became of them to the front end, which prints the messages.
const std::set<std::string> kStillPrinting = {
    "movegen/notation.cpp",  // a bad piece or colour given to the notation
};

TEST(IncludeGraph, ScansTheEngineSources) {
    const auto includes = engineIncludes();
    std::set<std::string> files;
    for (const auto& i : includes) files.insert(i.file);
    EXPECT_GT(files.size(), 50u);
    EXPECT_TRUE(files.count("search/root.cpp"));
}

TEST(IncludeGraph, EveryIncludeNamesAModuleFolder) {
    for (const auto& i : engineIncludes())
        EXPECT_GE(layerOf(i.header), 0) << i.file << " includes " << i.header;
}

TEST(IncludeGraph, NoCoreFileIncludesAFrontEnd) {
    for (const auto& i : engineIncludes()) {
        if (layerOf(i.file) < kFrontEnd) {
            EXPECT_LT(layerOf(i.header), kFrontEnd) << i.file << " includes " << i.header;
        }
    }
}

TEST(IncludeGraph, CoreIncludesPointDownExceptTheKnownOnes) {
    std::set<std::pair<std::string, std::string>> upward;
    for (const auto& i : engineIncludes())
        if (layerOf(i.file) < kFrontEnd && layerOf(i.header) > layerOf(i.file))
            upward.insert({i.file, i.header});
    for (const auto& u : upward)
        EXPECT_TRUE(kKnownUpward.count(u)) << u.first << " includes " << u.second;
    for (const auto& k : kKnownUpward)
        EXPECT_TRUE(upward.count(k)) << k.first << " no longer includes " << k.second
                                     << ": remove its row from kKnownUpward";
}

TEST(IncludeGraph, OnlyTheKnownCoreFilesPrint) {
    std::set<std::string> printing;
    for (const auto& source : engineSources())
        // The platform layer declares the output interface; the layers above it print
        // only through a front end.
        if (layerOf(source.file) > 0 && layerOf(source.file) < kFrontEnd &&
            (callsOutput(source.text) ||
             source.text.find("\"platform/output.h\"") != std::string::npos))
            printing.insert(source.file);
    for (const auto& p : printing)
        EXPECT_TRUE(kStillPrinting.count(p)) << p << " prints: report to the caller instead";
    for (const auto& k : kStillPrinting)
        EXPECT_TRUE(printing.count(k)) << k << " no longer prints: remove its row from "
                                       << "kStillPrinting";
}

// The headers through which one front end may reach another: each front end's own
// small interface. Any other header of a front end is its own business: the xboard
// front end's command interpreter (protocol/protocol.h) and its polls
// (protocol/console.h) are nobody else's, and the console channel that the xboard and
// UCI front ends both read is the platform's (platform/channel.h). No front end starts
// the UCI session: the program entry does (src/main.cpp, above every front end).
const std::set<std::string> kFrontEndInterfaces = {
    "partner/partner.h",  // the move decision and the partner's tells, for the xboard loop
    "harness/harness.h",  // perft and the test modes, for the command line and "perft"
    "protocol/xboard.h",  // the game's facts, the game move and the polls, for partner and
                          // the test modes, which run inside the xboard front end
};

// The front end a path belongs to ("harness/match/..." is the harness's).
std::string frontEndOf(const std::string& path) { return path.substr(0, path.find('/')); }

TEST(IncludeGraph, FrontEndsMeetOnlyThroughTheirInterfaces) {
    for (const auto& i : engineIncludes()) {
        if (layerOf(i.file) == kFrontEnd && layerOf(i.header) == kFrontEnd &&
            frontEndOf(i.file) != frontEndOf(i.header)) {
            EXPECT_TRUE(kFrontEndInterfaces.count(i.header))
                << i.file << " includes " << i.header << ", no interface of its front end";
        }
    }
}

// Every interface listed is one that another front end uses: an unused one leaves the
// list, so that it only shrinks.
TEST(IncludeGraph, EveryFrontEndInterfaceIsUsed) {
    std::set<std::string> used;
    for (const auto& i : engineIncludes())
        if (layerOf(i.file) == kFrontEnd && frontEndOf(i.file) != frontEndOf(i.header))
            used.insert(i.header);
    for (const auto& h : kFrontEndInterfaces)
        EXPECT_TRUE(used.count(h)) << h << " is no front end's way into another: remove it";
}

TEST(IncludeGraph, TheOutputCallTestSeesCallsOnly) {
    EXPECT_TRUE(callsOutput("    output(\"\\n\");"));
    EXPECT_TRUE(callsOutput("if (x) outputf(\"%d\", x);"));
    EXPECT_FALSE(callsOutput("// thinking output (the reporter's)"));
    EXPECT_FALSE(callsOutput("r.output(1); reoutput(2); my_output(3);"));
}

}  // namespace
