// lights.h -- the scene lights of a world.
//
// An ambient colour and a table of 64 light records from the world file.
// Each enabled light exists twice: as a kit light in the kit world, which
// lights the models the kit draws, and as a device light that the begin
// step of every render pass installs around the program's own drawing
// (terrain, trees, effects). Device slots go to the enabled records in
// table order; the device has 16, so only the first 16 enabled records are
// installed.
#pragma once
#include <cstdint>

#include "platform/gfx/types.h"
#include "world/registry.h"
#include "world/world_format.h"

namespace gfx {
class Device;
}
namespace kit {
class Light;
class World;
}  // namespace kit
class EnvFileStream;

// A light as the world file stores it, and what the light system keeps
// beside it: its kit light and its device light.
struct SceneLight : wld::LightRecord {
    enum Kind : int32_t { kPoint = 1, kSpot = 2 };  // anything else is directional

    SceneLight() { wld::SetFieldText(name, "UnNamed"); }

    kit::Light* kit_light = nullptr;
    gfx::Light device_light;
    uint8_t dirty = 0;
};

class LightSystemClass : public Updateable {
public:
    static constexpr int kRecords = 64;

    // Creates the kit's ambient light in the kit world.
    LightSystemClass(gfx::Device* device, kit::World* world);
    ~LightSystemClass() override;

    // Reads the light table; on a short read, false with the records as far
    // as they were read.
    bool Read(EnvFileStream* stream);
    void Write(wld::WorldWriter* out) const;
    void SetAmbient(float r, float g, float b, float a);
    // Disables every record whose kit light is in a kit world; the next
    // update with time passing takes those kit lights away.
    void ClearLights();
    void BeginLights();
    void EndLights();
    void Update(float seconds) override;

    SceneLight& Record(int index) { return lights_[index]; }
    const float* Ambient() const { return ambient_; }
    // The device slots the last begin step filled.
    int InstalledCount() const { return installed_; }
    bool Begun() const { return begun_; }
    int32_t LightCount() const { return light_count_; }

private:
    void BuildDeviceLight(SceneLight* l);
    void SyncKitLight(SceneLight* l);
    void ReleaseKitLight(SceneLight* l);
    void EnsureKitAmbient();

    gfx::Device* device_;
    kit::World* world_;
    float ambient_[4] = {0.6f, 0.6f, 0.6f, 0.6f};
    gfx::Light saved_lights_[gfx::kMaxLights];
    bool saved_enabled_[gfx::kMaxLights] = {};
    int installed_ = 0;
    uint32_t saved_ambient_ = 0;
    SceneLight lights_[kRecords];
    int32_t light_count_ = 0;
    bool begun_ = false;
    kit::Light* kit_ambient_ = nullptr;
};
