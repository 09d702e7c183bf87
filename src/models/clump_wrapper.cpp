// clump_wrapper.cpp -- model instances, their collision parts and the static
// world objects.
#include "models/clump_wrapper.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "models/anim_file.h"
#include "models/clump_stream.h"
#include "models/frame_tokens.h"
#include "platform/kit/anim.h"
#include "platform/kit/clump.h"
#include "platform/kit/frame.h"
#include "platform/kit/geometry.h"
#include "platform/kit/world.h"
#include "platform/mathf.h"
#include "platform/msgbox.h"
#include "world/effects/muzzle_flashes.h"
#include "world/environment.h"
#include "world/math_helpers.h"
#include "world/tick_priorities.h"

namespace {

// Ties a loaded clump to the game. Loading reads the clump, enters it in the kit's world, measures
// the root sphere and then picks the collision parts. Position, angles and scale are only stored
// until the tick update turns them into the frame matrix and refreshes the part spheres that line
// queries test. A wrapper links itself into one global list when built and out of it when
// destroyed; static objects sit in a second list as well, so teardown has to empty both without
// deleting anything twice.
constexpr float kDegreesPerRadian = 57.2957763671875f;

ClumpWrapperClass* g_wrappers = nullptr;
int g_wrapper_count = 0;
std::vector<ClumpWrapperClass*> g_static_objects;  // newest first

}  // namespace

ClumpWrapperClass::ClumpWrapperClass() : Collideable(collide::kModel), Updateable(kTickModels, "ClumpWrapper") {
    SetFirstPass(1);
    next_ = g_wrappers;
    if (g_wrappers) g_wrappers->prev_ = this;
    g_wrappers = this;
    ++g_wrapper_count;
}

ClumpWrapperClass::~ClumpWrapperClass() {
    if (flags_ & kInWorld)
        platform::DebugPrintf("~ClumpWrapperClass() - Clump %s was still in world.\n", name_.c_str());
    // The clump goes before the animation, because its hierarchy may still point at the clip.
    DestroyClump();
    DropAnimation();
    // Without a predecessor the wrapper is the list head, so the head moves on to the next one.
    if (prev_) prev_->next_ = next_;
    else if (g_wrappers == this) g_wrappers = next_;
    if (next_) next_->prev_ = prev_;
    --g_wrapper_count;
}

int ClumpWrapperClass::Load(const char* file, int mode) {
    Unload();
    // Only the stored name is cut to kMaxName characters; the reader gets the whole path.
    name_ = file ? std::string(file).substr(0, kMaxName) : std::string();
    return Loaded(file ? models::read_dff_file(file) : nullptr, mode) ? 1 : 0;
}

int ClumpWrapperClass::LoadFromMemory(models::MemoryBlock* block, bool keep) {
    // Unload clears name_, so it is saved here and put back afterwards.
    const std::string name = name_;
    Unload();
    name_ = name;
    return Loaded(models::read_dff_from_memory(block, keep), kDefaultMode) ? 1 : 0;
}

// The clump enters the world first, since that moves its frame to position_ and the bounds and
// parts are measured from world-space spheres. A null clump makes the load return 0.
bool ClumpWrapperClass::Loaded(kit::Clump* clump, int mode) {
    if (!clump) return false;
    clump_ = clump;
    AddToWorld();
    UpdateBounds();
    ChooseParts(mode);
    return true;
}

void ClumpWrapperClass::Unload() {
    DestroyClump();
    DropAnimation();
    // Cleared only after DestroyClump, which needs kInWorld to know that the clump must leave the
    // world.
    flags_ = 0;
    name_.clear();
}

void ClumpWrapperClass::DestroyClump() {
    RemoveFromWorld();
    // The parts name the clump's atomics: they cannot outlive it.
    ClearParts();
    // Flashes on its weapons' frames go with it.
    if (clump_) ForgetMuzzleFlashesOf(clump_->GetFrame());
    if (clump_) clump_->Destroy();
    clump_ = nullptr;
    hierarchy_ = nullptr;
}

void ClumpWrapperClass::AddToWorld() {
    if (!clump_ || (flags_ & kInWorld)) return;
    // Shifts the frame as it was read; angles and scale take effect only when ApplyPlacement
    // replaces this matrix. The kInWorld test above keeps a clump already in the world from being
    // shifted twice.
    if (kit::Frame* f = clump_->GetFrame()) f->Translate(position_, kit::Combine::PostConcat);
    kit::World* world = EnvironmentWorld();
    if (!world) return;
    world->AddClump(clump_);
    flags_ |= kInWorld;
}

void ClumpWrapperClass::RemoveFromWorld() {
    if (!(flags_ & kInWorld)) return;
    if (clump_ && clump_->GetWorld()) clump_->GetWorld()->RemoveClump(clump_);
    flags_ &= ~kInWorld;
}

// Destroys only a clip that LoadAnimation read; a shared one is merely forgotten.
void ClumpWrapperClass::DropAnimation() {
    if (owned_animation_) owned_animation_->Destroy();
    owned_animation_ = nullptr;
    animation_ = nullptr;
}

bool ClumpWrapperClass::LoadAnimation(const char* file) {
    flags_ |= kAnimated;
    kit::Animation* a = file ? models::anim_file_read(file) : nullptr;
    if (!a) return false;
    // On a node count mismatch the new clip is destroyed here and the one playing before stays in
    // place.
    if (!UseAnimation(a)) {
        a->Destroy();
        return false;
    }
    owned_animation_ = a;
    return true;
}

// Looks up the hierarchy once and keeps it in hierarchy_ until the clump is destroyed. Without one
// the clip is only remembered, and the call still succeeds. A null animation skips the node count
// test and is handed to the hierarchy as its current one.
bool ClumpWrapperClass::UseAnimation(const kit::Animation* animation) {
    flags_ |= kAnimated;
    kit::AnimHierarchy* h = hierarchy_ ? hierarchy_ : clump_ ? kit::FindAnimHierarchy(clump_->GetFrame()) : nullptr;
    if (!h) {
        flags_ &= ~kAnimated;
        DropAnimation();
        animation_ = animation;
        return true;
    }
    if (animation && animation->NumNodes() != h->NumNodes()) return false;
    for (kit::Atomic* a : clump_->Atomics())
        if (a->GetGeometry() && a->GetGeometry()->GetSkin()) a->SetHierarchy(h);
    h->SetFlags(h->Flags() | kit::AnimHierarchy::kUpdateModelling | kit::AnimHierarchy::kUpdateLtms);
    // The hierarchy switches clips before the old owned one is destroyed, so it is not left
    // pointing at freed memory. DropAnimation also nulls animation_, which is why that is assigned
    // last.
    h->SetCurrentAnim(animation);
    hierarchy_ = h;
    if (owned_animation_ != animation) DropAnimation();
    animation_ = animation;
    return true;
}

KitV3d ClumpWrapperClass::GetForward() const { return {hgm::sin(heading_), 0.0f, -hgm::cos(heading_)}; }

// A quarter turn on from forward: heading 0 gives sin(pi/2) = 1 and cos(pi/2) = 0, so right is +x.
KitV3d ClumpWrapperClass::GetRight() const {
    const float h = heading_ + hgm::kPiF * 0.5f;
    return {hgm::sin(h), 0.0f, -hgm::cos(h)};
}

float ClumpWrapperClass::GetPitchTowards(const KitV3d& from, const KitV3d& to) {
    const KitV3d d = to - from;
    return ::GetPitch(&d);
}

float ClumpWrapperClass::GetRollTowards(const KitV3d& from, const KitV3d& to) { return GetPitchTowards(from, to); }

KitMatrix ClumpWrapperClass::FrameMatrix() const {
    KitMatrix m = kit::Rotation({0.0f, 0.0f, 1.0f}, roll_ * kDegreesPerRadian);
    if (scale_ != 1.0f) kit::Apply(&m, kit::Scaling({scale_, scale_, scale_}), kit::Combine::PreConcat);
    kit::Apply(&m, kit::Rotation({1.0f, 0.0f, 0.0f}, pitch_ * kDegreesPerRadian), kit::Combine::PostConcat);
    // The extra half turn carries the model's +z to -z at heading 0, matching GetForward.
    kit::Apply(&m, kit::Rotation({0.0f, -1.0f, 0.0f}, heading_ * kDegreesPerRadian + 180.0f),
               kit::Combine::PostConcat);
    kit::Apply(&m, kit::Translation(position_), kit::Combine::PostConcat);
    return m;
}

void ClumpWrapperClass::ApplyPlacement() {
    if (!clump_) return;
    if (kit::Frame* f = clump_->GetFrame()) f->SetModelling(FrameMatrix());
    // Runs after SetModelling so that the centres come from the new matrix. The radius is scaled
    // by hand from the unplaced sphere, with fabs because a negative scale would give a negative
    // radius.
    for (Part& p : parts_) {
        const kit::Sphere& s = p.atomic->WorldBoundingSphere();
        p.node->SetSphere(s.center, p.atomic->BoundingSphere().radius * std::fabs(scale_));
    }
    Root().centre = position_;
}

void ClumpWrapperClass::Update(float seconds) {
    if (seconds == 0.0f || Updateable::CurrentPass() == 1 || !clump_) return;
    ApplyPlacement();
}

// Boxes the atomics' world spheres relative to position_ and takes half the box diagonal as the
// root radius. One atomic of radius 1 gives a 2 x 2 x 2 box, a diagonal of about 3.46 and a radius
// of about 1.73. Without atomics the radius is 0.
void ClumpWrapperClass::UpdateBounds() {
    BoundingNode& root = Root();
    root.centre = position_;
    if (!clump_ || clump_->Atomics().empty()) {
        root.SetSphere(position_, 0.0f);
        return;
    }
    KitV3d lo{}, hi{};
    bool first = true;
    for (kit::Atomic* a : clump_->Atomics()) {
        const kit::Sphere s = a->WorldBoundingSphere();
        const KitV3d c = s.center - position_;
        const KitV3d r{s.radius, s.radius, s.radius};
        const KitV3d a_lo = c - r, a_hi = c + r;
        if (first) {
            lo = a_lo;
            hi = a_hi;
            first = false;
        }
        lo = {std::min(lo.x, a_lo.x), std::min(lo.y, a_lo.y), std::min(lo.z, a_lo.z)};
        hi = {std::max(hi.x, a_hi.x), std::max(hi.y, a_hi.y), std::max(hi.z, a_hi.z)};
    }
    root.SetSphere(position_, kit::Length(hi - lo) * 0.5f);
}

void ClumpWrapperClass::ClearParts() {
    // Parts hold pointers to the nodes, so they go first.
    parts_.clear();
    ClearNodes();
}

void ClumpWrapperClass::AddPart(kit::Atomic* atomic) {
    // Atomics past kMaxParts are dropped silently and cannot be hit.
    if (int(parts_.size()) >= kMaxParts) return;
    Part p;
    p.atomic = atomic;
    p.node = AddNode();
    const kit::Sphere& s = atomic->WorldBoundingSphere();
    p.node->SetSphere(s.center, atomic->BoundingSphere().radius);
    parts_.push_back(p);
}

// In kCollisionPartsMode, atomics whose frame carries the 2000 token become invisible parts, and
// those with other tokens are drawn but not hit. Frames with user data but no tokens also give
// parts. Atomics without user data are passed over with their flags untouched.
void ClumpWrapperClass::ChooseParts(int mode) {
    ClearParts();
    if (!clump_ || mode == kNoCollisionMode) return;
    const std::vector<kit::Atomic*> atomics = clump_->Atomics();
    if (mode == kCollisionPartsMode) {
        bool tagged = false;
        for (kit::Atomic* a : atomics) {
            const kit::Frame* f = a->GetFrame();
            if (!f || !models::HasUserData(*f)) continue;
            const std::vector<std::string> tokens = models::FrameTokens(*f);
            if (tokens.empty()) {
                AddPart(a);
                continue;
            }
            bool collision_only = false;
            for (const std::string& t : tokens)
                if (models::TokenInt(t) == kCollisionOnlyToken) collision_only = true;
            if (collision_only) {
                AddPart(a);
                a->SetFlags(0);
                tagged = true;
            } else {
                a->SetFlags(kit::Atomic::kRender);
            }
        }
        // Without a single tagged atomic the choice is thrown away and all atomics become parts,
        // as in the other colliding modes.
        if (tagged) return;
        ClearParts();
    }
    for (kit::Atomic* a : atomics) AddPart(a);
}

// The root sphere rejects most misses cheaply. With first_only the first part met in list order is
// returned, whatever its distance.
int ClumpWrapperClass::NearestPart(const KitV3d* start, const KitV3d* end, bool first_only) const {
    const BoundingNode& root = Root();
    if (!LineSphere(start, end, root.centre, root.radius_squared)) return -1;
    int best = -1;
    float best_d = 0.0f;
    for (size_t i = 0; i < parts_.size(); ++i) {
        const BoundingNode& n = *parts_[i].node;
        if (!LineSphere(start, end, n.centre, n.radius_squared)) continue;
        if (first_only) return int(i);
        const KitV3d d = n.centre - *start;
        // Ranks by squared distance from the start to the part's centre, not to where the line
        // enters: centres 3 and 5 away compare as 9 and 25. Equal distances keep the lower index.
        const float dd = kit::Dot(d, d);
        if (best < 0 || dd < best_d) {
            best = int(i);
            best_d = dd;
        }
    }
    return best;
}

bool ClumpWrapperClass::FindAgainstLine(const KitV3d* start, const KitV3d* end) {
    const int i = NearestPart(start, end, false);
    if (i < 0) return false;
    Collideable::AddHit(this, parts_[size_t(i)].node->centre);
    return true;
}

bool ClumpWrapperClass::TestAgainstLine(const KitV3d* start, const KitV3d* end) {
    return NearestPart(start, end, true) >= 0;
}

void CleanupAllClumps() {
    // Static objects are on the wrapper list too and are deleted by the loop below, so their own
    // list only has to forget them.
    g_static_objects.clear();
    while (ClumpWrapperClass* w = g_wrappers) {
        if (w->flags_ & ClumpWrapperClass::kInWorld) {
            platform::DebugPrintf("CleanupAllClumps() - Clump %s was still in world.\n", w->name_.c_str());
            // Clears kInWorld, so the destructor does not report the same clump again.
            w->RemoveFromWorld();
        }
        // The destructor unlinks the head, which is what moves the loop on.
        delete w;
    }
}

int ClumpWrapperCount() { return g_wrapper_count; }

bool AddStaticWorldObject(const char* path, const KitV3d& position, float heading) {
    auto w = std::make_unique<ClumpWrapperClass>();
    // On failure the unique_ptr deletes the wrapper, which also takes it off the global list.
    if (!w->Load(path, ModelInstance::kNoCollisionMode)) return false;
    w->SetTypeMask(0);
    w->SetPosition(position);
    w->SetHeading(heading);
    g_static_objects.insert(g_static_objects.begin(), w.release());
    return true;
}

void ClearStaticWorldObjects() {
    std::vector<ClumpWrapperClass*> objects;
    // Swapping first leaves the global list empty while the wrappers are being deleted.
    objects.swap(g_static_objects);
    for (ClumpWrapperClass* w : objects) {
        w->RemoveFromWorld();
        delete w;
    }
}

int StaticWorldObjectCount() { return int(g_static_objects.size()); }

ClumpWrapperClass* StaticWorldObject(int i) {
    return i >= 0 && i < int(g_static_objects.size()) ? g_static_objects[size_t(i)] : nullptr;
}

namespace {

class KitModelsForTheWorld final : public WorldModelLink {
public:
    // The new wrapper is already on the global list, so CleanupAllClumps deletes it if nobody else
    // has.
    ModelInstance* CreateInstance() override { return new ClumpWrapperClass; }
    kit::Clump* ReadModel(const char* path) override { return models::read_dff_file(path); }
    bool AddStaticWorldObject(const char* path, const KitV3d& position, float heading) override {
        // The :: picks the free function; without it the method would call itself.
        return ::AddStaticWorldObject(path, position, heading);
    }
    void ClearStaticWorldObjects() override { ::ClearStaticWorldObjects(); }
};

KitModelsForTheWorld g_models_for_the_world;

class ModelFiles final : public WorldModelLink {
public:
    kit::Clump* ReadModel(const char* path) override { return models::read_dff_file(path); }
};

ModelFiles g_model_files;

}  // namespace

WorldModelLink& ModelsForTheWorld() { return g_models_for_the_world; }

WorldModelLink& ModelFileReader() { return g_model_files; }
