// collideable.h -- line queries against everything that can be hit.
//
// Picking the ground, dropping points onto the terrain and testing what a
// line of fire meets all ask one question: which registered objects does the
// segment from A to B touch, and where. Every object that can be hit derives
// from Collideable, which links it into one process-wide list (newest first)
// with a type mask. A query walks the list in that order, lets each object
// of a wanted type test the segment its own way, and collects the hits in
// one process-wide list of 500 that the caller reads afterwards; hits past
// the 500th are dropped.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "world/kit_types.h"

class Collideable;

// Type masks of the objects that can be hit.
namespace collide {
inline constexpr int kTerrain = 1;
inline constexpr int kDivider = 2;
inline constexpr int kModel = 8;
inline constexpr int kTree = 16;
inline constexpr int kBuilding = 32;
}  // namespace collide

struct CollisionHit {
    Collideable* owner = nullptr;
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// A node of an object's bounding-sphere tree: the root holds the object's
// bounding sphere; model instances hang one child per collision part.
struct BoundingNode {
    KitV3d centre;
    float radius = 0.0f;
    float radius_squared = 0.0f;
    BoundingNode* next_sibling = nullptr;
    BoundingNode* parent = nullptr;
    BoundingNode* first_child = nullptr;
    const Collideable* tree = nullptr;

    void SetSphere(const KitV3d& c, float r) {
        centre = c;
        radius = r;
        radius_squared = r * r;
    }
};

class Collideable {
public:
    static constexpr int kMaxHits = 500;
    // A member is not in the list itself: the collider that groups it asks
    // it in its place (a wall's segments, a world's trees), so that a query
    // can pass over a whole group at once and still meet the members, and
    // record their hits, in the order their own places would have given.
    enum class Listing { Listed, Member };

    explicit Collideable(int type_mask, Listing listing = Listing::Listed);
    virtual ~Collideable();
    Collideable(const Collideable&) = delete;
    Collideable& operator=(const Collideable&) = delete;

    // Tests the segment and records a hit for each crossing found.
    virtual bool FindAgainstLine(const KitV3d* start, const KitV3d* end) = 0;
    // The same test without recording.
    virtual bool TestAgainstLine(const KitV3d* start, const KitV3d* end) = 0;
    // Whether two bounding-sphere trees overlap: the roots, then down to a
    // pair of overlapping leaves.
    virtual bool Intersects(const Collideable& other) const;
    // For the first overlapping pair of leaves: the centre-to-centre
    // direction scaled by distance - (r1 + r2).
    virtual bool GetPenetration(const Collideable& other, KitV3d* out) const;
    // Recomputes the root sphere.
    virtual void UpdateBounds() = 0;

    // Empties the hit list, then asks every listed object whose mask shares a
    // bit with `mask`, newest first; true when any of them was hit.
    static bool FindAllAgainstLine(const KitV3d* start, const KitV3d* end, int mask);
    static int HitCount();
    static const CollisionHit& Hit(int index);
    // Appends a hit (dropped when the list is full).
    static void AddHit(Collideable* owner, const KitV3d& point);
    static void ClearHits();

    int TypeMask() const { return type_mask_; }
    void SetTypeMask(int mask) { type_mask_ = mask; }
    BoundingNode& Root() { return root_; }
    const BoundingNode& Root() const { return root_; }
    // A new child node under parent (the root when nullptr).
    BoundingNode* AddNode(BoundingNode* parent = nullptr);
    // Drops every node but the root.
    void ClearNodes();
    int NodeCount() const { return 1 + int(nodes_.size()); }

private:
    Collideable* next_ = nullptr;
    int type_mask_;
    BoundingNode root_;
    std::vector<std::unique_ptr<BoundingNode>> nodes_;
};

// Segment against triangles: vertices with their stride in bytes (position
// first, three floats), triangles as 16-bit index triples or, without
// indices, consecutive vertex triples. With an owner every crossing is
// recorded; true when any triangle was crossed.
bool LineTriangles(const KitV3d* start, const KitV3d* end, const void* vertices, int stride,
                   const uint16_t* indices, int triangle_count, Collideable* owner);
// Whether the infinite line through start and end passes the sphere closer
// than its radius (a zero-length segment: the start point). Inline: the
// groups of colliders run it over their members in tight loops.
inline bool LineSphere(const KitV3d* start, const KitV3d* end, const KitV3d& centre, float radius_squared) {
    const KitV3d d = *end - *start;
    const float dd = kit::Dot(d, d);
    KitV3d foot = *start;
    if (dd != 0.0f) foot = *start + d * (kit::Dot(centre - *start, d) / dd);
    const KitV3d off = foot - centre;
    return kit::Dot(off, off) < radius_squared;
}
