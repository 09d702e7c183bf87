// battle_tick.cpp
#include "game/battle_tick.h"

#include <chrono>

#include "battle/battle_object.h"
#include "battle/battle_view.h"
#include "battle/view_link.h"
#include "sai/computer_player.h"
#include "sai/map_manager.h"
#include "world/environment.h"
#include "world/registry.h"

double RunBattleTick(const BattleTurn& now) {
    const int32_t ms = now.tick_ms;
    double computer_seconds = 0.0;
    const float seconds = static_cast<float>(ms) * 0.001f;
    if (ms != 0) {
        const auto computer_start = std::chrono::steady_clock::now();
        // The computer's map and players read the game's battle through its
        // face; what they decide reaches it as orders, through the session.
        BattleView(game_battle()).Read([&] { SAI::g_map_manager->Update(now.game_time_ms); });
        SAI::TheComputerPlayer().Update(game_battle(), now.game_time_ms);
        computer_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - computer_start).count();
        game_battle().Step(now);
        // What the local player sees of the game's battle.
        game_battle().UpdateLocalView(ms);
    }
    Updateable::UpdateAll(seconds, 0);
    if (ms != 0) {
        float eye[3];
        BattleViewLink* view = GetBattleViewLink();
        if (view && view->StepCamera(seconds, eye)) SetEnvironmentCameraPosition(eye[0], eye[1], eye[2]);
    }
    Updateable::UpdateAll(seconds, 1);
    return computer_seconds;
}
