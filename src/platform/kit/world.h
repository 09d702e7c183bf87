// world.h -- worlds: the clumps, lights and cameras of one scene.
//
// A world keeps its clumps and lights in the order they were added; drawing
// and line queries follow that order, so two machines agree on what comes
// first. Render draws every atomic flagged for rendering through the current
// camera, lit by the world's lights, and leaves the device's state as it
// found it.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/kit/collision.h"
#include "platform/kit/math.h"

namespace kit {

class Atomic;
class Camera;
class Clump;
class Light;

class World {
public:
    static World* Create(const BBox& box);
    // Destroys the world; its clumps, lights and cameras stay alive, outside it.
    void Destroy();

    const BBox& BoundingBox() const { return box_; }
    uint32_t Flags() const { return flags_; }
    void SetFlags(uint32_t f) { flags_ = f; }

    // Adding takes an object from any world it was in; false for nullptr.
    bool AddClump(Clump* clump);
    bool RemoveClump(Clump* clump);
    bool AddLight(Light* light);
    bool RemoveLight(Light* light);
    bool AddCamera(Camera* camera);
    bool RemoveCamera(Camera* camera);

    const std::vector<Clump*>& Clumps() const { return clumps_; }
    const std::vector<Light*>& Lights() const { return lights_; }
    const std::vector<Camera*>& Cameras() const { return cameras_; }

    // Draws the world through the current camera; false without one or
    // without a device that draws.
    bool Render();

    // Every triangle of every collision-tested atomic that the segment
    // meets, clumps in the order added, atomics in list order.
    int ForAllAtomicIntersections(const Line& line, const HitCallback& fn);
    // Atomics whose world bounding sphere the segment meets, in the same order.
    int ForAllAtomicsIntersectingSphere(const Line& line, const std::function<bool(Atomic*)>& fn);

private:
    World() = default;
    ~World() = default;

    BBox box_;
    uint32_t flags_ = 0;
    std::vector<Clump*> clumps_;
    std::vector<Light*> lights_;
    std::vector<Camera*> cameras_;
};

// World-space positions and normals of a skinned geometry posed by bone
// matrices (world-space node matrices, one per bone of its skin): each
// vertex is the weighted sum over its four bones of the vertex through the
// bone's inverse binding matrix and then the bone's matrix. False when the
// geometry has no skin or the bones are too few.
bool SkinVertices(const class Geometry& geometry, const std::vector<Matrix>& bones,
                  std::vector<V3d>* positions, std::vector<V3d>* normals);

}  // namespace kit
