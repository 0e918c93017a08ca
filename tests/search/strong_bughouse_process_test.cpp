// The bughouse move decision with the strong search, through the real executable: the
// partner's "sit" holds the move (the search goes on past its 90 ms) until the partner
// or the interface releases it; a mated engine tells its partner and waits for its
// word; without a legal move it waits for a piece and drops it.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "partner/bughouse_session.h"
#include "protocol/engine_session.h"
#include "support.h"

namespace {

// Black to move; after either pawn capture White's queen in hand mates on b7.
const char* kMatedFen = "k7/2K5/2N5/3p4/2PPP3/8/8/8[Q] b - - 0 1";
// Black to move, in check along the eighth rank, nothing in hand to block with.
const char* kNeedsPieceFen = "k6R/pp6/8/8/8/8/8/K7[] b - - 0 1";
const std::string kSitting = "tellics ptell sitting";

struct Engine : EngineSession {
    Engine() { wholeLines = true; }
    bool startStrong() {
        if (!start()) return false;
        send({"search strong"});
        return true;
    }
};

TEST(StrongBughouse, PartnerSitHoldsTheMoveUntilReleased) {
    initEngineForTests();
    const char* releases[] = {"ptell go", "ptell sitting", "?"};
    std::vector<std::unique_ptr<Engine>> engines;
    for (const char* release : releases) {
        engines.push_back(std::make_unique<Engine>());
        ASSERT_TRUE(engines.back()->startStrong()) << release;
        engines.back()->send({"variant bughouse", "ptell sit"});
    }
    for (auto& e : engines) {
        EXPECT_EQ(tellsIn(e->sync()), Lines{kSitting});
        e->send({"e2e4"});
    }
    pause(1500);
    const std::string afterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR[] b KQkq - 0 1";
    for (std::size_t i = 0; i < engines.size(); ++i) {
        EXPECT_EQ(movesIn(engines[i]->sync()), Lines{}) << releases[i];
        engines[i]->send({releases[i]});
    }
    for (std::size_t i = 0; i < engines.size(); ++i) {
        SCOPED_TRACE(releases[i]);
        Engine& e = *engines[i];
        Lines before;
        const std::string move = e.nextMove(&before);
        EXPECT_TRUE(legalIn(afterE4, move)) << move;
        EXPECT_EQ(tellsIn(e.seen), Lines{kSitting});
        int allotted = 0, used = 0;
        for (const std::string& l : before)
            std::sscanf(l.c_str(), "Time      : Time Alloc: %d Clock Ticks Used (in Thousands): %d",
                        &allotted, &used);
        EXPECT_EQ(allotted, 90);
        EXPECT_GE(used, 1000);  // it searched for the whole time it sat
        e.finish();
    }
}

TEST(StrongBughouse, MatedItTellsAndWaitsForThePartnersWord) {
    initEngineForTests();
    Engine e;
    ASSERT_TRUE(e.startStrong());
    // The depth limit instead of the 90 ms, however loaded the machine is.
    e.send({"variant bughouse", "sd 6", std::string("setboard ") + kMatedFen, "go"});
    EXPECT_EQ(tellsIn(e.upTo(kGo)), (Lines{kMated, kGo}));
    pause(300);
    EXPECT_EQ(movesIn(e.sync()), Lines{});
    e.send({"ptell go"});
    const std::string move = e.nextMove();
    EXPECT_TRUE(legalIn(kMatedFen, move)) << move;
    e.finish();
}

TEST(StrongBughouse, NoLegalMoveWaitsForAPieceToDrop) {
    initEngineForTests();
    Engine e;
    ASSERT_TRUE(e.startStrong());
    e.send({"variant bughouse", std::string("setboard ") + kNeedsPieceFen, "go"});
    e.upTo(kNoMoveTell);
    pause(200);
    EXPECT_EQ(movesIn(e.sync()), Lines{});
    e.send({"holding [] [n]"});
    const std::string move = e.nextMove();
    EXPECT_TRUE(legalIn("k6R/pp6/8/8/8/8/8/K7[n] b - - 0 1", move)) << move;
    EXPECT_EQ(tellsIn(e.seen), Lines{kNoMoveTell});
    e.finish();
}

}  // namespace
