// The "hash" command's table allocation and the messages it prints.
#include <gtest/gtest.h>

#include <string>

#include "protocol/protocol.h"
#include "protocol/xboard_fixture.h"
#include "search/search.h"

namespace {

// The text is the return value, so the status of f goes out through result.
std::string captured(int (*f)(std::uint32_t), std::uint32_t arg, int* result) {
    testing::internal::CaptureStdout();
    *result = f(arg);
    return testing::internal::GetCapturedStdout();
}

TEST(AllocateTables, SizesAndMessages) {
    initXboardForTests();
    const Board& b = gameBoard;
    int r;
    EXPECT_EQ(captured(allocateTables, 16777216, &r),
              "Created 16777216 byte transposition table and 4194304 byte learn table.\n\n");
    EXPECT_EQ(r, 0);
    // 16777216 bytes over 524288 entries is 32 bytes for each.
    EXPECT_EQ(ttEntries, 524288u);
    // 20 MiB is rounded down to 16 MiB, so the entry count stays the same.
    EXPECT_EQ(captured(allocateTables, 20u * 1048576, &r),
              "Created 16777216 byte transposition table and 4194304 byte learn table.\n\n");
    EXPECT_EQ(ttEntries, 524288u);
    EXPECT_EQ(captured(allocateTables, 8u * 1048576, &r),
              "The transposition table size must be > 16777216 bytes\n");
    EXPECT_EQ(r, -1);
    // A refused size does not keep the previous table: the pointer is null until an allocation
    // succeeds.
    EXPECT_EQ(transpositionTable[0], nullptr);
    EXPECT_EQ(ttProbe(b), nullptr);  // no table: nothing found, nothing stored
    ttStore(b, 8, kNoMove, 0, -100, 100);
    // The tables are global, so a working one is left for later tests.
    captured(allocateTables, 16777216, &r);
    EXPECT_EQ(r, 0);
}

}  // namespace
