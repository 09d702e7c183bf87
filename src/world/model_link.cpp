// model_link.cpp -- the world's link to the models and the clump scaling.
#include "world/model_link.h"

#include "platform/kit/clump.h"
#include "platform/kit/geometry.h"

namespace {

// Keeps the registered model link, with a base object to fall back on, and resizes a clump's
// geometries to a given diameter.
WorldModelLink g_none;
WorldModelLink* g_model_link = nullptr;

}  // namespace

void SetWorldModelLink(WorldModelLink* link) { g_model_link = link; }

// Returns null when no link is registered, unlike WorldModels, which falls back to g_none.
WorldModelLink* GetWorldModelLink() { return g_model_link; }

WorldModelLink& WorldModels() { return g_model_link ? *g_model_link : g_none; }

void ScaleClumpToSize(kit::Clump* clump, float size) {
    if (!clump) return;
    for (kit::Atomic* a : clump->Atomics()) {
        kit::Geometry* g = a->GetGeometry();
        if (!g || g->NumMorphTargets() == 0) continue;
        const float radius = g->GetMorphTarget(0).bounding_sphere.radius;
        // Keeps the division below from a zero radius, and skips NaN too.
        if (!(radius > 0.0f)) continue;
        const float s = size / (2.0f * radius);
        g->Transform(kit::Scaling({s, s, s}));
    }
}
