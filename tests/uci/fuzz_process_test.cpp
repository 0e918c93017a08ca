// Mutated, cut, glued and over-long UCI lines through the real executable (the sanitizer
// build finds undefined behaviour): afterwards the engine still answers "isready" and
// ends with status 0 at "quit". Searches are kept short: every go carries a small depth
// or node limit, and the next command that changes the game ends a search anyway.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "protocol/engine_process.h"

namespace {

#ifdef MARROWICK_SANITIZED
constexpr int kLines = 1500;
#else
constexpr int kLines = 4000;
#endif

const std::vector<std::string> kSeeds = {
    "isready",
    "ucinewgame",
    "position startpos",
    "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1",
    "position fen r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R[Pp] w KQkq - 4 4",
    "position fen 4k3/1P6/8/8/8/8/7q~/4K3[Nn] w - - 0 1 moves b7b8q N@d8 N@f3 h2h1",
    "position fen 7k/6pp/8/8/8/2N~5/8/K7/R w - - 0 1 moves R@e8",
    "go depth 2",
    "go nodes 3000",
    "go wtime 100 btime 100 winc 10 binc 10 depth 3",
    "go movetime 20 depth 3",
    "go movestogo 5 wtime 200 btime 200 depth 2",
    "stop",
    "ponderhit",
    "setoption name UCI_Variant value crazyhouse",
    "setoption name Ponder value true",
    "debug on",
    "uci",
};

std::string mutate(std::string line, std::mt19937& random) {
    const int kind = int(random() % 6);
    auto at = [&](std::size_t size) { return size ? random() % size : 0; };
    switch (kind) {
        case 0:  // a character replaced, possibly by a control or high byte
            if (!line.empty()) line[at(line.size())] = char(1 + random() % 255);
            break;
        case 1:  // cut short
            line.resize(at(line.size() + 1));
            break;
        case 2: {  // its end doubled
            const std::string end = line.substr(at(line.size()));
            line.append(" ").append(end);
            break;
        }
        case 3: {  // the words of two seeds glued
            const std::string& other = kSeeds[random() % kSeeds.size()];
            line = line.substr(0, at(line.size() + 1)) + other.substr(at(other.size() + 1));
            break;
        }
        case 4:  // a digit changed
            for (char& c : line)
                if (c >= '0' && c <= '9' && random() % 3 == 0) c = char('0' + random() % 10);
            break;
        default:  // as it is
            break;
    }
    if (random() % 400 == 0) line += std::string(17000, 'x');  // longer than a line may be
    // A go keeps its limit: the mutation may have taken it away.
    if (line.rfind("go", 0) == 0) line += " depth 2";
    return line;
}

TEST(UciFuzz, MutatedLinesLeaveTheEngineAnswering) {
    std::mt19937 random(20261222);
    EngineProcess e;
    ASSERT_TRUE(e.start());
    e.send("uci");
    bool found = false;
    e.readUntil("uciok", 20000, &found, true);
    ASSERT_TRUE(found);
    for (int i = 0; i < kLines; ++i) {
        e.send(mutate(kSeeds[random() % kSeeds.size()], random));
        if (i % 200 == 199) {  // keep the pipe from filling with waiting lines
            e.send("isready");
            e.readUntil("readyok", 60000, &found, true);
            ASSERT_TRUE(found) << "no readyok after line " << i;
        }
    }
    e.send("stop");
    e.send("isready");
    e.readUntil("readyok", 60000, &found, true);
    EXPECT_TRUE(found);
    EXPECT_EQ(e.quit(60000), 0);
}

}  // namespace
