// Pieces that arrive in bughouse, through the real executable: a holding that comes
// while the engine searches, sits or waits mated, and holdings during analysis and in
// force mode. The server's "holding" lines come when they would in a game, at any
// moment of a search, so the tests vary that moment; what they check holds whatever
// the moment (no result depends on the timing).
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
#include "support.h"

namespace {

// White to move and winning by far (pieces up, both queens' worth in hand), no mate
// for either side within reach of a short search.
const std::string kWinningFen =
    "3n1k1r/p1Nb1ppp/5b2/n2P1p2/2bBr3/4KN2/PPP3PP/R4B1R[PNNBBQn] w - - 0 1";
// Black to move with a knight and nothing in hand, and Q@b1 mates once a queen comes.
const std::string kQueenMatesFen = "7k/8/8/8/8/2n5/PP6/K7[] b - - 0 1";
// Black to move, in check, with a knight to drop: every block loses the king in a few
// moves, with a queen in hand too.
const std::string kBlockedMateFen = "k6R/8/1Q6/8/8/8/8/6K1[n] b - - 0 1";
// Black to move; either pawn capture leaves Q@b7 mate. Two queens in hand mate White
// first (Q@b7 and more checks).
const std::string kMatedFen = "k7/2K5/2N5/3p4/2PPP3/8/8/8[Q] b - - 0 1";

struct Engine : EngineSession {
    Engine() { wholeLines = true; }
};

// The lines up to the last iteration of an analysis, which then waits for input; empty
// when it did not come.
Lines upToIteration31(EngineSession& e) {
    Lines lines;
    for (;;) {
        const Lines part = e.upTo(" 31 ", 30000);
        lines.insert(lines.end(), part.begin(), part.end());
        if (part.empty()) return {};
        if (startsWith(part.back(), " 31 ")) return lines;
    }
}

// The position of fen with other hands ("[PNB] [q]" as a holding gives them).
std::string withHands(const std::string& fen, const std::string& holding) {
    std::string hands;
    for (char c : holding)
        if (c != '[' && c != ']' && c != ' ') hands += c;
    const std::size_t open = fen.find('['), close = fen.find(']');
    return fen.substr(0, open + 1) + hands + fen.substr(close);
}

// ---- A holding during the search -------------------------------------------------------

// The search that a holding interrupts is dropped (no report of it) and the decision
// searches again with the new hands. Whether the holding changes nothing, takes a
// piece from the engine's hand, or gives one to either side, and whenever it comes,
// the one report never claims a mate in this position, nobody is told anything, and
// the move is legal (with the hands of before or after, depending on whether it was
// out before the holding came).
TEST(ArrivalsProcess, HoldingDuringTheSearchNeverGivesAFalseMate) {
    initXboardForTests();
    const char* holdings[] = {"[PNNBBQ] [n]", "[PNBBQ] [n]", "[PNNBBQ] [nq]", "[PNNBBQR] [n]"};
    // The search the holding meets is in its first iterations after 10 to 20 ms, in the
    // middle ones at 40 and near its end at 60.
    const int delaysMs[] = {0, 12, 16, 20, 40, 60};
    struct Run {
        const char* holding;
        int delay;
        bool expectingPieces;  // the partner said "cancel": the search adds a pawn and knight
    };
    std::vector<Run> runs;
    for (const char* h : holdings)
        for (int d : delaysMs) runs.push_back({h, d, runs.size() % 2 == 1});
    constexpr std::size_t kBatch = 6;
    for (std::size_t first = 0; first < runs.size(); first += kBatch) {
        std::vector<std::unique_ptr<Engine>> engines;
        for (std::size_t i = first; i < first + kBatch && i < runs.size(); ++i) {
            engines.push_back(std::make_unique<Engine>());
            Engine& e = *engines.back();
            ASSERT_TRUE(e.start());
            e.send({"variant bughouse", "force", "setboard " + kWinningFen, "time 12000",
                    "otim 12000"});
            if (runs[i].expectingPieces) e.send({"ptell cancel"});
            e.sync();
        }
        for (std::size_t k = 0; k < engines.size(); ++k) {
            const Run& r = runs[first + k];
            engines[k]->send({"go"});
            pause(r.delay);
            engines[k]->send({std::string("holding ") + r.holding});
        }
        for (std::size_t k = 0; k < engines.size(); ++k) {
            const Run& r = runs[first + k];
            SCOPED_TRACE(std::string(r.holding) + " after " + std::to_string(r.delay) + " ms" +
                         (r.expectingPieces ? ", pieces expected" : ""));
            Engine& e = *engines[k];
            Lines before;
            const std::string move = e.nextMove(&before);
            EXPECT_TRUE(legalIn(kWinningFen, move) ||
                        legalIn(withHands(kWinningFen, r.holding), move))
                << move;
            const std::vector<int> scores = reportedScores(before);
            ASSERT_EQ(scores.size(), 1u);
            EXPECT_GT(scores[0], -20000);
            EXPECT_LT(scores[0], 20000);
            e.sync();
            EXPECT_EQ(linesStarting(e.seen, "tellics ptell"), Lines{});
            e.finish();
        }
    }
}

// A search that a holding interrupts starts again with an allotment of its own, computed
// from the clock as it stands then: the ceiling is a tenth of what is left of the clock,
// less the margin. Whenever the holding comes, the one report shows a search that used
// its whole allotment (the restarted search, or the first one when its move was out
// before the holding). Counted from the first search's start, a restart had only what
// was left of the first allotment. On a clock of 1 s the ceiling (40 ms) holds the
// bughouse allotment, and a restart gets less: a tenth of the clock less what the first
// search spent, less the margin.
TEST(ArrivalsProcess, ARestartedSearchIsAllottedFromTheClockAsItStands) {
    initXboardForTests();
    struct Run {
        int clockCs;  // the engine's clock ("time")
        int delay;    // of the holding after "go" (ms)
    } runs[] = {{12000, 20}, {12000, 40}, {12000, 60}, {100, 10}, {100, 15}, {100, 25}};
    std::vector<std::unique_ptr<Engine>> engines;
    for (const Run& r : runs) {
        engines.push_back(std::make_unique<Engine>());
        Engine& e = *engines.back();
        ASSERT_TRUE(e.start());
        e.send({"variant bughouse", "force", "setboard " + kWinningFen,
                "time " + std::to_string(r.clockCs), "otim 12000"});
        e.sync();
    }
    for (std::size_t k = 0; k < engines.size(); ++k) {
        engines[k]->send({"go"});
        pause(runs[k].delay);
        engines[k]->send({"holding [PNNBBQR] [n]"});
    }
    int shortestOnTheSmallClock = 1000;
    for (std::size_t k = 0; k < engines.size(); ++k) {
        const Run& r = runs[k];
        SCOPED_TRACE("time " + std::to_string(r.clockCs) + ", holding after " +
                     std::to_string(r.delay) + " ms");
        Engine& e = *engines[k];
        Lines before;
        e.nextMove(&before);
        const std::vector<FoundMove> found = foundMoves(before);
        ASSERT_EQ(found.size(), 1u);
        // Less a few milliseconds between the start of the allotment and the search.
        EXPECT_GE(found[0].usedMs, found[0].allottedMs - 5);
        if (r.clockCs == 12000) {
            EXPECT_EQ(found[0].allottedMs, 90);
        } else {
            EXPECT_LE(found[0].allottedMs, 40);
            EXPECT_GE(found[0].allottedMs, 30);
            if (found[0].allottedMs < shortestOnTheSmallClock)
                shortestOnTheSmallClock = found[0].allottedMs;
        }
        e.finish();
    }
    EXPECT_LT(shortestOnTheSmallClock, 40);
}

// A position from a game, White to move: once Black holds a rook, Kd1-e1 is mated by
// R@d1 and d1d2 is the only move that is not mated at once. The rook arrives 30 to 90 ms
// into the 90 ms search (and White's rook 5 ms later). The restarted search finds d1d2
// (the other moves mated, it ends early); counted from the first search's start, a
// restart that came after the first allotment was spent stopped after its first
// iteration and played d1e1. A move out before the holding is the first search's, which
// used its whole allotment.
TEST(ArrivalsProcess, ARookThatArrivesLateInTheSearchIsSeen) {
    initXboardForTests();
    const std::string fen = "5rk1/ppp2pp1/3pP3/5Q2/6p1/2nP4/P1P2PPP/b1BK1B1R[PPPp] w - - 0 1";
    const int delaysMs[] = {30, 45, 60, 75, 85, 90};
    std::vector<std::unique_ptr<Engine>> engines;
    for (std::size_t i = 0; i < std::size(delaysMs); ++i) {
        engines.push_back(std::make_unique<Engine>());
        Engine& e = *engines.back();
        ASSERT_TRUE(e.start());
        e.send({"variant bughouse", "force", "setboard " + fen, "time 900", "otim 900"});
        e.sync();
    }
    for (std::size_t k = 0; k < engines.size(); ++k) {
        engines[k]->send({"go"});
        pause(delaysMs[k]);
        engines[k]->send({"holding [PPP] [pr]"});
        pause(5);
        engines[k]->send({"holding [PPPR] [pr]"});
    }
    for (std::size_t k = 0; k < engines.size(); ++k) {
        SCOPED_TRACE("holdings after " + std::to_string(delaysMs[k]) + " ms");
        Engine& e = *engines[k];
        Lines before;
        const std::string move = e.nextMove(&before);
        const std::vector<FoundMove> found = foundMoves(before);
        ASSERT_EQ(found.size(), 1u);
        if (move != "d1d2") {
            EXPECT_TRUE(legalIn(fen, move)) << move;
            EXPECT_EQ(found[0].allottedMs, 90) << move;
            // Counted from its own start, a few ms after the clock's (more on a loaded
            // machine); the fault played after 0 or 1 ms.
            EXPECT_GE(found[0].usedMs, 60) << move;
        }
        e.finish();
    }
}

// ---- Pieces that arrive while the engine sits ---------------------------------------------

// Sitting at its partner's request, the engine searches again as soon as a queen
// arrives, finds the mate and plays it without waiting for "go".
TEST(ArrivalsProcess, APieceThatArrivesWhileSittingIsUsedAtOnce) {
    initXboardForTests();
    Engine e;
    ASSERT_TRUE(e.start());
    e.send({"variant bughouse", "force", "setboard " + kQueenMatesFen, "ptell sit", "go"});
    EXPECT_EQ(linesStarting(e.upTo("tellics ptell sitting"), "tellics ptell"),
              Lines{"tellics ptell sitting"});
    pause(200);
    EXPECT_EQ(linesStarting(e.sync(), "move "), Lines{});
    e.send({"holding [] [q]"});
    EXPECT_EQ(e.nextMove(), "Q@b1");
    EXPECT_EQ(e.upTo("0-1 {Black Mates}").back(), "0-1 {Black Mates}");
    e.send({"ptell go"});
    e.sync();
    EXPECT_EQ(linesStarting(e.seen, "move "), Lines{"move Q@b1"});
    EXPECT_EQ(linesStarting(e.seen, "tellics ptell"), Lines{"tellics ptell sitting"});
    e.finish();
}

// Mated and waiting, the engine decides again when pieces arrive, with a fresh
// allotment: two queens that turn the mate around are played at once; a queen that
// does not save it changes nothing (no new tells, still waiting) until the
// interface's "go" makes it move.
TEST(ArrivalsProcess, PiecesEndTheMatedWaitWhenTheyHelp) {
    initXboardForTests();
    struct Case {
        std::string fen, holding;
        bool playsAtOnce;
    } cases[] = {
        {kMatedFen, "[Q] [qq]", true},
        {kBlockedMateFen, "[] [nq]", false},
    };
    std::vector<std::unique_ptr<Engine>> engines;
    for (const Case& c : cases) {
        engines.push_back(std::make_unique<Engine>());
        Engine& e = *engines.back();
        ASSERT_TRUE(e.start());
        e.send({"variant bughouse", "force", "setboard " + c.fen, "go"});
    }
    for (std::size_t i = 0; i < engines.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.fen);
        Engine& e = *engines[i];
        EXPECT_EQ(linesStarting(e.upTo(kGo), "tellics ptell"), (Lines{kMated, kGo}));
        EXPECT_EQ(linesStarting(e.sync(), "move "), Lines{});
        e.send({"holding " + c.holding});
        if (!c.playsAtOnce) {
            pause(300);
            EXPECT_EQ(linesStarting(e.sync(), "move "), Lines{});
            e.send({"go"});
        }
        Lines before;
        const std::string move = e.nextMove(&before);
        EXPECT_TRUE(legalIn(withHands(c.fen, c.holding), move)) << move;
        const std::vector<int> scores = reportedScores(before);
        ASSERT_FALSE(scores.empty());
        if (c.playsAtOnce) {
            EXPECT_GT(scores.back(), 20000);
        }
        e.sync();
        EXPECT_EQ(linesStarting(e.seen, "tellics ptell"), (Lines{kMated, kGo}));
        EXPECT_EQ(linesStarting(e.seen, "move ").size(), 1u);
        e.finish();
    }
}

// The interface's "go" during the mated wait ends it: one more search and the move,
// without the tells again.
TEST(ArrivalsProcess, GoEndsTheMatedWait) {
    initXboardForTests();
    Engine e;
    ASSERT_TRUE(e.start());
    e.send({"variant bughouse", "force", "setboard " + kBlockedMateFen, "go"});
    EXPECT_EQ(linesStarting(e.upTo(kGo), "tellics ptell"), (Lines{kMated, kGo}));
    EXPECT_EQ(linesStarting(e.sync(), "move "), Lines{});
    e.send({"go"});
    const std::string move = e.nextMove();
    EXPECT_TRUE(legalIn(kBlockedMateFen, move)) << move;
    pause(200);
    e.sync();
    EXPECT_EQ(linesStarting(e.seen, "tellics ptell"), (Lines{kMated, kGo}));
    EXPECT_EQ(linesStarting(e.seen, "move ").size(), 1u);
    e.finish();
}

// ---- Analysis and force mode ------------------------------------------------------------

// Analysing a mated side, the engine tells its partner nothing and never sits: it
// searches through its depths and waits; a holding that changes the hands starts the
// analysis again from the first iteration with the new pieces (the queen shows up in
// the lines). In force mode holdings and the partner's state tells change the hands
// and flags without a word.
TEST(ArrivalsProcess, AnalysisAndForceModeNeverSitOrTell) {
    initXboardForTests();
    EngineSession e;
    ASSERT_TRUE(e.start());
    e.send({"xboard", "post", "variant bughouse", "force", "setboard " + kBlockedMateFen,
            "holding [] [n]", "ptell cancel", "analyze"});
    ASSERT_FALSE(upToIteration31(e).empty());
    e.send({"holding [] [nq]"});
    const Lines second = upToIteration31(e);
    ASSERT_FALSE(second.empty());
    EXPECT_TRUE(startsWith(second[0], "  1 ")) << second[0];
    bool queenSeen = false;
    for (const std::string& l : second) queenSeen = queenSeen || l.find("Q@") != std::string::npos;
    EXPECT_TRUE(queenSeen);
    // No piece at all: no move, in analysis too.
    e.send({"holding [] []"});
    EXPECT_FALSE(e.upTo("  0 -32000       0        0  #-0   ").empty());
    e.send({"exit", "holding [] [q]", "ptell cancel", "ptell sitting", "holding [] [n]"});
    pause(200);
    e.sync();
    EXPECT_EQ(linesStarting(e.seen, "tellics ptell"), Lines{});
    EXPECT_EQ(linesStarting(e.seen, "move "), Lines{});
    EXPECT_EQ(linesStarting(e.seen, "Found move"), Lines{});
    e.finish();
}

}  // namespace
