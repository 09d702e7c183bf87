// dividers.h -- hedges, walls and fences: long low walls along a smooth
// curve over the terrain.
//
// A divider comes from one world-file chunk: control points, a height, a
// width and a texture. It builds a box-section strip along the open B-spline
// through the points, standing on the ground at every ring, cut into
// segments about as long as the wall's cross-section (two sides and the
// top), so the texture keeps its proportions: v runs up one face (0-0.45),
// over the top (0.45-0.55) and down the other (0.55-1), u along a segment.
// The wall lies to one side of the curve (its left, seen along the curve
// from above). Each segment is a collideable that line queries stop at.
//
// Geometry and collision come from the file alone, in single precision
// through the kit's spline and the height field, headless or not: line of
// fire depends on them. Every divider is on one process-wide list, newest
// first, until ClearDividers.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "util/refptr.h"
#include "util/texture.h"
#include "world/collideable.h"
#include "world/lines.h"
#include "world/registry.h"

class DividerClass;
class EnvFileStream;

class DividerSegment : public Collideable {
public:
    static constexpr int kMaxIndices = 30;

    // A member of its divider's collider (see DividerClass).
    DividerSegment() : Collideable(collide::kDivider, Listing::Member) {}

    // The segment's own triangles (a line that misses its sphere is not
    // tested further); a hidden segment is never hit.
    bool FindAgainstLine(const KitV3d* start, const KitV3d* end) override;
    bool TestAgainstLine(const KitV3d* start, const KitV3d* end) override;
    // The sphere round the segment's eight vertices.
    void UpdateBounds() override;

    DividerClass* divider = nullptr;
    uint8_t hidden = 0;
    uint8_t start_cap = 0;
    uint8_t end_cap = 0;
    std::array<uint16_t, kMaxIndices> indices{};  // into the divider's vertices
    int index_count = 0;                          // 18, 24 or 30
    int index = -1;                               // k

private:
    bool Line(const KitV3d* start, const KitV3d* end, bool record);
};

struct DividerVertex {
    float x, y, z;
    float nx, ny, nz;  // not unit length: side normals are the width long, the top one the height
    float u, v;
};

class DividerClass : public Renderable, public Updateable {
public:
    static constexpr uint32_t kTextureFlags = 64;    // with its "_MIP" levels
    static constexpr int kMaxSegments = 65536 / 8;  // every vertex a 16-bit index

    // Empty, at the head of the divider list.
    DividerClass();
    ~DividerClass() override;

    // Reads a divider chunk's payload (not its end marker) and builds the
    // wall. False only when the bytes do not fit: a negative count, more than
    // 256 points (said on the debug output) or a short read. A shape that
    // cannot be built is left unbuilt (see Build) and the read still succeeds.
    bool Read(EnvFileStream* stream);
    // The payload as Read takes it.
    void Write(std::vector<uint8_t>* out) const;

    // Builds the segments along the curve. A shape it cannot build (a size
    // or point that is not a finite number, 2 x height + width not above 0,
    // more segments than 16-bit indices reach) is refused with a line on the
    // debug output: false, and no segments. A curve shorter than half a
    // cross-section builds 0 segments: nothing drawn, nothing hit.
    bool Build(const PointPicker& points, float height, float width, const char* texture_name);
    // The visible segments' index lists, each with its cap, back to back.
    void RebuildIndices();
    bool Built() const { return built_; }

    void Render() override;
    void Update(float) override {}

    int SegmentCount() const { return n_; }
    DividerSegment& Segment(int k) { return segments_[size_t(k)]; }
    const std::vector<DividerVertex>& Vertices() const { return vertices_; }
    const std::vector<KitV3d>& CollisionPositions() const { return positions_; }
    const std::vector<uint16_t>& Indices() const { return packed_; }
    const PointPicker& Points() const { return points_; }
    float Height() const { return height_; }
    float Width() const { return width_; }
    const std::string& TextureName() const { return texture_name_; }
    HG_Util::Texture* Texture() const { return texture_.Get(); }
    int32_t Id() const { return id_; }

    // The divider list, newest first.
    static DividerClass* First();
    DividerClass* Next() const { return next_; }

private:
    // The segments' place in the collider list, taken when the divider is
    // made: it asks them, the last segment first as their own places would,
    // when the query's segment comes within the wall's box (no segment can
    // record a hit outside it).
    class Walls final : public Collideable {
    public:
        explicit Walls(DividerClass* d) : Collideable(collide::kDivider), divider_(d) {}
        bool FindAgainstLine(const KitV3d* start, const KitV3d* end) override;
        bool TestAgainstLine(const KitV3d* start, const KitV3d* end) override;
        // The box and sphere round every vertex.
        void UpdateBounds() override;

    private:
        bool Near(const KitV3d* start, const KitV3d* end) const;
        DividerClass* divider_;
        KitV3d lo_, hi_;
        bool empty_ = true;
    };

    PointPicker points_;
    float height_ = 0.0f;
    float width_ = 0.0f;
    std::string texture_name_;
    int32_t id_ = 0;
    RefPtr<HG_Util::Texture> texture_;
    DividerClass* next_ = nullptr;
    std::unique_ptr<DividerSegment[]> segments_;
    int n_ = 0;
    std::vector<DividerVertex> vertices_;
    std::vector<KitV3d> positions_;
    std::vector<uint16_t> packed_;
    bool built_ = false;
    Walls walls_{this};
};

// Destroys every divider, newest first.
void ClearDividers();
int DividerCount();
