// The console's input ring widened for UCI: the lines already waiting (one wrapped
// around the end of the narrow ring, one half stored) come out whole and in order, and
// a line far longer than an xboard line is kept.
#include <gtest/gtest.h>

#include <string>

#include "protocol/console.h"

namespace {

int accept(const std::string& bytes) { return inputAcceptBytes(bytes.data(), int(bytes.size())); }

std::string take() {
    static char line[kMaxWideLineChars + 2];
    return inputTakeLine(line) == 1 ? std::string(line) : std::string("<none>");
}

TEST(UciInput, WidenedRingKeepsTheWaitingLinesAndTakesLongOnes) {
    inputResetForTests();
    const std::string first(300, 'a'), second(100, 'b'), wrapped(150, 'c'), wide(5000, 'd');
    ASSERT_EQ(accept(first + "\n" + second + "\n"), 402);
    EXPECT_EQ(take(), first);
    // The third line runs past the end of the 512 bytes; the fourth is half stored.
    ASSERT_EQ(accept(wrapped + "\ngo dep"), 157);
    // The narrow ring takes 251 more bytes (512 less the 261 stored) and is full.
    EXPECT_EQ(accept(wide), 251);
    inputResetForTests();

    ASSERT_EQ(accept(first + "\n" + second + "\n"), 402);
    EXPECT_EQ(take(), first);
    ASSERT_EQ(accept(wrapped + "\ngo dep"), 157);
    widenInputLines();
    ASSERT_EQ(accept("th 3\n" + wide + "\n"), int(5 + wide.size() + 1));
    EXPECT_EQ(take(), second);
    EXPECT_EQ(take(), wrapped);
    EXPECT_EQ(take(), "go depth 3");
    EXPECT_EQ(take(), wide);
    EXPECT_EQ(inputLinesWaiting(), 0);
    inputResetForTests();  // the narrow ring again for the other tests
}

}  // namespace
