// The engine as an interface sees it: the real executable, fed line by line.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "protocol/engine_process.h"

namespace {

using Lines = std::vector<std::string>;
// The log, settings and learn files share one stem, whose part after "mw-" is also the version in
// the banner and in the protover reply. A version change has to reach these constants and the
// literals in the tests below together.
const std::string kLog = "mw-5k.q.HollowMR.Brisk83.txt";
const std::string kIni = "mw-5k.q.HollowMR.Brisk83.ini";
// 16777216 bytes are 16 MiB and 4194304 bytes are 4 MiB, so the default tables take 20 MiB. The
// line also marks the end of the banner for afterStartUp, so a change of its wording breaks nearly
// every test here.
const std::string kTablesLine =
    "Created 16777216 byte transposition table and 4194304 byte learn table.";
const std::string kGreeting =
    "tellics ptell Hi.  Thanks for being my partner.  Tell me \"help\" for the commands I "
    "understand and please visit https://marrowick.example.org/";

// The lines after start-up (banner and table report), up to the first sync.
Lines afterStartUp(EngineProcess& e) {
    // This call only moves past the banner; its lines are dropped when sync's result replaces
    // them. What is kept is the output between the first table report and the pong that answers
    // sync's ping.
    Lines lines = e.readUntil(kTablesLine);
    lines = e.sync();
    // Just one blank is removed, because later output may begin with a blank of its own: tellics
    // prints one before its text, and the settings file test expects to see it.
    if (!lines.empty() && lines[0].empty()) lines.erase(lines.begin());  // the report's blank
    return lines;
}

TEST(StartUp, BannerThenTablesThenNothing) {
    EngineProcess e;
    ASSERT_TRUE(e.start());
    bool found = false;
    // The flag tells a banner that ended with the table report from a read that gave up, which
    // would otherwise show only as a puzzling line count.
    Lines lines = e.readUntil(kTablesLine, 20000, &found);
    ASSERT_TRUE(found);
    // Indexes 0 to 14 are the banner and its blanks, checked one by one below; index 15 is the
    // table report that ended the read.
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "");
    for (int i = 2; i < 10; ++i) {
        EXPECT_FALSE(lines[i].empty());
        // The banner's drawing may use just these four characters; npos means that no other one
        // was found in the line.
        EXPECT_EQ(lines[i].find_first_not_of("^@~ "), std::string::npos) << lines[i];
    }
    EXPECT_EQ(lines[10], "");
    EXPECT_EQ(lines[11], " Marrowick 5k.q.HollowMR.Brisk83 ");
    EXPECT_FALSE(lines[12].empty());
    EXPECT_NE(lines[13].find("https://marrowick.example.org/"), std::string::npos);
    EXPECT_EQ(lines[14], "");
    // Lines{""} is one empty line, whereas Lines{} in other tests means that nothing was printed
    // at all.
    EXPECT_EQ(e.sync(), Lines{""});  // the blank after the table report
    EXPECT_EQ(e.quit(), 0);
    EXPECT_EQ(e.errorOutput(), "");
}

// Each step: lines sent, then the exact lines expected before the next sync.
struct Step {
    // Must hold at least one line, since runSteps names the step by its first one when the
    // comparison fails.
    Lines send;
    Lines expect;
};

// All lines of a step go out before a single sync, so the replies are compared as one ordered list
// and a command that should be silent fails the step if it prints. The engine is not restarted
// between steps: settings, partner and table sizes carry over to the next one.
void runSteps(EngineProcess& e, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        for (const std::string& line : s.send) e.send(line);
        EXPECT_EQ(e.sync(), s.expect) << "after sending " << s.send.front();
    }
}

TEST(Dispatcher, RepliesWithoutAGame) {
    EngineProcess e;
    ASSERT_TRUE(e.start());
    afterStartUp(e);
    // 510 characters is the longest line the engine takes. The last two steps probe both sides of
    // that limit: 510 come back whole as an illegal move, 511 give the error.
    const std::string longest(510, 'x');
    // Fewer replies than lines means that some lines are silent. Of the first step's many commands
    // just "undo" answers; "partner Bob" sent twice greets once; "ptell Sorry, I" gets no answer,
    // unlike its neighbours. The hash steps depend on their order in one respect: "hash -5"
    // follows "hash 64" and so shows the table going back to 16777216 bytes. The ping with a
    // carriage return shows that the return is stripped, as the pong has none.
    runSteps(e,
             {
                 {{"",         "beep",     "random",     "bogus",  "draw",         "level 40 5 0",
                   "zchall",   "name Bob", "set a",      "iset b", "post",         "computer",
                   "new",      "accept",   "hard",       "easy",   "black",        "white",
                   "time 100", "otim 100", "rating 1 2", "sd 3",   "nullreduct 1", "defactor 2",
                   "?",        "undo"},
                  {"Cannot undo move"}},
                 {{"accepted setboard", "rejected usermove", "nopost", "ics", "hint", "bk", "pause",
                   "resume", "memory 64", "cores 2", "egtpath syzygy /x", "option a=1", "st 10",
                   "nps 1000", "holding [P] [p]"},
                  {}},
                 {{"protover 2"},
                  {"feature option=\"Search -combo *classic /// strong\"",
                   "feature ping=1 setboard=1 playother=0 san=0 usermove=0 time=1 draw=0 sigint=0 "
                   "sigterm=0 reuse=1 analyze=1 smp=1 colors=0 variants=\"crazyhouse,bughouse\" "
                   "myname=\"Marrowick 5k.q.HollowMR.Brisk83\" done=1"}},
                 {{"go", "e2e4", "Result 1-0"}, {"Illegal move: e2e4", "Illegal move: Result 1-0"}},
                 {{"  e2e4   extra words  "}, {"Illegal move:   e2e4   extra words  "}},
                 {{"resign"}, {"0-1 {White Resigns}"}},
                 {{"remove"}, {"Cannot remove last move"}},
                 {{"tellics a b c"}, {"", "tellics a"}},
                 {{"partner"}, {"tellics set formula f4 && f2"}},
                 {{"partner Bob", "partner Bob"},
                  {kGreeting, "tellics set formula f4 && f1 ", "tellics unseek"}},
                 {{"ptell dance now", "ptell Sorry, I", "ptell hi"},
                  {"tellics ptell Sorry , I didn't understand dance now", "tellics ptell hi!"}},
                 {{"personality p.txt"}, {"found personality"}},
                 {{"hash 8"},
                  {"The transposition table size must be > 16777216 bytes", kTablesLine, ""}},
                 {{"hash 20"}, {kTablesLine, ""}},
                 {{"hash 64"},
                  {"Created 67108864 byte transposition table and 4194304 byte learn table.", ""}},
                 {{"hash -5"},
                  {"The transposition table size must be > 16777216 bytes", kTablesLine, ""}},
                 {{"hash 99999999999999999999"},
                  {"Error (hash too large): the tables take at most 4095 MiB; they are unchanged"}},
                 {{"ping 9999\r"}, {"pong 9999"}},
                 {{"perft 0", "perft 31"},
                  {"Usage: perft DEPTH (DEPTH 1 to 30)", "Usage: perft DEPTH (DEPTH 1 to 30)"}},
                 {{"setboard", "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1"},
                  {"Error (bad FEN): empty", "Error (bad FEN): bad side to move"}},
                 {{longest}, {"Illegal move: " + longest}},
                 {{longest + "y"},
                  {"Error (line too long): input lines hold at most 510 characters; the line was "
                   "ignored"}},
             });
    EXPECT_EQ(e.quit(), 0);
}

TEST(Dispatcher, GameControl) {
    EngineProcess e;
    ASSERT_TRUE(e.start());
    afterStartUp(e);
    // "remove" takes back two half-moves and "undo" one. After e2e4 alone, remove therefore fails,
    // the first undo works and the second has nothing left. After e2e4 e7e5, remove returns to the
    // start, which the silent replay of both moves proves. The "resultat" line ends the game, so
    // g8f6 is refused although Black could play it on that board.
    runSteps(
        e, {
               {{"easy", "variant crazyhouse"}, {" "}},
               {{"force", "e2e4", "E2E4", "e7e6x"}, {"Illegal move: E2E4", "Illegal move: e7e6x"}},
               {{"remove"}, {"Cannot remove last move"}},
               {{"undo", "undo"}, {"Cannot undo move"}},
               {{"e2e4", "e7e5", "remove", "e2e4", "e7e5", "g1f3"}, {}},
               {{"resultat 1-0", "g8f6"}, {"Illegal move: g8f6"}},  // "result" is a prefix
               {{"reset"}, {" "}},
               {{"white", "resign"}, {"0-1 {White Resigns}"}},
               {{"black", "resign"}, {"1-0 {Black Resigns}"}},
           });
    EXPECT_EQ(e.quit(), 0);
}

TEST(Dispatcher, PerftOnTheGameBoard) {
    EngineProcess e;
    ASSERT_TRUE(e.start());
    afterStartUp(e);
    e.send("variant crazyhouse");
    e.send("force");
    e.send("perft 2");
    Lines lines = e.sync();
    // One line is the single space that "variant" prints, 20 are the root moves, and 3 are the
    // blank, the node total and the time.
    ASSERT_EQ(lines.size(), 1u + 20 + 3);
    EXPECT_EQ(lines[0], " ");
    for (int i = 1; i <= 20; ++i) {  // one line per root move, as in the perft mode
        // Four characters of move and four of ": 20" make 8. Each first move leaves Black 20
        // replies, hence 20 x 20 = 400 nodes below.
        EXPECT_EQ(lines[i].size(), 8u) << lines[i];
        EXPECT_EQ(lines[i].substr(4), ": 20") << lines[i];
    }
    EXPECT_EQ(lines[21], "");
    EXPECT_EQ(lines[22], "Nodes searched: 400");
    EXPECT_EQ(lines[23].rfind("Time: ", 0), 0u);
    // Drops from holdings the FEN gives, in bughouse.
    e.send("variant bughouse");
    e.send("setboard 4k3/8/8/8/8/8/8/4K3[Q] w - - 0 1");
    e.send("perft 1");
    lines = e.sync();
    // Guards the index below: size() is unsigned, so size() - 2 on a shorter list would wrap round
    // to a huge number.
    ASSERT_GE(lines.size(), 3u);
    // Counted from the end, because the number of lines before the total depends on the root
    // moves. The queen can drop on any of the 64 squares but the two that hold kings, which gives
    // 62.
    EXPECT_EQ(lines[lines.size() - 2], "Nodes searched: 67");  // 5 king moves, 62 drops
    EXPECT_EQ(e.quit(), 0);
}

TEST(Dispatcher, TypedMoveOnTheEnginesTurnIsPlayed) {
    EngineProcess e;
    ASSERT_TRUE(e.start());
    afterStartUp(e);
    e.send("easy");
    e.send("sd 1");
    e.send("variant crazyhouse");
    // Both moves go out in one write, so that Black's move can already be waiting when the engine
    // starts on its turn.
    e.sendRaw("e2e4\ne7e5\n");  // black is the engine's side
    e.send("force");
    bool notYourMove = false;
    // The engine may print search output here too, so the message is looked for among the lines
    // instead of comparing the whole list.
    for (const std::string& line : e.sync())
        notYourMove = notYourMove || line == "It is not your move";
    EXPECT_TRUE(notYourMove);
    e.send("e7e5");  // already played
    EXPECT_EQ(e.sync(), Lines{"Illegal move: e7e5"});
    EXPECT_EQ(e.quit(), 0);
}

TEST(Dispatcher, FullGameRecordRefusesTheMove) {
    EngineProcess e;
    ASSERT_TRUE(e.start());
    afterStartUp(e);
    e.send("variant crazyhouse");
    e.send("force");
    std::string moves;
    const char* cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    // Four knight moves bring back the starting position, so the cycle can repeat as long as
    // needed. 1119 is 279 full cycles and three moves, which leaves f6g8 as the next one: a legal
    // move, refused only because the record is full.
    for (int i = 0; i < 1119; ++i) moves += std::string(cycle[i % 4]) + "\n";
    e.sendRaw(moves);
    // The lone space comes from "variant"; no other line means that all 1119 moves were accepted.
    EXPECT_EQ(e.sync(), Lines{" "});
    e.send(cycle[1119 % 4]);
    EXPECT_EQ(e.sync(),
              (Lines{"Error (game too long): the game record is full, no further moves are taken",
                     "Tried to play illegal move: f6g8"}));
    EXPECT_EQ(e.quit(), 0);
}

// Under an interface the thinking lines give mates as 100000 + N and -100000 - N (the
// interface shows them as mates, not as three hundred pawns).
TEST(ThinkingLines, MatesInTheInterfaceForm) {
    // Each expected text is just the start of a thinking line: the iteration, then the score. The
    // space after the score keeps 100001 from matching a longer number.
    const struct {
        const char* fen;
        const char* line;
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/8/4K3[R] w - - 0 1", "  1  100001 "},  // R@a8 mates
        {"k7/2K5/8/8/8/8/8/8[Q] b - - 0 1", "  3  -100001 "},     // Ka7, then Q@b7 mates
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        EngineProcess e;
        ASSERT_TRUE(e.start());
        afterStartUp(e);
        // The position is set after these, because "variant" starts a new game and would replace
        // it.
        for (const char* line : {"xboard", "new", "variant crazyhouse", "force", "post", "sd 4"})
            e.send(line);
        e.send(std::string("setboard ") + c.fen);
        e.send("analyze");
        bool found = false;
        // Waits for the line itself, as the analysis prints others before it and runs on until
        // "exit".
        e.readUntil(c.line, 20000, &found);
        EXPECT_TRUE(found);
        e.send("exit");
        EXPECT_EQ(e.quit(), 0);
    }
}

TEST(Exit, LeavesAnalysisAndOtherwiseEndsTheEngine) {
    EngineProcess e;
    ASSERT_TRUE(e.start());
    afterStartUp(e);
    e.send("variant crazyhouse");
    e.send("analyze");
    e.send("exit");
    // The pong proves that the first "exit" has been handled. Without it, running() could be true
    // merely because the engine had not read the command yet.
    e.sync();
    EXPECT_TRUE(e.running());
    e.send("exit");
    EXPECT_EQ(e.waitExit(), 0);
}

TEST(Exit, InterruptSignalIsIgnored) {
    EngineProcess e;
    ASSERT_TRUE(e.start());
    afterStartUp(e);
    e.sendSignal(SIGINT);
    // The answered ping shows that the engine outlived the signal, and the empty list that it
    // printed nothing about it.
    EXPECT_EQ(e.sync(), Lines{});
    EXPECT_EQ(e.quit(), 0);
}

TEST(Exit, QuitSavesTheLearnFileWhenLearning) {
    EngineProcess e;
    ASSERT_TRUE(e.start());
    afterStartUp(e);
    EXPECT_EQ(e.sync(), Lines{});
    e.send("learn");
    EXPECT_EQ(e.sync(), (Lines{"Created empty learn file.", "", "Learning is on."}));
    e.send("learn");  // the file is there now
    EXPECT_EQ(e.sync(), Lines{"Learning is on."});
    // "learn" has already created this file, so it is deleted first: the file read after quit can
    // then only come from quitting. Its size is that of the 4 MiB learn table.
    std::filesystem::remove(e.directory() + "/mw-5k.q.HollowMR.Brisk83.bin");
    EXPECT_EQ(e.quit(), 0);
    EXPECT_EQ(e.readFile("mw-5k.q.HollowMR.Brisk83.bin").size(), 4194304u);
}

TEST(Exit, OutputFailureEndsTheEngineWithStatus1) {
    EngineProcess e;
    EngineProcess::Options options;
    options.closeOutput = true;
    ASSERT_TRUE(e.start(options));
    // No command is needed, since the start-up banner is already output that fails. An exit status
    // with a "Broken pipe" message also means that the engine was not killed by SIGPIPE, whose
    // default action would end it before it could report.
    EXPECT_EQ(e.waitExit(), 1);
    EXPECT_EQ(e.errorOutput(), "output(): Broken pipe\n");
}

#ifndef MARROWICK_SANITIZED  // the sanitizers need far more address space
TEST(Exit, TablesThatCannotBeAllocatedEndTheStartUp) {
    // Room for the program (under 10 MiB) but not for its 20 MiB of tables.
    EngineProcess e;
    EngineProcess::Options options;
    // 16 << 20 is 16777216 bytes, the size of the transposition table alone, so the program's own
    // memory already leaves too little room for it.
    options.addressSpaceLimit = 16ull << 20;
    ASSERT_TRUE(e.start(options));
    EXPECT_EQ(e.waitExit(), 1);
    EXPECT_EQ(e.errorOutput(), "Not enough memory!\n");
}
#endif

TEST(Log, InputAndOutputLinesAreMarked) {
    EngineProcess e;
    ASSERT_TRUE(e.start());
    afterStartUp(e);
    e.send("tellics hi");
    e.send("xyzzy");
    e.sync();
    // The log is read after the engine has ended, so that it is complete and "< quit" is its last
    // line.
    ASSERT_EQ(e.quit(), 0);
    const std::string log = e.readFile(kLog);
    EXPECT_EQ(log.rfind("> \n> \n> ", 0), 0u);  // the banner, one text per line
    // A mark stands before each text, not each line: tellics prints a newline first, so its words
    // follow an otherwise empty "> " line without a mark. Ping 1 is the sync in afterStartUp and
    // ping 2 the one above; another sync would shift the numbers.
    EXPECT_NE(log.find("> \n> Created 16777216 byte transposition table and 4194304 byte learn "
                       "table.\n\n< ping 1\n> pong 1\n< tellics hi\n> \ntellics hi\n"
                       "< xyzzy\n> Illegal move: xyzzy\n< ping 2\n> pong 2\n< quit\n"),
              std::string::npos)
        << log;
}

TEST(SettingsFile, RunsBeforeTheCommandLine) {
    EngineProcess e;
    EngineProcess::Options options;
    // A dash starts a command and the words after it are its arguments. "ignored" comes before any
    // dash and the lone "-" names no command, so neither leaves a trace in the output.
    options.args = {"ignored", "-tellics", "fromcommandline", "extra", "-", "-ping", "77"};
    // The settings file has to exist before the engine starts, so the test makes the directory
    // itself and also removes it at the end.
    options.directory = makeTemporaryDirectory();
    // Each piece is a case for the reader of the file: a line ending in a carriage return, one of
    // 600 characters (over the limit of 510), an unknown word, an empty line, and a last line
    // without a newline, which still runs.
    std::string ini = "tellics fromini\r\n" + std::string(600, 'z') + "\nbogus\n\n" +
                      "personality p1.txt\nhash 20\ntellics lastline";
    FILE* f = std::fopen((options.directory + "/" + kIni).c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(ini.c_str(), f);
    std::fclose(f);
    ASSERT_TRUE(e.start(options));
    // The settings file runs after the first table report, where afterStartUp stops reading, so
    // the kTablesLine in this list is the second report, from the file's "hash 20".
    EXPECT_EQ(afterStartUp(e),
              (Lines{"", "tellics fromini",
                     "Error (line too long): a line of mw-5k.q.HollowMR.Brisk83.ini holds more "
                     "than 510 characters; it was ignored",
                     "found personality", kTablesLine, "", "", "tellics lastline", "",
                     "tellics fromcommandline", "pong 77"}));
    EXPECT_EQ(e.quit(), 0);
    const std::string log = e.readFile(kLog);
    EXPECT_EQ(log.find("< tellics fromini"), std::string::npos);  // only standard input
    EXPECT_NE(log.find("> \ntellics fromini\n"), std::string::npos);
    std::filesystem::remove_all(options.directory);
}

}  // namespace
