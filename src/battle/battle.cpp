// battle.cpp -- the battle library's class registration and its links to the
// computer player and the battle interface.
#include "battle/battle.h"

#include "battle/options.h"
#include "battle/records.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "battle/strategic_link.h"
#include "battle/view_link.h"

namespace {

StrategicLink* g_strategic_link = nullptr;
BattleViewLink* g_view_link = nullptr;

}  // namespace

void RegisterBattleClasses() {
    HG_Util::RegisterClass<AIOptionsC>();  // made with its defaults, then read
    HG_Util::RegisterClass<ScenarioOptionsStreamer>();
    HG_Util::RegisterClass<soldier>();
    HG_Util::RegisterClass<scenario>();
    HG_Util::RegisterClass<full_group>();
    HG_Util::RegisterClass<HG_Battle::CPlayer>();
}

void SetStrategicLink(StrategicLink* link) { g_strategic_link = link; }
StrategicLink* GetStrategicLink() { return g_strategic_link; }

void SetBattleViewLink(BattleViewLink* link) { g_view_link = link; }
BattleViewLink* GetBattleViewLink() { return g_view_link; }
