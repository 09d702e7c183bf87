// battle_doors_local.h -- the bodies of the battle object's doors, inside the
// battle library. Each runs on the bound battle, which its door has bound
// and handed the turn.
#pragma once
#include <string>

#include "battle/battle_state.h"
#include "util/hgstring.h"

struct unit_order;

bool load_battle_here(const HG_Util::String& name, std::string* failure);
bool load_battle_map_here(std::string* failure);
void run_battle_step_here(const BattleTurn& now);
bool apply_order_here(const unit_order& order, const BattleTurn& now);
void unload_battle_here();
