// The partner-tell vocabulary through the real executable: the answer to every phrase
// of the table, which phrases end a mated wait, and the "partnerpieces" setting from
// the command line and the settings file, which decides whether a new bughouse game
// expects pieces (and so whether the engine asks its partner to sit when in trouble).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "movegen/movegen.h"
#include "partner/bughouse_session.h"
#include "partner/partner.h"
#include "protocol/engine_process.h"
#include "protocol/engine_session.h"
#include "protocol/protocol.h"
#include "protocol/xboard_fixture.h"
#include "support.h"

namespace {

const std::string kIni = "mw-5k.q.HollowMR.Brisk83.ini";
// Black to move; either pawn capture leaves Q@b7 mate. With a pawn and a knight more
// for White the mate is a rook short of the full score: trouble, not mate.
const std::string kMatedFen = "k7/2K5/2N5/3p4/2PPP3/8/8/8[Q] b - - 0 1";

struct Engine : EngineSession {
    Engine() { wholeLines = true; }
    bool start(const EngineProcess::Options& options) {
        if (!process.start(options)) return false;
        process.readUntil(
            "Created 16777216 byte transposition table and 4194304 byte learn table.");
        return true;
    }
    bool start() { return EngineSession::start(); }
};

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The lines an answer may consist of: tells and server commands.
Lines tellicsIn(const Lines& lines) { return linesStarting(lines, "tellics "); }

// ---- Every phrase of the table --------------------------------------------------------

// One engine hears every row's example in turn (in force mode, so that nothing but the
// tells happens): each gets the answer of its meaning, one line or none, and never an
// apology.
TEST(VocabularyProcess, EveryPhraseGetsTheAnswerOfItsMeaning) {
    initXboardForTests();
    Engine e;
    ASSERT_TRUE(e.start());
    e.send({"variant bughouse", "force"});
    e.sync();
    int count = 0;
    const TellPhrase* rows = tellVocabulary(&count);
    for (int i = 0; i < count; ++i) {
        const TellPhrase& row = rows[i];
        SCOPED_TRACE(row.example);
        e.send({std::string("ptell ") + row.example});
        const Lines answer = tellicsIn(e.sync());
        std::string expected;  // a prefix for the acknowledgements
        switch (row.meaning) {
            case TellMeaning::sit:
                expected = "tellics ptell sitting";
                break;
            case TellMeaning::slow:
                expected = "tellics ptell OK, normal speed";
                break;
            case TellMeaning::flag:
                expected = "tellics flag";
                break;
            case TellMeaning::abort:
                expected = "tellics abort";
                break;
            case TellMeaning::hello:
                expected = "tellics ptell hi!";
                break;
            case TellMeaning::partnerMated:
                expected = "tellics ptell OK, you sit";
                break;
            case TellMeaning::willSit:  // in force mode the partner is not released
                break;
            case TellMeaning::wanted:
            case TellMeaning::refused:
                expected = "tellics ptell OK, ";
                break;
            default:
                break;
        }
        if (expected.empty()) {
            EXPECT_EQ(answer, Lines{});
        } else {
            ASSERT_EQ(answer.size(), 1u);
            EXPECT_EQ(answer[0].rfind(expected, 0), 0u) << answer[0];
            if (expected.back() != ' ') {
                EXPECT_EQ(answer[0], expected);
            }
        }
    }
    EXPECT_EQ(linesStarting(e.seen, "tellics ptell Sorry"), Lines{});
    e.finish();
}

// ---- What ends a mated wait --------------------------------------------------------------

// Mated, the engine waits for its partner. Any phrasing of go, of "I sit / I am mated
// too", of cancel, and a move, lets it play at once; requests for pieces, greetings,
// "slow" and chatter are answered (or not) and it goes on waiting.
TEST(VocabularyProcess, ThePartnersWordsThatEndTheMatedWait) {
    initXboardForTests();
    struct Case {
        const char* tell;
        bool ends;
    } cases[] = {
        {"ptell you can move", true},
        {"ptell fast", true},
        {"ptell play", true},
        {"ptell I am forcedly mated (dead). Tell me 'go' to start moving into it.", true},
        {"ptell dead", true},
        {"ptell x", true},
        {"ptell move d5c4", true},
        {"ptell ---q", false},
        {"ptell need n", false},
        {"ptell Hello! I am Sjeng and hope you enjoy playing with me.", false},
        {"ptell slow", false},
        {"ptell You can trade freely.", false},
    };
    std::vector<std::unique_ptr<Engine>> engines;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        engines.push_back(std::make_unique<Engine>());
        Engine& e = *engines.back();
        ASSERT_TRUE(e.start());
        e.send({"variant bughouse", "sd 6", "setboard " + kMatedFen, "go"});
    }
    for (std::size_t i = 0; i < engines.size(); ++i) {
        SCOPED_TRACE(cases[i].tell);
        EXPECT_EQ(linesStarting(engines[i]->upTo(kGo), "tellics ptell"), (Lines{kMated, kGo}));
        EXPECT_EQ(linesStarting(engines[i]->sync(), "move "), Lines{});
        engines[i]->send({cases[i].tell});
    }
    pause(300);
    for (std::size_t i = 0; i < engines.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.tell);
        Engine& e = *engines[i];
        if (!c.ends) {
            EXPECT_EQ(linesStarting(e.sync(), "move "), Lines{});
            e.send({"?"});
        }
        const std::string move = e.nextMove();
        EXPECT_TRUE(legalIn(kMatedFen, move)) << move;
        e.sync();
        EXPECT_EQ(linesStarting(e.seen, "tellics ptell Sorry"), Lines{});
        e.finish();
    }
}

// ---- partnerpieces ----------------------------------------------------------------------

// "partnerpieces on" from the command line or the settings file: a new bughouse game
// expects pieces, so the troubled engine asks its partner to sit, searches again
// without the opponent's expected pieces, finds itself mated, and after the partner's
// "go" and a safe next move tells its partner it is fine again. Without the setting
// (or with "off" after "on") the new game takes the partner as sitting: the mate is
// seen at once and nobody is asked to sit.
TEST(VocabularyProcess, PartnerPiecesMakesNewGamesExpectPieces) {
    initXboardForTests();
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string settings;  // the settings file, "" for none
        bool expectsPieces;
    } cases[] = {
        {"command line", {"-partnerpieces", "on"}, "", true},
        {"settings file", {}, "partnerpieces on\n", true},
        {"settings file, then off", {}, "partnerpieces on\npartnerpieces off\n", false},
        {"default", {}, "", false},
    };
    std::vector<std::unique_ptr<Engine>> engines;
    for (const Case& c : cases) {
        engines.push_back(std::make_unique<Engine>());
        Engine& e = *engines.back();
        EngineProcess::Options options;
        options.directory = makeTemporaryDirectory();
        options.args = c.args;
        if (!c.settings.empty()) writeText(options.directory + "/" + kIni, c.settings);
        ASSERT_TRUE(e.start(options));
        e.send({"variant bughouse", "sd 6", "setboard " + kMatedFen, "go"});
    }
    for (std::size_t i = 0; i < engines.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        Engine& e = *engines[i];
        const Lines tells = linesStarting(e.upTo(kGo), "tellics ptell");
        const Lines expected =
            c.expectsPieces ? Lines{kInTrouble, kMated, kGo} : Lines{kMated, kGo};
        EXPECT_EQ(tells, expected);
        e.send({"ptell go"});
        const std::string first = e.nextMove();
        ASSERT_TRUE(first == "d5c4" || first == "d5e4") << first;
        // The queen has been dropped on the other board's account and the knight steps
        // away: two queens in hand and air for the king.
        e.send({"holding [] [qq]", "c6e7"});
        Lines before;
        e.nextMove(&before);
        EXPECT_EQ(linesStarting(before, "tellics ptell"), c.expectsPieces ? Lines{kOk} : Lines{});
        e.finish();
        std::filesystem::remove_all(e.process.directory());
    }
}

TEST(VocabularyProcess, PartnerPiecesRefusesOtherWords) {
    Engine e;
    ASSERT_TRUE(e.start());
    e.sync();
    e.send({"partnerpieces maybe"});
    EXPECT_EQ(e.sync(), Lines{"Error (partnerpieces): use on or off, not maybe"});
    e.finish();
}

}  // namespace
