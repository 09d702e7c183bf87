// world_plan.h -- everything a world file holds, before it is encoded.
//
// The world generator fills a plan; Encode writes it chunk by chunk through
// the game's own record definitions, in the order the reader needs (header
// first so the version governs the land textures, land before the dividers
// and trees that stand on it).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "world/world_format.h"

namespace worldgen {

struct StoredTexture {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> pixels;  // 5-6-5, rows from the patch's low-z edge
};

struct Divider {
    wld::DividerRecord head;
    std::vector<wld::DividerPointRecord> points;
};

struct Plan {
    int patches = 2;        // patches a side (worlds are square)
    int32_t version = 2;    // 1: land textures in line; others: on demand
    // Height points: (18 patches + 1) a side, 10 units apart, row by row.
    std::vector<float> heights;
    // Element grid: 72 cells of 2.5 units a patch, 4 bytes each.
    int grid = 0;
    std::vector<uint8_t> cells;
    // One land texture per patch, three levels each (level 0 largest).
    std::vector<std::vector<StoredTexture>> textures;
    wld::SettingsRecord settings;
    wld::LightsHeaderRecord lights_head;
    std::vector<wld::LightRecord> lights;  // 64
    std::vector<Divider> dividers;
    std::vector<wld::TreeRecord> trees;
    std::vector<wld::PlacedObjectRecord> buildings;
    std::vector<wld::PlacedObjectRecord> static_objects;

    int HeightPoints() const { return patches * wld::kPatchCells + 1; }
    float Height(int i, int j) const { return heights[size_t(j) * size_t(HeightPoints()) + size_t(i)]; }
};

// Where the encoder put the chunks a fixture may want to change.
struct Layout {
    size_t land = 0;            // the land chunk's type word
    size_t first_patch = 0;     // the first patch's column word
    size_t texture_block = 0;   // the land texture block's count word
    size_t grid = 0;            // the element grid chunk
    size_t buildings = 0;       // the buildings chunk
    size_t end = 0;             // the end chunk
};

// The triangles of a patch level sampled every `step` height cells, wound
// counter-clockwise seen from above and split along the diagonal the height
// field uses, so that level 0 is the height field itself. Every level keeps
// all the border's points, so neighbours at different levels meet without
// a crack.
void PatchMesh(const Plan& plan, int column, int row, int step, std::vector<wld::StoredVertex>* vertices,
               std::vector<uint16_t>* indices);

std::vector<uint8_t> Encode(const Plan& plan, Layout* layout = nullptr);

}  // namespace worldgen
