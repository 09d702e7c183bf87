// effect_link.h -- the effects' calls up into the battle.
//
// A few effects change the battle: bursts leave craters and throw debris,
// and a tracer's impact dirt throws as many followers as its weapon fires
// rounds a shot. The smoke and fires are the battle's own (battle/fires.h):
// the link only shows them to the smoke that draws them. The battle lies above the world, so it registers one link when a
// battle loads (headless too) and takes it away when the battle unloads;
// without a link the effects still run and draw, and reach nothing.
//
// Each call happens on every machine at the same point of the same tick, so
// an implementation may change battle state and draw random numbers.
#pragma once
#include <cstdint>

#include "world/effects/smoke_emitter.h"
#include "world/kit_types.h"

class EffectBattleLink {
public:
    virtual ~EffectBattleLink() = default;

    // The smoke clouds and fires of the battle shown, to be drawn.
    virtual SmokeView ShownSmoke() { return {}; }
    // A crater or scorch decal of a burst (kind 0..3, heading in radians).
    virtual void AddCrater(const KitV3d& point, int kind, float heading, float size, uint8_t blast) = 0;
    // Debris thrown up by a burst of the kind (0..3) and variant (0..1).
    virtual void SpawnDebris(const KitV3d& point, float size, int kind, int variant) = 0;
    // The rounds a shot of the weapon instance's weapon (word 22 of its row);
    // source is the instance's slot in the battle's table.
    virtual int RoundsPerShot(int source) = 0;
    // Play has ended: the rounds in flight (tracers, thrown grenades) hold
    // where they are with the rest of the battle; smoke, dust and bursts
    // draw on.
    virtual bool PlayEnded() { return false; }
};

// Whether the registered battle has ended play (false without one).
bool EffectsHeld();

// Registers the battle's link (nullptr takes it away). Every call starts a
// new generation: an effect started under one link never reaches another.
void SetEffectBattleLink(EffectBattleLink* link);
EffectBattleLink* GetEffectBattleLink();
uint32_t EffectBattleLinkGeneration();
