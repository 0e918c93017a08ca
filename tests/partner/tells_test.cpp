// Partner tells through the "ptell" command: the flags each tell sets, the replies,
// the help texts byte for byte, case-insensitivity, and when tells are ignored.
#include <gtest/gtest.h>

#include <string>

#include "partner/partner.h"
#include "protocol/protocol.h"
#include "search/search.h"
#include "support.h"

namespace {

std::string run(const std::string& line) {
    testing::internal::CaptureStdout();
    handleCommand(line.c_str());
    return testing::internal::GetCapturedStdout();
}

class Tells : public ::testing::Test {
   protected:
    void SetUp() override {
        initEngineForTests();
        analyzeMode = xboardMode = partnerSet = 0;
        run("variant bughouse");
        stopSearch = moveNow = 0;
        pondering = 0;
    }
};

TEST_F(Tells, HelpTextsByteForByte) {
    struct {
        const char* tell;
        const char* reply;
    } cases[] = {
        {"ptell help",
         "tellics ptell I understand the following commands:  sitting/frozen, sit, go/move, flag "
         "and abort. Also If you tell me a move then I'll play it. Tell me help <the command> "
         "for help on that command.\n"},
        {"ptell help sitting",
         "tellics ptell if you tell me that you are sitting I know that no stuff comes for me or "
         "my opponent. \n"},
        {"ptell HELP Frozen",
         "tellics ptell if you tell me that you are sitting I know that no stuff comes for me or "
         "my opponent. \n"},
        {"ptell help sit", "tellics ptell sit means to sit, go means to stop sitting. \n"},
        {"ptell help go", "tellics ptell sit means to sit, go means to stop sitting. \n"},
        {"ptell help flag",
         "tellics ptell Use flag to tell me to flag my opponent (I usally have autoflag on, but "
         "sometimes I forget).\n"},
        {"ptell help abort",
         "tellics ptell Use abort to make me offer or accept an abort request\n"},
        {"ptell help move", "tellics ptell Sorry I don't have help on move\n"},
        {"ptell help intro",
         "tellics ptell Hi.  Thanks for being my partner.  Tell me \"help\" for the commands I "
         "understand and please visit https://marrowick.example.org/\n"},
    };
    for (auto& c : cases) EXPECT_EQ(run(c.tell), c.reply) << c.tell;
    EXPECT_EQ(partnerSet, 1);  // any tell makes the partner known
}

TEST_F(Tells, StateTellsAndTheirFlags) {
    EXPECT_EQ(partnerSitting, 1);  // a new game expects no pieces
    EXPECT_EQ(run("ptell cancel"), "");
    EXPECT_EQ(partnerSitting, 0);

    EXPECT_EQ(run("ptell SIT"), "tellics ptell sitting\n");
    EXPECT_EQ(engineSitting, 1);
    requestStop();  // sitting in its own move search, the engine is not stopped
    EXPECT_EQ(stopSearch, 0);

    sitAnnounced = 1;
    EXPECT_EQ(run("ptell Sitting"), "");
    EXPECT_EQ(partnerSitting, 1);
    EXPECT_EQ(engineSitting, 0);
    EXPECT_EQ(sitAnnounced, 0);

    run("ptell sit");
    EXPECT_EQ(run("ptell frozen"), "");
    EXPECT_EQ(engineSitting, 0);

    run("ptell sit");
    EXPECT_EQ(run("ptell go"), "");
    EXPECT_EQ(partnerSaidGo, 1);
    EXPECT_EQ(engineSitting, 0);
    EXPECT_EQ(stopSearch, 1);

    EXPECT_EQ(run("ptell flag"), "tellics flag\n");
    EXPECT_EQ(run("ptell abort"), "tellics abort\n");
    for (const char* hi : {"hi", "Hello", "HIYA", "hi!"})
        EXPECT_EQ(run(std::string("ptell ") + hi), "tellics ptell hi!\n") << hi;
}

TEST_F(Tells, MoveTellEndsSittingAndMakesTheEngineMove) {
    run("ptell sit");
    sitAnnounced = 1;
    for (const char* move : {"e4", "N@f3", "g1f3"}) {
        stopSearch = moveNow = 0;
        partnerMove = kNoMove;
        EXPECT_EQ(run(std::string("ptell ") + move), "") << move;
        EXPECT_TRUE(isMove(partnerMove)) << move;
        EXPECT_EQ(moveNow, 1);
        EXPECT_EQ(stopSearch, 1);
        EXPECT_EQ(engineSitting, 0);
        EXPECT_EQ(sitAnnounced, 0);
    }
    char text[8];
    moveToText(partnerMove, text);
    EXPECT_STREQ(text, "g1f3");
}

TEST_F(Tells, TellsWithoutMeaning) {
    EXPECT_EQ(run("ptell dance now"), "tellics ptell Sorry , I didn't understand dance now\n");
    EXPECT_EQ(run("ptell blorp"), "tellics ptell Sorry , I didn't understand blorp \n");
    // Never an apology for an apology or an acknowledgement.
    EXPECT_EQ(run("ptell Sorry, I didn't understand you"), "");
    EXPECT_EQ(run("ptell OK, fine"), "");
    EXPECT_EQ(run("ptell xxOK,yy"), "");
}

TEST_F(Tells, IgnoredInARunningCrazyhouseGame) {
    run("variant crazyhouse");
    partnerMove = kNoMove;
    moveNow = 0;
    EXPECT_EQ(run("ptell e4"), "");
    EXPECT_FALSE(isMove(partnerMove));
    EXPECT_EQ(moveNow, 0);
    EXPECT_EQ(run("ptell dance"), "");
    EXPECT_EQ(run("ptell sit"), "");
    EXPECT_EQ(engineSitting, 0);
    EXPECT_EQ(run("ptell help go"), "tellics ptell sit means to sit, go means to stop sitting. \n");
    // Without a running game the partner is heard again.
    run("result 1-0");
    EXPECT_EQ(run("ptell hi"), "tellics ptell hi!\n");
}

}  // namespace
