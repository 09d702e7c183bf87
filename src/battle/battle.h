// battle.h -- the battle library's class registration.
#pragma once

// Enters the battle model's streamable classes in the class factory (the
// options, the scenario options, the scenario and the players). Start-up
// calls it before HG_Util::Initialize; calling it again changes nothing.
void RegisterBattleClasses();
