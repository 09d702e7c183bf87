// skirt.cpp -- the world skirt's pieces and drawing.
#include "world/skirt.h"

#include <algorithm>

#include "platform/gfx/device.h"
#include "platform/kit/clump.h"
#include "world/environment.h"
#include "world/land_system.h"
#include "world/model_link.h"
#include "world/tick_priorities.h"
#include "world/world_format.h"

// Draws a fixed set of scenery meshes centred on the map, then a hedge generated along the map's
// border. The constructor reads the models and their textures once. Each visible frame, Render
// places the meshes with one world matrix and then calls FollowLand, which compares the current
// land with the key of its last build and regenerates the hedge only when they differ. The hedge's
// vertices are already in world coordinates, so it is drawn under the identity matrix. The hidden
// flag is kept by the environment, and while it is set the hedge is not brought up to date either.
const char* const SkirtClass::kModels[kPieces] = {
    "models\\World\\world_skirt1.dff", "models\\World\\world_skirt2.dff", "models\\World\\world_skirt3.dff",
    "models\\World\\world_skirt4.dff"};
// Matched to kModels by index.
const char* const SkirtClass::kTextures[kPieces] = {"Textures\\skirt_grass.bmp", "skirt_h.bmp", "skirt_h.bmp",
                                                    "skirt_h.bmp"};

SkirtClass::SkirtClass() : Renderable(kRenderSkirt, "Skirt") {
    for (int i = 0; i < kPieces; ++i) {
        kit::Clump* clump = WorldModels().ReadModel(kModels[i]);
        if (!clump) continue;
        pieces_[i] = MakeStaticMesh(clump);
        // The clump is only the source for the mesh and goes away at once, so the mesh must not
        // refer back to it.
        clump->Destroy();
        textures_[i] = HG_Util::Texture::Load(kTextures[i], kTextureFlags);
    }
    // Gives the whole apron a single normal along the models' up axis, before Placement turns it,
    // so directional light shades it evenly.
    if (pieces_[0]) pieces_[0]->SetNormals({0.0f, 0.0f, 1.0f});
    // The flag is not part of this object, so a value left from earlier would otherwise carry
    // over.
    SetEnvironmentSkirtHidden(false);
}

SkirtClass::~SkirtClass() = default;

namespace {

constexpr uint32_t kBorderFvf = gfx::fvf::kXyz | gfx::fvf::kNormal | gfx::fvf::Tex(1);
constexpr unsigned kHedgeTextureFlags = 64;  // with its "_MIP" levels, as the dividers load it
constexpr float kBorderSegment = 3.3f;       // about the hedge's cross-section: the texture keeps its shape
constexpr float kBorderFoot = -3.0f;         // below the apron

float TerrainAt(float x, float z) {
    KitV3d p{x, 0.0f, z};
    GetTerrainHeight(&p);
    return p.y;
}

}  // namespace

void SkirtClass::FollowLand() {
    LandSystemClass* land = EnvironmentLand();
    // Without a land both sizes are 0, which skips the height samples below and leaves the border
    // empty.
    const float sx = land ? float(land->PatchesX()) * wld::kPatchSize : 0.0f;
    const float sz = land ? float(land->PatchesZ()) * wld::kPatchSize : 0.0f;
    // The key is the two sizes and eight heights, taken at ninths of the width and alternating
    // between the far and the near z edge: for a width of 90, at x = 10, 20 and so on to 80.
    // Whether to rebuild is decided from these numbers alone.
    std::vector<float> key{sx, sz};
    for (int i = 0; i < 8 && sx > 0.0f && sz > 0.0f; ++i)
        key.push_back(TerrainAt(sx * float(i + 1) / 9.0f, i % 2 ? 0.05f : sz - 0.05f));
    // Exact comparison works because an unchanged land yields the same values again. The stored
    // key starts out empty and a new one has at least two entries, so the first call always gets
    // past this.
    if (key == border_key_) return;
    border_key_ = key;
    border_.clear();
    border_indices_.clear();
    if (sx <= 0.0f || sz <= 0.0f) return;
    // Each side from corner to corner and on past it by the thickness, so
    // the corners close. Along a side, "in" is towards the map.
    struct Side {
        float x0, z0, dx, dz, out_x, out_z, length;
    };
    const float t = kBorderThickness;
    // Each row is a start point, a direction along the edge, the outward direction and the length.
    // With a thickness of 2 and a width of 100, the first side runs from x = -2 to 102, so it
    // overlaps the sides it meets at both corners.
    const Side sides[4] = {{-t, 0.0f, 1.0f, 0.0f, 0.0f, -1.0f, sx + 2.0f * t},
                           {sx, -t, 0.0f, 1.0f, 1.0f, 0.0f, sz + 2.0f * t},
                           {sx + t, sz, -1.0f, 0.0f, 0.0f, 1.0f, sx + 2.0f * t},
                           {0.0f, sz + t, 0.0f, -1.0f, -1.0f, 0.0f, sz + 2.0f * t}};
    for (const Side& side : sides) {
        // Rounds down, so segments come out slightly longer than asked: a side of 104 gives 31
        // pieces of about 3.35. The minimum of one keeps a very short side from dividing by zero.
        const int segments = std::max(1, int(side.length / kBorderSegment));
        for (int k = 0; k < segments; ++k) {
            // The end of one segment and the start of the next come from the same formula, so
            // neighbouring pieces meet without a crack.
            const float a = side.length * float(k) / float(segments), b = side.length * float(k + 1) / float(segments);
            // The edge's height under each end, from just inside the map.
            auto edge = [&](float along) {
                const float x = side.x0 + side.dx * along, z = side.z0 + side.dz * along;
                // The sides lie on the edge itself and run past the corners, so the sample point
                // is pulled back inside the map. std::clamp needs its bounds in order, so the map
                // must measure at least 0.1 each way.
                return TerrainAt(std::clamp(x, 0.05f, sx - 0.05f), std::clamp(z, 0.05f, sz - 0.05f));
            };
            const float top_a = edge(a) + kBorderHeight, top_b = edge(b) + kBorderHeight;
            const float ax = side.x0 + side.dx * a, az = side.z0 + side.dz * a;
            const float bx = side.x0 + side.dx * b, bz = side.z0 + side.dz * b;
            const float ox = side.out_x * t, oz = side.out_z * t;
            auto quad = [&](StaticMeshVertex p0, StaticMeshVertex p1, StaticMeshVertex p2, StaticMeshVertex p3) {
                // Indices have 16 bits and each segment adds twelve vertices, so the whole border
                // must stay within 5461 segments or the indices would wrap.
                const uint16_t base = uint16_t(border_.size());
                for (const StaticMeshVertex& v : {p0, p1, p2, p3}) border_.push_back(v);
                // Two triangles for each quad: with base 4 they are 4, 5, 6 and 4, 6, 7.
                for (int i : {0, 1, 2, 0, 2, 3}) border_indices_.push_back(uint16_t(base + i));
            };
            // v as the dividers lay it: up the inner face to 0.45, over the
            // top to 0.55, down the outer face to 1.
            const float inx = -side.out_x, inz = -side.out_z;
            // The three faces share no vertices, because each needs its own normal and texture
            // coordinates. u runs from 0 to 1 over each segment, so the texture repeats once per
            // segment.
            quad({ax, kBorderFoot, az, inx, 0, inz, 0, 0.0f}, {bx, kBorderFoot, bz, inx, 0, inz, 1, 0.0f},
                 {bx, top_b, bz, inx, 0, inz, 1, 0.45f}, {ax, top_a, az, inx, 0, inz, 0, 0.45f});
            quad({ax, top_a, az, 0, 1, 0, 0, 0.45f}, {bx, top_b, bz, 0, 1, 0, 1, 0.45f},
                 {bx + ox, top_b, bz + oz, 0, 1, 0, 1, 0.55f}, {ax + ox, top_a, az + oz, 0, 1, 0, 0, 0.55f});
            quad({ax + ox, top_a, az + oz, side.out_x, 0, side.out_z, 0, 0.55f},
                 {bx + ox, top_b, bz + oz, side.out_x, 0, side.out_z, 1, 0.55f},
                 {bx + ox, kBorderFoot, bz + oz, side.out_x, 0, side.out_z, 1, 1.0f},
                 {ax + ox, kBorderFoot, az + oz, side.out_x, 0, side.out_z, 0, 1.0f});
        }
    }
    // Loaded with the first border that is built and kept afterwards. If loading gives nothing,
    // the next rebuild tries again.
    if (!hedge_) hedge_ = HG_Util::Texture::Load("hedge.bmp", kHedgeTextureFlags);
}

void SkirtClass::Hide() { SetEnvironmentSkirtHidden(true); }
void SkirtClass::Show() { SetEnvironmentSkirtHidden(false); }
bool SkirtClass::IsHidden() const { return EnvironmentSkirtHidden(); }

DeviceMatrix SkirtClass::Placement() {
    DeviceMatrix turn, move, out;
    MakeRotationXMatrix(&turn, 1.5707964f);
    KitV3d centre{0.0f, 0.0f, 0.0f};
    if (LandSystemClass* land = EnvironmentLand())
        centre = {float(land->PatchesX()) * wld::kPatchSize * 0.5f, 0.0f,
                  float(land->PatchesZ()) * wld::kPatchSize * 0.5f};
    MakeTranslationMatrix(&move, &centre);
    // The turn has to come before the move. The other way round, the offset to the map's centre
    // would be turned as well, and its z part would become height.
    MultiplyMatrices(&out, &turn, &move);
    return out;
}

void SkirtClass::Render() {
    gfx::Device* dev = EnvironmentDevice();
    if (!dev || IsHidden()) return;
    BeginCutOutMeshes(dev);
    const gfx::Matrix4 saved = dev->GetTransform(gfx::TransformType::World);
    SetWorldMatrix(dev, Placement());
    for (int i = 0; i < kPieces; ++i) {
        if (!pieces_[i]) continue;
        // The hills share one texture: pieces 3 and 4 draw with piece 2's.
        if (i < 2) dev->SetTexture(0, textures_[i] ? textures_[i]->GetSurface() : nullptr);
        pieces_[i]->DrawGroup(dev, 0);
    }
    EndCutOutMeshes(dev);
    // The border hedge, in the world's own frame, lit as the hedges are.
    FollowLand();
    if (!border_.empty()) {
        dev->SetTexture(0, hedge_ ? hedge_->GetSurface() : nullptr);
        // The meshes may have left another material set, and the border needs a plain white one so
        // that its texture takes only the light's colour.
        SetWhiteMaterial(dev);
        SetIdentityWorld(dev);
        // Neither this filter nor the cull mode is among the states the render pass restores, so
        // both are saved here and put back after the draw.
        const uint32_t mip = dev->GetTextureStageState(0, gfx::StageState::MipFilter);
        dev->SetTextureStageState(0, gfx::StageState::MipFilter, gfx::MipFilter::Linear);
        const uint32_t cull = dev->GetRenderState(gfx::RenderState::CullMode);
        // With culling off the hedge shows from both sides, whatever the winding of its quads.
        dev->SetRenderState(gfx::RenderState::CullMode, gfx::Cull::None);
        dev->DrawIndexedPrimitive(gfx::Primitive::TriangleList, kBorderFvf, border_.data(), uint32_t(border_.size()),
                                  border_indices_.data(), uint32_t(border_indices_.size()));
        dev->SetRenderState(gfx::RenderState::CullMode, cull);
        dev->SetTextureStageState(0, gfx::StageState::MipFilter, mip);
    }
    // Puts back the matrix from before the meshes, whether or not a border was drawn.
    dev->SetTransform(gfx::TransformType::World, saved);
}
