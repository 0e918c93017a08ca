// A search with fixed weights and a depth limit repeats exactly, through the real
// executable: fresh engines, whatever personality their start-up drew, searching one
// position with the same commanded weights count the same nodes, and a commanded weight
// is the one searched with. (The square
// tables once kept the factor start-up drew, whatever "defactor" said later, so that
// runs differed from one start-up to the next.)
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "protocol/engine_process.h"
#include "protocol/engine_session.h"

namespace {

struct Counts {
    std::string move;
    long long searches = -1, quiesces = -1;
    bool operator==(const Counts&) const = default;
};

// One fresh engine: the weights, the position, a depth limit, clocks far longer than the
// search, and "go"; the counts of its report.
Counts searchOnce(const char* variant, const char* fen, const Lines& weights, int depth) {
    EngineSession e;
    if (!e.start()) return {};
    e.send({"easy", std::string("variant ") + variant, "force"});
    e.send(weights);
    e.send({std::string("setboard ") + fen, "sd " + std::to_string(depth), "time 360000",
            "otim 360000", "go"});
    Lines before;
    Counts c;
    c.move = e.nextMove(&before, 60000);
    for (const std::string& l : before)
        std::sscanf(l.c_str(), "Found move: %*s %*d fply: %*d searches: %lld quiesces: %lld",
                    &c.searches, &c.quiesces);
    e.finish();
    return c;
}

const Lines kWeights{"nullreduct 2", "nkfactor 5", "defactor 3"};

TEST(RepeatableSearch, SameWeightsAndDepthCountTheSameNodes) {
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
        const Counts first = searchOnce(c.variant, c.fen, kWeights, c.depth);
        ASSERT_NE(first.move, "");
        ASSERT_GT(first.searches, 0);
        for (int run = 1; run < 3; ++run)
            EXPECT_EQ(searchOnce(c.variant, c.fen, kWeights, c.depth), first) << "run " << run;
        // The square-table factor as commanded: another factor searches another tree.
        Lines other = kWeights;
        other.back() = "defactor 10";
        const Counts changed = searchOnce(c.variant, c.fen, other, c.depth);
        EXPECT_NE(changed.searches, first.searches);
    }
}

}  // namespace
