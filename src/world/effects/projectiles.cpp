// projectiles.cpp
#include "world/effects/projectiles.h"

#include <cmath>

#include "platform/gfx/device.h"
#include "platform/kit/math.h"
#include "util/texture.h"
#include "world/effects/effect_link.h"
#include "world/environment.h"
#include "world/model_link.h"
#include "world/static_mesh.h"
#include "world/tick_priorities.h"

namespace {

// Spin angles are kept in radians, while the kit's rotations are given degrees.
constexpr float kDegreesPerRadian = 57.29578f;

// The table is indexed by kind, so its rows must stay in the order of the kinds, one for each.
struct GrenadeAssets {
    const char* model;
    const char* texture;
};
constexpr GrenadeAssets kAssets[ProjectileController::kKinds] = {
    {"models\\hg_us_grenade_qz.dff", "hg_us_grenade_qz.bmp"},
    {"models\\hg_ge_grenade_qz.dff", "hg_ge_grenade_qz.bmp"},
};

// A kind's model read once, scaled to the grenade's size and flattened.
std::unique_ptr<StaticMesh> ReadGrenade(const char* path) {
    // The loaded model lives only as long as this call; the flattened mesh is what the controller
    // keeps. A null result leaves the kind without a mesh, and Render then skips it.
    std::unique_ptr<ModelInstance> model(WorldModels().CreateInstance());
    if (!model || !model->Load(path, ModelInstance::kDefaultMode)) return nullptr;
    // Must come before the flattening, which reads the clump as it stands.
    ScaleClumpToSize(model->GetClump(), ProjectileController::kModelSize);
    return MakeStaticMesh(model->GetClump());
}

}  // namespace

// The upward speed is the one gravity uses up exactly over the rise, and the time is twice the
// climb. The horizontal speed then covers the distance in that time. Thrown level over 20 units
// with an arc height of 8, a grenade leaves at about 12.52 upward, flies about 2.56 s and moves at
// about 7.83 along the ground.
ThrowArc ComputeThrowArc(float arc_height, const KitV3d& from, const KitV3d& to) {
    // From height 0 with an arc height of 8, a target at 5 gives an apex of 8 and a target at 12
    // gives an apex of 12.
    const float apex = to.y > from.y + arc_height ? to.y : from.y + arc_height;
    const float rise = apex - from.y;
    ThrowArc arc;
    // Without a rise there is no flight: no time, and no speed to divide by it.
    if (!(rise > 0.0f)) return arc;
    const float vy = std::sqrt(2.0f * ProjectileController::kGravity * rise);
    // The constant is 1 / 9.8, so this is 2 vy / g. It must change together with kGravity, and
    // since the time is battle state, even a reordering that rounds differently matters.
    arc.flight_time = vy * -2.0f * -0.10204081f;
    arc.velocity = {(to.x - from.x) / arc.flight_time, vy, (to.z - from.z) / arc.flight_time};
    return arc;
}

ProjectileController::ProjectileController(bool load_textures)
    : Renderable(kRenderThrown, "Projectiles"), Updateable(kTickThrown, "Projectiles") {
    for (int k = 0; k < kKinds; ++k) {
        meshes_[k] = ReadGrenade(kAssets[k].model);
        if (load_textures) textures_[k] = HG_Util::Texture::Load(kAssets[k].texture, HG_Util::Texture::kStored);
    }
}

// Defined here because the header only declares StaticMesh, and destroying the mesh pointers needs
// the full type.
ProjectileController::~ProjectileController() = default;

// The target is stored after Spawn because Spawn does not set it. The pointer leads into the pool,
// so it stands for this grenade only until the slot is used again.
ThrownProjectile* ProjectileController::Throw(int kind, float arc_height, float x0, float y0, float z0, float x1,
                                              float y1, float z1) {
    const ThrowArc arc = ComputeThrowArc(arc_height, {x0, y0, z0}, {x1, y1, z1});
    ThrownProjectile* p =
        Spawn(kind, x0, y0, z0, arc.velocity.x, arc.velocity.y, arc.velocity.z, arc.flight_time);
    p->target = {x1, y1, z1};
    return p;
}

ThrownProjectile* ProjectileController::Spawn(int kind, float x, float y, float z, float vx, float vy, float vz,
                                              float flight_time) {
    // There is no refusal: the slot found is used at once, so the caller gets a record each time.
    // Spin rates, spin angles and target keep what the slot held before, until the thrower sets
    // them.
    ThrownProjectile& p = pool_[effects::FirstFreeOrZero(pool_)];
    p.kind = kind;
    p.position = {x, y, z};
    p.velocity = {vx, vy, vz};
    p.flight_time = flight_time;
    p.elapsed = 0.0f;
    p.active = 1;
    return &p;
}

void ProjectileController::Clear() {
    for (ThrownProjectile& p : pool_) p.active = 0;
}

void ProjectileController::Update(float seconds) {
    if (seconds == 0.0f || EffectsHeld()) return;
    for (ThrownProjectile& p : pool_) {
        if (!p.active) continue;
        p.spin_rates.z = 0.0f;
        p.spin_angles.x += seconds * p.spin_rates.x;
        p.spin_angles.y += seconds * p.spin_rates.y;
        p.spin_angles.z += seconds * p.spin_rates.z;
        // The speed changes before the position, so the path runs slightly below the exact arc and
        // depends on the tick length. Starting at 12.52 upward, a tick of 0.1 s gives 11.54 and a
        // climb of 1.154, against 1.203 on the true curve.
        p.velocity.y -= kGravity * seconds;
        p.position.x += seconds * p.velocity.x;
        p.position.y += seconds * p.velocity.y;
        p.position.z += seconds * p.velocity.z;
        // Held on the ground once falling; it slides on at its speed.
        const KitV3d ground = effects::OnTerrain(p.position);
        // The speed test lets a grenade that starts at or below the ground rise out of it. The
        // downward speed is not cleared on landing, so the height is set to the ground again on
        // each later step.
        if (p.position.y <= ground.y && p.velocity.y < 0.0f) p.position.y = ground.y;
        p.elapsed += seconds;
        if (p.elapsed > p.flight_time) p.active = 0;
    }
}

// The turn about the vertical comes first, then the tumble about the world's z axis, and the move
// last so that the position itself is not rotated.
DeviceMatrix ProjectileController::Placement(const ThrownProjectile& p) {
    kit::Matrix m;
    kit::Apply(&m, kit::Rotation({0.0f, 1.0f, 0.0f}, p.spin_angles.y * kDegreesPerRadian), kit::Combine::PostConcat);
    kit::Apply(&m, kit::Rotation({0.0f, 0.0f, -1.0f}, p.spin_angles.x * kDegreesPerRadian), kit::Combine::PostConcat);
    kit::Apply(&m, kit::Translation(p.position), kit::Combine::PostConcat);
    DeviceMatrix out;
    KitMatrixToDeviceMatrix(&m, &out);
    return out;
}

void ProjectileController::Render() {
    draws_ = 0;
    gfx::Device* dev = EnvironmentDevice();
    if (!dev) return;
    using gfx::RenderState;
    using gfx::StageState;
    const effects::SavedStates saved(dev, {RenderState::SrcBlend, RenderState::DestBlend, RenderState::AlphaBlendEnable},
                                     {StageState::AlphaArg1, StageState::AlphaArg2, StageState::AlphaOp}, true);
    const effects::LitDrawing lit(dev);
    for (const ThrownProjectile& p : pool_) {
        // Guards the table lookups below; Update still flies a grenade of another kind until its
        // time is up.
        if (!p.active || p.kind < 0 || p.kind >= kKinds) continue;
        const StaticMesh* mesh = meshes_[p.kind].get();
        if (!mesh) continue;
        SetWhiteMaterial(dev);
        SetWorldMatrix(dev, Placement(p));
        // The kind's texture over every material of the model.
        dev->SetTexture(0, textures_[p.kind] ? textures_[p.kind]->GetSurface() : nullptr);
        for (int g = 0; g < mesh->GroupCount(); ++g) mesh->DrawGroup(dev, g);
        // Counts grenades, not the groups drawn for them.
        ++draws_;
    }
}
