// Thinking on the opponent's time, through the real executable: when the engine
// ponders and when not, its "pondering" lines, how the opponent's move ends the
// ponder search, and how the engine's own search then starts from what it left in
// the table.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "movegen/movegen.h"
#include "movegen/notation.h"
#include "protocol/engine_process.h"
#include "protocol/engine_session.h"
#include "support.h"

namespace {

const char* kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1";

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

struct PonderLine {
    std::string move;
    int score = 0, iteration = 0, reached = 0;
};

// A "pondering" line read back; false when it is not one in the exact format.
bool readPonderLine(const std::string& line, PonderLine& p) {
    char move[16];
    if (std::sscanf(line.c_str(), "pondering %15s %d [%d-%d]", move, &p.score, &p.iteration,
                    &p.reached) != 4)
        return false;
    p.move = move;
    char again[96];
    std::snprintf(again, sizeof again, "pondering %s %6d [%2d-%2d]", move, p.score, p.iteration,
                  p.reached);
    return line == again;
}

int ponderLinesIn(const Lines& lines) {
    int n = 0;
    for (const std::string& l : lines) n += startsWith(l, "pondering");
    return n;
}

// Whether move is legal after the moves played from the crazyhouse position fen.
bool legalAfter(const std::string& fen, const Lines& played, const std::string& move) {
    static Board b;
    setUpFen(b, fen);
    for (const std::string& m : played) makeMove(b, textToMove(b, m.c_str()));
    const Move m = textToMove(b, move.c_str());
    return isMove(m) && isLegalMove(b, m) == 1;
}

using Engine = EngineSession;

// Not at the start of a game; once the engine has moved, every reply of the opponent
// is searched, and from iteration 6 on each iteration names the best reply so far. The
// opponent's move ends the ponder search within the iteration that runs, and the
// engine's own search takes the reply's position from the table.
TEST(PonderProcess, PondersAfterItsMoveAndStartsFromTheTable) {
    initEngineForTests();
    Engine e;
    ASSERT_TRUE(e.start());
    // A depth limit keeps the engine's own searches short; it does not limit pondering.
    e.send({"variant crazyhouse", "sd 6"});
    pause(500);
    EXPECT_EQ(ponderLinesIn(e.sync()), 0);  // the engine plays Black: nothing to ponder yet

    e.send({"e2e4"});
    const std::string own = e.nextMove();
    ASSERT_TRUE(legalAfter(kStartFen, {"e2e4"}, own)) << own;

    // Until an iteration deep enough to take many input polls.
    std::vector<PonderLine> pondered;
    while (pondered.empty() || pondered.back().iteration < 10) {
        bool found = false;
        Lines lines = e.process.readUntil("pondering", 60000, &found);
        e.seen.insert(e.seen.end(), lines.begin(), lines.end());
        ASSERT_TRUE(found) << "no pondering line";
        PonderLine p;
        ASSERT_TRUE(readPonderLine(lines.back(), p)) << lines.back();
        pondered.push_back(p);
    }
    for (std::size_t i = 0; i < pondered.size(); ++i) {
        const PonderLine& p = pondered[i];
        EXPECT_EQ(p.iteration, 6 + int(i));  // none in iterations 1 to 5
        EXPECT_LE(p.reached, p.iteration);
        EXPECT_GE(p.reached, 1);
        EXPECT_TRUE(legalAfter(kStartFen, {"e2e4", own}, p.move)) << p.move;
    }

    // The reply it thinks best: searched to full depth with the full window.
    const PonderLine last = pondered.back();
    e.send({last.move});
    Lines before;
    const std::string answer = e.nextMove(&before);
    EXPECT_TRUE(legalAfter(kStartFen, {"e2e4", own, last.move}, answer)) << answer;
    std::size_t searched = before.size(), lastPonder = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        PonderLine p;
        if (readPonderLine(before[i], p)) {
            // The iteration running when the move arrived finishes no more lines.
            EXPECT_LE(p.iteration, last.iteration + 1) << before[i];
            lastPonder = i + 1;
        }
        const std::string tail = " <already searched>";
        if (searched == before.size() && before[i].size() > tail.size() &&
            before[i].compare(before[i].size() - tail.size(), tail.size(), tail) == 0)
            searched = i;
    }
    ASSERT_LT(searched, before.size()) << "no table start";
    EXPECT_GE(searched, lastPonder);
    int startIteration = 0, score = 0, nodes = -1;
    char move[16];
    ASSERT_EQ(std::sscanf(before[searched].c_str(), "%d %d 0 %d %15s", &startIteration, &score,
                          &nodes, move),
              4)
        << before[searched];
    char again[128];
    std::snprintf(again, sizeof again, "%3d  %6d      0%8d  %s <already searched>", startIteration,
                  score, 0, move);
    EXPECT_EQ(before[searched], again);
    EXPECT_GT(startIteration, 2);
    EXPECT_TRUE(legalAfter(kStartFen, {"e2e4", own, last.move}, move)) << move;
    e.finish();
}

// Where the engine must not ponder: at the start of a game, after "easy", in bughouse
// (it watches its opponent's clock instead), in force mode and while analysing. "hard"
// switches pondering back on.
TEST(PonderProcess, WhereTheEngineDoesNotPonder) {
    initEngineForTests();
    struct Case {
        const char* name;
        Lines lines;
        bool engineMoves;
    } cases[] = {
        {"new game", {"variant crazyhouse"}, false},
        {"easy", {"variant crazyhouse", "easy", "e2e4"}, true},
        {"bughouse", {"variant bughouse", "e2e4"}, true},
        {"force", {"variant crazyhouse", "force", "e2e4", "e7e5"}, false},
        // The engine takes White while Black is to move; "?" ends any analysis.
        {"analyze", {"variant crazyhouse", "analyze", "e2e4", "black", "?"}, false},
    };
    std::vector<std::unique_ptr<Engine>> engines;
    for (auto& c : cases) {
        engines.push_back(std::make_unique<Engine>());
        ASSERT_TRUE(engines.back()->start());
        engines.back()->send(c.lines);
    }
    for (std::size_t i = 0; i < engines.size(); ++i)
        if (cases[i].engineMoves) {
            const std::string move = engines[i]->nextMove();
            EXPECT_TRUE(legalAfter(kStartFen, {"e2e4"}, move)) << cases[i].name << " " << move;
        }
    pause(1500);
    for (std::size_t i = 0; i < engines.size(); ++i) {
        engines[i]->sync();
        EXPECT_EQ(ponderLinesIn(engines[i]->seen), 0) << cases[i].name;
    }
    Engine& easy = *engines[1];
    easy.send({"hard"});
    bool found = false;
    easy.process.readUntil("pondering", 60000, &found);
    EXPECT_TRUE(found) << "hard did not switch pondering on";
    for (auto& e : engines) e->finish();
}

// The engine's move leaves the opponent without a legal reply: mate ends the game,
// stalemate does not, and the ponder search then has nothing to search. Nothing hangs.
TEST(PonderProcess, NoReplyLeftForTheOpponent) {
    initEngineForTests();
    struct Case {
        const char* fen;
        const char* move;
        Lines after;
    } cases[] = {
        {"7k/7p/5K1P/8/8/8/8/8[] w - - 0 1", "f6f7", {}},
        {"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR[] b KQkq - 0 2",
         "d8h4",
         {"0-1 {Black Mates}"}},
    };
    std::vector<std::unique_ptr<Engine>> engines;
    for (auto& c : cases) {
        engines.push_back(std::make_unique<Engine>());
        ASSERT_TRUE(engines.back()->start());
        // The depth limit, not the clock, ends the search: the stalemate is seen in the
        // third iteration.
        engines.back()->send(
            {"variant crazyhouse", "sd 6", std::string("setboard ") + c.fen, "go"});
    }
    for (std::size_t i = 0; i < engines.size(); ++i) {
        SCOPED_TRACE(cases[i].fen);
        Engine& e = *engines[i];
        EXPECT_EQ(e.nextMove(), cases[i].move);
        pause(300);
        Lines rest = e.sync();
        Lines results;
        for (const std::string& l : rest)
            if (l.find("Mates}") != std::string::npos) results.push_back(l);
        EXPECT_EQ(results, cases[i].after);
        EXPECT_EQ(ponderLinesIn(e.seen), 0);
        e.finish();
    }
}

}  // namespace

namespace {

TEST(PonderStop, EasyEndsARunningPonderSearch) {
    EngineProcess engine;
    ASSERT_TRUE(engine.start());
    engine.send("variant crazyhouse");
    engine.send("e2e4");  // the engine answers as Black, then ponders
    bool found = false;
    engine.readUntil("pondering", 60000, &found);
    ASSERT_TRUE(found) << "no ponder search started";
    engine.send("easy");
    engine.sync();
    // Left running, the ponder search would post its next iterations within moments.
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    Lines after = engine.sync();
    int more = 0;
    for (const std::string& l : after) more += l.rfind("pondering", 0) == 0;
    EXPECT_EQ(more, 0);
    EXPECT_EQ(engine.quit(), 0);
}

}  // namespace
