// crater_decals.h -- ShellHoleDecals: the battle's craters on the ground.
//
// Paints the battle's decal table (battle/shell_holes.h) before the 3D
// world: one quad per crater or scorch mark, scaled by its size, turned by
// its rotation, blended over the ground. It owns no decal: the table and
// its random choices are the battle's, so a battle run without any screen
// makes the same draws.
#pragma once
#include <cstdint>

#include "interface/overlay.h"
#include "world/registry.h"
#include "world/tick_priorities.h"

class ShellHoleDecals : public Renderable {
public:
    static constexpr int kPriority = kRenderCraters;

    // Reads the five textures with their masks.
    ShellHoleDecals();
    ~ShellHoleDecals() override;

    // The current battle's table, only while a battle is loaded and holds a decal.
    void Render() override;

private:
    MaskedTextures textures_;
    // The craters laid out, and the table and count they were laid for.
    QuadBatch batch_;
    uint32_t batch_serial_ = 0;
    int batch_count_ = 0;
};

// The one decal painter, from start-up to shutdown (nullptr outside).
extern ShellHoleDecals* g_shell_hole_decals;
