// battle_effects.h -- the battle's side of the effects' link.
//
// The world's effects reach the battle through one link that the battle's
// load registers (headless too) and its end takes away: smoke marks and
// burning cells on the map grid, building and fire damage, the craters and
// the debris of bursts, and the rounds a shot of a tracer's weapon. Effects
// started in one battle reach nothing of a later one.
#pragma once

void register_battle_effects();
void unregister_battle_effects();
