// Complete games of the engine against itself with the classic search (the driver is
// in selfplay_driver.cpp).
#include <gtest/gtest.h>

#include "search/selfplay_driver.h"

namespace {

TEST(SelfPlay, CrazyhouseGamesAtAFastClock) { selfPlay(false, {}); }
TEST(SelfPlay, BughouseGamesWithHoldingsFedByTheDriver) { selfPlay(true, {}); }

}  // namespace
