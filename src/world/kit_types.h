// kit_types.h -- the 3D kit's vector and matrix as the world's helpers use
// them. Stand-ins until the kit's own types exist: replace these two structs
// with aliases of the kit's (same layout).
#pragma once
#include <cstdint>

struct KitV3d {
    float x, y, z;
};

// The kit's frame matrix: the three axes and the position, each followed by a
// pad word (the first holds the kit's flags).
struct KitMatrix {
    KitV3d right;
    uint32_t flags;
    KitV3d up;
    uint32_t pad1;
    KitV3d at;
    uint32_t pad2;
    KitV3d pos;
    uint32_t pad3;
};
