// sky.cpp -- the sky's geometry, drift and drawing.
#include "world/sky.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "platform/gfx/device.h"
#include "platform/kit/raster.h"
#include "platform/kit/texture.h"
#include "platform/mathf.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "world/environment.h"
#include "world/math_helpers.h"
#include "world/texture_manager.h"
#include "world/tick_priorities.h"

namespace {

// Builds two domes and a ring-shaped band once, in the constructor, then moves and draws them. The
// three texture setters go through LoadLayer, and Render skips a layer whose texture is null.
// Update turns elapsed time and the camera position into one texture offset, adds it to the
// undrifted coordinates in base_ and writes the sum to clouds_. Render places all layers round the
// camera, at the height the last Update kept.
constexpr uint32_t kSkyFvf = gfx::fvf::kXyz | gfx::fvf::kDiffuse | gfx::fvf::Tex(1);
constexpr float kCellSpan = 21.875f;
constexpr float kCloudRepeat = 0.1764706f;     // three repeats across the dome
constexpr float kBackgroundLift = 1.76f;
constexpr float kDriftPerSecond = 300.0f;      // seconds for one texture
constexpr float kDriftPerUnit = 2600.0f;       // camera units for one texture

uint32_t White(uint32_t alpha) { return gfx::PackArgb(alpha, 255, 255, 255); }

// The grid is the cap of a stretched sphere of radius 350 centred 290 below, so the middle vertex
// stands 60 high before lift.
void BuildDome(SkyClass::Dome* dome, float lift) {
    for (int r = 0; r < SkyClass::kGrid; ++r) {
        for (int c = 0; c < SkyClass::kGrid; ++c) {
            const float a = float(c - 8) * kCellSpan, b = float(r - 8) * kCellSpan;
            const float spread = 1.7f * std::sqrt(a * a + b * b);
            // Beyond a spread of 350 the root would be NaN, so those vertices go straight to the
            // floor of -50. A corner, with a = b = 175, has a spread of about 421.
            const float inner = 350.0f * 350.0f - spread * spread;
            float y = inner < 0.0f ? -50.0f : std::sqrt(inner) - 290.0f;
            if (y < -50.0f) y = -50.0f;
            const float dc = float(c - 8), dr = float(r - 8);
            // Distance from the middle, with 6 cells as 1. Alpha stays full out to 3.6 cells and
            // reaches 0 at 6: at 5 cells k is 0.167, f is 0.417 and the alpha 106.
            float d = std::sqrt(dc * dc + dr * dr) / 6.0f;
            d = d < 0.0f ? 0.0f : d > 1.0f ? 1.0f : d;
            const float k = 1.0f - d;
            const float f = k > 0.4f ? 1.0f : 2.5f * k;
            SkyVertex& v = (*dome)[size_t(r * SkyClass::kGrid + c)];
            v.x = a * 2.2f;
            v.y = y * lift;
            v.z = b * 2.2f;
            v.color = White(uint32_t(255.0f * f));
            v.u = float(c) * kCloudRepeat;
            v.v = float(r) * kCloudRepeat;
        }
    }
}

// Overwrites the cloud coordinates that BuildDome leaves, so it must run after it. With scale 2
// the last column gets 32 / 17, about 1.88.
void SetBackgroundCoordinates(SkyClass::Dome* dome, int scale) {
    for (int r = 0; r < SkyClass::kGrid; ++r) {
        for (int c = 0; c < SkyClass::kGrid; ++c) {
            SkyVertex& v = (*dome)[size_t(r * SkyClass::kGrid + c)];
            v.u = float(scale * c) / 17.0f;
            v.v = float(scale * r) / 17.0f;
        }
    }
}

gfx::Surface* SurfaceOf(kit::Texture* t) { return t && t->GetRaster() ? t->GetRaster()->GetSurface() : nullptr; }

}  // namespace

SkyClass::SkyClass() : Updateable(kTickSky, "SkyClass"), Renderable(kRenderSky, "SkyClass") {
    SetCloudTexture(kDefaultCloud);
    SetBackgroundTexture(kDefaultBackground);
    SetHorizonTexture(kDefaultHorizon);
    BuildDome(&clouds_, 1.0f);
    // Copied before any drift: Update adds its whole offset to this each time, and adding to
    // clouds_ itself would pile the offsets up.
    base_ = clouds_;
    BuildDome(&background_, kBackgroundLift);
    SetBackgroundCoordinates(&background_, 1);
    // Column 20 stands where column 0 does and closes the ring. As u swings between 0 and 0.99,
    // neighbouring panels mirror the picture and agree at their common edge.
    for (int j = 0; j <= 20; ++j) {
        const float angle = float(j) * 0.05f * 6.2831855f;
        const float x = 308.0f * hgm::sin(angle), z = 308.0f * hgm::cos(angle);
        const float u = j % 2 == 0 ? 0.0f : 0.99f;
        horizon_[size_t(3 * j)] = {x, 150.0f, z, White(0), u, 0.1f};
        horizon_[size_t(3 * j + 1)] = {x, 0.0f, z, White(255), u, 0.5f};
        horizon_[size_t(3 * j + 2)] = {x, -150.0f, z, White(0), u, 0.9f};
    }
    for (int k = 0; k < 20; ++k) {
        const uint16_t n = uint16_t(3 * k);
        // Two quads, above and below the middle row, between column k (n to n + 2) and the next (n
        // + 3 to n + 5).
        const uint16_t panel[12] = {n,
                                    uint16_t(n + 1),
                                    uint16_t(n + 4),
                                    uint16_t(n + 4),
                                    uint16_t(n + 3),
                                    n,
                                    uint16_t(n + 1),
                                    uint16_t(n + 2),
                                    uint16_t(n + 5),
                                    uint16_t(n + 5),
                                    uint16_t(n + 4),
                                    uint16_t(n + 1)};
        for (int i = 0; i < 12; ++i) horizon_indices_[size_t(12 * k + i)] = panel[i];
    }
    size_t i = 0;
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c) {
            const uint16_t t = uint16_t(17 * r + c);
            // The two triangles share the diagonal from t to t + 18. In the last cell t is 270, so
            // the highest index is 288, the last vertex.
            for (uint16_t idx : {t, uint16_t(t + 18), uint16_t(t + 17), uint16_t(t + 18), t, uint16_t(t + 1)})
                dome_indices_[i++] = idx;
        }
    }
    for (size_t t = 0; t < dome_indices_.size(); t += 3) {
        const uint16_t* tri = &dome_indices_[t];
        // The OR keeps a nonzero top byte if any corner has alpha. Testing the cloud dome serves
        // both domes, because lift changes only the height; changing either dome's alpha later
        // would need a new list.
        if ((clouds_[tri[0]].color | clouds_[tri[1]].color | clouds_[tri[2]].color) >> 24)
            drawn_indices_.insert(drawn_indices_.end(), tri, tri + 3);
    }
    background_scale_ = 1;
}

SkyClass::~SkyClass() {
    for (kit::Texture** t : {&cloud_texture_, &horizon_texture_, &background_texture_}) {
        if (*t) (*t)->Release();
        *t = nullptr;
    }
}

// The old texture goes before the new one is read, so a failed read leaves the slot null. The name
// is kept even then; a null or empty name just clears the layer.
bool SkyClass::LoadLayer(kit::Texture** slot, std::string* name, const char* file_name) {
    if (*slot) (*slot)->Release();
    *slot = nullptr;
    *name = file_name ? file_name : "";
    if (name->empty()) return false;
    std::string mask;
    StripExtension(name->c_str(), &mask);
    char mask_name[512];
    std::snprintf(mask_name, sizeof mask_name, "%sMask.bmp", mask.c_str());
    bool has_mask = false;
    // Opened only to learn whether the mask exists; the reader is given its name, or an empty one.
    if (FILE* f = TextureManager::OpenOnSearchPaths(mask_name)) {
        std::fclose(f);
        has_mask = true;
    }
    *slot = kit::Texture::Read(*name, has_mask ? std::string_view(mask_name) : std::string_view());
    return *slot != nullptr;
}

// The drift restarts even if the read fails, but the dome's coordinates change only at the next
// Update.
bool SkyClass::SetCloudTexture(const char* file_name) {
    drift_ = 0.0f;  // a new sky starts its drift afresh
    platform::DebugPrintf("Attempting to set CLOUD Texture: %s (cwd=%s)\n", file_name ? file_name : "",
                          platform::CurrentFolder().c_str());
    return LoadLayer(&cloud_texture_, &cloud_name_, file_name);
}

bool SkyClass::SetHorizonTexture(const char* file_name) {
    platform::DebugPrintf("Attempting to set HORIZON Texture: %s\n", file_name ? file_name : "");
    return LoadLayer(&horizon_texture_, &horizon_name_, file_name);
}

bool SkyClass::SetBackgroundTexture(const char* file_name) {
    platform::DebugPrintf("Attempting to set BG Texture: %s\n", file_name ? file_name : "");
    return LoadLayer(&background_texture_, &background_name_, file_name);
}

void SkyClass::SetBackgroundScale(int scale) {
    // Holds only while background_scale_ matches the stored coordinates, so the two must change
    // together.
    if (scale == background_scale_) return;
    SetBackgroundCoordinates(&background_, scale);
    background_scale_ = scale;
}

void SkyClass::Update(float seconds) {
    // A step of zero also leaves the kept camera height and the offsets as they were.
    if (seconds == 0.0f) return;
    drift_ += seconds / kDriftPerSecond;
    drift_ -= std::trunc(drift_);
    // The clouds over a place follow from the place and the time since the
    // world's sky was set, not from every jump the camera made before: the
    // same battle starts under the same sky whatever was played first.
    const KitV3d cam = EnvironmentCameraPosition();
    last_camera_ = {cam.x, 0.9f * cam.y, cam.z};
    // The remainder keeps its sign: x = 6500 gives 0.5, x = -650 gives -0.25. Adding drift_ can
    // pass 1, so the whole part is cut again below.
    u_ = drift_ + std::fmod(cam.x / kDriftPerUnit, 1.0f);
    v_ = std::fmod(cam.z / kDriftPerUnit, 1.0f);
    u_ -= std::trunc(u_);
    v_ -= std::trunc(v_);
    for (size_t i = 0; i < clouds_.size(); ++i) {
        clouds_[i].u = base_[i].u + u_;
        clouds_[i].v = base_[i].v + v_;
    }
}

void SkyClass::Render() {
    gfx::Device* dev = EnvironmentDevice();
    if (!dev) return;
    using gfx::RenderState;
    using gfx::StageState;
    // The height is the one the update kept (already 0.9 of the camera's).
    const KitV3d cam = EnvironmentCameraPosition();
    const KitV3d at{cam.x, last_camera_.y, cam.z};
    DeviceMatrix m;
    MakeTranslationMatrix(&m, &at);
    SetWorldMatrix(dev, m);
    dev->SetRenderState(RenderState::Lighting, 0u);
    dev->SetRenderState(RenderState::CullMode, gfx::Cull::None);
    dev->SetRenderState(RenderState::ZWriteEnable, 0u);
    // Without depth, the draw order alone decides what covers what: background, clouds, then
    // horizon.
    dev->SetRenderState(RenderState::ZEnable, 0u);
    dev->SetRenderState(RenderState::AlphaBlendEnable, 1u);
    dev->SetTextureStageState(0, StageState::AlphaArg1, gfx::TextureArg::Diffuse);
    dev->SetTextureStageState(0, StageState::AlphaArg2, gfx::TextureArg::Texture);
    dev->SetTextureStageState(0, StageState::AlphaOp, gfx::TextureOp::Modulate);
    SetWhiteMaterial(dev);
    auto dome = [&](kit::Texture* t, const Dome& v) {
        if (!t) return;
        dev->SetTexture(0, SurfaceOf(t));
        dev->DrawIndexedPrimitive(gfx::Primitive::TriangleList, kSkyFvf, v.data(), kDomeVertices,
                                  drawn_indices_.data(), uint32_t(drawn_indices_.size()));
    };
    dome(background_texture_, background_);
    dome(cloud_texture_, clouds_);
    if (horizon_texture_) {
        // The horizon is added to the picture behind it instead of covering it. The domes rely on
        // the blend factors already in force, so InvSrcAlpha is put back afterwards.
        dev->SetRenderState(RenderState::DestBlend, gfx::Blend::One);
        dev->SetTexture(0, SurfaceOf(horizon_texture_));
        dev->DrawIndexedPrimitive(gfx::Primitive::TriangleList, kSkyFvf, horizon_.data(), kHorizonVertices,
                                  horizon_indices_.data(), kHorizonIndices);
        dev->SetRenderState(RenderState::DestBlend, gfx::Blend::InvSrcAlpha);
    }
    // These are fixed values, not ones saved on entry; the world matrix and the alpha stage states
    // stay as set here.
    dev->SetRenderState(RenderState::AlphaBlendEnable, 0u);
    dev->SetRenderState(RenderState::ZWriteEnable, 1u);
    dev->SetRenderState(RenderState::ZEnable, 1u);
    dev->SetRenderState(RenderState::CullMode, gfx::Cull::Clockwise);
    dev->SetRenderState(RenderState::Lighting, 1u);
}
