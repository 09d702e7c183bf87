// collideable.cpp -- the collideable list, the hit list and the segment tests.
#include "world/collideable.h"

#include <cmath>
#include <cstring>

namespace {

// Keeps the process-wide list of collideables and the hits of the latest line query. Constructors
// link listed objects at the head and destructors unlink them; FindAllAgainstLine walks the list,
// and each object's own test may call LineTriangles, which reports crossings through AddHit.
// Sphere trees serve the separate object-against-object tests.
Collideable* g_head = nullptr;
CollisionHit g_hits[Collideable::kMaxHits];
int g_hit_count = 0;

bool SpheresOverlap(const BoundingNode& a, const BoundingNode& b) {
    const KitV3d d = b.centre - a.centre;
    const float r = a.radius + b.radius;
    // Squares are compared to spare a root; spheres that just touch do not overlap.
    return r * r > kit::Dot(d, d);
}

// The first pair of overlapping leaves under a and b, if any.
bool OverlappingLeaves(const BoundingNode& a, const BoundingNode& b, const BoundingNode** la,
                       const BoundingNode** lb) {
    // A miss here prunes everything below the pair, so a parent's sphere has to enclose its
    // children or their overlaps are lost.
    if (!SpheresOverlap(a, b)) return false;
    // Descends a to a leaf first, then b against that leaf.
    if (a.first_child) {
        for (const BoundingNode* c = a.first_child; c; c = c->next_sibling)
            if (OverlappingLeaves(*c, b, la, lb)) return true;
        return false;
    }
    if (b.first_child) {
        for (const BoundingNode* c = b.first_child; c; c = c->next_sibling)
            if (OverlappingLeaves(a, *c, la, lb)) return true;
        return false;
    }
    *la = &a;
    *lb = &b;
    return true;
}

}  // namespace

Collideable::Collideable(int type_mask, Listing listing) : type_mask_(type_mask) {
    root_.tree = this;
    if (listing == Listing::Member) return;
    next_ = g_head;
    g_head = this;
}

Collideable::~Collideable() {
    for (Collideable** p = &g_head; *p; p = &(*p)->next_) {
        if (*p == this) {
            *p = next_;
            break;
        }
    }
    // A hit that names this object would dangle.
    for (int i = 0; i < g_hit_count; ++i)
        if (g_hits[i].owner == this) g_hits[i].owner = nullptr;
}

BoundingNode* Collideable::AddNode(BoundingNode* parent) {
    if (!parent) parent = &root_;
    // Nodes are allocated singly, so the pointers between them survive the vector's growth.
    nodes_.push_back(std::make_unique<BoundingNode>());
    BoundingNode* n = nodes_.back().get();
    n->tree = this;
    n->parent = parent;
    n->next_sibling = parent->first_child;
    parent->first_child = n;
    return n;
}

void Collideable::ClearNodes() {
    nodes_.clear();
    // The root would otherwise still point at a freed child. Pointers returned by AddNode are dead
    // from here on.
    root_.first_child = nullptr;
}

bool Collideable::Intersects(const Collideable& other) const {
    const BoundingNode *a = nullptr, *b = nullptr;
    return OverlappingLeaves(root_, other.root_, &a, &b);
}

// The scale is negative on overlap: radii 2 and 3 at distance 4 give length 1 pointing from other
// toward this object. When nothing overlaps, out is left untouched.
bool Collideable::GetPenetration(const Collideable& other, KitV3d* out) const {
    const BoundingNode *a = nullptr, *b = nullptr;
    if (!OverlappingLeaves(root_, other.root_, &a, &b)) return false;
    const KitV3d d = b->centre - a->centre;
    const float distance = kit::Length(d);
    *out = kit::Normalize(d) * (distance - (a->radius + b->radius));
    return true;
}

bool Collideable::FindAllAgainstLine(const KitV3d* start, const KitV3d* end, int mask) {
    g_hit_count = 0;
    bool any = false;
    // The call stands left of the || so that later objects still record their hits after an
    // earlier one was struck.
    for (Collideable* c = g_head; c; c = c->next_)
        if (c->type_mask_ & mask) any = c->FindAgainstLine(start, end) || any;
    return any;
}

int Collideable::HitCount() { return g_hit_count; }
// The index is not checked, and the next query overwrites the entry referred to.
const CollisionHit& Collideable::Hit(int index) { return g_hits[index]; }
void Collideable::ClearHits() { g_hit_count = 0; }

void Collideable::AddHit(Collideable* owner, const KitV3d& p) {
    if (g_hit_count >= kMaxHits) return;
    g_hits[g_hit_count++] = {owner, p.x, p.y, p.z};
}

bool LineTriangles(const KitV3d* start, const KitV3d* end, const void* vertices, int stride,
                   const uint16_t* indices, int triangle_count, Collideable* owner) {
    const auto* base = static_cast<const uint8_t*>(vertices);
    auto vertex = [&](int i) {
        KitV3d v;
        std::memcpy(&v, base + size_t(i) * size_t(stride), sizeof v);
        return v;
    };
    const KitV3d d = *end - *start;
    bool any = false;
    for (int t = 0; t < triangle_count; ++t) {
        const int i0 = indices ? indices[3 * t] : 3 * t;
        const int i1 = indices ? indices[3 * t + 1] : 3 * t + 1;
        const int i2 = indices ? indices[3 * t + 2] : 3 * t + 2;
        const KitV3d p = vertex(i0), e1 = vertex(i1) - p, e2 = vertex(i2) - p;
        // Moller-Trumbore.
        const KitV3d h = kit::Cross(d, e2);
        const float det = kit::Dot(e1, h);
        // The segment is parallel to the triangle, or the triangle has no area. Either sign of det
        // passes, so both faces can be hit.
        if (det > -1e-6f && det < 1e-6f) continue;
        const float inv = 1.0f / det;
        const KitV3d s = *start - p;
        const float b1 = kit::Dot(s, h) * inv;
        if (b1 < 0.0f || b1 > 1.0f) continue;
        const KitV3d q = kit::Cross(s, e1);
        const float b2 = kit::Dot(d, q) * inv;
        if (b2 < 0.0f || b1 + b2 > 1.0f) continue;
        const float tt = kit::Dot(e2, q) * inv;
        // d is not normalised, so tt is a fraction of the segment: from height 10 to -30, a
        // crossing at height 0 has tt 0.25.
        if (tt < 0.0f || tt > 1.0f) continue;
        // Without an owner nothing is recorded, so the first crossing settles the answer.
        if (!owner) return true;
        any = true;
        Collideable::AddHit(owner, *start + d * tt);
    }
    return any;
}
