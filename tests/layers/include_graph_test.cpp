// The engine's layers point one way: platform <- position <- movegen <- eval <- search
// <- the front ends (protocol, partner, harness, uci). These tests read the include lines of
// every source file below src/ and fail on an include that points the other way, and
// on a core file that prints.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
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
const fs::path kTestRoot = fs::path(MARROWICK_SOURCE_DIR) / "tests";

// Every source file below root, its path relative to root.
std::vector<SourceFile> sourcesBelow(const fs::path& root) {
    std::vector<SourceFile> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::ifstream in(entry.path());
        std::string text, line;
        while (std::getline(in, line)) text += line + "\n";
        found.push_back({fs::relative(entry.path(), root).generic_string(), text});
    }
    return found;
}

// Every file below src/, its path relative to src/.
std::vector<SourceFile> engineSources() { return sourcesBelow(kSourceRoot); }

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

// Every quoted include of the sources.
std::vector<Include> includesOf(const std::vector<SourceFile>& sources) {
    std::vector<Include> found;
    for (const auto& source : sources) {
        std::size_t start = 0;
        for (std::size_t end; (end = source.text.find('\n', start)) != std::string::npos;
             start = end + 1) {
            const std::string header = quotedInclude(source.text.substr(start, end - start));
            if (!header.empty()) found.push_back({source.file, header});
        }
    }
    return found;
}

// Every quoted include of every file below src/, as paths relative to src/.
std::vector<Include> engineIncludes() { return includesOf(engineSources()); }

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

// A lower module reads no state and calls no code owned above it: the board's sums
// take their weights from position/values.h, and a caller that wants the legal list in
// search order asks the evaluation for it.
TEST(IncludeGraph, CoreIncludesPointDown) {
    for (const auto& i : engineIncludes()) {
        if (layerOf(i.file) < kFrontEnd) {
            EXPECT_LE(layerOf(i.header), layerOf(i.file)) << i.file << " includes " << i.header;
        }
    }
}

// No core file prints: a core module returns what it found (a fault among it), and the
// front end that asked prints the messages. The search's reports go through its
// reporter; the table and the learn file say what became of them to the front end.
TEST(IncludeGraph, NoCoreFilePrints) {
    for (const auto& source : engineSources()) {
        // The platform layer declares the output interface; the layers above it print
        // only through a front end.
        if (layerOf(source.file) > 0 && layerOf(source.file) < kFrontEnd) {
            EXPECT_FALSE(callsOutput(source.text) ||
                         source.text.find("\"platform/output.h\"") != std::string::npos)
                << source.file << " prints: report to the caller instead";
        }
    }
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

// The helpers of the process tests, which start the engine binary and talk to it
// through its standard input and output: the only front-end folders' headers a test
// of the core may include.
const std::set<std::string> kProcessTestHelpers = {
    "protocol/engine_process.h",
    "protocol/engine_session.h",
    "partner/bughouse_session.h",
};

// A test of position, movegen, eval or search builds what it needs from the core (the
// shared set-up in tests/support.* among them): only front-end tests install a front
// end, so that the core can be tested without one.
TEST(IncludeGraph, CoreTestsIncludeNoFrontEnd) {
    int scanned = 0;
    for (const auto& i : includesOf(sourcesBelow(kTestRoot))) {
        const bool shared = i.file.find('/') == std::string::npos;  // support.h, support.cpp
        if (!shared && (layerOf(i.file) < 1 || layerOf(i.file) >= kFrontEnd)) continue;
        ++scanned;
        if (layerOf(i.header) == kFrontEnd) {
            EXPECT_TRUE(kProcessTestHelpers.count(i.header))
                << "tests/" << i.file << " includes " << i.header;
        }
    }
    EXPECT_GT(scanned, 100);
}

// The text with its comments, string literals and character literals blanked out.
std::string codeOf(const std::string& text) {
    std::string code = text;
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (code.compare(i, 2, "//") == 0) {
            for (; i < code.size() && code[i] != '\n'; ++i) code[i] = ' ';
        } else if (code.compare(i, 2, "/*") == 0) {
            const std::size_t end = code.find("*/", i + 2);
            const std::size_t stop = end == std::string::npos ? code.size() : end + 2;
            for (; i < stop; ++i) code[i] = ' ';
            --i;
        } else if (code[i] == '"' || code[i] == '\'') {
            const char quote = code[i];
            for (code[i++] = ' '; i < code.size() && code[i] != quote && code[i] != '\n'; ++i) {
                if (code[i] == '\\' && i + 1 < code.size()) code[i++] = ' ';
                code[i] = ' ';
            }
            if (i < code.size() && code[i] == quote) code[i] = ' ';
        }
    }
    return code;
}

// The first of throw, try and catch that the code uses as a word, else "".
std::string exceptionWord(const std::string& code) {
    auto isNamePart = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    };
    for (const char* word : {"throw", "try", "catch"}) {
        const std::size_t n = std::strlen(word);
        for (std::size_t at = code.find(word); at != std::string::npos;
             at = code.find(word, at + 1)) {
            const bool startsName = at == 0 || !isNamePart(code[at - 1]);
            const bool endsName = at + n >= code.size() || !isNamePart(code[at + n]);
            if (startsName && endsName) return word;
        }
    }
    return "";
}

// The engine is built without exceptions in mind: faults are returned, never thrown.
TEST(IncludeGraph, NoSourceThrowsOrCatches) {
    for (const auto& source : engineSources())
        EXPECT_EQ(exceptionWord(codeOf(source.text)), "") << source.file;
}

TEST(IncludeGraph, TheExceptionTestSeesCodeOnly) {
    EXPECT_EQ(exceptionWord(codeOf("    throw 1;")), "throw");
    EXPECT_EQ(exceptionWord(codeOf("try {\n} catch (...) {}")), "try");
    EXPECT_EQ(exceptionWord(codeOf("x = 1; } catch(int) {")), "catch");
    EXPECT_EQ(exceptionWord(codeOf("// try the best targets first\nint retry = 0;")), "");
    EXPECT_EQ(exceptionWord(codeOf("output(\"try again\\\" throw\"); /* catch */ f('\\'');")), "");
    EXPECT_EQ(exceptionWord(codeOf("int tryCount, rethrow, catches;")), "");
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
