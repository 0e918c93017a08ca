// How the engine ends with its interface and keeps the protocol's order, through the
// real executable: the end of standard input and SIGTERM end it as "quit" does (after
// every line received before them, with the learn file saved) in every state it can
// wait in; after "?" the move comes before any later answer; "force" ends the
// engine's own search without another; every reply is a line of its own; and the
// first things a new user types (--help, --version, help) answer.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "protocol/engine_process.h"
#include "protocol/engine_session.h"

namespace {

const std::string kLearnFile = "mw-5k.q.HollowMR.Brisk83.bin";
const std::string kLog = "mw-5k.q.HollowMR.Brisk83.txt";
// Bughouse, Black to move: checked along the eighth rank with nothing to drop between.
const char* kNoMoveFen = "k6R/pp6/8/8/8/8/8/K7[] b - - 0 1";
// Bughouse, Black to move and mated whatever it plays (White holds a queen).
const char* kMatedFen = "k7/2K5/2N5/3p4/2PPP3/8/8/8[Q] b - - 0 1";
const std::string kNoMoveTell = "tellics ptell sitting (). Tell me";
// Clocks of an hour each: the engine's own search then runs for many seconds.
const Lines kLongClocks{"time 360000", "otim 360000"};

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// At the console the status lines of analysis end in a carriage return, so a reply
// may follow one on the same line.
bool has(const Lines& lines, const std::string& line) {
    for (const std::string& l : lines) {
        const std::size_t cr = l.rfind('\r');
        if ((cr == std::string::npos ? l : l.substr(cr + 1)) == line) return true;
    }
    return false;
}

// A learn file that holds what a result taught, not the empty one "learn" creates.
bool holdsLearnedValues(const std::string& bytes) {
    if (bytes.size() != 4194304u) return false;
    for (char c : bytes)
        if (c != 0) return true;
    return false;
}

// ---- The end of the input and SIGTERM -----------------------------------------------------

// The states an engine can wait in, each entered after a crazyhouse game whose result
// was learned (so that the learn file has something to save at the end).
struct WaitState {
    const char* name;
    Lines lines;
    std::string sign;  // a line (part) that shows the state has been reached; "" for none
    int settleMs;      // then this long, so that the engine is inside the wait
};

const WaitState kStates[] = {
    {"idle", {}, "", 0},
    {"pondering (no limit)", {"variant crazyhouse", "e2e4"}, "pondering ", 100},
    {"own search", {"variant crazyhouse", kLongClocks[0], kLongClocks[1], "go"}, "", 300},
    {"analysis", {"variant crazyhouse", "analyze"}, "", 300},
    {"bughouse, sitting without a legal move",
     {"variant bughouse", std::string("setboard ") + kNoMoveFen, "go"},
     kNoMoveTell,
     100},
    {"bughouse, sitting mated",
     {"variant bughouse", "sd 6", std::string("setboard ") + kMatedFen, "go"},
     "tellics ptell sitting (I am mated)",
     100},
};

const Lines kLearnedGame{"learn", "variant crazyhouse", "force", "e2e4", "e7e5", "g1f3",
                         "b8c6",  "result 1-0"};

std::unique_ptr<EngineSession> engineIn(const WaitState& state) {
    auto e = std::make_unique<EngineSession>();
    if (!e->start()) return nullptr;
    e->send(kLearnedGame);
    e->sync();
    e->send(state.lines);
    if (!state.sign.empty()) e->upTo(state.sign);
    pause(state.settleMs);
    return e;
}

// The last lines before the end are run, in order (a "ping" there is answered), and a
// line without its line feed is not; the learn file is saved as "quit" saves it.
TEST(EndOfInput, ActsAsQuitAfterTheLinesBeforeItInEveryWait) {
    std::vector<std::unique_ptr<EngineSession>> engines;
    for (const WaitState& s : kStates) {
        engines.push_back(engineIn(s));
        ASSERT_TRUE(engines.back()) << s.name;
        engines.back()->process.send("ping 901");
        engines.back()->process.sendRaw("ping 902");
        engines.back()->process.closeInput();
    }
    for (std::size_t i = 0; i < engines.size(); ++i) {
        SCOPED_TRACE(kStates[i].name);
        EngineProcess& p = engines[i]->process;
        EXPECT_EQ(p.waitExit(), 0);
        const Lines all = p.allLines();
        EXPECT_TRUE(has(all, "pong 901"));
        EXPECT_FALSE(has(all, "pong 902"));
        EXPECT_TRUE(holdsLearnedValues(p.readFile(kLearnFile)));
        const std::string log = p.readFile(kLog);
        EXPECT_NE(log.find("< ping 901\n"), std::string::npos);
        EXPECT_NE(log.find("< quit (the input has ended)\n"), std::string::npos);
    }
}

// As XBoard ends an engine: the lines already sent (the last "ping", and often "quit"
// too) are run before the signal takes effect.
TEST(Sigterm, EndsTheEngineAsQuitAfterTheLinesAlreadySent) {
    struct Case {
        const WaitState& state;
        bool quitToo;
    };
    std::vector<Case> cases;
    for (const WaitState& s : kStates) cases.push_back({s, false});
    cases.push_back({kStates[0], true});
    cases.push_back({kStates[1], true});
    std::vector<std::unique_ptr<EngineSession>> engines;
    for (const Case& c : cases) {
        engines.push_back(engineIn(c.state));
        ASSERT_TRUE(engines.back()) << c.state.name;
        engines.back()->process.send("ping 901");
        if (c.quitToo) engines.back()->process.send("quit");
        engines.back()->process.sendSignal(SIGTERM);
    }
    for (std::size_t i = 0; i < engines.size(); ++i) {
        SCOPED_TRACE(std::string(cases[i].state.name) + (cases[i].quitToo ? ", with quit" : ""));
        EngineProcess& p = engines[i]->process;
        EXPECT_EQ(p.waitExit(), 0);
        EXPECT_TRUE(has(p.allLines(), "pong 901"));
        EXPECT_TRUE(holdsLearnedValues(p.readFile(kLearnFile)));
        if (!cases[i].quitToo) {
            EXPECT_NE(p.readFile(kLog).find("< quit (SIGTERM)\n"), std::string::npos);
        }
    }
}

TEST(Sigterm, FeatureLineAsksTheInterfaceNotToSendIt) {
    EngineSession e;
    ASSERT_TRUE(e.start());
    e.send({"xboard", "protover 2"});
    const Lines lines = e.upTo("feature ping=");
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(" sigterm=0 "), std::string::npos) << lines.back();
    e.finish();
}

// ---- Protocol order -------------------------------------------------------------------------

// Every case brings the engine into its own move decision, then sends "?" and a
// "ping" in one write: the move must come out first. A "ping" alone is answered
// during the decision, before any move.
TEST(MoveNow, TheMoveComesBeforeTheAnswersToLaterLines) {
    struct Case {
        const char* name;
        Lines lines;
        std::string sign;
    } cases[] = {
        {"crazyhouse search", {"variant crazyhouse", kLongClocks[0], kLongClocks[1], "go"}, ""},
        {"bughouse, the partner said sit",
         {"variant bughouse", "ptell sit", "e2e4"},
         "tellics ptell sitting"},
        {"bughouse, sitting mated",
         {"variant bughouse", "sd 6", std::string("setboard ") + kMatedFen, "go"},
         "tellics ptell go"},
    };
    std::vector<std::unique_ptr<EngineSession>> engines;
    for (const Case& c : cases) {
        engines.push_back(std::make_unique<EngineSession>());
        EngineSession& e = *engines.back();
        ASSERT_TRUE(e.start());
        e.wholeLines = true;
        e.send(c.lines);
        if (!c.sign.empty()) e.upTo(c.sign);
        pause(200);
        Lines during = e.sync();
        for (const std::string& l : during) EXPECT_NE(l.rfind("move ", 0), 0u) << c.name << l;
        e.process.sendRaw("?\nping 77\n");
    }
    for (std::size_t i = 0; i < engines.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EngineSession& e = *engines[i];
        const Lines before = e.upTo("pong 77");
        ASSERT_FALSE(before.empty()) << "no pong";
        int moves = 0;
        for (const std::string& l : before) moves += l.rfind("move ", 0) == 0;
        EXPECT_EQ(moves, 1);
        e.finish();
    }
}

// "force" during the engine's own search ends it, and no other search follows: no
// thinking lines, no report and no move, however long the clocks.
TEST(Force, EndsTheEnginesOwnSearchWithoutAnother) {
    EngineSession e;
    ASSERT_TRUE(e.start());
    e.send({"variant crazyhouse", kLongClocks[0], kLongClocks[1], "go"});
    pause(300);
    e.sync();
    e.send({"force"});
    e.sync();
    pause(1500);
    const Lines after = e.sync();
    EXPECT_EQ(countThinking(after), 0);
    for (const std::string& l : after) {
        EXPECT_NE(l.rfind("move ", 0), 0u) << l;
        EXPECT_NE(l.rfind("Found move", 0), 0u) << l;
    }
    // Still in the game, in force mode: the moves are followed.
    e.send({"e2e4"});
    EXPECT_EQ(e.sync(), Lines{});
    e.finish();
}

// A move typed while the engine has the move is answered on a line of its own, so the
// result of that very move (here a mate) is a line an interface can read.
TEST(NotYourMove, IsALineOfItsOwn) {
    EngineSession e;
    ASSERT_TRUE(e.start());
    e.send({"easy", "variant crazyhouse"});
    e.sync();
    // Black (the engine) to move; the mate comes in the same read, before it thinks.
    e.process.sendRaw(
        "setboard rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR[] b KQkq - 0 2\n"
        "d8h4\n");
    e.wholeLines = true;
    const Lines lines = e.upTo("0-1 {Black Mates}");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "It is not your move");
    e.finish();
}

// ---- Help ---------------------------------------------------------------------------------

TEST(CommandLine, HelpAndVersionAnswerAndEnd) {
    struct Case {
        const char* argument;
        Lines mustHold;  // parts of the output
    } cases[] = {
        {"--help",
         {"Usage:", "perft", "test GAMEFILE", "speedtest", "mw-5k.q.HollowMR.Brisk83", ".ini",
          ".txt", ".bin", "README.md", "help"}},
        {"-h", {"Usage:", "README.md"}},
        {"--version", {"Marrowick 5k.q.HollowMR.Brisk83"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        EngineProcess p;
        EngineProcess::Options options;
        options.args = {c.argument};
        ASSERT_TRUE(p.start(options));
        // No input is read: it ends by itself, without a log or a banner.
        EXPECT_EQ(p.waitExit(), 0);
        std::string text;
        for (const std::string& l : p.allLines()) text += l + "\n";
        for (const std::string& part : c.mustHold)
            EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text;
        EXPECT_EQ(text.find("Illegal move"), std::string::npos);
        EXPECT_EQ(text.find("Created "), std::string::npos);
        EXPECT_EQ(p.readFile(kLog), "");
        if (std::string(c.argument) == "--version") {
            EXPECT_EQ(p.allLines(), Lines{"Marrowick 5k.q.HollowMR.Brisk83"});
        }
    }
}

// The console's "help" names the commands; every word it lists as ignored is indeed
// taken without an answer (not as a move), and the main commands are all there.
TEST(ConsoleHelp, ListsTheCommands) {
    EngineSession e;
    ASSERT_TRUE(e.start());
    e.send({"help"});
    const Lines lines = e.sync();
    std::set<std::string> commands, ignored;
    std::set<std::string>* into = nullptr;
    for (const std::string& l : lines) {
        if (l.rfind("Commands", 0) == 0) into = &commands;
        if (l.rfind("Accepted and ignored", 0) == 0) into = &ignored;
        if (l.rfind("  ", 0) != 0 || !into) continue;
        std::istringstream words(l);
        for (std::string w; words >> w;) into->insert(w);
    }
    for (const char* name : {"variant", "setboard", "go", "force", "?", "quit", "ping", "time",
                             "otim", "undo", "holding", "ptell", "perft", "sd", "help"})
        EXPECT_EQ(commands.count(name), 1u) << name;
    EXPECT_EQ(ignored.count("beep"), 1u);
    EXPECT_EQ(ignored.count("new"), 1u);
    for (const std::string& word : ignored) {
        e.send({word});
        EXPECT_EQ(e.sync(), Lines{}) << word;
    }
    e.finish();
}

}  // namespace
