// scenery_kit.cpp -- the spoked wheel the mill and the cart share.
#include "hgcontent/scenery_kit.h"

#include <algorithm>
#include <vector>

namespace models_gen::scenery_kit {

// Draws one number for each board and each spoke, even when `broken` is 0, so damage never shifts
// the sequence for what comes after. Leaves `m` placed on the hub and mapped to the wood; the
// caller must set its own place and texture rectangle again.
void AddWheel(MeshBuilder& m, const Xf& at, const Wheel& w, Random& rnd) {
    constexpr int kBoards = 16;
    const float half = w.r * hgm::sin(Pi() / kBoards) + 0.01f;  // a hair over, so the boards meet
    // The boards are flat, so the middle of the outer face lies at r * cos(pi / 16), inside r:
    // 0.765 for the cart's 0.78.
    const float rc = w.r * hgm::cos(Pi() / kBoards), depth = std::max(0.06f, 0.1f * w.r);
    const float rim_half = w.paddles ? 0.1f : w.width * 0.5f, spoke = 0.025f + 0.016f * w.r;
    const float hub = 0.12f + 0.05f * w.r;
    std::vector<float> rims{0.0f};
    if (w.paddles) rims = {-w.width * 0.5f, w.width * 0.5f};
    auto turn = [&](float degrees) { m.Place(Then({Euler(degrees, 0, 0), {}}, at)); };
    for (int i = 0; i < kBoards; ++i) {
        if (rnd() < w.broken) continue;
        turn(360.0f * (float(i) + 0.5f) / kBoards);
        m.SetUv(w.rim);
        for (float x : rims) m.Box({x - rim_half, rc - depth, -half}, {x + rim_half, rc, half});
        if (w.paddles) {
            m.SetUv(w.wood);
            m.Box({-w.width * 0.5f, rc - depth, half - 0.1f}, {w.width * 0.5f, rc + 0.15f * w.r, half});
        }
    }
    m.SetUv(w.wood);
    for (int i = 0; i < w.spokes; ++i) {
        if (rnd() < w.broken * 0.5f) continue;
        turn(360.0f * float(i) / float(w.spokes));
        for (float x : rims) m.Box({x - spoke, hub * 0.8f, -spoke}, {x + spoke, rc - depth, spoke});
    }
    const float len = w.width + 0.2f;
    // Turns the prism's y axis onto x and starts it half a length back, so the hub is centred on
    // the wheel.
    m.Place(Then({Euler(0, 0, -90), {-len * 0.5f, 0, 0}}, at));
    m.Prism(8, 0.0f, hub, hub, len, hub, hub, true, Weights::One(0), Weights::One(0));
}

}  // namespace models_gen::scenery_kit
