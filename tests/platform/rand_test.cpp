// The two generators must give the classic sequence on every machine.
#include <gtest/gtest.h>

#include "platform/rand.h"

TEST(Rand, SeedOneGivesTheKnownSequence) {
    platform::crt_srand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int e : expected) EXPECT_EQ(platform::crt_rand(), e);
}

TEST(Rand, KitGeneratorHasItsOwnState) {
    platform::crt_srand(1);
    platform::RpRandomSeed(1);
    EXPECT_EQ(platform::crt_rand(), 41);
    EXPECT_EQ(platform::RpRandom(), 41u);
    EXPECT_EQ(platform::RpRandom(), 18467u);
    EXPECT_EQ(platform::crt_rand(), 18467);
}
