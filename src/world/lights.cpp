// lights.cpp -- scene lights as kit lights and device lights.
#include "world/lights.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/device.h"
#include "platform/kit/frame.h"
#include "platform/kit/light.h"
#include "platform/kit/world.h"
#include "world/env_stream.h"
#include "world/math_helpers.h"
#include "world/tick_priorities.h"
#include "world/world_format.h"

namespace {

// A stored colour beyond what an int holds (or not a number) is black.
uint32_t Channel(float v) {
    const float c = v * 255.0f;
    if (!(c > -2147483648.0f && c < 2147483648.0f)) return 0;
    // Values beyond 0 to 255 wrap instead of clamping: 1.5 gives 382, which becomes 126.
    return uint32_t(int(c)) & 255u;
}

// Any kind other than point or spot counts as directional, the same choice BuildDeviceLight makes,
// so both forms of a light agree.
kit::Light::Type KitType(int32_t kind) {
    if (kind == SceneLight::kPoint) return kit::Light::Type::Point;
    if (kind == SceneLight::kSpot) return kit::Light::Type::Spot;
    return kit::Light::Type::Directional;
}

gfx::ColorValue Colour(const float (&c)[4]) { return {c[0], c[1], c[2], c[3]}; }

}  // namespace

LightSystemClass::LightSystemClass(gfx::Device* device, kit::World* world)
    : Updateable(kTickLights, "Light System"), device_(device), world_(world) {
    EnsureKitAmbient();
}

LightSystemClass::~LightSystemClass() {
    if (kit_ambient_) kit_ambient_->Destroy();
    // Kit lights and their frames are held by raw pointer and must be destroyed here.
    for (SceneLight& l : lights_) ReleaseKitLight(&l);
}

void LightSystemClass::EnsureKitAmbient() {
    // Makes the ambient light once; later calls return here, so it can be called freely before the
    // light is used.
    if (kit_ambient_) return;
    kit_ambient_ = kit::Light::Create(kit::Light::Type::Ambient);
    if (world_) world_->AddLight(kit_ambient_);
    kit_ambient_->SetColor({ambient_[0], ambient_[1], ambient_[2], ambient_[3]});
}

bool LightSystemClass::Read(EnvFileStream* stream) {
    wld::LightsHeaderRecord head;
    if (!wld::ReadRecord(stream, &head)) return false;
    light_count_ = head.count;
    // Reads a record for every slot of the fixed array, whatever the header's count says.
    for (SceneLight& l : lights_) {
        if (!wld::ReadRecord(stream, static_cast<wld::LightRecord*>(&l))) return false;
        if (l.enabled) {
            BuildDeviceLight(&l);
            SyncKitLight(&l);
        }
        // Disabled lights are marked too, so that the next Update releases a kit light left from
        // before this read.
        l.dirty = 1;
    }
    SetAmbient(head.ambient[0], head.ambient[1], head.ambient[2], head.ambient[3]);
    return true;
}

// Puts out the same sequence Read expects: the header, then every slot's record, enabled or not.
void LightSystemClass::Write(wld::WorldWriter* out) const {
    wld::LightsHeaderRecord head;
    head.count = light_count_;
    std::memcpy(head.ambient, ambient_, sizeof ambient_);
    out->Put(head);
    for (const SceneLight& l : lights_) out->Put(static_cast<const wld::LightRecord&>(l));
}

void LightSystemClass::SetAmbient(float r, float g, float b, float a) {
    ambient_[0] = r, ambient_[1] = g, ambient_[2] = b, ambient_[3] = a;
    EnsureKitAmbient();
    kit_ambient_->SetColor({r, g, b, a});
}

// Only marks lights whose kit light is in a world. The kit lights themselves last until the next
// Update with non-zero seconds releases them.
void LightSystemClass::ClearLights() {
    for (SceneLight& l : lights_) {
        if (l.kit_light && l.kit_light->GetWorld()) {
            l.enabled = 0;
            l.dirty = 1;
        }
    }
    light_count_ = 0;
}

// Pairs with EndLights: a second call does nothing until that has run. Enabled lights are packed
// into device slots, so lights 0, 2 and 5 take slots 0, 1 and 2.
void LightSystemClass::BeginLights() {
    if (begun_ || !device_) return;
    using gfx::RenderState;
    device_->SetRenderState(RenderState::Lighting, 1u);
    saved_ambient_ = device_->GetRenderState(RenderState::Ambient);
    // PackArgb takes alpha first, while ambient_ is kept as red, green, blue, alpha.
    device_->SetRenderState(RenderState::Ambient, gfx::PackArgb(Channel(ambient_[3]), Channel(ambient_[0]),
                                                                Channel(ambient_[1]), Channel(ambient_[2])));
    int i = 0;
    for (SceneLight& l : lights_) {
        if (!l.enabled) continue;
        if (i >= gfx::kMaxLights) break;
        saved_enabled_[i] = false;
        if (device_->GetLight(i, &saved_lights_[i])) device_->GetLightEnable(i, &saved_enabled_[i]);
        device_->SetLight(i, l.device_light);
        // An enabled light that is not in the world still takes up a slot, but is switched off
        // there.
        device_->LightEnable(i, l.in_world != 0);
        ++i;
    }
    installed_ = i;
    begun_ = true;
}

void LightSystemClass::EndLights() {
    if (!begun_) return;
    if (device_) device_->SetRenderState(gfx::RenderState::Ambient, saved_ambient_);
    installed_ = 0;
    begun_ = false;
    EnsureKitAmbient();
}

void LightSystemClass::Update(float seconds) {
    if (seconds == 0.0f) return;
    for (SceneLight& l : lights_) {
        // A light with a frame is handled on every tick, since the frame may have moved; the
        // others wait until they are marked dirty.
        const bool framed = l.kit_light && l.kit_light->GetFrame();
        if (!l.dirty && !framed) continue;
        if (framed) {
            // The frame is the authority here: its position and forward axis overwrite the record,
            // so a new position written only to the record is lost at this point.
            const kit::Matrix& m = l.kit_light->GetFrame()->Ltm();
            l.position[0] = m.pos.x, l.position[1] = m.pos.y, l.position[2] = m.pos.z;
            l.direction[0] = m.at.x, l.direction[1] = m.at.y, l.direction[2] = m.at.z;
        }
        // Once released, a light has no frame, so after being enabled again it must also be marked
        // dirty to be rebuilt.
        if (!l.enabled) ReleaseKitLight(&l);
        else {
            BuildDeviceLight(&l);
            SyncKitLight(&l);
        }
        l.dirty = 0;
    }
}

// Fills only the stored device light; the device itself receives it in BeginLights.
void LightSystemClass::BuildDeviceLight(SceneLight* l) {
    if (!l->enabled) return;
    gfx::Light& d = l->device_light;
    d.type = l->kind == SceneLight::kPoint  ? gfx::LightType::Point
             : l->kind == SceneLight::kSpot ? gfx::LightType::Spot
                                            : gfx::LightType::Directional;
    d.diffuse = Colour(l->diffuse);
    d.specular = Colour(l->specular);
    d.ambient = Colour(l->ambient);
    d.position = {l->position[0], l->position[1], l->position[2]};
    d.direction = {l->direction[0], l->direction[1], l->direction[2]};
    d.range = l->range;
    d.falloff = l->falloff;
    d.attenuation0 = l->attenuation[0];
    d.attenuation1 = l->attenuation[1];
    d.attenuation2 = l->attenuation[2];
    d.theta = l->inner_cone;
    d.phi = l->outer_cone;
}

void LightSystemClass::SyncKitLight(SceneLight* l) {
    if (!l->enabled) return;
    const kit::Light::Type type = KitType(l->kind);
    // When the kind has changed, the old kit light is destroyed and the block below makes one of
    // the new type with a fresh frame.
    if (l->kit_light && l->kit_light->GetType() != type) ReleaseKitLight(l);
    if (!l->kit_light) {
        l->kit_light = kit::Light::Create(type);
        kit::Frame* f = kit::Frame::Create();
        f->SetModelling(kit::Matrix{});
        l->kit_light->SetFrame(f);
    }
    kit::Matrix m;
    const KitV3d dir{l->direction[0], l->direction[1], l->direction[2]};
    MakeFacingMatrix(&m, &dir);
    m.pos = {l->position[0], l->position[1], l->position[2]};
    m.flags = kit::Matrix::kOrthonormal;
    // Update reads position and direction back from this frame, so it must carry the record's
    // current values.
    l->kit_light->GetFrame()->SetModelling(m);
    l->kit_light->SetColor({l->diffuse[0], l->diffuse[1], l->diffuse[2], l->diffuse[3]});
    l->kit_light->SetRadius(l->range);
    l->kit_light->SetConeAngle(l->inner_cone);
    // Comparing in_world with the light's present world means repeated calls neither add it twice
    // nor remove it twice.
    if (l->in_world && !l->kit_light->GetWorld() && world_) world_->AddLight(l->kit_light);
    else if (!l->in_world && l->kit_light->GetWorld()) l->kit_light->GetWorld()->RemoveLight(l->kit_light);
}

void LightSystemClass::ReleaseKitLight(SceneLight* l) {
    if (!l->kit_light) return;
    // The frame is fetched first because the light cannot be asked for it once destroyed.
    kit::Frame* f = l->kit_light->GetFrame();
    l->kit_light->Destroy();  // leaves its world
    if (f) f->Destroy();
    l->kit_light = nullptr;
}
