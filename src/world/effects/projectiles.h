// projectiles.h -- hand grenades in flight.
//
// A thrown grenade leaves the hand on a ballistic arc high enough to rise
// the arc height (or to reach a higher target), spins, lands and slides on
// along the ground at its horizontal speed until its flight time is over.
// The flight time is battle state: the rounds in flight take it as the
// grenade's fuse, so it is computed in single precision on every machine,
// headless too (ComputeThrowArc). Kinds 0 and 1 are the two sides' grenades,
// drawn as small models flattened at start-up; any other kind flies unseen.
#pragma once
#include <cstdint>
#include <memory>

#include "util/refptr.h"
#include "world/effects/effect_common.h"
#include "world/registry.h"

class StaticMesh;
namespace HG_Util {
class Texture;
}

struct ThrownProjectile {
    int kind = 0;
    KitV3d position;
    KitV3d velocity;  // units a second
    KitV3d target;    // the aim point, kept for the thrower
    // Radians a second: the first about (0, 0, -1), the second about the
    // vertical; the third is held at 0. The thrower sets them.
    KitV3d spin_rates;
    KitV3d spin_angles;
    float elapsed = 0.0f;
    float flight_time = 0.0f;
    uint8_t active = 0;
};

struct ThrowArc {
    KitV3d velocity;
    float flight_time = 0.0f;  // seconds back to the start height
};

// The arc from `from` to `to` rising at least `arc_height`: up to the target
// when that is higher. A throw that does not rise (no arc height and a
// target not above the start) has no flight time and no speed.
ThrowArc ComputeThrowArc(float arc_height, const KitV3d& from, const KitV3d& to);

class ProjectileController : public Renderable, public Updateable {
public:
    static constexpr int kPool = 200;
    static constexpr int kKinds = 2;
    static constexpr float kGravity = 9.8f;
    static constexpr float kModelSize = 0.3f;  // the grenade's diameter
    // What the thrower passes and sets.
    static constexpr float kArcHeight = 8.0f;
    static constexpr float kHandHeight = 1.5f;
    static constexpr float kSpinTumble = 0.873f;  // about 50 degrees a second
    static constexpr float kSpinTurn = 1.396f;    // about 80 degrees a second

    // The models come through the world's model link (none without them);
    // load_textures false skips the textures (a headless run).
    explicit ProjectileController(bool load_textures = true);
    ~ProjectileController() override;

    // The record, for the thrower to set the spins and read the flight time.
    ThrownProjectile* Throw(int kind, float arc_height, float x0, float y0, float z0, float x1, float y1, float z1);
    ThrownProjectile* Spawn(int kind, float x, float y, float z, float vx, float vy, float vz, float flight_time);
    void Clear();

    void Update(float seconds) override;
    void Render() override;

    ThrownProjectile& Projectile(int slot) { return pool_[slot]; }
    const ThrownProjectile& Projectile(int slot) const { return pool_[slot]; }
    const StaticMesh* Mesh(int kind) const { return meshes_[kind].get(); }
    HG_Util::Texture* Texture(int kind) const { return textures_[kind].Get(); }
    // Grenades drawn by the last Render.
    int DrawCount() const { return draws_; }
    // The world matrix a grenade is drawn with.
    static DeviceMatrix Placement(const ThrownProjectile& p);

private:
    std::unique_ptr<StaticMesh> meshes_[kKinds];
    RefPtr<HG_Util::Texture> textures_[kKinds];
    ThrownProjectile pool_[kPool];
    int draws_ = 0;
};
