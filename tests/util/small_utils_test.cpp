// random_permutation, the version text and the error box.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "platform/rand.h"
#include "util/error_box.h"
#include "util/random_draws.h"
#include "util/small_utils.h"

namespace {

TEST(RandomPermutation, OfOneIsZeroAfterOneDraw) {
    platform::crt_srand(7);
    platform::Lcg expected(7);
    // Only 0 is possible for a count of one, yet a draw is still spent; skipping it would shift
    // every later number of the sequence.
    expected.Next();
    int* p = random_permutation(1);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(platform::CrtGenerator().State(), expected.State());
}

TEST(RandomPermutation, OfFiveHundredHoldsEveryIndexOnce) {
    platform::crt_srand(12345);
    int* p = random_permutation(kPermutationMax);
    std::vector<int> v(p, p + kPermutationMax);
    // Sorted, a permutation is exactly 0, 1, 2 and so on; a repeated or missing index would break
    // the run.
    std::sort(v.begin(), v.end());
    std::vector<int> all(kPermutationMax);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(v, all);
}

TEST(RandomPermutation, FollowsTheLockstepGeneratorAndCountsEveryDraw) {
    // Seed 1 draws 41, 18467, 6334, 26500, 19169, 15724, 11478...; mod 5 that
    // is 1, 2, 4, 0, then 4 (used, drawn again), 4, 3: seven draws, all in
    // the first counter like every other battle draw.
    seed_random_draws(1);
    int* p = random_permutation(5);
    EXPECT_EQ(std::vector<int>(p, p + 5), (std::vector<int>{1, 2, 4, 0, 3}));
    EXPECT_EQ(g_random_draws.first, 7);
    EXPECT_EQ(g_random_draws.second, 0);
    EXPECT_EQ(g_random_draws.kit, 0);
}

TEST(RandomPermutation, OutOfRangeCountsLeaveTheBufferAndTheGenerator) {
    platform::crt_srand(3);
    int* p = random_permutation(3);
    // Copied, since p points at the buffer that each call hands back, and a later call could
    // overwrite it.
    std::vector<int> before(p, p + 3);
    uint32_t state = platform::CrtGenerator().State();
    EXPECT_EQ(random_permutation(0), p);
    EXPECT_EQ(random_permutation(-4), p);
    EXPECT_EQ(random_permutation(kPermutationMax + 1), p);
    EXPECT_EQ(std::vector<int>(p, p + 3), before);
    EXPECT_EQ(platform::CrtGenerator().State(), state);
}

TEST(VersionText, IsBuiltFromTheStringTable) {
    // The text has to be built before VersionText is read; its first words match string-table
    // entry 1.
    BuildVersionText();
    EXPECT_EQ(VersionText(), "Hedgerow Version 1.01");
}

TEST(ErrorBox, ShowsTheTextAndEmptiesTheSharedBuffer) {
    FormatErrorText("Cannot open %s (%d).", "data\\base\\a_very_long_name.txt", 3);
    EXPECT_STREQ(g_error_text, "Cannot open data\\base\\a_very_long_name.txt (3).");
    testing::internal::CaptureStderr();
    // The argument is the shared buffer itself, so the message has to be shown before the buffer
    // is emptied; the two checks below cover both halves.
    ShowErrorMessage(g_error_text);  // HEDGEROW_NO_DIALOGS=1 in the suite
    std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_EQ(shown, "Hedgerow Application Error: Cannot open data\\base\\a_very_long_name.txt (3).\n");
    EXPECT_STREQ(g_error_text, "");
    std::string huge(5000, 'x');
    // The 5000 characters are cut to kErrorTextSize - 1, which leaves the last byte for the
    // terminating zero.
    FormatErrorText("%s", huge.c_str());  // bounded
    EXPECT_EQ(std::string(g_error_text).size(), kErrorTextSize - 1);
}

}  // namespace
