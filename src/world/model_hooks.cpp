// model_hooks.cpp -- the world's link to the models and the clump scaling.
#include "world/model_hooks.h"

#include "platform/kit/clump.h"
#include "platform/kit/geometry.h"

namespace {

// Holds the registered model hooks, with a default object so that WorldModels can return a
// reference even when none are set, and scales a clump's geometries to a given diameter.
WorldModelHooks g_none;
WorldModelHooks* g_hooks = nullptr;

}  // namespace

void SetWorldModelHooks(WorldModelHooks* hooks) { g_hooks = hooks; }

WorldModelHooks& WorldModels() { return g_hooks ? *g_hooks : g_none; }

void ScaleClumpToSize(kit::Clump* clump, float size) {
    if (!clump) return;
    for (kit::Atomic* a : clump->Atomics()) {
        kit::Geometry* g = a->GetGeometry();
        if (!g || g->NumMorphTargets() == 0) continue;
        const float radius = g->GetMorphTarget(0).bounding_sphere.radius;
        if (!(radius > 0.0f)) continue;
        // Size over present diameter: size 4 on a radius of 1 scales by 2.
        const float s = size / (2.0f * radius);
        g->Transform(kit::Scaling({s, s, s}));
    }
}
