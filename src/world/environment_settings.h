// environment_settings.h -- a world's atmosphere.
//
// Distance fog (colour, start and end), the sky, background and horizon
// texture names, and the world's light colours and sun direction. One object
// for the process; each world's settings chunk overwrites it, and a world
// without one keeps the previous world's. Every render pass turns the
// device's fog on from it and the frame is cleared with its fog colour.
#pragma once
#include <cstdint>
#include <string>

#include "platform/gfx/types.h"

namespace gfx {
class Device;
}
namespace kit {
class Camera;
}
namespace wld {
struct SettingsRecord;
}
class EnvFileStream;
class SkyClass;

class EnvironmentSettingsClass {
public:
    // The fog factors scale this distance (world units).
    static constexpr float kFogScale = 1600.0f;

    EnvironmentSettingsClass();

    // Reads the stored settings; false (and nothing changed) on a short read.
    bool Read(EnvFileStream* stream);
    // After a load: the camera's fog distance from its far clip, and, when
    // there is a sky, its background, cloud and horizon textures in that order.
    void Apply(kit::Camera* camera, SkyClass* sky = nullptr);
    // Linear fog on the device from the settings (not undone afterwards).
    void SetFog(gfx::Device* device) const;
    uint32_t FogColor() const { return gfx::PackArgb(255, uint32_t(fog_red), uint32_t(fog_green), uint32_t(fog_blue)); }

    // The stored form, and back.
    wld::SettingsRecord ToRecord() const;
    void FromRecord(const wld::SettingsRecord& r);

    gfx::Light sun_light;  // directional, the sun colour along (sun x, -1, sun z)
    bool sun_light_valid = true;
    gfx::Light spare_light;  // the tracers' point light while one burns
    bool spare_light_valid = false;
    float reserved_a = -1.0f;
    float reserved_b = -1.0f;
    float fog_start = 0.8f;  // factors of kFogScale
    float fog_end = 0.99f;
    int32_t fog_red = 198, fog_green = 166, fog_blue = 208;
    float ambient[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    float sun[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    float sun_direction_x = 0.5f;
    float sun_direction_z = 0.5f;
    std::string sky_texture = "textures\\Sky7.bmp";
    std::string background_texture = "textures\\SkyBG_Standardblue2.bmp";
    std::string horizon_texture = "textures\\Horizon2.bmp";

private:
    void BuildSunLight();
};
