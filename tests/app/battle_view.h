// The battlefield as the player's camera shows it: the ground's height at a
// point, and where a point of the world falls on the screen, for the
// program's script tests to aim their clicks through the 3D view.
#pragma once
#include <cmath>

#include "interface/camera.h"
#include "platform/kit/camera.h"
#include "platform/kit/frame.h"
#include "world/environment.h"

namespace battleview {

inline float Ground(float x, float z) {
    KitV3d p{x, 0.0f, z};
    GetTerrainHeight(&p);
    return p.y;
}

// The pixel the point shows at through the battle camera; false behind the
// camera or outside the 3D view above the panel.
inline bool Project(KitV3d p, int* x, int* y) {
    const kit::Matrix& m = BattleCamera().GetRwCamera()->GetFrame()->Modelling();
    const KitV3d v = p - m.pos;
    const float z = kit::Dot(v, m.at);
    if (z <= 0.0f) return false;
    const kit::V2d w = BattleCamera().GetRwCamera()->ViewWindow();
    *x = int(std::lround(1024.0f * 0.5f * (1.0f - kit::Dot(v, m.right) / (z * w.x))));
    *y = int(std::lround(768.0f * 0.5f * (1.0f - kit::Dot(v, m.up) / (z * w.y))));
    return *x >= 0 && *y >= 0 && *x < 1024 && *y < 553;
}

}  // namespace battleview
