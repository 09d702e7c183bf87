// environment_settings.cpp -- the world's atmosphere.
#include "world/environment_settings.h"

#include "platform/gfx/device.h"
#include "platform/kit/camera.h"
#include "world/env_stream.h"
#include "world/sky.h"
#include "world/world_format.h"

// Moves a world's atmosphere between its stored record and the live fields, and hands it to the
// camera, sky and device. Read fills a record and passes it to FromRecord, which ends by
// rebuilding the sun light. Apply and SetFog then push the fields out, and neither changes them.
EnvironmentSettingsClass::EnvironmentSettingsClass() { BuildSunLight(); }

// The light is a derived copy, so code that changes the sun colour or direction must call this
// again. Y is fixed at -1, so the light always points downward.
void EnvironmentSettingsClass::BuildSunLight() {
    sun_light = gfx::Light{};
    sun_light.type = gfx::LightType::Directional;
    sun_light.diffuse = {sun[0], sun[1], sun[2], sun[3]};
    sun_light.specular = {0, 0, 0, 0};
    sun_light.ambient = {0, 0, 0, 0};
    sun_light.direction = {sun_direction_x, -1.0f, sun_direction_z};
    sun_light.range = 2000.0f;
    sun_light_valid = true;
}

bool EnvironmentSettingsClass::Read(EnvFileStream* stream) {
    wld::SettingsRecord r;
    // Reading into a local record keeps the live fields intact when the read fails.
    if (!wld::ReadRecord(stream, &r)) return false;
    FromRecord(r);
    return true;
}

void EnvironmentSettingsClass::FromRecord(const wld::SettingsRecord& r) {
    // Only three components are taken; the fourth keeps its present value, 1 by default.
    for (int i = 0; i < 3; ++i) ambient[i] = r.ambient[i], sun[i] = r.sun[i];
    sun_direction_x = r.sun_direction_x;
    sun_direction_z = r.sun_direction_z;
    fog_red = r.fog[0], fog_green = r.fog[1], fog_blue = r.fog[2];
    fog_start = r.fog_start;
    sky_texture = wld::FieldText(r.sky);
    background_texture = wld::FieldText(r.background);
    horizon_texture = wld::FieldText(r.horizon);
    reserved_b = r.reserved_b;
    reserved_a = r.reserved_a;
    fog_end = r.fog_end;
    // Must follow the sun fields set above, which it copies.
    BuildSunLight();
}

wld::SettingsRecord EnvironmentSettingsClass::ToRecord() const {
    wld::SettingsRecord r;
    for (int i = 0; i < 3; ++i) r.ambient[i] = ambient[i], r.sun[i] = sun[i];
    r.sun_direction_x = sun_direction_x;
    r.sun_direction_z = sun_direction_z;
    r.fog[0] = fog_red, r.fog[1] = fog_green, r.fog[2] = fog_blue;
    r.fog_start = fog_start;
    wld::SetFieldText(r.sky, sky_texture);
    wld::SetFieldText(r.background, background_texture);
    wld::SetFieldText(r.horizon, horizon_texture);
    r.reserved_b = reserved_b;
    r.reserved_a = reserved_a;
    r.fog_end = fog_end;
    return r;
}

void EnvironmentSettingsClass::Apply(kit::Camera* camera, SkyClass* sky) {
    // A far clip of 2000 with fog_start 0.8 gives 1600.
    if (camera) camera->SetFogDistance(camera->FarClipPlane() * fog_start);
    if (!sky) return;
    sky->SetBackgroundTexture(background_texture.c_str());
    sky->SetCloudTexture(sky_texture.c_str());
    sky->SetHorizonTexture(horizon_texture.c_str());
}

void EnvironmentSettingsClass::SetFog(gfx::Device* device) const {
    if (!device) return;
    using gfx::RenderState;
    device->SetRenderState(RenderState::FogEnable, 1u);
    device->SetRenderState(RenderState::FogTableMode, gfx::FogMode::Linear);
    device->SetRenderState(RenderState::FogColor, FogColor());
    // The defaults 0.8 and 0.99 put the fog between 1280 and 1584 units.
    device->SetRenderStateFloat(RenderState::FogStart, fog_start * kFogScale);
    device->SetRenderStateFloat(RenderState::FogEnd, fog_end * kFogScale);
}
