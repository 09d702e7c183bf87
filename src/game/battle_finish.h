// battle_finish.h -- the game's battle as the session ends it.
#pragma once
#include "net/links.h"

// The end-of-battle event's door into the game's battle (Battle::Finish),
// registered with the sessions at start-up.
HG_Net::BattleEndLink& GameBattleEnd();
