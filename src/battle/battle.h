// battle.h -- the battle library's class registration.
#pragma once

// Enters the battle model's streamable classes in the class factory (the
// options, the scenario options, units, the scenario, groups and the
// players). Start-up calls it before HG_Util::Initialize; calling it again
// changes nothing.
void RegisterBattleClasses();
