// small_utils.cpp -- random_permutation, PlaceOnSpline and the version text.
#include "util/small_utils.h"

#include "platform/kit/spline.h"
#include "platform/msgbox.h"
#include "platform/stringtable.h"
#include "util/random_draws.h"

namespace {

// Keeps one permutation buffer and one version string at file scope, each filled by its builder
// and handed out without a copy; PlaceOnSpline keeps no state.
int g_permutation[kPermutationMax];
std::string g_version_text;

constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 1;

}  // namespace

int* random_permutation(int n) {
    if (n > kPermutationMax) {
        platform::DebugPrintf("random_permutation() - %d entries asked, the buffer holds %d.\n", n,
                              kPermutationMax);
        return g_permutation;
    }
    if (n <= 0) return g_permutation;
    bool used[kPermutationMax] = {};
    for (int i = 0; i < n; ++i) {
        int pick;
        do {
            // For n = 3, draws of 4, 7, 2 and 3 give 1, 1 again, 2 and 0: the order 1 2 0 costs
            // four draws, so the draw count varies.
            pick = counted_rand(DrawCounter::First) % n;
        } while (used[pick]);
        used[pick] = true;
        g_permutation[i] = pick;
    }
    // The next successful call overwrites this order.
    return g_permutation;
}

int PlaceOnSpline(kit::Matrix* matrix, const kit::Spline* spline, float position) {
    if (!matrix || !spline) return 0;
    *matrix = spline->FindMatrix(position, {0.0f, 1.0f, 0.0f});
    return 1;
}

void BuildVersionText() {
    const char* name = platform::StringResource(1);
    g_version_text = std::string(name ? name : "") + " " + std::to_string(kVersionMajor) + ".0" +
                     std::to_string(kVersionMinor);
}

// Empty until BuildVersionText has run.
const std::string& VersionText() { return g_version_text; }
