// The clock in real play, through the real executable with small clocks: however the
// root search lengthens a move (the bad-score and failing-first-move doublings), it
// stays under the ceiling of a tenth of the own clock; "level" spreads a session's
// clock over its moves and spends the increment; "st" uses its second and no more; a
// depth limit leaves the clock in charge, and "sd 1" plays one move; the thinking
// lines' time column counts as an interface reads it.
//
// The figures asserted are the allotments the engine reports ("Time Alloc"), which do
// not depend on the machine's speed; elapsed times only get bounds a loaded machine
// keeps (an allotment is never cut short, and a move never takes the whole clock).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "protocol/engine_process.h"
#include "protocol/engine_session.h"

namespace {

// The weights start-up draws at random, fixed, so that every run searches alike: the
// seed fixes the draw (defactor 3, which only start-up puts into the square tables),
// the commands the weights read at each use.
const Lines kFixedWeights{"nullreduct 2", "nkfactor 5"};
EngineProcess::Options fixedDraw() {
    EngineProcess::Options options;
    options.args = {"-seed", "1"};
    return options;
}
const EngineProcess::Options kFixedDraw = fixedDraw();
// Black to move and lost: from iteration 6 on the score is -10000 or worse, and the
// first move fails in iterations 4 and 5 too. Under "sd 12" it reported an allotment
// of 2147483647 and lost on time.
const char* kLostFen = "7k/6pp/8/4NPP1/6P1/8/B7/2K4R[] b - - 0 1";
// 33 half moves of a game of the engine against itself; Black to move, and its first
// move fails (by more than 80 below the second best) in iterations 4 and 5.
const Lines kFailingGame{"d4",   "d5",  "Nf3",  "Nf6",  "Bf4",  "Bf5",   "Nc3",   "Nc6",  "e3",
                         "e6",   "Bd3", "Bxd3", "cxd3", "B@b4", "B@e5",  "Bxc3+", "bxc3", "N@d6",
                         "B@h4", "Be7", "Qd2",  "Qd7",  "Ke2",  "O-O-O", "Rac1",  "Rhg8", "c4",
                         "Rh8",  "c5",  "Nb5",  "a4",   "Nxe5", "dxe5"};

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

struct Report {
    std::string move;  // "" when none came
    int fply = -1, allotted = -1, used = -1;
    long long elapsedMs = -1;  // from sending "go" to the move
};

// A crazyhouse game (setboard fen, or the start and then the moves), the lines of the
// time control, then "time" and "otim" (the same, in centiseconds) and "go": the
// engine's move and its report. The engine is left running for the test to end.
Report think(EngineSession& e, const char* fen, const Lines& moves, const Lines& control,
             int centis, bool xboard = true) {
    Report r;
    if (xboard) e.send({"xboard"});
    e.send({"easy", "post", "variant crazyhouse", "force"});
    e.send(kFixedWeights);
    if (fen) e.send({std::string("setboard ") + fen});
    e.send(moves);
    e.send(control);
    e.send({"time " + std::to_string(centis), "otim " + std::to_string(centis)});
    e.sync();  // everything but "go" has been run
    const auto begin = std::chrono::steady_clock::now();
    e.send({"go"});
    Lines before;
    r.move = e.nextMove(&before, 60000);
    r.elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - begin)
                      .count();
    for (const std::string& l : before) {
        std::sscanf(l.c_str(), "Found move: %*s %*d fply: %d", &r.fply);
        std::sscanf(l.c_str(), "Time      : Time Alloc: %d Clock Ticks Used (in Thousands): %d",
                    &r.allotted, &r.used);
    }
    return r;
}

// The doublings stop at the ceiling, a tenth of the own clock less 60 ms; below it they
// stay as they were.
TEST(ClockCeiling, HoldsUnderTheDoublingsOfTheRootSearch) {
    struct Case {
        const char* name;
        const char* fen;
        Lines moves, control;
        int centis, allotted;
    } cases[] = {
        {"lost, 3 s", kLostFen, {}, {"sd 12"}, 300, 240},
        {"lost, 60 s", kLostFen, {}, {"sd 12"}, 6000, 5940},
        // The game lost on time: 40 moves in a minute, 24 s left.
        {"lost, 40 moves in 1 min", kLostFen, {}, {"level 40 1 0", "sd 12"}, 2400, 2340},
        {"first move fails, 3 s", nullptr, kFailingGame, {"sd 6"}, 300, 240},
        // 750 ms doubled twice: below the ceiling of 5940 ms.
        {"first move fails, 60 s", nullptr, kFailingGame, {"sd 6"}, 6000, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineSession e;
        ASSERT_TRUE(e.start(kFixedDraw));
        const Report r = think(e, c.fen, c.moves, c.control, c.centis);
        EXPECT_NE(r.move, "");
        EXPECT_EQ(r.allotted, c.allotted);
        EXPECT_LE(r.used, c.centis * 10);
        EXPECT_LT(r.elapsedMs, c.centis * 10);  // the flag never falls
        e.finish();
    }
}

// What each time control allots, at a depth limit that ends the search at once.
TEST(TimeControl, LevelAndStSetTheAllotment) {
    struct Case {
        const char* name;
        Lines moves, control;
        int centis, allotted;
    } cases[] = {
        {"sudden death, 1 min", {}, {"level 0 1 0"}, 6000, 750},
        // 60 s over the 40 moves to the control.
        {"40 moves in 1 min, move 1", {}, {"level 40 1 0"}, 6000, 1500},
        // Black has made 16 moves: 12 s over the 24 to go, not the 240 ms of its share.
        {"40 moves in 1 min, move 17", kFailingGame, {"level 40 1 0"}, 1200, 500},
        {"sudden death, move 17", kFailingGame, {"level 0 1 0"}, 1200, 240},
        // The share of the clock and the whole increment on top.
        {"1 min + 1 s", {}, {"level 0 1 1"}, 6000, 1750},
        {"1 min + 1 s, 20 s left", {}, {"level 0 1 1"}, 2000, 1400},
        // 100 ms and the increment would be more than a tenth of the clock.
        {"1 min + 1 s, 3 s left", {}, {"level 0 1 1"}, 300, 240},
        {"st 1", {}, {"st 1"}, 6000, 900},
        {"st 1, 2 s on the clock", {}, {"st 1"}, 200, 900},
        // A new time control ends the fixed time per move.
        {"st 1, then level", {}, {"st 1", "level 0 1 0"}, 6000, 750},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineSession e;
        ASSERT_TRUE(e.start(kFixedDraw));
        Lines control = c.control;
        control.push_back("sd 3");
        const Report r = think(e, nullptr, c.moves, control, c.centis);
        EXPECT_NE(r.move, "");
        EXPECT_EQ(r.allotted, c.allotted);
        e.finish();
    }
}

// Without a depth limit the allotment is spent: never less (only the clock ends these
// searches), and no more than the stop at the next input poll adds. "st 1" moves
// within its second as the engine measures it (XBoard counts the pipes too, which the
// margin of 100 ms covers).
TEST(TimeControl, TheAllotmentIsSpentAndNoMore) {
    struct Case {
        const char* name;
        Lines control;
        int centis, allotted, most;
    } cases[] = {
        {"st 1", {"st 1"}, 6000, 900, 1000},
        {"1 min + 1 s, 20 s left", {"level 0 1 1"}, 2000, 1400, 1940},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineSession e;
        ASSERT_TRUE(e.start(kFixedDraw));
        const Report r = think(e, nullptr, {}, c.control, c.centis);
        EXPECT_NE(r.move, "");
        EXPECT_EQ(r.allotted, c.allotted);
        EXPECT_GE(r.used, c.allotted - 10);  // the engine's own reading: a search begins late
        EXPECT_LT(r.used, c.most);
        EXPECT_GE(r.elapsedMs, c.allotted - 5);  // both clocks count whole milliseconds
        EXPECT_LT(r.elapsedMs, c.most + 2000);   // a generous bound for a loaded machine
        e.finish();
    }
}

// A depth limit the clock cannot afford: the clock ends the search (it thought 11 s on
// a clock of 2 s). XBoard's "-depth 14" sends "sd 14".
TEST(DepthLimit, TheClockStillEndsTheSearch) {
    for (const char* limit : {"sd 15", "sd 14"}) {
        SCOPED_TRACE(limit);
        EngineSession e;
        ASSERT_TRUE(e.start(kFixedDraw));
        const Report r = think(e, nullptr, {}, {limit}, 200);
        EXPECT_NE(r.move, "");
        EXPECT_EQ(r.allotted, 100);
        EXPECT_LT(r.elapsedMs, 2000);
        e.finish();
    }
}

// "sd 1": one iteration, one report and one move per turn; then the engine waits (it
// reported an empty move over and over and never played).
TEST(DepthLimit, OneIterationPlaysExactlyOneMove) {
    EngineSession e;
    ASSERT_TRUE(e.start(kFixedDraw));
    const Report r = think(e, nullptr, {}, {"sd 1"}, 6000);
    ASSERT_NE(r.move, "");
    EXPECT_EQ(r.fply, 1);
    // The opponent's reply: one move again.
    e.send({"g8f6"});
    const std::string second = e.nextMove();
    EXPECT_NE(second, "");
    pause(500);
    e.sync();
    int reports = 0, moves = 0;
    for (const std::string& l : e.seen) {
        reports += startsWith(l, "Found move:");
        moves += startsWith(l, "move ");
    }
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(moves, 2);
    e.finish();
}

// The time column of the thinking lines: in xboard mode the centiseconds since the
// search began, as interfaces read it (they showed wrong times and speeds); at the
// console the time since the previous line, so the columns add up to the search time.
TEST(ThinkingLines, TimeColumnInXboardModeCountsFromTheStart) {
    for (bool xboard : {true, false}) {
        SCOPED_TRACE(xboard ? "xboard" : "console");
        EngineSession e;
        ASSERT_TRUE(e.start(kFixedDraw));
        const Report r = think(e, nullptr, {}, {"level 0 1 0"}, 6000, xboard);
        ASSERT_NE(r.move, "");
        std::vector<int> columns;
        for (const std::string& l : e.seen) {
            int iteration, score, centis;
            long long nodes;
            char move[16];
            if (std::sscanf(l.c_str(), "%d %d %d %lld %15s", &iteration, &score, &centis, &nodes,
                            move) == 5)
                columns.push_back(centis);
        }
        ASSERT_GE(columns.size(), 2u);
        int sum = 0;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            sum += columns[i];
            EXPECT_LE(columns[i], r.used / 10 + 1);
            if (xboard && i > 0) {
                EXPECT_GE(columns[i], columns[i - 1]);
            }
        }
        if (!xboard) {
            EXPECT_LE(sum, r.used / 10 + int(columns.size()));
        }
        e.finish();
    }
}

}  // namespace
