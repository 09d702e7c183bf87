// battle.h -- the battle library's class registration.
#pragma once
#include <string_view>

// Enters the battle model's streamable classes in the class factory (the
// options, the scenario options, units, the scenario, groups and the
// players). Start-up calls it before the factory check; calling it again
// changes nothing.
void RegisterBattleClasses();
// What it must leave in the factory (util/util.h).
inline constexpr std::string_view kBattleClasses[] = {
    "AIOptionsC", "_ScenarioOptionsStreamer", "soldier", "scenario", "full_group", "CPlayer",
};
