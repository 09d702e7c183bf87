// model_link.h -- how the world reaches the model instances, the static
// world objects and the model reader, which live in the models library
// above it.
//
// The models library links the world, not the other way round, so start-up
// registers the models' side of this link (SetWorldModelLink) before the
// first world is loaded. The world file's reader adds its static objects
// through it, the reset clears them, and the world's effects and scenery
// make model instances and read model files through it. Until one is
// registered (a world without the models library, as the world's own tests
// run) the world reads no model: static objects stay placement records only.
//
// Usage:
//   if (kit::Clump* c = WorldModels().ReadModel("models\\tree01.dff")) { ... c->Destroy(); }
//   std::unique_ptr<ModelInstance> w(WorldModels().CreateInstance());
#pragma once

#include "world/kit_types.h"

namespace kit {
class Clump;
}

// What the world's own code can do with a model instance (the models
// library's ClumpWrapperClass, which is also a Collideable and an
// Updateable). Deleting it takes its model out of the kit's world.
class ModelInstance {
public:
    // Load modes: the default makes every atomic a collision part; 2 keeps
    // the parts tagged 2000 for collision only; 101 makes none.
    static constexpr int kDefaultMode = -1;
    static constexpr int kCollisionPartsMode = 2;
    static constexpr int kNoCollisionMode = 101;

    virtual ~ModelInstance() = default;
    // Reads the model file (a game path inside the data folder) and puts it
    // in the kit's world: 1 loaded, 0 not (the instance stays empty).
    virtual int Load(const char* path, int mode) = 0;
    virtual void Unload() = 0;
    // The instance's model, nullptr while empty.
    virtual kit::Clump* GetClump() const = 0;
    // Where it stands; the kit's frame takes these at the next update.
    virtual void SetPosition(const KitV3d& position) = 0;
    virtual KitV3d GetPosition() const = 0;
    virtual void SetHeading(float heading) = 0;
    virtual float GetHeading() const = 0;
};

// Each call of the base does nothing: no instance, no model, no object.
class WorldModelLink {
public:
    virtual ~WorldModelLink() = default;
    // A new empty instance, owned by the caller.
    virtual ModelInstance* CreateInstance() { return nullptr; }
    // The first model of a model file (a game path inside the data folder),
    // owned by the caller; nullptr when it does not read.
    virtual kit::Clump* ReadModel(const char* path) { return nullptr; }
    // A static world object: the model loaded without collision parts, at
    // the position with the heading; false (nothing kept) when it does not load.
    virtual bool AddStaticWorldObject(const char* path, const KitV3d& position, float heading) { return false; }
    // Deletes every static world object.
    virtual void ClearStaticWorldObjects() {}
};

// Start-up registers the models' once (not owned); nullptr withdraws it.
void SetWorldModelLink(WorldModelLink* link);
WorldModelLink* GetWorldModelLink();
// The registered one, or the base, which does nothing.
WorldModelLink& WorldModels();

// Scales every atomic's geometry of the clump uniformly so that its bounding
// sphere's diameter becomes `size` (a geometry without extent is left
// alone). Geometries shared between atomics are scaled once for each.
void ScaleClumpToSize(kit::Clump* clump, float size);
