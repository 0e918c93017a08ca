// Partner tells through the "ptell" command: the flags each tell sets, the replies,
// the help texts byte for byte, case-insensitivity, and when tells are ignored.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "partner/partner.h"
#include "protocol/protocol.h"
#include "protocol/xboard_fixture.h"
#include "search/gameboard.h"
#include "search/search.h"
#include "search/worker.h"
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
        initXboardForTests();
        control.analyzeMode = xboardMode = partnerSet = 0;
        run("variant bughouse");
        searchWorker().stop = control.moveNow = 0;
        searchWorker().state.pondering = 0;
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
    EXPECT_EQ(bughouseState.partnerSitting, 1);  // a new game expects no pieces
    EXPECT_EQ(run("ptell cancel"), "");
    EXPECT_EQ(bughouseState.partnerSitting, 0);

    EXPECT_EQ(run("ptell SIT"), "tellics ptell sitting\n");
    EXPECT_EQ(bughouseState.engineSitting, 1);
    requestStop();  // sitting in its own move search, the engine is not stopped
    EXPECT_EQ(searchWorker().stop, 0);

    bughouseState.sitAnnounced = 1;
    EXPECT_EQ(run("ptell Sitting"), "");
    EXPECT_EQ(bughouseState.partnerSitting, 1);
    EXPECT_EQ(bughouseState.engineSitting, 0);
    EXPECT_EQ(bughouseState.sitAnnounced, 0);

    run("ptell sit");
    EXPECT_EQ(run("ptell frozen"), "");
    EXPECT_EQ(bughouseState.engineSitting, 0);

    run("ptell sit");
    EXPECT_EQ(run("ptell go"), "");
    EXPECT_EQ(bughouseState.partnerSaidGo, 1);
    EXPECT_EQ(bughouseState.engineSitting, 0);
    EXPECT_EQ(searchWorker().stop, 1);

    EXPECT_EQ(run("ptell flag"), "tellics flag\n");
    EXPECT_EQ(run("ptell abort"), "tellics abort\n");
    for (const char* hi : {"hi", "Hello", "HIYA", "hi!"})
        EXPECT_EQ(run(std::string("ptell ") + hi), "tellics ptell hi!\n") << hi;
}

// The partner's board stands still only on its own word: not by the new-game default, and
// not after "go" (about the engine's move); until "cancel", a hand that grows (a capture
// there), or a new game.
TEST_F(Tells, ThePartnersBoardStandsStillOnItsWord) {
    EXPECT_EQ(bughouseState.partnerSitting, 1);
    EXPECT_EQ(bughouseState.partnerBoardStill, 0);
    const struct {
        const char* line;
        int still;
    } steps[] = {
        {"ptell sitting (I am mated)", 1},
        {"ptell go", 1},
        {"ptell cancel", 0},
        {"ptell I am forcedly mated (dead). Tell me 'go' to start moving into it.", 1},
        {"ptell x", 0},
        {"ptell dead", 1},
        {"holding [] []", 1},
        {"holding [P] []", 0},  // a capture on the partner's board: it moves again
        {"ptell dead", 1},
        {"holding [] []", 1},  // a drop empties a hand: no news of the partner's board
        {"variant bughouse", 0},
    };
    for (const auto& step : steps) {
        run(step.line);
        EXPECT_EQ(bughouseState.partnerBoardStill, step.still) << step.line;
    }
}

TEST_F(Tells, MoveTellEndsSittingAndMakesTheEngineMove) {
    run("ptell sit");
    bughouseState.sitAnnounced = 1;
    for (const char* move : {"e4", "N@f3", "g1f3"}) {
        searchWorker().stop = control.moveNow = 0;
        bughouseState.partnerMove = kNoMove;
        EXPECT_EQ(run(std::string("ptell ") + move), "") << move;
        EXPECT_TRUE(isMove(bughouseState.partnerMove)) << move;
        EXPECT_EQ(control.moveNow, 1);
        EXPECT_EQ(searchWorker().stop, 1);
        EXPECT_EQ(bughouseState.engineSitting, 0);
        EXPECT_EQ(bughouseState.sitAnnounced, 0);
    }
    char text[8];
    EXPECT_TRUE(moveToText(bughouseState.partnerMove, text));
    EXPECT_STREQ(text, "g1f3");
}

// A tell that begins with the word hi, hi!, hello or hiya is answered whatever follows;
// an introduction with the word written otherwise is not (two partners answering each
// other's introductions would never stop), and neither are the peers' greetings.
TEST_F(Tells, GreetingsByTheirFirstWord) {
    const struct {
        const char* tell;
        const char* reply;
    } cases[] = {
        {"ptell hi", "tellics ptell hi!\n"},
        {"ptell hello there", "tellics ptell hi!\n"},
        {"ptell hi partner", "tellics ptell hi!\n"},
        {"ptell HIYA folks, good luck", "tellics ptell hi!\n"},
        {"ptell hi! how are you", "tellics ptell hi!\n"},
        {"ptell   Hello    partner", "tellics ptell hi!\n"},
        {"ptell hey", "tellics ptell hi!\n"},
        {"ptell Hi.  Thanks for being my partner.  Tell me \"help\" for the commands I "
         "understand and please visit https://marrowick.example.org/",
         ""},
        {"ptell Hello! I am Sjeng and hope you enjoy playing with me.", ""},
        {"ptell partner Fairy-Stockfish is an engine. Ask it 'help' for supported commands.", ""},
        {"ptell hello, partner", ""},
        {"ptell hey partner", ""},
        {"ptell hiyaa", "tellics ptell Sorry , I didn't understand hiyaa \n"},
        {"ptell history", "tellics ptell Sorry , I didn't understand history \n"},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.tell), c.reply) << c.tell;
}

TEST_F(Tells, TellsWithoutMeaning) {
    EXPECT_EQ(run("ptell dance now"), "tellics ptell Sorry , I didn't understand dance now\n");
    EXPECT_EQ(run("ptell blorp"), "tellics ptell Sorry , I didn't understand blorp \n");
    // "move" is named in the help's command list but is no command; "move MOVE" is a
    // move tell.
    bughouseState.engineSitting = 1;
    EXPECT_EQ(run("ptell move"), "tellics ptell Sorry , I didn't understand move \n");
    EXPECT_EQ(run("ptell MOVE now"), "tellics ptell Sorry , I didn't understand MOVE now\n");
    EXPECT_EQ(bughouseState.engineSitting, 1);
    EXPECT_EQ(bughouseState.partnerSaidGo, 0);
    EXPECT_EQ(searchWorker().stop, 0);
    EXPECT_EQ(run("ptell move e2e4"), "");
    EXPECT_EQ(bughouseState.engineSitting, 0);
    EXPECT_EQ(control.moveNow, 1);
    // Never an apology for an apology or an acknowledgement.
    EXPECT_EQ(run("ptell Sorry, I didn't understand you"), "");
    EXPECT_EQ(run("ptell OK, fine"), "");
    EXPECT_EQ(run("ptell xxOK,yy"), "");
}

TEST_F(Tells, IgnoredInARunningCrazyhouseGame) {
    run("variant crazyhouse");
    bughouseState.partnerMove = kNoMove;
    control.moveNow = 0;
    EXPECT_EQ(run("ptell e4"), "");
    EXPECT_FALSE(isMove(bughouseState.partnerMove));
    EXPECT_EQ(control.moveNow, 0);
    EXPECT_EQ(run("ptell dance"), "");
    EXPECT_EQ(run("ptell sit"), "");
    EXPECT_EQ(bughouseState.engineSitting, 0);
    EXPECT_EQ(run("ptell help go"), "tellics ptell sit means to sit, go means to stop sitting. \n");
    // Without a running game the partner is heard again.
    run("result 1-0");
    EXPECT_EQ(run("ptell hi"), "tellics ptell hi!\n");
}

// ---- The vocabulary --------------------------------------------------------------------

const char* meaningName(TellMeaning m) {
    switch (m) {
        case TellMeaning::partnerSits:
            return "partnerSits";
        case TellMeaning::partnerMated:
            return "partnerMated";
        case TellMeaning::sit:
            return "sit";
        case TellMeaning::go:
            return "go";
        case TellMeaning::fast:
            return "fast";
        case TellMeaning::slow:
            return "slow";
        case TellMeaning::flag:
            return "flag";
        case TellMeaning::cancel:
            return "cancel";
        case TellMeaning::abort:
            return "abort";
        case TellMeaning::hello:
            return "hello";
        case TellMeaning::greeting:
            return "greeting";
        case TellMeaning::playMove:
            return "playMove";
        case TellMeaning::wanted:
            return "wanted";
        case TellMeaning::refused:
            return "refused";
        case TellMeaning::willSit:
            return "willSit";
        case TellMeaning::acknowledged:
            return "acknowledged";
        case TellMeaning::chatter:
            return "chatter";
    }
    return "?";
}

struct Flags {
    int engineSitting, sitAnnounced, partnerSitting, partnerSaidGo, moveNow, stopSearch;
    bool partnerMoveSet;
    bool operator==(const Flags&) const = default;
};

Flags flagsNow() {
    return {bughouseState.engineSitting,
            bughouseState.sitAnnounced,
            bughouseState.partnerSitting,
            bughouseState.partnerSaidGo,
            control.moveNow,
            searchWorker().stop,
            isMove(bughouseState.partnerMove)};
}

// The state every tell below starts from: the engine sits on its move (announced),
// pieces are expected, nothing else is pending.
void setTheScene() {
    bughouseState.engineSitting = bughouseState.sitAnnounced = 1;
    bughouseState.partnerSitting = bughouseState.partnerSaidGo = control.moveNow =
        searchWorker().stop = bughouseState.askedPartnerToSit = 0;
    bughouseState.partnerMove = kNoMove;
}

// What a tell of each meaning does, from the scene above: the flags after it and the
// reply (a prefix for the acknowledgements, whose text names the piece).
struct Effect {
    Flags flags;
    std::string reply;
    bool replyIsPrefix;
};

Effect effectOf(TellMeaning m) {
    const Flags unchanged{1, 1, 0, 0, 0, 0, false};
    switch (m) {
        case TellMeaning::partnerSits:
            return {{0, 0, 1, 0, 0, 0, false}, "", false};
        case TellMeaning::partnerMated:
            return {{0, 0, 1, 0, 0, 0, false}, "tellics ptell OK, you sit\n", false};
        case TellMeaning::sit:
            return {unchanged, "tellics ptell sitting\n", false};
        case TellMeaning::go:
        case TellMeaning::fast:
            return {{0, 0, 0, 1, 0, 1, false}, "", false};
        case TellMeaning::slow:
            return {unchanged, "tellics ptell OK, normal speed\n", false};
        case TellMeaning::flag:
            return {unchanged, "tellics flag\n", false};
        case TellMeaning::cancel:
            return {{0, 0, 0, 0, 0, 0, false}, "", false};
        case TellMeaning::abort:
            return {unchanged, "tellics abort\n", false};
        case TellMeaning::hello:
            return {unchanged, "tellics ptell hi!\n", false};
        case TellMeaning::playMove:
            return {{0, 0, 0, 0, 1, 1, true}, "", false};
        case TellMeaning::wanted:
        case TellMeaning::refused:
            return {unchanged, "tellics ptell OK, ", true};
        case TellMeaning::willSit:
            return {unchanged, "tellics ptell go\n", false};
        case TellMeaning::greeting:
        case TellMeaning::acknowledged:
        case TellMeaning::chatter:
            return {unchanged, "", false};
    }
    return {unchanged, "?", false};
}

void expectEffect(const std::string& tell, TellMeaning meaning) {
    SCOPED_TRACE(tell + " (" + meaningName(meaning) + ")");
    setTheScene();
    const std::string reply = run("ptell " + tell);
    const Effect want = effectOf(meaning);
    EXPECT_TRUE(flagsNow() == want.flags);
    if (want.replyIsPrefix)
        EXPECT_EQ(reply.rfind(want.reply, 0), 0u) << reply;
    else
        EXPECT_EQ(reply, want.reply);
    EXPECT_EQ(reply.find("Sorry"), std::string::npos) << reply;
}

// Every row's example reaches that row (no row before it takes the tell away), and
// the tell acts as its meaning says, without an apology.
TEST_F(Tells, EveryRowOfTheVocabularyActsByItsMeaning) {
    int count = 0;
    const TellPhrase* rows = tellVocabulary(&count);
    ASSERT_GT(count, 0);
    for (int i = 0; i < count; ++i) {
        const TellPhrase& row = rows[i];
        EXPECT_EQ(findTellPhrase(row.example), &row) << row.example;
        expectEffect(row.example, row.meaning);
        // Any letter case, and blanks before the tell.
        std::string upper = std::string("  ") + row.example;
        for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
        if (row.meaning == TellMeaning::playMove) continue;  // moves are read as written
        EXPECT_EQ(findTellPhrase(upper.c_str()), &row) << upper;
    }
}

// What partners actually say: other engines' greetings, help texts, announcements and
// acknowledgements, human shorthand, and every tell the engine itself sends (so that two
// of its kind never apologise to each other or answer each other for ever).
TEST_F(Tells, PartnersOfEveryKindAreUnderstood) {
    using M = TellMeaning;
    const struct {
        const char* tell;
        M meaning;
    } cases[] = {
        // Sjeng.
        {"Hello! I am Sjeng and hope you enjoy playing with me.", M::greeting},
        {"For help on some commands that I understand, ptell me 'help'", M::chatter},
        {"Greetings.", M::greeting},
        {"Commands that I understand are : sit, go, fast, slow, abort, flag, "
         "+/++/+++/-/--/---{p,n,b,r,q,d,h,trades}, x, dead, formula, help.",
         M::chatter},
        {"I am forcedly mated (dead). Tell me 'go' to start moving into it.", M::partnerMated},
        {"Mate in 5, give him no more pieces.", M::refused},
        {"You can trade freely.", M::wanted},
        {"Ok, I sit next move. Tell me when to go.", M::willSit},
        {"Ok, I'm moving.", M::acknowledged},
        {"Ok, I'm going FAST!", M::acknowledged},
        {"Ok, Queen mates you (ptell me 'x' when it no longer mates you)", M::acknowledged},
        {"Ok, trading is BAD", M::acknowledged},
        {"Flagging...", M::acknowledged},
        {"Requesting abort...", M::acknowledged},
        // Fairy-Stockfish.
        {"partner Fairy-Stockfish is an engine. Ask it 'help' for supported commands.",
         M::greeting},
        {"I listen to the commands help, sit, go, move, fast, slow, dead, x, time, and otim.",
         M::chatter},
        {"Tell 'help sit', etc. for details.", M::chatter},
        {"After receiving 'sit', I stop moving. Also see 'go'.", M::chatter},
        {"I sit, tell me 'go' to continue", M::willSit},
        {"I play fast, tell me 'x' if you are no longer dead.", M::acknowledged},
        {"I play normally again", M::acknowledged},
        {"If you specify a valid move, e.g., 'move e2e4', I will play it.", M::chatter},
        {"move e2e4", M::playMove},
        // Human shorthand.
        {"+n", M::wanted},
        {"++b", M::wanted},
        {"+++q", M::wanted},
        {"-q", M::refused},
        {"--r", M::refused},
        {"---q", M::refused},
        {"need n", M::wanted},
        {"need a knight!", M::wanted},
        {"no q", M::refused},
        {"+trades", M::wanted},
        {"-trades", M::refused},
        {"dead", M::partnerSits},
        {"x", M::cancel},
        {"fast", M::fast},
        {"hurry!", M::fast},
        {"slow", M::slow},
        {"wait", M::sit},
        {"don't move", M::sit},
        {"you can move", M::go},
        {"gl hf", M::chatter},
        {"thx", M::chatter},
        // The engine's own tells.
        {"Hi.  Thanks for being my partner.  Tell me \"help\" for the commands I understand "
         "and please visit https://marrowick.example.org/",
         M::greeting},
        {"sitting", M::partnerSits},
        {"sitting (e2e4). Tell me \"sitting\" if no stuff comes for me or \"go\" to make one "
         "move .",
         M::partnerSits},
        {"sitting (I am mated)", M::partnerSits},
        {"go", M::go},
        {"go (I am ok)", M::go},
        {"sit (I am in trouble)", M::sit},
        {"sit (my opponent is waiting for something)", M::sit},
        {"hi!", M::hello},
        {"OK, you want a knight", M::acknowledged},
        {"OK, no queen for your opponent", M::acknowledged},
        {"OK, trades are fine", M::acknowledged},
        {"OK, normal speed", M::acknowledged},
        {"Sorry , I didn't understand dance now", M::acknowledged},
        {"Sorry I don't have help on move", M::acknowledged},
        {"I understand the following commands:  sitting/frozen, sit, go/move, flag and abort. "
         "Also If you tell me a move then I'll play it. Tell me help <the command> for help "
         "on that command.",
         M::chatter},
        {"if you tell me that you are sitting I know that no stuff comes for me or my "
         "opponent. ",
         M::chatter},
        {"sit means to sit, go means to stop sitting. ", M::chatter},
        {"Use flag to tell me to flag my opponent (I usally have autoflag on, but sometimes I "
         "forget).",
         M::chatter},
        {"Use abort to make me offer or accept an abort request", M::chatter},
    };
    for (const auto& c : cases) {
        const TellPhrase* row = findTellPhrase(c.tell);
        ASSERT_NE(row, nullptr) << c.tell;
        EXPECT_EQ(meaningName(row->meaning), std::string(meaningName(c.meaning))) << c.tell;
        expectEffect(c.tell, c.meaning);
    }
}

// A partner that sits when the engine did not ask it to (Sjeng reads the engine's
// "sitting ..." as "sit") is told to go; one the engine asked to sit is left sitting,
// and so is one whose engine only analyses.
TEST_F(Tells, APartnerThatSitsUnaskedIsToldToGo) {
    const std::string sjeng = "ptell Ok, I sit next move. Tell me when to go.";
    bughouseState.askedPartnerToSit = 0;
    EXPECT_EQ(run(sjeng), "tellics ptell go\n");
    EXPECT_EQ(run("ptell I sit, tell me 'go' to continue"), "tellics ptell go\n");
    bughouseState.askedPartnerToSit = 1;
    EXPECT_EQ(run(sjeng), "");
    bughouseState.askedPartnerToSit = 0;
    control.analyzeMode = 1;
    EXPECT_EQ(run(sjeng), "");
    control.analyzeMode = 0;
    run("force");
    EXPECT_EQ(run(sjeng), "");
}

TEST_F(Tells, AcknowledgementsNameThePiece) {
    const struct {
        const char* tell;
        const char* reply;
    } cases[] = {
        {"ptell +n", "tellics ptell OK, you want a knight\n"},
        {"ptell need B", "tellics ptell OK, you want a bishop\n"},
        {"ptell ---q", "tellics ptell OK, no queen for your opponent\n"},
        {"ptell no rooks", "tellics ptell OK, no rook for your opponent\n"},
        {"ptell -d", "tellics ptell OK, no diagonal piece for your opponent\n"},
        {"ptell You can trade freely.", "tellics ptell OK, trades are fine\n"},
        {"ptell no trades", "tellics ptell OK, no trades\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.tell), c.reply) << c.tell;
}

}  // namespace
