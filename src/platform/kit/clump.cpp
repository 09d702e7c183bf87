// clump.cpp -- atomics and clumps.
#include "platform/kit/clump.h"

#include <algorithm>

#include "platform/kit/geometry.h"
#include "platform/kit/world.h"

namespace kit {

// Keeps the ownership links between clumps, atomics and geometries, and caches the world-space
// sphere used for culling and picking. An atomic holds one reference for its own geometry and one
// for each filled detail level, while a clump owns its atomics and frame hierarchy outright. Clump
// and atomic point at each other, so adding, removing and destroying must update both ends.
Atomic* Atomic::Create() { return new Atomic; }

Atomic::~Atomic() {
    if (lod_)
        for (Geometry* g : lod_->geometry)
            if (g) g->Release();
    if (geometry_) geometry_->Release();
}

void Atomic::Destroy() {
    if (clump_) clump_->RemoveAtomic(this);
    delete this;
}

void Atomic::SetGeometry(Geometry* geometry) {
    // The new reference is taken before the old one is dropped, so setting the same geometry again
    // cannot free it in between.
    if (geometry) geometry->AddRef();
    if (geometry_) geometry_->Release();
    geometry_ = geometry;
    // A new geometry could reuse the old one's address and generation, so this mark makes the
    // cached sphere miss.
    sphere_generation_ = ~0u;
}

Sphere Atomic::BoundingSphere() const {
    if (!geometry_ || geometry_->NumMorphTargets() == 0) return {};
    return geometry_->GetMorphTarget(0).bounding_sphere;
}

const Sphere& Atomic::WorldBoundingSphere() {
    Frame* f = GetFrame();
    const Matrix* m = f ? &f->Ltm() : nullptr;
    const uint32_t version = f ? f->LtmVersion() : 0;
    const uint32_t gen = geometry_ ? geometry_->Generation() : 0;
    // Pointers are compared as well as counters, since two frames or two geometries may carry
    // equal counts.
    if (sphere_frame_ == f && sphere_frame_version_ == version && sphere_geometry_ == geometry_ &&
        sphere_generation_ == gen)
        return world_sphere_;
    Sphere s = BoundingSphere();
    if (m) {
        s.center = TransformPoint(s.center, *m);
        // The largest axis scale keeps the sphere around a scaled model.
        float scale = std::max({Length(m->right), Length(m->up), Length(m->at)});
        // Axis lengths of 1, 2 and 3 turn a radius of 2 into 6.
        s.radius *= scale;
    }
    world_sphere_ = s;
    sphere_geometry_ = geometry_;
    sphere_generation_ = gen;
    sphere_frame_ = f;
    sphere_frame_version_ = version;
    return world_sphere_;
}

bool Atomic::SetLodGeometry(int level, Geometry* geometry) {
    if (level < 0 || level >= kLodLevels) return false;
    if (!lod_) {
        lod_.emplace();
        if (geometry_) {
            geometry_->AddRef();
            lod_->geometry[0] = geometry_;
        }
    }
    Geometry*& slot = lod_->geometry[size_t(level)];
    if (geometry) geometry->AddRef();
    if (slot) slot->Release();
    slot = geometry;
    return true;
}

Geometry* Atomic::GeometryForDistance(float view_distance) {
    if (!lod_) return geometry_;
    float scaled = view_distance * lod_->scale;
    // The scaled distance is cut to a whole level: distance 35 at scale 0.1 gives 3.5 and so level
    // 3. Negative values use level 0, and 9 or more uses the last.
    int level = scaled >= float(kLodLevels - 1) ? kLodLevels - 1 : scaled > 0.0f ? int(scaled) : 0;
    lod_->current = level;
    return lod_->geometry[size_t(level)];
}

Clump* Clump::Create() { return new Clump; }

void Clump::Destroy() {
    if (world_) world_->RemoveClump(this);
    for (Atomic* a : atomics_) {
        // Atomic::Destroy would erase from this list while the loop walks it, so the link is cut
        // and the atomic deleted directly.
        a->clump_ = nullptr;
        delete a;
    }
    atomics_.clear();
    if (frame_) frame_->DestroyHierarchy();
    delete this;
}

void Clump::AddAtomic(Atomic* atomic) {
    if (!atomic) return;
    // This also covers an atomic already in this clump, which moves to the head instead of being
    // listed twice.
    if (atomic->clump_) atomic->clump_->RemoveAtomic(atomic);
    atomics_.insert(atomics_.begin(), atomic);
    atomic->clump_ = this;
}

void Clump::RemoveAtomic(Atomic* atomic) {
    auto it = std::find(atomics_.begin(), atomics_.end(), atomic);
    if (it == atomics_.end()) return;
    atomics_.erase(it);
    atomic->clump_ = nullptr;
}

void Clump::ForAllAtomics(const std::function<bool(Atomic*)>& fn) {
    const std::vector<Atomic*> list = atomics_;  // the callback may change the list
    for (Atomic* a : list)
        if (!fn(a)) return;
}

}  // namespace kit
