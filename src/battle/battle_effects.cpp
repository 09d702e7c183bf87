// battle_effects.cpp
#include "battle/battle_effects.h"

#include "battle/buildings.h"
#include "battle/map_grid.h"
#include "battle/records.h"
#include "battle/shell_holes.h"
#include "battle/victory_flags.h"
#include "battle/weapons.h"
#include "battle/wounds.h"
#include "world/effects/effect_link.h"

namespace {

// The debris store's images: five models and five animations.
constexpr int kDebrisImages = 5;

void AsArray(const KitV3d& p, float out[3]) {
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

class BattleEffectLink : public EffectBattleLink {
public:
    void AddSmokeMarks(const KitV3d& point, float radius) override {
        float p[3];
        AsArray(point, p);
        add_smoke_in_radius(p, radius);
    }
    void ClearSmokeMarks(const KitV3d& point, int radius) override {
        float p[3];
        AsArray(point, p);
        clear_smoke_in_radius(p, radius);
    }
    void MarkFireCells(const KitV3d& point, float radius, bool burning) override {
        float p[3];
        AsArray(point, p);
        mark_fire_cells_in_radius(p, radius, burning);
    }
    void DamageBuildingAt(const KitV3d& point, float damage, bool fire) override {
        float p[3];
        AsArray(point, p);
        damage_building_at(p, damage, fire);
    }
    void ApplyFireDamage(const KitV3d& point, float radius) override {
        float p[3];
        AsArray(point, p);
        apply_fire_damage(p, radius);
    }
    void AddCrater(const KitV3d& point, int kind, float heading, float size, uint8_t blast) override {
        const float at[3] = {point.x, point.y, point.z};
        if (g_shell_hole) g_shell_hole->AddHole(at, kind, heading, size, blast != 0);
    }
    void SpawnDebris(const KitV3d& point, float size, int kind, int variant) override {
        // The kind picks the model image, the variant the animation image.
        if (kind < 0 || kind >= kDebrisImages || variant < 0 || variant >= kDebrisImages) return;
        float p[3];
        AsArray(point, p);
        spawn_explosion_debris(p, size, kind, variant);
    }
    int RoundsPerShot(int source) override {
        const weapon_instance* w = g_weapon_instances[source];
        return w ? weapon_word_of(w->weapon_row, weapon_word::kRoundsPerShot) : 1;
    }
};

BattleEffectLink g_link;

}  // namespace

void register_battle_effects() {
    SetEffectBattleLink(&g_link);
}

void unregister_battle_effects() {
    if (GetEffectBattleLink() == &g_link) SetEffectBattleLink(nullptr);
}
