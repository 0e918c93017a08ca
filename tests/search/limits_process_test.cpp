// Every limit of a search, and every command that ends one or asks for an answer, holds
// on a crowded board, through the real executable: under UCI (crazyhouse) and under
// xboard in crazyhouse and bughouse. On this board the quiescence search alone runs to
// millions of nodes, and a search that polled only at its alpha-beta nodes answered
// after one to sixty seconds whatever its limit.
//
// Each answer must come within 50 ms of its limit, measured here from the line that
// sets it off. A loaded machine may delay one run that much: a case takes the quickest
// of up to three runs, each in a fresh engine. A search that cannot be stopped is slow
// in every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "protocol/engine_process.h"
#include "protocol/engine_session.h"  // Lines, startsWith

namespace {

using Clock = std::chrono::steady_clock;

const char* kCrowded =
    "rnbqkbnr/pppp1ppp/1pbB1P1p/1NP1pNrq/R1p2N2/1qnpRRN1/PPPPPPbP/RBBQKBNR[PQQpp] w KQkq - 0 21";
// Black to move: the captures after its first root move alone outlast a short
// allotment, so the search is stopped before any root move has come back.
const char* kCrowdedBlack =
    "rnbqkbnr/pppp1ppp/1pbB1P1p/1NP1pNrq/R1p2N2/1qnpRRN1/PPPPPPbP/RBBQKBNR[PQQpp] b KQkq - 0 21";

constexpr long long kMarginMs = 50;
constexpr int kAnswerTimeoutMs = 15000;  // an answer that takes longer counts as this long
constexpr int kRuns = 3;
constexpr int kPauseMs = 200;  // a search started this long ago is deep in the captures

long long msSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The quickest of up to kRuns runs; the runs stop once one is within bound.
template <class Run>
long long quickest(long long bound, Run run) {
    long long best = -1;
    for (int i = 0; i < kRuns && (best < 0 || best > bound); ++i) {
        const long long ms = run();
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

// Sends start (and, kPauseMs later, then), and waits for a line that begins with
// answer: the milliseconds from the last lines sent to the answer; the lines up to it
// in seen.
long long answerTime(EngineProcess& e, const Lines& start, const Lines& then,
                     const std::string& answer, Lines* seen = nullptr) {
    Clock::time_point sent = Clock::now();
    for (const std::string& l : start) e.send(l);
    if (!then.empty()) {
        pause(kPauseMs);
        sent = Clock::now();
        for (const std::string& l : then) e.send(l);
    }
    for (;;) {
        const long long left = kAnswerTimeoutMs - msSince(sent);
        bool found = false;
        const Lines lines = e.readUntil(answer, int(std::max(left, 0LL)), &found);
        if (seen) seen->insert(seen->end(), lines.begin(), lines.end());
        if (!found) return kAnswerTimeoutMs;
        if (startsWith(lines.back(), answer)) return msSince(sent);
    }
}

// ---- UCI -------------------------------------------------------------------------------

// Both searches keep the limits: the strong one too stops inside its first iteration,
// where one root move's captures on this board outlast the clock.
const char* const kSearches[] = {"classic", "strong"};

bool startUci(EngineProcess& e, const std::string& search) {
    if (!e.start()) return false;
    e.send("uci");
    bool found = false;
    e.readUntil("uciok", 20000, &found, true);
    e.send("setoption name Search value " + search);
    e.send(std::string("position fen ") + kCrowded);
    e.send("isready");
    e.readUntil("readyok", 20000, &found, true);
    return found;
}

TEST(LimitsOnACrowdedBoard, UciAnswersWithinItsLimits) {
    const struct Case {
        const char* name;
        Lines start, then;
        const char* answer;
        long long limitMs;  // from the last line sent
    } cases[] = {
        {"movetime 100", {"go movetime 100"}, {}, "bestmove ", 100},
        // The ceiling: a tenth of the clock less 60 ms.
        {"a clock of 1 s", {"go wtime 1000 btime 1000"}, {}, "bestmove ", 40},
        {"stop during go infinite", {"go infinite"}, {"stop"}, "bestmove ", 0},
        {"isready during go infinite", {"go infinite"}, {"isready"}, "readyok", 0},
        // A thousand nodes take about a millisecond.
        {"nodes 1000", {"go nodes 1000"}, {}, "bestmove ", 0},
    };
    for (const char* search : kSearches) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(search) + ", " + c.name);
            const long long ms = quickest(c.limitMs + kMarginMs, [&] {
                EngineProcess e;
                if (!startUci(e, search)) return (long long)kAnswerTimeoutMs;
                const long long t = answerTime(e, c.start, c.then, c.answer);
                EXPECT_EQ(e.quit(), 0);
                return t;
            });
            EXPECT_LE(ms, c.limitMs + kMarginMs);
        }
    }
}

// The last info line's node count: the limit, and no more than the nodes that unwind
// the search once it has stopped.
TEST(LimitsOnACrowdedBoard, UciNodeLimitIsKeptClosely) {
    for (const long long limit : {1000LL, 200000LL}) {
        SCOPED_TRACE(limit);
        EngineProcess e;
        ASSERT_TRUE(startUci(e, "classic"));
        Lines lines;
        answerTime(e, {"go nodes " + std::to_string(limit)}, {}, "bestmove ", &lines);
        long long nodes = -1;
        for (const std::string& l : lines) {
            const std::size_t at = l.find(" nodes ");
            if (startsWith(l, "info ") && at != std::string::npos)
                std::sscanf(l.c_str() + at, " nodes %lld", &nodes);
        }
        EXPECT_GE(nodes, limit);
        EXPECT_LE(nodes, limit + 500);
        EXPECT_EQ(e.quit(), 0);
    }
}

// ---- xboard ----------------------------------------------------------------------------

TEST(LimitsOnACrowdedBoard, XboardAnswersWithinItsLimitsInBothVariants) {
    const Lines kLongClock{"level 0 5 0", "time 30000", "otim 30000"};
    const Lines kShortClock{"level 0 1 0", "time 100", "otim 100"};
    const struct Case {
        const char* name;
        const char* fen;
        Lines setup, start, then;
        const char* answer;
        long long crazyhouseMs, bughouseMs;  // the limit, from the last line sent
    } cases[] = {
        // The move's time less 100 ms; a bughouse move takes 90 ms.
        {"st 1", kCrowded, {"st 1"}, {"go"}, {}, "move ", 900, 90},
        // The ceiling: a tenth of the clock less 60 ms.
        {"a clock of 1 s", kCrowded, kShortClock, {"go"}, {}, "move ", 40, 40},
        // Stopped before any root move came back, the engine still moves (in bughouse
        // it sat instead, on its running clock).
        {"a clock of 1 s, Black", kCrowdedBlack, kShortClock, {"go"}, {}, "move ", 40, 40},
        {"? while thinking", kCrowded, kLongClock, {"go"}, {"?"}, "move ", 0, 0},
        {"force while thinking",
         kCrowded,
         kLongClock,
         {"go"},
         {"force", "ping 71"},
         "pong 71",
         0,
         0},
        {"ping while analysing", kCrowded, {"post"}, {"analyze"}, {"ping 72"}, "pong 72", 0, 0},
    };
    for (const char* search : kSearches) {
        for (const char* variant : {"crazyhouse", "bughouse"}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(search) + ", " + variant + ", " + c.name);
                const long long limit =
                    std::string(variant) == "crazyhouse" ? c.crazyhouseMs : c.bughouseMs;
                const long long ms = quickest(limit + kMarginMs, [&] {
                    EngineProcess e;
                    if (!e.start()) return (long long)kAnswerTimeoutMs;
                    for (const std::string& l :
                         Lines{"xboard", "new", std::string("variant ") + variant,
                               std::string("setboard ") + c.fen, std::string("search ") + search})
                        e.send(l);
                    for (const std::string& l : c.setup) e.send(l);
                    e.sync();
                    const long long t = answerTime(e, c.start, c.then, c.answer);
                    EXPECT_EQ(e.quit(), 0);
                    return t;
                });
                EXPECT_LE(ms, limit + kMarginMs);
            }
        }
    }
}

}  // namespace
