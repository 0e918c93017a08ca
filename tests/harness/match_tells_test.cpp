// The match runner's reading of partner tells: which tell a "Sorry" answer is about.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/match/match.h"

namespace {

TEST(MatchSorry, NamesTheTellTheAnswerQuotesNotJustTheLastOne) {
    const std::vector<std::string> together = {"---n", "Mate in 3, give him no more pieces.",
                                               "You can trade freely."};
    struct Case {
        std::vector<std::string> recent;
        const char* answer;
        const char* about;
    } cases[] = {
        // Two tells arrived at once; the answer quotes the first words of the older one.
        {together, "Sorry , I didn't understand Mate in", "Mate in 3, give him no more pieces."},
        // The quote is matched without regard to case.
        {together, "Sorry , I didn't understand mate IN", "Mate in 3, give him no more pieces."},
        // No quote, or a quote no tell begins with: the newest tell.
        {together, "Sorry, but I don't understand that command.", "You can trade freely."},
        {together, "Sorry , I didn't understand", "You can trade freely."},
        // The newest of two tells with the same opening.
        {{"Mate in 3, x", "Mate in 2, y", "ok"},
         "Sorry , I didn't understand Mate in",
         "Mate in 2, y"},
        {{}, "Sorry , I didn't understand Hi.", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(sorryContext(c.recent, c.answer), c.about) << c.answer;
}

}  // namespace
