// shell_holes.h -- the battle's craters and scorch marks.
//
// Bursts leave decals on the ground for the rest of the battle. The table
// lives with the battle, headless runs included, because placing a decal
// draws from the kit's generator: two machines must make the same draws
// whether or not anything is drawn. The battle interface only paints it.
// The table is made by the battle's load and goes with its end.
#pragma once
#include <cstdint>

class ShellHole {
public:
    static constexpr int kMaxHoles = 2000;
    static constexpr float kSizeScale = 0.21276596f;
    // Textures: plain craters 0 and 1, the blast crater 2, burns 3 and 4.
    static constexpr int kTextures = 5;

    struct Hole {
        float position[3] = {0.0f, 0.0f, 0.0f};
        uint8_t in_use = 0;
        int32_t texture = 0;
        float size = 0.0f;      // the quad's scale on the ground
        float rotation = 0.0f;  // radians about the vertical
    };

    // A decal at the position: with the blast flag a burn (3 or 4) for kind
    // 2 and the blast crater (2) for any other kind, without it a plain
    // crater (0 or 1); each choice between two is one counted kit draw.
    // The slot, or -1 (and no draw) once 2000 have been added.
    int AddHole(const float position[3], int kind, float rotation, float size, bool blast);

    int Count() const { return count_; }
    const Hole& At(int i) const { return holes_[i]; }
    // Different for every table made in the process, so that what a painter
    // keeps of one table is never taken for another's.
    uint32_t Serial() const { return serial_; }

private:
    static uint32_t next_serial_;
    uint32_t serial_ = ++next_serial_;
    Hole holes_[kMaxHoles];
    int32_t count_ = 0;
    int32_t next_free_ = 0;
};

