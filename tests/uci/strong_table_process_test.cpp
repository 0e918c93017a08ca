// The strong search's table sized by the hash setting, through the real executable under
// both protocols: the same search fills a four times larger table about a quarter as far
// (the fill is counted over the table's first clusters, so it shows the size the search
// really uses), whether the size was set before or after the strong search was chosen;
// the search after a resize plays a legal move; and a size the memory does not allow
// keeps the table it had, says so, and the engine plays on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "movegen/movegen.h"
#include "movegen/notation.h"
#include "protocol/engine_process.h"
#include "support.h"
#include "uci/uci_session.h"

namespace {

const char* const kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1";

// Where the size is set: before the strong search is chosen (kept for its table) or after
// it (its table made anew).
enum class Order { hashFirst, searchFirst };

struct Fill {
    int fill = -1;       // the table's fill as the protocol reports it
    bool legal = false;  // the move played is legal in the start position
};

bool legalFromStart(const std::string& text, bool uciText) {
    initEngineForTests();
    Board b;
    setUpFen(b, kStartFen);
    if (uciText) return isMove(legalMoveOf(b, text));
    return isMove(textToMove(b, text.c_str()));
}

// One search under UCI: 300,000 nodes from the start position, in a process of its own.
Fill uciSearch(int mib, Order order) {
    Fill f;
    EngineProcess e;
    if (!startUci(e)) return f;
    const std::string hash = "setoption name Hash value " + std::to_string(mib);
    if (order == Order::hashFirst) e.send(hash);
    e.send("setoption name Search value strong");
    if (order == Order::searchFirst) e.send(hash);
    e.send("ucinewgame");
    e.send("position startpos");
    e.send("go nodes 300000");
    const Bestmove b = nextBestmove(e);
    for (const std::string& l : b.before)
        if (startsWith(l, "info hashfull ")) f.fill = infoNumber(l, "hashfull");
    f.legal = legalFromStart(b.move, true);
    EXPECT_EQ(e.quit(), 0);
    return f;
}

// One search under xboard: 14 plies from the start position (the clock of ten minutes is
// far from ending it), in a process of its own.
Fill xboardSearch(int mib, Order order) {
    Fill f;
    EngineProcess e;
    if (!e.start()) return f;
    e.send("xboard");
    const std::string hash = "hash " + std::to_string(mib);
    if (order == Order::hashFirst) e.send(hash);
    e.send("search strong");
    if (order == Order::searchFirst) e.send(hash);
    for (const char* l : {"variant crazyhouse", "time 60000", "otim 60000", "sd 16", "go"})
        e.send(l);
    bool found = false;
    const Lines lines = e.readUntil("move ", 60000, &found);
    if (!found) return f;
    for (const std::string& l : lines) {
        const std::size_t at = l.find("T-full: ");
        if (at != std::string::npos) f.fill = std::stoi(l.substr(at + 8));
    }
    f.legal = legalFromStart(lines.back().substr(5), false);
    EXPECT_EQ(e.quit(), 0);
    return f;
}

TEST(StrongTableSize, FollowsTheHashSettingInBothProtocols) {
    const struct {
        const char* name;
        Fill (*search)(int, Order);
        int leastFill;  // of the 16 MiB table: enough to tell a quarter of it apart
    } protocols[] = {{"uci (per mille)", uciSearch, 100}, {"xboard (percent)", xboardSearch, 10}};
    for (const auto& p : protocols)
        for (Order order : {Order::hashFirst, Order::searchFirst}) {
            SCOPED_TRACE(std::string(p.name) +
                         (order == Order::hashFirst ? ", size first" : ", search first"));
            const Fill small = p.search(16, order);
            const Fill large = p.search(64, order);
            EXPECT_TRUE(small.legal);
            EXPECT_TRUE(large.legal);
            EXPECT_GE(small.fill, p.leastFill);
            // A quarter, give or take the entries a smaller table loses to replacement.
            EXPECT_GE(large.fill, 1);
            EXPECT_LE(large.fill * 2, small.fill) << large.fill << " of " << small.fill;
            EXPECT_GE(large.fill * 8, small.fill) << large.fill << " of " << small.fill;
        }
}

#ifndef MARROWICK_SANITIZED  // the sanitizers need far more address space
// Room for the program and its default tables, not for a 1 GiB strong table: the classic
// tables go back to their 16 MiB, the strong one keeps its 16 MiB, and both are said.
TEST(StrongTableSize, ASizeWithoutTheMemoryKeepsTheTableAndSaysSo) {
    EngineProcess::Options options;
    options.addressSpaceLimit = 512ull << 20;
    {
        SCOPED_TRACE("uci");
        EngineProcess e;
        ASSERT_TRUE(startUci(e, nullptr, options));
        e.send("setoption name Search value strong");
        e.send("setoption name Hash value 1024");
        e.send("isready");
        bool found = false;
        Lines said = e.readUntil("readyok", 20000, &found, true);
        ASSERT_TRUE(found);
        said.pop_back();
        EXPECT_EQ(said,
                  (Lines{"info string no memory for a 1024 MiB hash; it is 16 MiB",
                         "info string no memory for a 1024 MiB strong table; it stays 16 MiB"}));
        e.send("position startpos");
        e.send("go depth 6");
        EXPECT_TRUE(legalFromStart(nextBestmove(e).move, true));
        EXPECT_EQ(e.quit(), 0);
    }
    {
        SCOPED_TRACE("xboard");
        EngineProcess e;
        ASSERT_TRUE(e.start(options));
        e.send("xboard");
        e.send("search strong");
        e.send("hash 1024");
        e.send("ping 7");
        bool found = false;
        const Lines lines = e.readUntil("pong 7", 20000, &found);
        ASSERT_TRUE(found);
        ASSERT_GE(lines.size(), 5u);
        const Lines tail(lines.end() - 5, lines.end());
        EXPECT_EQ(tail, (Lines{"Not enough memory to make the transposition tables",
                               "Created 16777216 byte transposition table and 4194304 byte "
                               "learn table.",
                               "",
                               "Error (hash): not enough memory for a 1024 MiB strong table; it "
                               "stays 16 MiB",
                               "pong 7"}));
        for (const char* l : {"variant crazyhouse", "time 6000", "otim 6000", "sd 6", "go"})
            e.send(l);
        const Lines search = e.readUntil("move ", 20000, &found);
        ASSERT_TRUE(found);
        EXPECT_TRUE(legalFromStart(search.back().substr(5), false));
        EXPECT_EQ(e.quit(), 0);
    }
}
#endif

}  // namespace
