// The match runner's reading of engine features and engine names (no process started).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/match/engine.h"

namespace {

TEST(MatchFeatures, AnswersEveryFeatureAndKeepsTheOnesTheRefereeHonours) {
    EngineProcess e;
    // One line carries several features, and the replies keep their order. The quoted name must
    // survive its spaces as one value, a feature set to 0 is still accepted, and done gets no
    // reply.
    const std::vector<std::string> replies = takeFeatures(
        e,
        "feature setboard=1 usermove=1 myname=\"Some Engine 1.0\" variants=\"normal,bughouse\" "
        "sigterm=0 frobnicate=1 done=0");
    EXPECT_TRUE(e.usermove);
    EXPECT_TRUE(e.setboard);
    EXPECT_FALSE(e.sigterm);
    EXPECT_FALSE(e.san);
    EXPECT_FALSE(e.featuresDone);
    EXPECT_EQ(e.myname, "Some Engine 1.0");
    const std::vector<std::string> expected = {"accepted setboard", "accepted usermove",
                                               "accepted myname",   "accepted variants",
                                               "accepted sigterm",  "rejected frobnicate"};
    EXPECT_EQ(replies, expected);
    EXPECT_TRUE(takeFeatures(e, "feature done=1").empty());
    EXPECT_TRUE(e.featuresDone);
    // Features that arrive after done=1 are still taken and answered.
    EXPECT_EQ(takeFeatures(e, "feature san=1 ping=1"),
              (std::vector<std::string>{"accepted san", "accepted ping"}));
    EXPECT_TRUE(e.san && e.ping);
}

// A known name maps to a fixed label and command, with fairy-stockfish sharing the label fsf. Text
// with an equals sign splits there into label and command, arguments included. Anything else is
// the command itself, labelled by the last path part of its first word, so "/usr/bin/other
// --xboard" becomes "other".
TEST(MatchEngines, KnownNamesCustomCommandsAndBareCommands) {
    struct Case {
        const char* text;
        const char* label;
        const char* command;
    } cases[] = {
        {"marrowick", "marrowick", "/x/marrowick"},
        {"sjeng", "sjeng", "/usr/games/sjeng"},
        {"fsf", "fsf", "/usr/games/fairy-stockfish"},
        {"fairy-stockfish", "fsf", "/usr/games/fairy-stockfish"},
        {"old=/opt/mw/marrowick -hash 64", "old", "/opt/mw/marrowick -hash 64"},
        {"/usr/bin/other --xboard", "other", "/usr/bin/other --xboard"},
    };
    for (const Case& c : cases) {
        // The second argument is the path that the plain name marrowick resolves to; the other
        // entries must come out without it.
        const EngineEntry s = parseEngineEntry(c.text, "/x/marrowick");
        EXPECT_EQ(s.label, c.label) << c.text;
        EXPECT_EQ(s.command, c.command) << c.text;
    }
}

}  // namespace
