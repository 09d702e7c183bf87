// clump_wrapper.h -- model instances: one kit model standing in the world.
//
// Every model that stands in the battlefield (soldiers, vehicles, buildings,
// flags, debris, grenades, static scenery) is held by a ClumpWrapperClass. It
// owns one clump of the kit, keeps its position, heading, pitch and roll and
// pushes them into the clump's frame once per tick (in the early update
// pass, and not while the game stands: a paused game keeps its matrices),
// may play a hierarchical animation on it, and answers line queries through
// collision parts, one per atomic chosen as a collision shape. The kit draws
// the clump as part of its world; the wrapper never draws.
//
// Orientation: heading 0 faces -z, pi/2 faces +x (forward (sin h, 0, -cos h));
// the frame is built as the scale, roll about +z, then pitch about +x, then
// heading + 180 degrees about -y, then the position. The frame's matrix decides where
// weapons fire from and where units stand, so it is built with our maths only.
//
// Every wrapper is on one process-wide list; CleanupAllClumps deletes what
// is left of it at shutdown. The world file's static objects are wrappers on
// a list of their own (AddStaticWorldObject, ClearStaticWorldObjects).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "world/collideable.h"
#include "world/model_link.h"
#include "world/registry.h"

namespace kit {
class Animation;
class AnimHierarchy;
class Atomic;
class Clump;
}  // namespace kit

namespace models {
struct MemoryBlock;
}

class ClumpWrapperClass : public Collideable, public Updateable, public ModelInstance {
public:
    static constexpr int kMaxParts = 528;
    static constexpr int kMaxName = 79;
    // Flags.
    static constexpr int kInWorld = 0x4;
    static constexpr int kAnimated = 0x8;
    // The token that marks a collision-only part in load mode 2.
    static constexpr int kCollisionOnlyToken = 2000;

    ClumpWrapperClass();
    // A model still in the kit's world is reported and taken out.
    ~ClumpWrapperClass() override;

    // Unloads any model, keeps the file name, reads the model, puts it in
    // the kit's world and chooses its collision parts by mode.
    int Load(const char* file, int mode = kDefaultMode) override;
    // The same from a model image in memory (emptied unless keep), in the
    // default mode; the name stays as it was.
    int LoadFromMemory(models::MemoryBlock* block, bool keep);
    // Takes the model out of the world and destroys it; flags, parts and
    // name are cleared.
    void Unload() override;
    // Takes the model out of the world and destroys it. Its parts go with it.
    void DestroyClump();
    void AddToWorld();
    void RemoveFromWorld();

    // Reads an animation file (owned by the wrapper) and plays it: true
    // when one was read, also when the model has no hierarchy to play it
    // on (the animated flag is then cleared again).
    bool LoadAnimation(const char* file);
    // The same for an animation someone else keeps alive (shared clips).
    // False when the model's hierarchy has another node count.
    bool UseAnimation(const kit::Animation* animation);
    const kit::Animation* GetAnimation() const { return animation_; }
    kit::AnimHierarchy* GetHierarchy() const { return hierarchy_; }

    kit::Clump* GetClump() const override { return clump_; }
    int Flags() const { return flags_; }
    void SetFlags(int flags) { flags_ = flags; }
    const std::string& Name() const { return name_; }

    void SetPosition(const KitV3d& p) override { position_ = p; }
    KitV3d GetPosition() const override { return position_; }
    void SetHeading(float h) override { heading_ = h; }
    float GetHeading() const override { return heading_; }
    void SetPitch(float p) { pitch_ = p; }
    float GetPitch() const { return pitch_; }
    void SetRoll(float r) { roll_ = r; }
    float GetRoll() const { return roll_; }
    // A scale on all three axes, part of the frame's matrix (1 by default).
    void SetScale(float s) { scale_ = s; }
    float GetScale() const { return scale_; }
    // Unit vectors of the heading (ground plane).
    KitV3d GetForward() const;
    KitV3d GetRight() const;
    // The pitch of `to - from` (for the pitch and for the roll alike).
    static float GetPitchTowards(const KitV3d& from, const KitV3d& to);
    static float GetRollTowards(const KitV3d& from, const KitV3d& to);
    float GetRadius() const { return Root().radius; }

    // The frame's matrix from the position and angles, as Update sets it.
    KitMatrix FrameMatrix() const;
    // Pushes the position and angles into the frame now and brings the
    // parts' spheres up to date (what Update does on a running tick).
    void ApplyPlacement();

    int PartCount() const { return int(parts_.size()); }
    kit::Atomic* PartAtomic(int i) const { return parts_[i].atomic; }
    const BoundingNode& PartNode(int i) const { return *parts_[i].node; }

    // Updateable: nothing while the game stands (0 s), in the full pass, or
    // without a model.
    void Update(float seconds) override;
    // Collideable: the nearest part's centre, when the line meets the
    // model's sphere and one of its parts.
    bool FindAgainstLine(const KitV3d* start, const KitV3d* end) override;
    bool TestAgainstLine(const KitV3d* start, const KitV3d* end) override;
    void UpdateBounds() override;

private:
    struct Part {
        kit::Atomic* atomic = nullptr;
        BoundingNode* node = nullptr;
    };
    friend void CleanupAllClumps();

    bool Loaded(kit::Clump* clump, int mode);
    void ChooseParts(int mode);
    void AddPart(kit::Atomic* atomic);
    void ClearParts();
    void DropAnimation();
    // The part touched first along the line, -1 none (after the root test).
    int NearestPart(const KitV3d* start, const KitV3d* end, bool first_only) const;

    ClumpWrapperClass* next_ = nullptr;
    ClumpWrapperClass* prev_ = nullptr;
    std::string name_;
    kit::Clump* clump_ = nullptr;
    KitV3d position_;
    float heading_ = 0.0f, pitch_ = 0.0f, roll_ = 0.0f;
    float scale_ = 1.0f;
    std::vector<Part> parts_;  // at most kMaxParts
    const kit::Animation* animation_ = nullptr;
    kit::Animation* owned_animation_ = nullptr;  // the one LoadAnimation read
    kit::AnimHierarchy* hierarchy_ = nullptr;
    int flags_ = 0;
};

// At shutdown: every wrapper still alive is reported when its model is
// still in the world, taken out and deleted. Static objects go with them.
void CleanupAllClumps();
// Wrappers alive, for tests and the shutdown report.
int ClumpWrapperCount();

// Static world objects: loaded without collision parts (mode 101), never hit
// (type mask 0), placed once.
bool AddStaticWorldObject(const char* path, const KitV3d& position, float heading);
void ClearStaticWorldObjects();
// Newest first.
int StaticWorldObjectCount();
ClumpWrapperClass* StaticWorldObject(int i);

// The models' side of the world's link: instances, the reader and the
// static world objects (start-up registers it, as do tests that load worlds
// with their static objects: SetWorldModelLink(&ModelsForTheWorld())).
WorldModelLink& ModelsForTheWorld();
// The models' file reader alone, for a world that makes no instance and
// keeps no static object (the scenery's tests and benchmarks).
WorldModelLink& ModelFileReader();
