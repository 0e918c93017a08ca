/*
 * Feeds short game texts through a temporary stream to the game-file reader and compares what
 * comes back, either as raw tokens or as the moves of one board. A board is read by repeated calls
 * until "OVER"; the number beside it is 0 when a result ended the game and -1 when the text ran
 * out or broke off first.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "harness/harness.h"

namespace {

// A game file with the given text, read from a temporary file.
class GameFile {
   public:
    explicit GameFile(const std::string& text) {
        file_ = std::tmpfile();
        std::fputs(text.c_str(), file_);
        // Writing leaves the position at the end of the stream, and C requires a reposition before
        // an update stream switches from writing to reading.
        std::rewind(file_);
    }
    ~GameFile() { std::fclose(file_); }
    std::FILE* get() { return file_; }

   private:
    std::FILE* file_;
};

using Reply = std::pair<int, std::string>;

// The replies of nextBoardMove up to the first "OVER".
std::vector<Reply> boardMoves(const std::string& text, char letter = 'A') {
    GameFile f(text);
    std::vector<Reply> replies;
    char out[kGameTokenSize];
    // The bound turns a reader that never says "OVER" into a failed comparison instead of a hang.
    for (int i = 0; i < 1000; ++i) {
        const int r = nextBoardMove(f.get(), letter, out);
        replies.emplace_back(r, out);
        if (replies.back().second == "OVER") break;
    }
    return replies;
}

std::vector<std::string> tokens(const std::string& text) {
    GameFile f(text);
    std::vector<std::string> all;
    char out[kGameTokenSize];
    for (int i = 0; i < 1000; ++i) {
        readGameToken(f.get(), out);
        // An empty token marks the end of the file.
        if (!out[0]) break;
        all.push_back(out);
    }
    return all;
}

// Both boards' moves are interleaved, and the trailing space lets a case append its own ending as
// a separate token.
const std::string kGame = "[Event x]\n1A. e4 {12.3} 1a. e5 1B. d4 1b. d5 2A. Nf3 ";

TEST(GameFileReader, ReturnsTheMovesOfOneBoardInOrder) {
    struct Case {
        const char* name;
        std::string text;
        char letter;
        std::vector<Reply> replies;
    };
    // The letter matches in either case, as 'b' shows. In the asterisk case "* 1A." is read as
    // "*1A.", which is no move number, so e4 is lost and e5 comes first.
    const Case cases[] = {
        {"result", kGame + "1-0\n", 'A', {{0, "e4"}, {0, "e5"}, {0, "Nf3"}, {0, "OVER"}}},
        {"no result", kGame + "\n", 'A', {{0, "e4"}, {0, "e5"}, {0, "Nf3"}, {-1, "OVER"}}},
        {"no line end",
         kGame + "2a. Nc6",
         'A',
         {{0, "e4"}, {0, "e5"}, {0, "Nf3"}, {0, "Nc6"}, {-1, "OVER"}}},
        {"board B", kGame + "0-1\n", 'b', {{0, "d4"}, {0, "d5"}, {0, "OVER"}}},
        {"draw", "1A. e4 1/2-1/2 1a. e5\n", 'A', {{0, "e4"}, {0, "OVER"}}},
        {"plain PGN", "[Event \"x\"]\n1. e4 e5 2. Nf3 *\n", 'A', {{-1, "OVER"}}},
        {"timestamps outside braces",
         "1A. e4 12.3 1a. e5 0-1",
         'A',
         {{0, "e4"}, {0, "e5"}, {0, "OVER"}}},
        {"lone asterisk joins the move number",
         "* 1A. e4 1a. e5 0-1",
         'A',
         {{0, "e5"}, {0, "OVER"}}},
        {"number at the end", "1A. e4 1a.\n", 'A', {{0, "e4"}, {-1, "OVER"}}},
        {"empty file", "", 'A', {{-1, "OVER"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(boardMoves(c.text, c.letter), c.replies) << c.name;
}

// Runs of blanks and line ends inside brackets shrink to one space, and the closing word gets one
// too, hence the trailing space in the expected tokens.
TEST(GameFileReader, TagsAndCommentsAreOneTokenOfTheirWords) {
    EXPECT_EQ(tokens("[Event  \"Blitz game\"]\n{a  b\nc} e4 [x]"),
              (std::vector<std::string>{"[Event \"Blitz game\"] ", "{a b c} ", "e4", "[x] "}));
    EXPECT_EQ(tokens("* e4"), (std::vector<std::string>{"*e4"}));  // joined with the next word
    EXPECT_EQ(tokens("{ } [] {}"), (std::vector<std::string>{"{} ", "[] ", "{} "}));
}

TEST(GameFileReader, UnterminatedCommentEndsTheGameWithAMessage) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(boardMoves("1A. e4 {never closed 1a. e5\n"),
              (std::vector<Reply>{{0, "e4"}, {-1, "OVER"}}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error parsing BGPN file, unterminated {\n");
    // Reading the captured text ended the first capture, so the second call needs its own.
    testing::internal::CaptureStderr();
    EXPECT_EQ(boardMoves("[Event x\n1A. e4"), (std::vector<Reply>{{-1, "OVER"}}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error parsing BGPN file, unterminated [\n");
}

TEST(GameFileReader, OverlongTokensAreCutAndTheirRestDropped) {
    const std::string word(3000, 'w');
    std::string comment = "{";
    for (int i = 0; i < 400; ++i) comment += "word ";
    comment += "end}";
    const std::vector<std::string> t = tokens(word + " " + comment + " [" + word + "] e4");
    // Exactly four tokens shows that the cut-off rest is not handed out as further tokens; the
    // indexing below relies on this count.
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0], std::string(511, 'w'));
    EXPECT_EQ(t[1].size(), 511u);
    EXPECT_EQ(t[1].substr(0, 11), "{word word ");
    // The bracket counts towards the 511 characters, leaving 510 for the word.
    EXPECT_EQ(t[2], "[" + std::string(510, 'w'));
    EXPECT_EQ(t[3], "e4");
    EXPECT_EQ(boardMoves(comment + " 1A. " + word + " 1a. e5 1-0"),
              (std::vector<Reply>{{0, std::string(511, 'w')}, {0, "e5"}, {0, "OVER"}}));
}

}  // namespace
