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
#include "protocol/xboard_fixture.h"
#include "search/scores.h"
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
const std::string kNoMoveLine = "  0 -32000       0        0  #-0   ";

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
    initXboardForTests();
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
    initXboardForTests();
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

// Mated and waiting, the engine decides again when pieces arrive that do not save it
// (two bishops: the new search runs for some tens of milliseconds and finds the mate
// again). The partner's word that comes during that search counts when the search
// ends: a "dead", "sitting" or "I am mated" (or Sjeng's "x" and "dead" together), which
// the search goes on through, makes the engine play as the word would in the wait,
// without waiting for another line. A "go", a move or the interface's "?" stop the
// search, and the engine plays.
TEST(SittingProcess, AWordDuringTheRedecisionOfTheMatedWaitCounts) {
    initXboardForTests();
    struct Case {
        Lines words;
        int delay;          // after the holding (ms)
        bool searchGoesOn;  // through the word, to the mate
    } cases[] = {
        {{"ptell dead"}, 5, true},
        {{"ptell dead"}, 20, true},
        {{"ptell sitting"}, 10, true},
        {{"ptell I am mated"}, 30, true},
        {{"ptell x", "ptell dead"}, 10, true},
        {{"ptell go"}, 10, false},
        {{"ptell B@a5"}, 20, false},
        {{"?"}, 10, false},
    };
    std::vector<std::unique_ptr<Engine>> engines;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        engines.push_back(std::make_unique<Engine>());
        Engine& e = *engines.back();
        ASSERT_TRUE(e.start());
        e.send({"variant bughouse", "force", std::string("setboard ") + kMatedFen, "time 12000",
                "otim 12000", "go"});
    }
    for (std::size_t i = 0; i < engines.size(); ++i) {
        EXPECT_EQ(tellsIn(engines[i]->upTo(kGo)), (Lines{kMated, kGo})) << cases[i].words[0];
        EXPECT_EQ(movesIn(engines[i]->sync()), Lines{}) << cases[i].words[0];
    }
    for (std::size_t i = 0; i < engines.size(); ++i) {
        engines[i]->send({"holding [Q] [bb]"});
        pause(cases[i].delay);
        engines[i]->send(cases[i].words);
    }
    const std::string after = "k7/2K5/2N5/3p4/2PPP3/8/8/8[Qbb] b - - 0 1";
    for (std::size_t i = 0; i < engines.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.words.back() + " " + std::to_string(c.delay) + " ms after the holding");
        Engine& e = *engines[i];
        Lines before;
        const std::string move = e.nextMove(&before, 5000);
        EXPECT_TRUE(legalIn(after, move)) << move;
        if (c.searchGoesOn) {
            // Mated within nine moves again: without the word it would wait on.
            const std::vector<int> scores = reportedScores(before);
            ASSERT_FALSE(scores.empty());
            EXPECT_LE(scores.back(), -mateScore(9));
        }
        e.sync();
        EXPECT_EQ(tellsIn(e.seen), (Lines{kMated, kGo}));
        e.finish();
    }
}

// With "partnerpieces on" the engine in trouble asks its partner to sit, searches again
// and finds itself mated: it tells "sitting (I am mated)" and "go" and waits. Another
// Marrowick answers the "sit" with "sitting" a few milliseconds later, during the
// engine's second search or its wait: that answer is no news, and the engine waits on
// until its partner says more. A partner that says it is dead, or mated, ends the wait.
TEST(SittingProcess, ThePartnersAnswerToOurSitIsNoNews) {
    initXboardForTests();
    struct Case {
        const char* answer;
        int delay;  // after "sit (I am in trouble)" (ms)
        bool ends;  // the wait
    } cases[] = {
        {"ptell sitting", 4, false},  {"ptell sitting", 8, false},
        {"ptell sitting", 11, false}, {"ptell Sitting.", 30, false},
        {"ptell dead", 4, true},      {"ptell sitting (I am mated)", 8, true},
    };
    std::vector<std::unique_ptr<Engine>> engines;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        engines.push_back(std::make_unique<Engine>());
        Engine& e = *engines.back();
        ASSERT_TRUE(e.start());
        e.send({"partnerpieces on", "new", "variant bughouse", kDepthLimit,
                std::string("setboard ") + kMatedFen, "go"});
    }
    for (std::size_t i = 0; i < engines.size(); ++i) {
        EXPECT_EQ(tellsIn(engines[i]->upTo(kInTrouble)), Lines{kInTrouble});
        pause(cases[i].delay);
        engines[i]->send({cases[i].answer});
    }
    for (std::size_t i = 0; i < engines.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.answer) + " " + std::to_string(c.delay) + " ms after the sit");
        Engine& e = *engines[i];
        e.upTo(kGo);
        if (!c.ends) {
            pause(500);
            EXPECT_EQ(movesIn(e.sync()), Lines{});
            e.send({"ptell go"});
        }
        const std::string move = e.nextMove(nullptr, 5000);
        EXPECT_TRUE(legalIn(kMatedFen, move)) << move;
        e.sync();
        EXPECT_EQ(tellsIn(e.seen), (Lines{kInTrouble, kMated, kGo}));
        EXPECT_EQ(movesIn(e.seen).size(), 1u);
        e.finish();
    }
}

// The whole course of a move in trouble and after: trouble, then mated without the
// extra pieces; the partner's "go"; the next move, now safe, tells the partner the
// engine is fine. The end of the troubled move stopped the partner's sitting again
// (the engine had asked for it), so once the opponent has thought for 10 s the
// engine asks its partner to sit. An engine whose partner sits asks nothing.
TEST(SittingProcess, TroubleThenOkThenTheOpponentWaits) {
    initXboardForTests();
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
// waits for input and searches again, without telling again (but after its partner's
// "go"), until a holding gives it a piece; it drops that piece. The interface's "?" ends the move
// decision without a move; the engine is still to move, so the next decision tells once more.
TEST(SittingProcess, NoLegalMoveWaitsForAPieceToDrop) {
    initXboardForTests();
    struct Case {
        const char* name;
        Lines interim;  // sent while it waits
        int tells;
    } cases[] = {
        {"other input", {"tellics hello", "holding [] []"}, 1},
        // A partner without a move of its own answers with the same tell: the two
        // must not tell each other for ever.
        {"the partner sits too", {"ptell " + kNoMoveTell.substr(14)}, 1},
        // A partner in its mated wait says go: told sitting, it plays on.
        {"the partner is mated", {"ptell sitting (I am mated)", "ptell go"}, 2},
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
    initXboardForTests();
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
        const std::vector<FoundMove> found = foundMoves(before);
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found.back().allottedMs, 90);
        EXPECT_GE(found.back().usedMs, 1000);
        e.finish();
    }
}

}  // namespace
