// land_system.cpp -- terrain patches: reading, level of detail, drawing and
// line queries.
#include "world/land_system.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/device.h"
#include "platform/msgbox.h"
#include "world/env_stream.h"
#include "world/environment.h"
#include "world/math_helpers.h"
#include "world/texture_manager.h"
#include "world/tick_priorities.h"
#include "world/world_file.h"

namespace {

// Turns the land chunk into patch meshes, draws those around the camera, and tests lines against
// the ground. Read fills the patches, the height field and the texture table, then sets the
// bounding sphere. Update points window_ at the patches near the camera and picks a level for
// each, and Render draws only what window_ holds, so nothing appears until an Update with non-zero
// seconds has followed Read. Line queries ignore the window and the chosen level: they go through
// the patches with their level 0 meshes. The window's raw pointers lead into patches_, so the two
// must be cleared together.
constexpr uint32_t kTerrainFvf = gfx::fvf::kXyz | gfx::fvf::kNormal | gfx::fvf::Tex(3);

// x / 180 truncated toward zero, for any float.
int PatchIndex(float world) {
    // Both limits are tested before the cast, because converting an out-of-range float to int is
    // undefined; not-a-number fails the first test and gives -1000000. Truncation makes x = -90 (g
    // = -0.5) land in column 0, the same as x = 90.
    const float g = world * (1.0f / wld::kPatchSize);
    if (!(g > -1.0e6f)) return -1000000;
    if (!(g < 1.0e6f)) return 1000000;
    return int(g);
}

}  // namespace

LandSystemClass::LandSystemClass(TextureManager* textures)
    : Collideable(collide::kTerrain),
      Renderable(kRenderTerrain, "LandSystem"),
      Updateable(kTickTerrain, "LandSystem"),
      textures_(textures) {
    detail_ = HG_Util::Texture::Load("detail.bmp", kDetailFlags);
}

LandSystemClass::~LandSystemClass() {
    Reset();
    detail_.Release();
}

// Clears the window along with the patches it points into. Read calls this first and again on
// failure, and the destructor calls it too; the detail texture is kept, since it does not belong
// to the chunk.
void LandSystemClass::Reset() {
    for (auto& row : window_) row.fill(nullptr);
    patches_x_ = patches_z_ = 0;
    patches_.clear();
    patches_.shrink_to_fit();
    heights_.Clear();
    textures_.Free();
}

TerrainPatch* LandSystemClass::Patch(int column, int row) {
    // Patches lie row by row: with 4 columns, column 1 of row 2 is element 2 x 4 + 1 = 9.
    if (column < 0 || row < 0 || column >= patches_x_ || row >= patches_z_) return nullptr;
    return &patches_[size_t(row) * size_t(patches_x_) + size_t(column)];
}

bool LandSystemClass::Read(EnvFileStream* stream) {
    Reset();
    int32_t px = 0, pz = 0;
    bool ok = stream->Read(&px, 4);
    // When the first word is the newer header's mark, the real column count comes after a further
    // kNewerLandSkip bytes, so px is read a second time.
    if (ok && px == wld::kNewerLandHeader) ok = stream->Seek(wld::kNewerLandSkip, SEEK_CUR) && stream->Read(&px, 4);
    ok = ok && stream->Read(&pz, 4) && px >= 0 && pz >= 0 && heights_.Read(stream);
    // Every patch takes at least its head and tail.
    constexpr int kSmallestPatch = wld::RecordSize<wld::PatchHeadRecord>() + wld::RecordSize<wld::PatchTailRecord>();
    // Bounds the patch count by the bytes left before resize allocates for it. The product is
    // taken in 64 bits because two large 32-bit counts would overflow.
    ok = ok && int64_t(px) * pz <= stream->Remaining() / kSmallestPatch;
    if (ok) {
        // Sized once, before any pointer into the vector is taken; growing it later would leave
        // window_ pointing at freed memory.
        patches_.resize(size_t(px) * size_t(pz));
        patches_x_ = px;
        patches_z_ = pz;
        for (TerrainPatch& p : patches_) {
            if (!(ok = ReadPatch(stream, &p))) break;
        }
    }
    // The texture block follows the last patch, so it can be read only when every patch was read
    // whole.
    ok = ok && textures_.Read(stream, WorldVersion());
    if (!ok) Reset();
    else UpdateBounds();
    return ok;
}

// Reads one patch in file order: head, then vertices and indices for each level, then tail. The
// counts are checked before anything is allocated; the caller resets the whole land on false, so a
// half-filled patch is not kept.
bool LandSystemClass::ReadPatch(EnvFileStream* stream, TerrainPatch* p) {
    wld::PatchHeadRecord head;
    if (!wld::ReadRecord(stream, &head)) return false;
    // Starts at the tail's size and adds each level's vertices and 2-byte indices, so a single
    // comparison covers all that is still to be read for this patch.
    int64_t bytes = wld::RecordSize<wld::PatchTailRecord>();
    for (int l = 0; l < wld::kLevels; ++l) {
        if (head.vertex_count[l] < 0 || head.vertex_count[l] > wld::kMaxPatchVertices || head.index_count[l] < 0 ||
            head.index_count[l] > wld::kMaxPatchIndices)
            return false;
        bytes += int64_t(head.vertex_count[l]) * int64_t(sizeof(wld::StoredVertex)) + int64_t(head.index_count[l]) * 2;
    }
    if (bytes > stream->Remaining()) return false;
    p->owner = this;
    p->column = head.column;
    p->row = head.row;
    std::copy(std::begin(head.box), std::end(head.box), p->box);
    const float u0 = float(head.column) * wld::kPatchSize, v0 = float(head.row) * wld::kPatchSize;
    std::vector<wld::StoredVertex> stored;
    for (int l = 0; l < wld::kLevels; ++l) {
        TerrainPatch::Level& level = p->levels[size_t(l)];
        stored.resize(size_t(head.vertex_count[l]));
        level.indices.resize(size_t(head.index_count[l]));
        if (!stream->Read(stored.data(), int64_t(stored.size() * sizeof(wld::StoredVertex))) ||
            !stream->Read(level.indices.data(), int64_t(level.indices.size()) * 2))
            return false;
        // The one range check on indices: binning, line tests and drawing use them to reach into
        // the vertices without checking again.
        for (uint16_t i : level.indices)
            if (i >= stored.size()) return false;
        level.vertices.resize(stored.size());
        for (size_t i = 0; i < stored.size(); ++i) {
            const wld::StoredVertex& s = stored[i];
            // Texture coordinates come from the position within the patch: in column 2, which
            // starts at 360, x = 405 gives u = 45 / 180 = 0.25 and a detail coordinate of 2.5.
            const float u = (s.position[0] - u0) / wld::kPatchSize;
            const float v = (s.position[2] - v0) / wld::kPatchSize;
            level.vertices[i] = {s.position[0], s.position[1], s.position[2], s.normal[0], s.normal[1], s.normal[2],
                                 u, v, 10.0f * u, 10.0f * v, 0.0f, 0.0f};
        }
    }
    wld::PatchTailRecord tail;
    if (!wld::ReadRecord(stream, &tail)) return false;
    std::copy(std::begin(tail.origin), std::end(tail.origin), p->origin);
    p->texture = tail.texture;
    p->visible = 1;
    p->level = 0;
    // The box of level 0 (at most its first 361 vertices); the radius is the
    // box's whole diagonal, which keeps culling and line tests generous.
    const std::vector<TerrainVertex>& v = p->levels[0].vertices;
    // With no vertices the index check has also ruled out indices, so there is nothing to bin. The
    // centre falls back to the middle of the square at height 0, which still gives Update a
    // distance to measure.
    if (v.empty()) {
        p->centre = {u0 + wld::kPatchSize * 0.5f, 0.0f, v0 + wld::kPatchSize * 0.5f};
        p->radius = 0.0f;
        return true;
    }
    KitV3d lo{v[0].x, v[0].y, v[0].z}, hi = lo;
    for (const TerrainVertex& t : v) {
        lo = {std::min(lo.x, t.x), std::min(lo.y, t.y), std::min(lo.z, t.z)};
        hi = {std::max(hi.x, t.x), std::max(hi.y, t.y), std::max(hi.z, t.z)};
    }
    p->centre = (lo + hi) * 0.5f;
    // A flat, full patch gets about 254.6, twice the 127.3 from its centre to a corner.
    p->radius = kit::Length(hi - lo);
    BinTriangles(p);
    return true;
}

// Puts each level 0 triangle in every bin its x/z box overlaps, so a box from 25 to 35 along x
// goes into columns 0 and 1. Needs column, row and the checked level 0 mesh to be in place. The
// bins hold triangle numbers, not index positions.
void LandSystemClass::BinTriangles(TerrainPatch* p) {
    const TerrainPatch::Level& level = p->levels[0];
    const float x0 = float(p->column) * wld::kPatchSize, z0 = float(p->row) * wld::kPatchSize;
    for (size_t t = 0; t + 2 < level.indices.size(); t += 3) {
        const TerrainVertex* v[3] = {&level.vertices[level.indices[t]], &level.vertices[level.indices[t + 1]],
                                     &level.vertices[level.indices[t + 2]]};
        const float lx = std::min({v[0]->x, v[1]->x, v[2]->x}), hx = std::max({v[0]->x, v[1]->x, v[2]->x});
        const float lz = std::min({v[0]->z, v[1]->z, v[2]->z}), hz = std::max({v[0]->z, v[1]->z, v[2]->z});
        const int c0 = BinOf(lx - x0), c1 = BinOf(hx - x0), r0 = BinOf(lz - z0), r1 = BinOf(hz - z0);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) p->bins[size_t(r * TerrainPatch::kBins + c)].push_back(uint16_t(t / 3));
    }
}

int LandSystemClass::BinOf(float offset) {
    // Each bin is 180 / 6 = 30 units wide, so offset 65 falls in bin 2. The far edge, 180, would
    // give 6 and is held to 5. Triangles and lines both go through this clamp, so whatever lies
    // past an edge still meets in the border bins.
    const float b = offset * (float(TerrainPatch::kBins) / wld::kPatchSize);
    if (!(b > 0.0f)) return 0;  // below, or not a number
    return b >= float(TerrainPatch::kBins - 1) ? TerrainPatch::kBins - 1 : int(b);
}

// Centres the sphere on the middle of the world at height 0 and makes it reach the far side of the
// patch sphere that extends furthest; with no patches the radius is 0.
void LandSystemClass::UpdateBounds() {
    const KitV3d centre{float(patches_x_) * wld::kPatchSize * 0.5f, 0.0f,
                        float(patches_z_) * wld::kPatchSize * 0.5f};
    float radius = 0.0f;
    for (const TerrainPatch& p : patches_) radius = std::max(radius, kit::Length(p.centre - centre) + p.radius);
    Root().SetSphere(centre, radius);
}

// Zero seconds leaves the window, the levels and the texture ages as they were.
void LandSystemClass::Update(float seconds) {
    if (seconds == 0.0f || patches_.empty()) return;
    const KitV3d cam = EnvironmentCameraPosition();
    const int c = PatchIndex(cam.x), r = PatchIndex(cam.z);
    for (int i = 0; i < kWindow; ++i) {
        for (int j = 0; j < kWindow; ++j) {
            // The camera's patch sits in slot 9 of 0 to 18. With the camera in column 3, slot 0 is
            // column -6, off the world, and slot 6 is column 0.
            const int64_t col = int64_t(c) - kWindowHalf + j, row = int64_t(r) - kWindowHalf + i;
            TerrainPatch* p = (col >= 0 && row >= 0 && col < patches_x_ && row < patches_z_)
                                  ? &patches_[size_t(row) * size_t(patches_x_) + size_t(col)]
                                  : nullptr;
            // Null is stored too, so a slot that has moved off the world does not keep its earlier
            // patch.
            window_[size_t(i)][size_t(j)] = p;
            if (!p) continue;
            p->origin[0] = float(col) * wld::kPatchSize;
            p->origin[1] = 0.0f;
            p->origin[2] = float(row) * wld::kPatchSize;
            const float d = kit::Length(p->centre - cam);
            // The distance is measured in three dimensions, so a camera high above a patch also
            // lowers its detail: 250 units gives level 1, while exactly 200 still gives level 0.
            p->level = d > kLevel2Distance ? 2 : d > kLevel1Distance ? 1 : 0;
        }
    }
    textures_.Age();
}

void LandSystemClass::Render() {
    gfx::Device* dev = EnvironmentDevice();
    if (!dev || patches_.empty()) return;
    using gfx::RenderState;
    using gfx::StageState;
    // Everything set below is undone by RestoreState at the end, so later drawing does not inherit
    // the clamping, the detail stage or the cull mode.
    const gfx::DeviceState saved = dev->State();
    dev->SetTextureStageState(1, StageState::MipFilter, gfx::MipFilter::Linear);
    SetWhiteMaterial(dev);
    dev->SetTextureStageState(0, StageState::TexCoordIndex, 0u);
    dev->SetTextureStageState(0, StageState::AddressU, gfx::Address::Clamp);
    dev->SetTextureStageState(0, StageState::AddressV, gfx::Address::Clamp);
    if (detail_ && detail_->GetSurface()) {
        dev->SetTextureStageState(1, StageState::TexCoordIndex, 1u);
        // AddSigned adds the two colours and subtracts a half: a detail value of 0.5 leaves the
        // land colour alone, and 0.7 brightens it by 0.2.
        dev->SetTextureStageState(1, StageState::ColorOp, gfx::TextureOp::AddSigned);
        dev->SetTextureStageState(1, StageState::ColorArg1, gfx::TextureArg::Current);
        dev->SetTextureStageState(1, StageState::ColorArg2, gfx::TextureArg::Texture);
        dev->SetTextureStageState(1, StageState::MinFilter, gfx::Filter::Linear);
        dev->SetTextureStageState(1, StageState::MagFilter, gfx::Filter::Linear);
        dev->SetTexture(1, detail_->GetSurface());
    }
    dev->SetRenderState(RenderState::CullMode, gfx::Cull::Clockwise);
    dev->SetTransform(gfx::TransformType::World, gfx::Matrix4::Identity());

    // Cull the window's patches by their spheres, then draw them row by row.
    std::array<TerrainPatch*, kWindow * kWindow> slots{};
    // The three arrays are filled without gaps and share one index, so results[i] below belongs to
    // slots[i].
    std::array<gfx::Vec3, kWindow * kWindow> centres{};
    std::array<float, kWindow * kWindow> radii{};
    uint32_t n = 0;
    for (const auto& row : window_) {
        for (TerrainPatch* p : row) {
            if (!p) continue;
            slots[n] = p;
            centres[n] = {p->centre.x, p->centre.y, p->centre.z};
            radii[n] = p->radius;
            ++n;
        }
    }
    std::array<uint32_t, kWindow * kWindow> results{};
    dev->ComputeSphereVisibility(centres.data(), radii.data(), n, results.data());
    for (uint32_t i = 0; i < n; ++i) {
        TerrainPatch* p = slots[i];
        p->visible = (results[i] & (gfx::clip::kOutsideAny | gfx::clip::kZNotVisible)) ? 0 : 1;
        if (!p->visible) continue;
        const TerrainPatch::Level& level = p->levels[size_t(p->level)];
        // Skipped before GetTexture, so an empty mesh neither loads a texture nor keeps one from
        // ageing.
        if (level.indices.empty()) continue;
        // This call may read the texture from disk, and it resets its age. When it returns null
        // the patch is still drawn, with no land texture.
        TextureRecord* t = textures_.GetTexture(p->texture, p->level);
        dev->SetTexture(0, t ? t->surface.get() : nullptr);
        dev->DrawIndexedPrimitive(gfx::Primitive::TriangleList, kTerrainFvf, level.vertices.data(),
                                  uint32_t(level.vertices.size()), level.indices.data(),
                                  uint32_t(level.indices.size()));
    }
    dev->RestoreState(saved);
}

// Goes from cheap to costly: the patch's sphere, then the square's outline on the ground, then the
// triangles. A hit counts only if LineTriangles reports one.
bool LandSystemClass::LinePatch(const KitV3d* start, const KitV3d* end, TerrainPatch* p, bool record) {
    const float x0 = float(p->column) * wld::kPatchSize, z0 = float(p->row) * wld::kPatchSize;
    const float x1 = x0 + wld::kPatchSize, z1 = z0 + wld::kPatchSize;
    const KitV3d centre{x0 + wld::kPatchSize * 0.5f, 0.0f, z0 + wld::kPatchSize * 0.5f};
    if (!LineSphere(start, end, centre, p->radius * p->radius)) return false;
    // The low edges are left out and the high edges included, so a point at x = 180 belongs to
    // column 0 and not also to column 1.
    auto inside = [&](const KitV3d* q) { return q->x > x0 && q->x <= x1 && q->z > z0 && q->z <= z1; };
    // Counts ends inside plus edges crossed: a line passing through scores 0 + 2, one that leaves
    // scores 1 + 1. Two ends inside make the edge tests needless, and zero means the line misses
    // the square.
    int count = int(inside(start)) + int(inside(end));
    if (count < 2) {
        const KitV3d corners[4] = {{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}};
        for (int e = 0; e < 4; ++e) {
            KitV3d at;
            if (SegmentsCrossXZ(start, end, &corners[e], &corners[(e + 1) % 4], &at)) ++count;
        }
    }
    if (count > 2) platform::DebugOutput("LandSystemClass: FindAgainstLine() - more than 2 intersections.\n");
    if (count == 0) return false;
    const TerrainPatch::Level& level = p->levels[0];
    // The squares the line's ground box covers (with room for rounding at
    // their edges): no triangle outside them can be crossed.
    const float slack = 1.0e-3f + 1.0e-5f * std::max(std::fabs(x1), std::fabs(z1));
    const int c0 = BinOf(std::min(start->x, end->x) - slack - x0), c1 = BinOf(std::max(start->x, end->x) + slack - x0);
    const int r0 = BinOf(std::min(start->z, end->z) - slack - z0), r1 = BinOf(std::max(start->z, end->z) + slack - z0);
    const bool finite =
        std::isfinite(start->x) && std::isfinite(start->z) && std::isfinite(end->x) && std::isfinite(end->z);
    // Bins are used for at most four squares. Offsets 10 to 50 on both axes cover 2 x 2 and
    // qualify; stretching x to 70 makes 3 x 2, and the whole mesh is tested. Non-finite ends also
    // take the whole mesh, as they give no meaningful bin range.
    if (!finite || (c1 - c0 + 1) * (r1 - r0 + 1) > 4)
        return LineTriangles(start, end, level.vertices.data(), int(sizeof(TerrainVertex)), level.indices.data(),
                             int(level.indices.size() / 3), record ? this : nullptr);
    // The working lists are members so that their memory is reused between queries; two queries on
    // the same land system must therefore not overlap.
    std::vector<uint16_t>& near = near_triangles_;
    near.clear();
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const std::vector<uint16_t>& b = p->bins[size_t(r * TerrainPatch::kBins + c)];
            near.insert(near.end(), b.begin(), b.end());
        }
    }
    // A triangle spanning several bins was gathered several times. Sorting brings the copies
    // together for unique and restores the mesh's own order.
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
    std::vector<uint16_t>& indices = near_indices_;
    indices.clear();
    for (uint16_t t : near) {
        const uint16_t* tri = &level.indices[size_t(t) * 3];
        indices.insert(indices.end(), tri, tri + 3);
    }
    return LineTriangles(start, end, level.vertices.data(), int(sizeof(TerrainVertex)), indices.data(),
                         int(near.size()), record ? this : nullptr);
}

// Stops at the first patch in storage order that reports a hit, and passes this object on to be
// recorded.
bool LandSystemClass::FindAgainstLine(const KitV3d* start, const KitV3d* end) {
    for (TerrainPatch& p : patches_)
        if (LinePatch(start, end, &p, true)) return true;
    return false;
}

bool LandSystemClass::TestAgainstLine(const KitV3d* start, const KitV3d* end) {
    for (TerrainPatch& p : patches_)
        if (LinePatch(start, end, &p, false)) return true;
    return false;
}
