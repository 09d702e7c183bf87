// A battle test with the sample world's rig running and the computer
// player's roster of Crossroads read: what a load of Crossroads needs.
#pragma once
#include <string>

#include "battle/battle_object.h"
#include "battle_support.h"
#include "world_rig.h"

namespace battletest {

class CrossroadsWorldTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        std::string error;
        ASSERT_TRUE(rig_.Start(320, 240, false, &error)) << error;
        ASSERT_TRUE(HG_Battle::g_player_manager->LoadScenario("game\\battles\\Crossroads.scn"));
    }
    void TearDown() override {
        game_battle().End({});
        rig_.Stop();
        BattleTest::TearDown();
    }

    worldtest::WorldRig rig_;
    FakeSession session_;
};

}  // namespace battletest
