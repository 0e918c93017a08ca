// Complete games of the engine against itself with the strong search, in both
// variants: every move refereed by the driver's own board (selfplay_driver.cpp).
#include <gtest/gtest.h>

#include "search/selfplay_driver.h"

namespace {

TEST(StrongSelfPlay, CrazyhouseGamesAtAFastClock) { selfPlay(false, {"search strong"}); }
// The strong search sees its mates coming sooner, and sits mated on every move of them.
TEST(StrongSelfPlay, BughouseGamesWithHoldingsFedByTheDriver) {
    selfPlay(true, {"search strong"}, 30);
}

}  // namespace
