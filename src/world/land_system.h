// land_system.h -- the drawn and line-tested terrain.
//
// The world is cut into square patches of 180 x 180 units (18 x 18 height
// cells), each with its own mesh at three levels of detail and one land
// texture per level. Each land update picks the 19 x 19 patches around the
// camera and a level for each by distance; each frame they are culled
// against the view and drawn with their land texture and a tiled detail
// texture, lit by the scene lights. The land system is also the terrain's
// collideable. The height field travels in the same chunk.
//
// Meshes are in world coordinates (the world transform is the identity) and
// their triangles wind counter-clockwise seen from above; they are drawn with
// clockwise faces culled, as the kit draws its models.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "util/refptr.h"
#include "util/texture.h"
#include "world/collideable.h"
#include "world/height_field.h"
#include "world/land_textures.h"
#include "world/registry.h"
#include "world/world_format.h"

class LandSystemClass;

// A drawn vertex: position, normal, land texture coordinates (the texture
// spans the patch once), detail coordinates (ten times across) and a third,
// unused pair.
struct TerrainVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
    float du, dv;
    float u2, v2;
};
static_assert(sizeof(TerrainVertex) == 48);

struct TerrainPatch {
    struct Level {
        std::vector<TerrainVertex> vertices;
        std::vector<uint16_t> indices;  // a triangle list
    };
    // Level 0's triangles by the squares of a 6 x 6 grid over the patch
    // that their ground boxes touch, each list in triangle order: a short
    // line tests only the triangles of the squares it crosses.
    static constexpr int kBins = 6;
    std::array<std::vector<uint16_t>, kBins * kBins> bins;

    LandSystemClass* owner = nullptr;
    int32_t column = 0;
    int32_t row = 0;
    float box[6] = {};
    std::array<Level, wld::kLevels> levels;
    float origin[3] = {};
    int32_t texture = -1;
    uint8_t visible = 0;
    int32_t level = 0;
    float scale = 1.0f;
    KitV3d centre;
    float radius = 0.0f;
};

class LandSystemClass : public Collideable, public Renderable, public Updateable {
public:
    static constexpr int kWindow = 19;
    static constexpr int kWindowHalf = 9;
    static constexpr float kLevel1Distance = 200.0f;
    static constexpr float kLevel2Distance = 400.0f;
    static constexpr unsigned kDetailFlags = 192;  // mip files, stage 1

    // Loads the detail texture "detail.bmp".
    explicit LandSystemClass(TextureManager* textures);
    ~LandSystemClass() override;

    // Resets, then reads the land chunk's payload (not its end marker).
    // False, and reset again, when a count or size does not fit the file or
    // a patch's mesh is out of bounds.
    bool Read(EnvFileStream* stream);
    void Reset();

    bool FindAgainstLine(const KitV3d* start, const KitV3d* end) override;
    bool TestAgainstLine(const KitV3d* start, const KitV3d* end) override;
    void UpdateBounds() override;
    void Update(float seconds) override;
    void Render() override;

    int PatchesX() const { return patches_x_; }
    int PatchesZ() const { return patches_z_; }
    TerrainPatch* Patch(int column, int row);
    // The window slot (column, row) around the camera; nullptr off the world.
    TerrainPatch* WindowSlot(int column, int row) const { return window_[size_t(row)][size_t(column)]; }
    HeightFieldClass& HeightField() { return heights_; }
    LandTextureSet& Textures() { return textures_; }
    HG_Util::Texture* DetailTexture() const { return detail_.Get(); }

private:
    bool ReadPatch(EnvFileStream* stream, TerrainPatch* p);
    static void BinTriangles(TerrainPatch* p);
    // The bin of an offset into the patch along x or z, clamped to the grid.
    static int BinOf(float offset);
    // Line against one patch's square and mesh; records with `record`.
    bool LinePatch(const KitV3d* start, const KitV3d* end, TerrainPatch* p, bool record);

    std::array<std::array<TerrainPatch*, kWindow>, kWindow> window_{};
    std::vector<TerrainPatch> patches_;
    int patches_x_ = 0;
    int patches_z_ = 0;
    LandTextureSet textures_;
    HeightFieldClass heights_;
    RefPtr<HG_Util::Texture> detail_;
    std::vector<uint16_t> near_triangles_, near_indices_;  // a line query's working lists
};
