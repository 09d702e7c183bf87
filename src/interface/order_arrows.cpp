// order_arrows.cpp -- arrows over the terrain, order paths and fire lines.
#include "interface/order_arrows.h"

#include <cmath>

#include "battle/battle_view.h"
#include "battle/line_of_sight.h"
#include "platform/gfx/surface.h"
#include "platform/kit/engine.h"
#include "platform/mathf.h"
#include "world/environment.h"
#include "world/math_helpers.h"

// Turns segments of orders into textured strips on the ground. An OrderPath takes record indexes
// from the arrow table according to its kind, and LayArrow gives each record its ends and texture
// and rebuilds its vertices. Render later gathers the records into one batch per blending. Paths
// hold indexes, not pointers, and the table ignores indexes that are out of range or not in use,
// so a full table needs no special handling in the paths. The table must exist before a path
// builds or updates arrows.
ArrowGraphicsClass* g_arrow_graphics = nullptr;
OrderPathPool* g_order_path_pool = nullptr;

namespace {

struct TextureFile {
    const char* name;
    unsigned flags;
};
// The target marker's alpha comes from its mask file.
constexpr TextureFile kTextureFiles[kArrowTextureCount] = {
    {"ArrowTextureBlue.bmp", 2},   {"ArrowTextureRed.bmp", 2},   {"ArrowTextureYellow.bmp", 2},
    {"ArrowTextureGreen.bmp", 2},  {"ArrowTextureLtGreen.bmp", 2}, {"ArrowTextureOrange.bmp", 2},
    {"ArrowTextureBlack.bmp", 2},  {"ArrowTextureGrey.bmp", 2},  {"Arti_Target.bmp", 6},
};

// The fire line's pieces from the unit out: green, light green, yellow,
// orange, black.
constexpr int32_t kFireTextures[OrderPath::kFireSegments] = {kArrowGreen, kArrowLightGreen, kArrowYellow,
                                                             kArrowOrange, kArrowBlack};
// Obstruction thresholds of the fire line, and the grid's step in world units.
constexpr int kThresholds[4] = {200, 500, 750, 1000};
// Turns the distances of the line-of-sight trace into world units: 12 steps become 30 units.
constexpr float kGridStep = 2.5f;

// 7.5 degrees. Four such steps to each side of the middle make 30 degrees a side, 60 in all.
constexpr float kArcStep = 7.5f * 0.017453292f;  // radians between the arc's points
// The strip runs 5 units along z, and kTargetHalfWidth makes it 5 units wide, so the target comes
// out square.
constexpr float kTargetHalf = 2.5f;               // the support target's half-size on z

ArrowGraphicsClass& Arrows() { return *g_arrow_graphics; }

int32_t MoveTexture(int kind) {
    switch (kind) {
        case kPathAssault: return kArrowRed;
        case kPathMarch: return kArrowOrange;
        case kPathCaution: return kArrowYellow;
        default: return kArrowBlue;  // deployment
    }
}

// Rebuild must come last: it reads both ends, and the texture decides the strip's width. Index
// kArrows, from a full table, passes through all four calls without effect.
void LayArrow(int index, const KitV3d& from, const KitV3d& to, int32_t texture) {
    ArrowGraphicsClass& a = Arrows();
    a.SetStart(index, from);
    a.SetEnd(index, to);
    a.SetTexture(index, texture);
    a.Rebuild(index);
}

}  // namespace

// ---- the arrow table ---------------------------------------------------------

ArrowGraphicsClass::ArrowGraphicsClass() : Renderable(kPriority, "ArrowGfx") {
    const gfx::Surface* surfaces[kArrowTextureCount] = {};
    for (int i = 0; i < kArrowTextureCount; ++i) {
        textures_[i] = HG_Util::Texture::Load(kTextureFiles[i].name, kTextureFiles[i].flags);
        // A texture that fails to load leaves its surface null; Render skips arrows whose tile is
        // not present.
        if (textures_[i]) surfaces[i] = textures_[i]->GetSurface();
    }
    atlas_ = MakeSurfaceAtlas(surfaces, kArrowTextureCount, tiles_);
    for (Arrow& a : arrows_) {
        // Two triangles fill each gap between neighbouring cross-sections, joining row A (0 to 8)
        // to row B (9 to 17). The first gap gives 0, 9, 10 and 0, 10, 1; eight gaps give the 48
        // indices.
        for (int i = 0; i < kSections - 1; ++i) {
            uint16_t* t = &a.indices[6 * i];
            t[0] = uint16_t(i), t[1] = uint16_t(i + kSections), t[2] = uint16_t(i + kSections + 1);
            t[3] = uint16_t(i), t[4] = uint16_t(i + kSections + 1), t[5] = uint16_t(i + 1);
        }
        for (int i = 0; i < kVertices; ++i) {
            OverlayVertex& v = a.vertices[i];
            // The texture runs once along the arrow, in eighths from 0 to 1. Rebuild changes
            // positions alone, so these coordinates and the indices are set just once.
            v = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, float(i % kSections) * 0.125f, i < kSections ? 0.0f : 1.0f};
        }
    }
}

ArrowGraphicsClass::~ArrowGraphicsClass() {
    if (g_arrow_graphics == this) g_arrow_graphics = nullptr;
}

// The scan takes the lowest free index, and records are drawn in index order, so arrows taken
// later by one path lie over those it took earlier. The fire line relies on this.
int ArrowGraphicsClass::Allocate() {
    for (int i = 0; i < kArrows; ++i) {
        if (arrows_[i].in_use) continue;
        arrows_[i].in_use = 1;
        arrows_[i].visible = 1;
        return i;
    }
    return kArrows;
}

void ArrowGraphicsClass::Free(int index) {
    if (index >= 0 && index < kArrows) arrows_[index].in_use = 0;
}

void ArrowGraphicsClass::FreeAll() {
    for (Arrow& a : arrows_) a.in_use = 0;
}

int ArrowGraphicsClass::InUse() const {
    int n = 0;
    for (const Arrow& a : arrows_) n += a.in_use;
    return n;
}

void ArrowGraphicsClass::SetStart(int index, const KitV3d& point) {
    if (Valid(index)) arrows_[index].start = point;
}

void ArrowGraphicsClass::SetEnd(int index, const KitV3d& point) {
    if (Valid(index)) arrows_[index].end = point;
}

void ArrowGraphicsClass::SetTexture(int index, int texture) {
    // A texture out of range leaves the old one in place, which keeps Render's lookup in tiles_
    // within bounds.
    if (Valid(index) && texture >= 0 && texture < kArrowTextureCount) arrows_[index].texture = texture;
}

void ArrowGraphicsClass::SetAdditive(int index, bool additive) {
    if (Valid(index)) arrows_[index].additive = additive ? 1 : 0;
}

void ArrowGraphicsClass::Rebuild(int index) {
    if (!Valid(index)) return;
    Arrow& a = arrows_[index];
    const float dx = a.end.x - a.start.x, dz = a.end.z - a.start.z;
    // The length is measured on the ground plane, so a purely vertical arrow counts as empty. Its
    // old vertices stay, but Render passes over it.
    const float length = std::sqrt(dx * dx + dz * dz);
    // An arrow with no length on the ground has no direction to lay it by.
    a.empty = length > 0.0f ? 0 : 1;
    if (a.empty) return;
    const float nx = dx / length, nz = dz / length;
    const float step = length * 0.125f;
    const float half = a.texture == kArrowTarget ? kTargetHalfWidth : kHalfWidth;
    const float wx = nx * half, wz = nz * half;
    for (int i = 0; i < kSections; ++i) {
        const float along = float(i) * step;
        // Height is interpolated between the ends before the terrain lookup gets the point. From
        // (0, 0, 0) to (16, 0, 0) the nine centres lie 2 units apart, at x = 0, 2 and so on to 16.
        KitV3d centre{a.start.x + nx * along, a.start.y + (a.end.y - a.start.y) * (along / length),
                      a.start.z + nz * along};
        GetTerrainHeight(&centre);
        OverlayVertex& left = a.vertices[i];
        OverlayVertex& right = a.vertices[i + kSections];
        // The offset is the direction turned a quarter on the ground. For an arrow along +x of
        // half-width 0.625, left lies at z - 0.625 and right at z + 0.625. Both edges take the
        // centre's height, so the strip is level across its width.
        left.x = centre.x + wz, left.y = centre.y, left.z = centre.z - wx;
        right.x = centre.x - wz, right.y = centre.y, right.z = centre.z + wx;
    }
}

void ArrowGraphicsClass::Render() {
    gfx::Device* dev = kit::EngineDevice();
    if (dev && atlas_) {
        // In record order within each blending: those laid over the ground
        // first, then those added to it.
        OverlayPass pass(dev);
        pass.SetIdentityWorld();
        pass.SetTexture(atlas_.get());
        for (bool additive : {false, true}) {
            batch_vertices_.clear();
            batch_indices_.clear();
            for (const Arrow& a : arrows_) {
                const AtlasTile& tile = tiles_[a.texture];
                if (!a.in_use || !a.visible || a.empty || (a.additive != 0) != additive || !tile.present) continue;
                // Each arrow's indices count from its own first vertex and must be shifted to its
                // place in the batch. At most 32 arrows of 18 vertices make 576, well within 16
                // bits.
                const uint16_t base = uint16_t(batch_vertices_.size());
                // Taken by copy: the record must keep its 0 to 1 coordinates, or the next frame
                // would squeeze them into the atlas tile a second time.
                for (OverlayVertex v : a.vertices) {
                    v.u = tile.u0 + (tile.u1 - tile.u0) * v.u;
                    v.v = tile.v0 + (tile.v1 - tile.v0) * v.v;
                    batch_vertices_.push_back(v);
                }
                for (uint16_t i : a.indices) batch_indices_.push_back(uint16_t(base + i));
            }
            if (batch_vertices_.empty()) continue;
            pass.SetAdditive(additive);
            pass.DrawTriangles(batch_vertices_.data(), uint32_t(batch_vertices_.size()), batch_indices_.data(),
                               uint32_t(batch_indices_.size()));
        }
    }
    // Done after drawing, so the records appear once more before they go; it also happens when
    // there is no device or atlas.
    if (clear_flag_) {
        FreeAll();
        clear_flag_ = 0;
    }
}

// ---- order paths -------------------------------------------------------------

OrderPath::OrderPath() {
    // -1 marks an empty slot; the table ignores it like any other index out of range.
    for (int32_t& a : arrows) a = -1;
}

void OrderPath::BuildArrows() {
    ArrowGraphicsClass& table = Arrows();
    // The index is stored even when the table was full and returned kArrows. A slot's position
    // tells which piece it is, so the count must match the pieces wanted, not the records
    // obtained. Blending is set each time because a reused record keeps its last one.
    auto take = [&](bool additive) {
        const int index = table.Allocate();
        table.SetAdditive(index, additive);
        if (arrow_count < kMaxArrows) arrows[arrow_count++] = index;
        return index;
    };
    // Laid over the ground, not added to it: black must show.
    if (refused) {
        for (int i = 0; i < kRefusedPieces; ++i) take(false);
        LayRefusedLine();
        return;
    }
    switch (kind) {
        case kPathAssault:
        case kPathMarch:
        case kPathCaution:
        case kPathDeploy:
            // One blending for the moves, whatever the record drew before.
            LayArrow(take(true), start, end, MoveTexture(kind));
            break;
        case kPathSmoke: LayArrow(take(false), start, end, kArrowGrey); break;
        case kPathSupport: {
            const int index = take(false);
            LayArrow(index, {end.x, end.y, end.z - kTargetHalf}, {end.x, end.y, end.z + kTargetHalf}, kArrowTarget);
            break;
        }
        case kPathDefend:
            for (int k = 0; k < 8; ++k) take(false);
            LayArc();
            break;
        case kPathFire:
            // The last piece first: the green one is drawn over the others.
            segment_count = SegmentFireLine();
            for (int i = segment_count - 1; i >= 0; --i) take(false);
            LayFireLine();
            break;
        default: break;
    }
}

void OrderPath::UpdateArrows(float seconds) {
    // Zero time leaves the arrows as they lie. A path without arrows has nothing to move, and the
    // single-arrow cases below rely on slot 0 being filled.
    if (seconds == 0.0f || arrow_count == 0) return;
    if (refused) {
        LayRefusedLine();
        return;
    }
    switch (kind) {
        case kPathFire:
            // The count returned is not needed here: the arrows were taken when the path was
            // built, and just the cut points change.
            SegmentFireLine();
            LayFireLine();
            break;
        case kPathDefend: LayArc(); break;
        case kPathSupport:
            LayArrow(arrows[0], {end.x, end.y, end.z - kTargetHalf}, {end.x, end.y, end.z + kTargetHalf}, kArrowTarget);
            break;
        case kPathSmoke: LayArrow(arrows[0], start, end, kArrowGrey); break;
        default: LayArrow(arrows[0], start, end, MoveTexture(kind)); break;
    }
}

void OrderPath::SetRefused(bool refused_now) {
    if ((refused != 0) == refused_now) return;
    refused = refused_now ? 1 : 0;
    if (arrow_count == 0) return;
    // The two looks need different numbers of arrows, such as one for a move and seven for
    // stripes, so they can't be relaid in place. Freeing first lets the new look reuse the same
    // records.
    FreeArrows();
    BuildArrows();
}

void OrderPath::FreeArrows() {
    for (int i = 0; i < arrow_count; ++i) {
        // The table may already be gone at shutdown; the slots are emptied all the same.
        if (g_arrow_graphics) g_arrow_graphics->Free(arrows[i]);
        arrows[i] = -1;
    }
    arrow_count = 0;
}

void OrderPath::LayRefusedLine() {
    const KitV3d d = end - start;
    for (int i = 0; i < arrow_count && i < kRefusedPieces; ++i) {
        // Each stripe covers a seventh of the line: on a line of 70 units the third runs from 20
        // to 30. Even stripes are red, odd ones black.
        const KitV3d from = start + d * (float(i) / float(kRefusedPieces));
        const KitV3d to = start + d * (float(i + 1) / float(kRefusedPieces));
        LayArrow(arrows[i], from, to, i % 2 ? kArrowBlack : kArrowRed);
    }
}

// Piece i runs from the previous piece's end (the start for the first) to
// its own; the arrows were taken last piece first.
void OrderPath::LayFireLine() {
    for (int i = 0; i < arrow_count && i < kFireSegments; ++i) {
        // Undoes the reversed order of taking: with five arrows, slot 0 holds piece 4, the black
        // one, and slot 4 holds piece 0, the green one.
        const int piece = arrow_count - 1 - i;
        LayArrow(arrows[i], piece == 0 ? start : segment_points[piece - 1], segment_points[piece], kFireTextures[piece]);
    }
}

void OrderPath::LayArc() {
    // LayDefendArc reads eight slots, so a path with fewer is left alone.
    if (arrow_count >= 8) LayDefendArc(start, end - start, arrows);
}

void LayDefendArc(const KitV3d& centre, const KitV3d& radius_vector, const int32_t arrows[8]) {
    // Each turn adds one arrow on either side of the middle, pointing outwards. Turn 0 covers 0 to
    // 7.5 degrees and turn 3 covers 22.5 to 30; each arrow starts where the one before it on its
    // side ended.
    for (int k = 0; k < 4; ++k) {
        KitV3d a, b, c, d;
        RotateVectorY(&a, &radius_vector, float(k) * kArcStep);
        RotateVectorY(&b, &radius_vector, -float(k) * kArcStep);
        RotateVectorY(&c, &radius_vector, float(k + 1) * kArcStep);
        RotateVectorY(&d, &radius_vector, -float(k + 1) * kArcStep);
        LayArrow(arrows[2 * k], centre + a, centre + c, kArrowBlue);
        LayArrow(arrows[2 * k + 1], centre + b, centre + d, kArrowBlue);
    }
}

int OrderPath::SegmentFireLine() {
    // A weapon that fires indirectly shows its reach instead of the view.
    const team* t = unit ? battle_view().Team(unit->team) : nullptr;
    int least = 0, reach = 0;
    if (t && shown_support_range(*t, &least, &reach)) {
        IndirectFireLinePoints(start, end, float(least), float(reach), segment_points);
        return kFireSegments;
    }
    // Where the obstruction along the line of sight reaches each threshold.
    float reached[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const float from[3] = {start.x, start.y, start.z}, to[3] = {end.x, end.y, end.z};
    const int stance = unit ? unit->anim.stance : 2;
    bool blocked = false;
    battle_view().Read([&] {
        blocked = !trace_line_of_sight(from, to, stance, 2, &reached[0], &reached[1], &reached[2], &reached[3],
                                       kThresholds[0], kThresholds[1], kThresholds[2], kThresholds[3]);
    });
    // A threshold that was not reached stays 0, which FireLinePoints reads as "not reached".
    for (float& r : reached) r *= kGridStep;
    FireLinePoints(start, end, reached, blocked, segment_points);
    return kFireSegments;
}

void IndirectFireLinePoints(const KitV3d& start, const KitV3d& end, float least, float reach, KitV3d out[5]) {
    const KitV3d d = end - start;
    const float length = kit::Length(d);
    // With every end at the start, a piece that is not set below has no length, and Rebuild marks
    // its arrow empty.
    for (int i = 0; i < OrderPath::kFireSegments; ++i) out[i] = start;
    if (length == 0.0f) return;
    if (least > length) {
        out[4] = end;  // too close: all black
    } else if (reach > length) {
        out[3] = out[4] = end;  // within reach: all orange
    } else {
        // With a reach of 40 on a line of 100, orange covers the first 40 units and black the
        // other 60.
        out[3] = start + d * (reach / length);
        out[4] = end;
    }
}

void FireLinePoints(const KitV3d& start, const KitV3d& end, const float reached_in[4], bool blocked, KitV3d out[5]) {
    const KitV3d d = end - start;
    const float length = kit::Length(d);
    for (int i = 0; i < OrderPath::kFireSegments; ++i) out[i] = start;
    if (length == 0.0f) return;
    float reached[4] = {reached_in[0], reached_in[1], reached_in[2], reached_in[3]};
    int last = -1;
    for (int i = 0; i < 4; ++i)
        if (reached[i] != 0.0f) last = i;
    // Gaps below the highest threshold reached are filled so the marks don't fall back to zero.
    // Unblocked {0, 0, 30, 0} becomes {1, 1, 30, 0}: one unit of green, no light green, yellow to
    // 30, and orange for the rest. A blocked line with its last mark set skips this and is handled
    // further down.
    if (last > 0 && (!blocked || last <= 2)) {
        for (int i = 0; i < last; ++i)
            if (reached[i] == 0.0f) reached[i] = i == 0 ? 1.0f : reached[i - 1];
    }
    // The pieces never run past the target.
    float total = reached[0];
    // Marks are distances from the start, and total follows how far the pieces have got. On a line
    // of 50, {30, 60, 0, 0} is cut to {30, 50, 0, 0}.
    if (total > length) {
        reached[0] -= total - length;
        total = length;
    }
    for (int i = 1; i < 4; ++i) {
        if (reached[i] == 0.0f) continue;
        total += reached[i] - reached[i - 1];
        if (total > length) {
            reached[i] -= total - length;
            total = length;
        }
    }
    if (total == 0.0f) {
        // Nothing in the way: the whole line is green.
        for (int i = 0; i < OrderPath::kFireSegments; ++i) out[i] = end;
        return;
    }
    // On a blocked line, an early mark that was not reached takes the next one's distance, so
    // green runs up to the first obstruction. {0, 0, 50, 80} becomes {50, 50, 50, 80}: green to
    // 50, orange to 80, then black.
    for (int n = blocked ? 1 : 2; n >= 0; --n)
        if (reached[n] == 0.0f && reached[n + 1] != 0.0f) reached[n] = reached[n + 1];
    float mark = reached[0];
    // Nothing but the cut itself was recorded: with {0, 0, 0, 40} green runs to 40 and black
    // covers the rest.
    if (blocked && reached[0] == 0.0f) mark = reached[3];
    out[0] = start + d * (mark / length);
    for (int i = 1; i < 4; ++i) {
        // A mark beyond the last one gives the piece a length. An equal mark, or a missing one on
        // a blocked line, gives it none. A missing one on a clear line lets the piece run to the
        // target, so the later colours vanish.
        if (reached[i] - mark > 0.0f) {
            out[i] = out[i - 1] + d * ((reached[i] - mark) / length);
            mark = reached[i];
        } else if (reached[i] != 0.0f || blocked) {
            out[i] = out[i - 1];
        } else {
            out[i] = end;
        }
    }
    out[4] = end;
}

// ---- the pool ----------------------------------------------------------------

OrderPath* OrderPathPool::Allocate(const soldier* unit, int kind) {
    // in_use_ must match the number of paths flagged in use; Allocate and Free change the two
    // together.
    if (in_use_ >= kPaths) return nullptr;
    for (OrderPath& p : paths_) {
        if (p.in_use) continue;
        // Without a unit the start keeps the value from the path's last use, and the end is set to
        // match it.
        if (unit) p.start = {unit->position[0], unit->position[1], unit->position[2]};
        // A fresh segment has no length until its end is set.
        p.end = p.start;
        p.unit = unit;
        p.kind = kind;
        p.arrow_count = 0;
        p.segment_count = 0;
        p.refused = 0;
        p.in_use = 1;
        ++in_use_;
        return &p;
    }
    return nullptr;
}

void OrderPathPool::Free(OrderPath* path) {
    // A null path or one already free is ignored, so freeing twice can't lower the count twice.
    if (!path || !path->in_use) return;
    path->FreeArrows();
    path->in_use = 0;
    --in_use_;
}
