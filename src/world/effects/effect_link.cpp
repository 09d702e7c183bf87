// effect_link.cpp
#include "world/effects/effect_link.h"

namespace {

// Holds the one registered battle link and a generation count that rises with every registration,
// including one that passes nullptr.
EffectBattleLink* g_link = nullptr;
uint32_t g_generation = 0;

}  // namespace

void SetEffectBattleLink(EffectBattleLink* link) {
    g_link = link;
    ++g_generation;
}

EffectBattleLink* GetEffectBattleLink() { return g_link; }
uint32_t EffectBattleLinkGeneration() { return g_generation; }

bool EffectsHeld() { return g_link && g_link->PlayEnded(); }
