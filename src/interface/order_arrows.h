// order_arrows.h -- the order arrows draped over the terrain, and the order
// paths that turn a segment of an order into arrows.
//
// ArrowGraphicsClass owns 32 arrow records: each is a strip of 16 triangles
// between two points, its nine cross-sections set on the ground, drawn all
// in one pass at a priority the camera switches (before the 3D world when
// the eye is low, so models cover the arrows; after it when high). The
// OrderPathPool owns 80 paths: a path belongs to a unit and an order kind and
// holds the arrows of one segment: one arrow for moves, smoke and
// deployment, an arc of eight for a defence, a target square for support,
// and for fire a line cut into up to five pieces coloured by how much of
// the view along it is obstructed. An order the battle would refuse is
// drawn in red and black stripes, whatever its kind.
//
// A full table is no error: a record index of 32 or a null path is simply
// not drawn. Nothing here feeds the battle.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "interface/overlay.h"
#include "util/refptr.h"
#include "util/texture.h"
#include "world/kit_types.h"
#include "world/registry.h"
#include "world/tick_priorities.h"

class soldier;

// Arrow textures by index.
enum ArrowTexture : int32_t {
    kArrowBlue = 0, kArrowRed, kArrowYellow, kArrowGreen, kArrowLightGreen, kArrowOrange, kArrowBlack,
    kArrowGrey, kArrowTarget, kArrowTextureCount
};

// Path kinds: the order builder's arrow kinds.
enum OrderPathKind : int32_t {
    kPathAssault = 1, kPathMarch = 2, kPathCaution = 3, kPathFire = 4, kPathDefend = 5, kPathSmoke = 6,
    kPathSupport = 7, kPathDeploy = 8
};

class ArrowGraphicsClass : public Renderable {
public:
    static constexpr int kPriority = kRenderArrowsUnder;
    static constexpr int kArrows = 32;
    static constexpr int kSections = 9;  // cross-sections along an arrow
    static constexpr int kVertices = 2 * kSections;
    static constexpr int kIndices = 48;
    static constexpr float kHalfWidth = 0.625f;
    static constexpr float kTargetHalfWidth = 2.5f;

    struct Arrow {
        OverlayVertex vertices[kVertices];  // row A (v = 0), then row B (v = 1)
        uint16_t indices[kIndices];
        int32_t texture = kArrowBlue;
        KitV3d start, end;
        uint8_t in_use = 0;
        uint8_t visible = 0;
        uint8_t additive = 1;  // a record starts additive
        uint8_t empty = 1;     // no length on the ground: nothing to draw
    };

    // Loads the nine textures.
    ArrowGraphicsClass();
    ~ArrowGraphicsClass() override;

    // The first free record, in use and visible (its blending as it was
    // left); kArrows when all are taken.
    int Allocate();
    // Indexes outside 0..31 are ignored.
    void Free(int index);
    void FreeAll();
    // Only for a record in use; other indexes are ignored.
    void SetStart(int index, const KitV3d& point);
    void SetEnd(int index, const KitV3d& point);
    void SetTexture(int index, int texture);
    void SetAdditive(int index, bool additive);
    // Lays the record's strip over the terrain between its ends.
    void Rebuild(int index);

    // Draws every record in use and visible, in record order, restoring
    // every state it changed; then frees all records when the unit markers
    // asked for it.
    void Render() override;

    // The unit markers' request to free every record after the next draw.
    void RequestClear(int flag) { clear_flag_ = flag; }
    int ClearFlag() const { return clear_flag_; }

    const Arrow& At(int index) const { return arrows_[index]; }
    int InUse() const;

private:
    bool Valid(int index) const { return index >= 0 && index < kArrows && arrows_[index].in_use; }

    Arrow arrows_[kArrows];
    RefPtr<HG_Util::Texture> textures_[kArrowTextureCount];
    // The nine side by side, so that the arrows go in two draws.
    std::unique_ptr<gfx::Surface> atlas_;
    AtlasTile tiles_[kArrowTextureCount];
    std::vector<OverlayVertex> batch_vertices_;
    std::vector<uint16_t> batch_indices_;
    int clear_flag_ = 0;
};

struct OrderPath {
    static constexpr int kMaxArrows = 30;
    static constexpr int kFireSegments = 5;
    // The stripes of a refused order's line, red first and last.
    static constexpr int kRefusedPieces = 7;

    int32_t segment_count = 0;
    KitV3d segment_points[kFireSegments];
    int32_t kind = 0;
    int32_t arrow_count = 0;
    int32_t arrows[kMaxArrows];
    const soldier* unit = nullptr;
    KitV3d start, end;
    uint8_t in_use = 0;
    // An order the builder would refuse: the line striped red and black.
    uint8_t refused = 0;

    OrderPath();
    // Takes the arrows of the path's kind and lays them.
    void BuildArrows();
    // With a non-zero time: moves the path's arrows to its start and end (a
    // fire line cut anew) and lays them again; no arrow is taken or freed.
    void UpdateArrows(float seconds);
    // Sets the refused look; a built path takes its arrows anew when the
    // look changes.
    void SetRefused(bool refused_now);
    // Gives the path's arrows back to the table.
    void FreeArrows();
    // The five ends of the fire line's pieces (thresholds of obstruction
    // 200, 500, 750 and 1000 along the line of sight); returns 5.
    int SegmentFireLine();

private:
    void LayFireLine();
    void LayRefusedLine();
    void LayArc();
};

class OrderPathPool {
public:
    static constexpr int kPaths = 80;

    // The first free path for the unit (its start at the unit's position,
    // its end there too) and kind; nullptr when all 80 are in use.
    OrderPath* Allocate(const soldier* unit, int kind);
    // Frees the path's arrows and the path.
    void Free(OrderPath* path);
    int InUse() const { return in_use_; }

private:
    OrderPath paths_[kPaths];
    int in_use_ = 0;
};

// The ends of the fire line's five pieces from start to end: from the
// distances (world units) at which the obstruction along the line of sight
// reached 200, 500 and 750, and where 1000 or the ground cut it (0 where
// nothing was reached), and whether the line was cut. Pieces with nothing
// to show have no length.
void FireLinePoints(const KitV3d& start, const KitV3d& end, const float reached[4], bool blocked, KitV3d out[5]);
// The same for a weapon that fires indirectly, from its least range and its reach.
void IndirectFireLinePoints(const KitV3d& start, const KitV3d& end, float least, float reach, KitV3d out[5]);

// Eight arrows (each index from the arrow table) on an arc of 60 degrees
// round `centre` through `centre + radius_vector`: the defence's arc.
void LayDefendArc(const KitV3d& centre, const KitV3d& radius_vector, const int32_t arrows[8]);

// The one arrow table and path pool, from start-up to shutdown (nullptr outside).
extern ArrowGraphicsClass* g_arrow_graphics;
extern OrderPathPool* g_order_path_pool;
