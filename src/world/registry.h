// registry.h -- the update and render registries.
//
// Everything ticked once per game tick derives from Updateable, everything
// drawn once per frame from Renderable. Each object links itself into one
// process-wide list, kept in ascending priority, when it is constructed and
// unlinks when destroyed; the order of work in a tick and in a frame follows
// from priorities alone. A class both ticked and drawn derives from both.
//
// Equal priorities run in construction order. An Update or Render must not
// destroy a registered object of the same list, itself included: the walk
// reads the successor after the call.
#pragma once
#include <cstdint>

namespace gfx {
class Device;
}
namespace kit {
class Texture;
}
struct DeviceMatrix;

class Updateable {
public:
    // Copies at most 29 characters of the name.
    Updateable(int priority, const char* name);
    virtual ~Updateable();
    Updateable(const Updateable&) = delete;
    Updateable& operator=(const Updateable&) = delete;

    // seconds: the tick length (0 while the game is stalled or paused).
    virtual void Update(float seconds) = 0;

    // Pass 0 calls every enabled item that asked for the early pass; any
    // other pass calls every enabled item.
    static void UpdateAll(float seconds, int pass);
    // While set, told after each item's Update how long it took (the
    // benchmarks' breakdown of a tick); nothing is timed otherwise.
    using Timer = void (*)(const Updateable& item, double seconds);
    static void SetTimer(Timer timer);
    // The pass UpdateAll is running, for items that act in one pass only.
    static int CurrentPass();
    static int Count();

    int GetPriority() const { return priority_; }
    const char* GetName() const { return name_; }
    uint8_t Enabled() const { return enabled_; }
    void SetEnabled(uint8_t enabled) { enabled_ = enabled; }
    // Set after construction by the few classes that want the early pass.
    void SetFirstPass(uint8_t first_pass) { first_pass_ = first_pass; }

private:
    Updateable* next_ = nullptr;
    Updateable* prev_ = nullptr;
    int priority_;
    uint8_t first_pass_ = 0;
    uint8_t enabled_ = 1;
    char name_[30];
};

class Renderable {
public:
    Renderable(int priority, const char* name);
    virtual ~Renderable();
    Renderable(const Renderable&) = delete;
    Renderable& operator=(const Renderable&) = delete;

    virtual void Render() = 0;

    // Items with priority below 0, then those at `from` (0) and above; only
    // items whose enabled flag is exactly 1. Each pass is bracketed by
    // BeginRenderPass and EndRenderPass.
    static void RenderAllBeforeWorld();
    static void RenderAllAfterWorld(int from = 0);
    static int Count();
    // While set, told after each item's Render how long it took to hand its
    // draws over (the benchmarks' breakdown of a frame).
    using Timer = void (*)(const Renderable& item, double seconds);
    static void SetTimer(Timer timer);

    int GetPriority() const { return priority_; }
    // Relinks the object: it goes after every item of the new priority.
    void SetPriority(int priority);
    const char* GetName() const { return name_; }
    uint8_t Enabled() const { return enabled_; }
    void SetEnabled(uint8_t enabled) { enabled_ = enabled; }

private:
    void Link();
    void Unlink();

    Renderable* next_ = nullptr;
    Renderable* prev_ = nullptr;
    int priority_;
    uint8_t enabled_ = 1;
    char name_[30];
};

// Around each render pass: lights on and the environment's fog, the device
// states saved and set to the common defaults; afterwards restored.
void BeginRenderPass();
void EndRenderPass();

// Small device routines of the render operations: the white material
// (diffuse, ambient and specular 1, emissive 0, power 0), and the world
// transform from one of the world's matrices or the identity.
void SetWhiteMaterial(gfx::Device* dev);
void SetWorldMatrix(gfx::Device* dev, const DeviceMatrix& m);
void SetIdentityWorld(gfx::Device* dev);
// Binds the kit texture's surface to texture stage 0; a null texture (or
// one without a surface) unbinds, and the stage reads opaque white.
void SetDeviceTexture(gfx::Device* dev, kit::Texture* texture);
