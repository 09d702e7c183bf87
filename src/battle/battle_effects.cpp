// battle_effects.cpp
#include "battle/battle_effects.h"

#include "battle/battle_object.h"
#include "battle/battle_view.h"
#include "battle/records.h"
#include "battle/weapons.h"
#include "world/effects/effect_link.h"

namespace {

// The debris store's images: five models and five animations.
constexpr int kDebrisImages = 5;

void AsArray(const KitV3d& p, float out[3]) {
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

// The effects age in the world's tick, outside the step: what they leave
// (craters, debris) enters the game's battle by its doors, and what they
// read of it (a tracer's rounds a shot, whether play has ended, the smoke)
// they read through its face.
class BattleEffectLink : public EffectBattleLink {
public:
    // The battle the program plays is the one whose smoke the frame draws.
    SmokeView ShownSmoke() override { return game_battle().state().fires.View(); }
    void AddCrater(const KitV3d& point, int kind, float heading, float size, uint8_t blast) override {
        const float at[3] = {point.x, point.y, point.z};
        game_battle().LeaveCrater(at, kind, heading, size, blast != 0);
    }
    void SpawnDebris(const KitV3d& point, float size, int kind, int variant) override {
        // The kind picks the model image, the variant the animation image.
        if (kind < 0 || kind >= kDebrisImages || variant < 0 || variant >= kDebrisImages) return;
        float p[3];
        AsArray(point, p);
        game_battle().SpawnDebris(p, size, kind, variant);
    }
    int RoundsPerShot(int source) override {
        const weapon_instance* w = BattleView(game_battle()).WeaponInstance(source);
        return w ? weapon_word_of(w->weapon_row, weapon_word::kRoundsPerShot) : 1;
    }
    bool PlayEnded() override { return BattleView(game_battle()).PlayEnded(); }
};

BattleEffectLink g_link;

}  // namespace

void register_battle_effects() {
    SetEffectBattleLink(&g_link);
}

void unregister_battle_effects() {
    if (GetEffectBattleLink() == &g_link) SetEffectBattleLink(nullptr);
}
