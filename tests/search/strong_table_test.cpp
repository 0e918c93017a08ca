// The strong table's size: the clusters a size in MiB gives, a resize that empties the
// table and keeps it where it is already that size, and one without the memory that
// leaves the table as it was, entries and all.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "search/strong/strong.h"
#include "search/strong/table.h"

namespace {

TEST(StrongTableSize, ClustersAreTheLargestPowerOfTwoWithinTheSize) {
    const struct {
        std::int64_t mib;
        std::uint64_t clusters;
    } cases[] = {
        {16, 1u << 18},  {17, 1u << 18},   {31, 1u << 18}, {32, 1u << 19},
        {100, 1u << 20}, {4095, 1u << 25}, {0, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tableClustersFor(c.mib), c.clusters) << c.mib;
        EXPECT_LE(c.clusters * sizeof(StrongCluster), std::uint64_t(c.mib < 1 ? 1 : c.mib) << 20);
    }
}

struct Table {
    StrongTable t{};
    ~Table() { tableRelease(t); }
};

TEST(StrongTableSize, AResizeEmptiesTheTableAndAFailedOneKeepsIt) {
    Table h;
    StrongTable& t = h.t;
    const HashKey key = 0x0123456789ABCDEFull;
    TableHit hit{};
    ASSERT_TRUE(tableResize(t, 1u << 10));
    EXPECT_EQ(t.mask, (1u << 10) - 1);
    EXPECT_EQ(std::uintptr_t(t.clusters) % 64, 0u);  // a probe reads one cache line
    tableNewSearch(t);
    tableStore(t, key, kNoMove, 42, 7, 9, kBoundExact);
    ASSERT_TRUE(tableProbe(t, key, hit));
    // The same size again: the table stays as it is.
    ASSERT_TRUE(tableResize(t, 1u << 10));
    EXPECT_TRUE(tableProbe(t, key, hit));
    // Another size: empty.
    ASSERT_TRUE(tableResize(t, 1u << 12));
    EXPECT_EQ(tableBytes(t), std::int64_t(64) << 12);
    EXPECT_FALSE(tableProbe(t, key, hit));
    tableNewSearch(t);
    tableStore(t, key, kNoMove, 42, 7, 9, kBoundExact);
#ifndef MARROWICK_SANITIZED  // the sanitizers stop the program at a request this large
    // More than any address space: the table keeps its clusters and what they hold.
    EXPECT_FALSE(tableResize(t, std::uint64_t(1) << 52));
    EXPECT_EQ(tableBytes(t), std::int64_t(64) << 12);
    ASSERT_TRUE(tableProbe(t, key, hit));
    EXPECT_EQ(hit.score, 42);
    EXPECT_EQ(hit.depth, 9);
#endif
}

// The setting's size is what the strong search's table takes (the default 16 MiB), and
// the default size is back for the tests after this one.
TEST(StrongTableSize, TheSettingSizesTheSearchTable) {
    EXPECT_EQ(strongTableBytes(), std::int64_t(kDefaultStrongTableMiB) << 20);
    for (int mib : {64, 48, kDefaultStrongTableMiB}) {
        ASSERT_TRUE(setStrongTableMiB(mib));
        EXPECT_EQ(strongTableBytes(), std::int64_t(tableClustersFor(mib) * 64)) << mib;
    }
}

}  // namespace
