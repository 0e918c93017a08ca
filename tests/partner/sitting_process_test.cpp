// The bughouse move decision through the real executable: when the engine sits, when
// it asks its partner to sit, what ends each wait, and the check it makes while its
// opponent thinks. Positions come from "setboard" (which keeps bughouse); the partner
// speaks through "ptell" lines and the server through "holding" lines, as in a game.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "movegen/movegen.h"
#include "partner/bughouse_session.h"
#include "protocol/engine_process.h"
#include "protocol/engine_session.h"
#include "protocol/protocol.h"
#include "support.h"

namespace {

// Black to move. Both of its moves capture a pawn, and after either of them the
// queen White holds mates on b7 (covered by the king, a7 and b8 taken away).
const char* kMatedFen = "k7/2K5/2N5/3p4/2PPP3/8/8/8[Q] b - - 0 1";
// Black to move, in check along the eighth rank and without a move: only a piece
// dropped between the rook and the king would parry, and Black holds none.
const char* kNeedsPieceFen = "k6R/pp6/8/8/8/8/8/K7[] b - - 0 1";

// Instead of the 90 ms of a bughouse move: the mates below are then found in the
// third iteration however loaded the machine is. A sitting search ignores the limit.
const char* kDepthLimit = "sd 6";

const std::string kSitting = "tellics ptell sitting";
const std::string kWaiting = "tellics ptell sit (my opponent is waiting for something)";
const std::string kNoMoveTell =
    "tellics ptell sitting (). Tell me \"sitting\" if no stuff comes for me or \"go\" to make "
    "one move .";
const std::string kNoMoveLine = "  0 -32000       0        0  #-0   ";

Lines movesIn(const Lines& lines) {
    Lines moves;
    for (const std::string& l : lines)
        if (startsWith(l, "move ")) moves.push_back(l.substr(5));
    return moves;
}

// Tells are matched as whole lines.
struct Engine : EngineSession {
    Engine() { wholeLines = true; }
};

// ---- Mated and in trouble ----------------------------------------------------------------

// The new game makes the partner sit, so the search expects nothing for the opponent
// and sees the mate as it is. After "cancel" it gives the opponent a pawn and a knight
// more: the mated position then falls short of the full mate score by the rook the
// opponent still lacks (-29790), which is trouble, not mate; the engine asks its
// partner to sit and searches again at once, now without the extra pieces.
TEST(SittingProcess, MatedOrInTroubleDependsOnWhetherThePartnerSits) {
    initEngineForTests();
    struct Case {
        const char* name;
        Lines tells;  // before the search
        Lines expected;
        int troubleReports;  // reports before the mated one, scoring above -29910
    } cases[] = {
        {"new game", {}, {kMated, kGo}, 0},
        {"cancel", {"ptell cancel"}, {kInTrouble, kMated, kGo}, 1},
        {"cancel then SITTING", {"ptell cancel", "ptell SITTING"}, {kMated, kGo}, 0},
        {"cancel then frozen", {"ptell cancel", "ptell frozen"}, {kMated, kGo}, 0},
    };
    std::vector<std::unique_ptr<Engine>> engines;
    for (auto& c : cases) {
        engines.push_back(std::make_unique<Engine>());
        Engine& e = *engines.back();
        ASSERT_TRUE(e.start());
        e.send({"variant bughouse", kDepthLimit, std::string("setboard ") + kMatedFen});
        e.send(c.tells);
        e.send({"go"});
    }
    for (std::size_t i = 0; i < engines.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        Engine& e = *engines[i];
        Lines lines = e.upTo(kGo);
        EXPECT_EQ(tellsIn(lines), cases[i].expected);
        std::vector<int> scores = reportedScores(lines);
        ASSERT_EQ(int(scores.size()), cases[i].troubleReports + 1);
        for (int k = 0; k < cases[i].troubleReports; ++k) {
            EXPECT_GT(scores[k], -29910);
            EXPECT_LE(scores[k], -20000);
        }
        EXPECT_LE(scores.back(), -29910);
        // It sits: nothing more, no move.
        EXPECT_EQ(movesIn(e.sync()), Lines{});
        e.send({"ptell go"});
        const std::string move = e.nextMove();
        EXPECT_TRUE(legalIn(kMatedFen, move)) << move;
        EXPECT_EQ(tellsIn(e.seen), cases[i].expected);  // each tell once
        e.finish();
    }
}

// What ends the wait of a mated engine: the partner's "go" or move, and the
// interface's "?", play the move at once. The interface's "go" searches once more with
// fresh tables and plays, without telling or sitting again (the interface has said to
// move). "force" ends the wait without a move.
TEST(SittingProcess, WhatEndsTheMatedWait) {
    initEngineForTests();
    struct Case {
        const char* line;
        Lines tellsAfter;
        bool playsAtOnce;  // else "?" follows
        bool playsOnQuestion;
    } cases[] = {
        {"ptell go", {}, true, false}, {"ptell N@h3", {}, true, false}, {"?", {}, true, false},
        {"go", {}, true, false},       {"force", {}, false, false},
    };
    std::vector<std::unique_ptr<Engine>> engines;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        engines.push_back(std::make_unique<Engine>());
        Engine& e = *engines.back();
        ASSERT_TRUE(e.start());
        e.send({"variant bughouse", kDepthLimit, std::string("setboard ") + kMatedFen, "go"});
    }
    for (std::size_t i = 0; i < engines.size(); ++i) {
        EXPECT_EQ(tellsIn(engines[i]->upTo(kGo)), (Lines{kMated, kGo})) << cases[i].line;
        EXPECT_EQ(movesIn(engines[i]->sync()), Lines{}) << cases[i].line;
        engines[i]->send({cases[i].line});
    }
    for (std::size_t i = 0; i < engines.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.line);
        Engine& e = *engines[i];
        if (!c.tellsAfter.empty()) e.upTo(c.tellsAfter.back());
        if (!c.playsAtOnce) {
            pause(300);
            EXPECT_EQ(movesIn(e.sync()), Lines{});
            e.send({"?"});
        }
        if (c.playsAtOnce || c.playsOnQuestion) {
            const std::string move = e.nextMove();
            EXPECT_TRUE(legalIn(kMatedFen, move)) << move;
        }
        pause(300);
        e.sync();
        Lines tells{kMated, kGo};
        tells.insert(tells.end(), c.tellsAfter.begin(), c.tellsAfter.end());
        EXPECT_EQ(tellsIn(e.seen), tells);
        EXPECT_EQ(movesIn(e.seen).size(), c.playsAtOnce || c.playsOnQuestion ? 1u : 0u);
        e.finish();
    }
}

// The whole course of a move in trouble and after: trouble, then mated without the
// extra pieces; the partner's "go"; the next move, now safe, tells the partner the
// engine is fine. The end of the troubled move stopped the partner's sitting again
// (the engine had asked for it), so once the opponent has thought for 10 s the
// engine asks its partner to sit. An engine whose partner sits asks nothing.
TEST(SittingProcess, TroubleThenOkThenTheOpponentWaits) {
    initEngineForTests();
    Engine a, b;
    ASSERT_TRUE(a.start());
    ASSERT_TRUE(b.start());
    b.send({"variant bughouse", "e2e4"});
    a.send({"variant bughouse", kDepthLimit, std::string("setboard ") + kMatedFen, "ptell cancel",
            "go"});

    EXPECT_EQ(tellsIn(a.upTo(kGo)), (Lines{kInTrouble, kMated, kGo}));
    a.send({"ptell go"});
    const std::string first = a.nextMove();
    ASSERT_TRUE(first == "d5c4" || first == "d5e4") << first;
    // The opponent's queen has gone from its hand and its knight steps away: the king
    // has air and Black holds two queens.
    const std::string after = first == "d5c4" ? "k7/2K1N3/8/8/2pPP3/8/8/8[qq] b - - 1 2"
                                              : "k7/2K1N3/8/8/2PPp3/8/8/8[qq] b - - 1 2";
    a.send({"holding [] [qq]", "c6e7"});
    Lines before;
    const std::string second = a.nextMove(&before);
    EXPECT_TRUE(legalIn(after, second)) << second;
    EXPECT_EQ(tellsIn(before), Lines{kOk});

    const std::string reply = b.nextMove();
    EXPECT_TRUE(legalIn("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR[] b KQkq - 0 1", reply))
        << reply;

    // Not before its time, then once.
    pause(1500);
    EXPECT_EQ(tellsIn(a.sync()), Lines{});
    EXPECT_EQ(tellsIn(a.upTo(kWaiting, 30000)), Lines{kWaiting});
    pause(500);
    EXPECT_EQ(tellsIn(a.sync()), Lines{});
    EXPECT_EQ(tellsIn(a.seen), (Lines{kInTrouble, kMated, kGo, kOk, kWaiting}));
    // b's opponent has waited longer still.
    b.sync();
    EXPECT_EQ(tellsIn(b.seen), Lines{});
    a.finish();
    b.finish();
}

// ---- No legal move --------------------------------------------------------------------------

// Checked from afar with nothing to drop: the engine tells its partner at once, then
// waits for input and searches again, without telling again, until a holding gives
// it a piece; it drops that piece. The interface's "?" ends the move decision without
// a move; the engine is still to move, so the next decision tells once more.
TEST(SittingProcess, NoLegalMoveWaitsForAPieceToDrop) {
    initEngineForTests();
    struct Case {
        const char* name;
        Lines interim;  // sent while it waits
        int tells;
    } cases[] = {
        {"other input", {"tellics hello", "holding [] []"}, 1},
        {"move now", {"?"}, 2},
    };
    std::vector<std::unique_ptr<Engine>> engines;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        engines.push_back(std::make_unique<Engine>());
        Engine& e = *engines.back();
        ASSERT_TRUE(e.start());
        e.send({"variant bughouse", std::string("setboard ") + kNeedsPieceFen, "go"});
    }
    for (std::size_t i = 0; i < engines.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        Engine& e = *engines[i];
        // The tell comes without any further input.
        Lines lines = e.upTo(kNoMoveTell);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], kNoMoveLine);
        e.sync();
        e.send(c.interim);
        if (c.tells > 1) e.upTo(kNoMoveTell);
        pause(200);
        e.sync();
        EXPECT_EQ(movesIn(e.seen), Lines{});
        e.send({"holding [] [n]"});
        const std::string move = e.nextMove();
        EXPECT_TRUE(legalIn("k6R/pp6/8/8/8/8/8/K7[n] b - - 0 1", move)) << move;
        EXPECT_EQ(tellsIn(e.seen), Lines(c.tells, kNoMoveTell));
        e.finish();
    }
}

// ---- The partner's "sit" ----------------------------------------------------------------------

// "sit" makes the engine sit on its move: it thinks past its 90 ms and plays only when
// something ends the sitting.
TEST(SittingProcess, PartnerSitHoldsTheMoveUntilReleased) {
    initEngineForTests();
    struct Case {
        const char* sit;
        const char* release;
    } cases[] = {
        {"ptell sit", "ptell go"},      {"ptell SIT", "ptell N@f3"},
        {"ptell sit", "ptell sitting"}, {"ptell sit", "ptell frozen"},
        {"ptell Sit", "ptell cancel"},  {"ptell sit", "?"},
    };
    std::vector<std::unique_ptr<Engine>> engines;
    for (auto& c : cases) {
        engines.push_back(std::make_unique<Engine>());
        Engine& e = *engines.back();
        ASSERT_TRUE(e.start());
        e.send({"variant bughouse", c.sit});
    }
    for (std::size_t i = 0; i < engines.size(); ++i) {
        EXPECT_EQ(tellsIn(engines[i]->sync()), Lines{kSitting}) << cases[i].sit;
        engines[i]->send({"e2e4"});
    }
    pause(1500);
    const std::string afterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR[] b KQkq - 0 1";
    for (std::size_t i = 0; i < engines.size(); ++i) {
        EXPECT_EQ(movesIn(engines[i]->sync()), Lines{}) << cases[i].release;
        engines[i]->send({cases[i].release});
    }
    for (std::size_t i = 0; i < engines.size(); ++i) {
        SCOPED_TRACE(cases[i].release);
        Engine& e = *engines[i];
        Lines before;
        const std::string move = e.nextMove(&before);
        EXPECT_TRUE(legalIn(afterE4, move)) << move;
        EXPECT_EQ(tellsIn(e.seen), Lines{kSitting});
        // The report: allotted 90 ms, searched for the whole time it sat.
        int allotted = 0, used = 0;
        for (const std::string& l : before)
            std::sscanf(l.c_str(), "Time      : Time Alloc: %d Clock Ticks Used (in Thousands): %d",
                        &allotted, &used);
        EXPECT_EQ(allotted, 90);
        EXPECT_GE(used, 1000);
        e.finish();
    }
}

}  // namespace
