// sound_recipes.h -- how each kind of generated sound is made: shots,
// explosions, engines, metal, aircraft, the screens' clicks, cries, the
// menu music and the battle ambiences. Each takes a seed so that variants
// differ and every run makes the same samples.
#pragma once
#include <cstdint>

#include "hgcontent/synth.h"

namespace content::recipes {

using synth::Wave;

struct Shot {
    uint32_t seed;
    float crack;      // 0 .. 1: the supersonic crack of a rifle round
    float body_hz;    // the pitch of the report's thump
    float body_tau;   // seconds the report rings
    float weight;     // 0 pistol .. 1 heavy machine gun
    float length;     // seconds of the file, echo included
};
Wave Gunshot(const Shot& s);
// A cannon's report with its blast: tank guns, field guns, naval guns.
Wave Cannon(uint32_t seed, float size);
// size 0 a grenade .. 1 a heavy shell or a bomb; far: heard from afar.
Wave Explosion(uint32_t seed, float size, bool far = false);
Wave BulletImpact(uint32_t seed, bool heavy);
Wave SmokePop(uint32_t seed);
Wave Whoosh(uint32_t seed, float seconds, float from_hz, float to_hz);
Wave Rocket(uint32_t seed);
Wave Scuffle(uint32_t seed, bool long_fight);
// A seamless loop of an engine: moving (louder, higher) or idling.
Wave EngineLoop(uint32_t seed, float firing_hz, float weight, bool moving);
Wave Aircraft(uint32_t seed, bool bomber);
Wave Ricochet(uint32_t seed, bool loud);
Wave Clank(uint32_t seed);
// A cry of pain (wounded) or of death, in a voice of the given pitch.
Wave Cry(uint32_t seed, bool death, float pitch_hz);

// The screens.
Wave Click(uint32_t seed, float pitch, float release_at, float seconds, float weight);
Wave Beep(float hz, float seconds);
Wave Static(uint32_t seed, float seconds);

// Loops for the music folder.
Wave MarchTheme();
Wave Birds(uint32_t seed);
Wave DistantFire(uint32_t seed);

}  // namespace content::recipes
