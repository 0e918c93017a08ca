// A search with a depth limit repeats exactly, through the real executable, when the
// start-up draw is fixed: fresh engines started with the same "-seed N" count the same
// nodes. The square tables take the defactor of that draw and only start-up builds
// them: a defactor that comes later (a command, the settings file, the command line)
// leaves the search as it was, and a seed that draws another factor searches another
// tree.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "protocol/engine_process.h"
#include "protocol/engine_session.h"

namespace {

struct Counts {
    std::string move;
    long long searches = -1, quiesces = -1;
    bool operator==(const Counts&) const = default;
};

const std::string kIni = "mw-5k.q.HollowMR.Brisk83.ini";

// One fresh engine started with the command-line words and the settings file given:
// the commands, the position, a depth limit, clocks far longer than the search, and
// "go"; the counts of its report.
Counts searchOnce(const std::vector<std::string>& args, const std::string& settings,
                  const char* variant, const char* fen, const Lines& commands, int depth) {
    EngineSession e;
    EngineProcess::Options options;
    options.args = args;
    options.directory = makeTemporaryDirectory();
    if (!settings.empty()) std::ofstream(options.directory + "/" + kIni) << settings;
    if (!e.start(options)) return {};
    e.send({"easy", std::string("variant ") + variant, "force"});
    e.send(commands);
    e.send({std::string("setboard ") + fen, "sd " + std::to_string(depth), "time 360000",
            "otim 360000", "go"});
    Lines before;
    Counts c;
    c.move = e.nextMove(&before, 60000);
    for (const std::string& l : before)
        std::sscanf(l.c_str(), "Found move: %*s %*d fply: %*d searches: %lld quiesces: %lld",
                    &c.searches, &c.quiesces);
    e.finish();
    std::filesystem::remove_all(options.directory);
    return c;
}

// Seeds 1 and 9 draw defactor 3 and 2; both draw nullreduct 3, and nkfactor is set.
const std::vector<std::string> kSeed{"-seed", "1"};
const std::vector<std::string> kOtherFactorSeed{"-seed", "9"};
const Lines kWeights{"nkfactor 5"};

TEST(RepeatableSearch, TheSameSeedCountsTheSameNodesAndALaterDefactorChangesNothing) {
    struct Case {
        const char* variant;
        const char* fen;
        int depth;
    } cases[] = {
        {"crazyhouse", "r1bqk2r/pppp1ppp/2n1p3/4P3/1b1Pn3/2NB1N2/PPP2PPP/R1BQK2R[] b KQkq - 0 1",
         10},
        {"bughouse", "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R[] w KQkq - 2 3", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        auto search = [&](const std::vector<std::string>& args, const std::string& settings,
                          const Lines& commands) {
            return searchOnce(args, settings, c.variant, c.fen, commands, c.depth);
        };
        const Counts first = search(kSeed, "", kWeights);
        ASSERT_NE(first.move, "");
        ASSERT_GT(first.searches, 0);
        for (int run = 1; run < 3; ++run)
            EXPECT_EQ(search(kSeed, "", kWeights), first) << "run " << run;
        // However a defactor arrives after start-up's draw, the tables keep the drawn one.
        Lines late = kWeights;
        late.push_back("defactor 10");
        EXPECT_EQ(search(kSeed, "", late), first) << "command";
        EXPECT_EQ(search(kSeed, "defactor 10\n", kWeights), first) << "settings file";
        std::vector<std::string> words = kSeed;
        words.insert(words.end(), {"-defactor", "10"});
        EXPECT_EQ(search(words, "", kWeights), first) << "command line";
        // The draw decides: a seed that draws another factor searches another tree.
        EXPECT_NE(search(kOtherFactorSeed, "", kWeights).searches, first.searches);
    }
}

// The seed takes a number; anything else is reported and the draw follows the clock.
TEST(RepeatableSearch, ABadSeedIsReported) {
    for (const char* word : {"x", "-1", "4294967296", "12ab"}) {
        SCOPED_TRACE(word);
        EngineProcess e;
        EngineProcess::Options options;
        options.args = {"-seed", word};
        ASSERT_TRUE(e.start(options));
        bool found = false;
        e.readUntil(std::string("Error (bad seed): -seed takes a number from 0 to 4294967295, "
                                "not \"") +
                        word + "\"; the draw follows the clock",
                    20000, &found, true);
        EXPECT_TRUE(found);
        EXPECT_EQ(e.quit(), 0);
    }
}

}  // namespace
