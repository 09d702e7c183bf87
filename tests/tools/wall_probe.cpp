// wall_probe.cpp -- a screen's file as presentation writes one: it includes
// the battle's face alone. The layer tests compile it (tests/tools/
// CMakeLists.txt): as it stands it compiles; with HG_WALL_WRITE set to a
// case, the write through the battle's state that case makes must not.
#include "battle/battle_view.h"

int ReadThroughTheFace() {
    const BattleView view = battle_view();
    const scenario* s = view.Scenario();
    const weapon_instance* w = view.WeaponInstance(0);
    return (s && s->over ? 1 : 0) + (w ? 1 : 0) + (view.Unit(0) ? 1 : 0);
}

#if defined(HG_WALL_WRITE) && HG_WALL_WRITE == 1
void EndTheBattle() { scenario_slot()->over = 1; }
#elif defined(HG_WALL_WRITE) && HG_WALL_WRITE == 2
void ClearTheFires() { battle_fires().Clear(); }
#elif defined(HG_WALL_WRITE) && HG_WALL_WRITE == 3
void StepTheBattle() { game_battle().Step({}); }
#elif defined(HG_WALL_WRITE) && HG_WALL_WRITE == 4
void EndThroughTheStandIn() { g_scenario->over = 1; }
#elif defined(HG_WALL_WRITE) && HG_WALL_WRITE == 5
void EmptyTheTable() { battle_records().soldiers.DeleteAll(); }
#endif
