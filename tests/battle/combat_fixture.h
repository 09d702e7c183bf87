// Infantry combat on a flat field of the data set's grass: the fixture of
// the combat tests and of the shots' sounds and effects.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "battle/bound_state.h"
#include "battle/influence.h"
#include "battle/map_grid.h"
#include "battle/path_finder.h"
#include "battle/projectiles.h"
#include "unit_model_fixture.h"

namespace battletest {

inline constexpr uint8_t kCombatGrass = 1;
// A flat field of grass, 1200 units a side, with its path and influence
// grids, and men set up on it for battle.
class Combat : public UnitModels {
protected:
    static constexpr int kSize = 480;  // cells a side: 1200 units

    void SetUp() override {
        InGameBattle([&] {
            UnitModels::SetUp();
            g_scenario->clock_running = 1;
            g_scenario->started = 1;
            for (int i = 0; i < 3; ++i) g_scenario->eye_heights[i] = std::array<float, 3>{0.67f, 1.5f, 2.0f}[size_t(i)];
            const int points = kSize / 4 + 1;
            std::vector<uint8_t> cells(size_t(kSize) * kSize * 4, 0);
            for (size_t i = 0; i < cells.size(); i += 4) cells[i] = kCombatGrass;
            owned_ = std::make_unique<OwnedMapGrid>(kSize, cells, points, std::vector<float>(size_t(points * points), 0.0f));
            g_map_grid = &owned_->grid();
            g_path_grid = new PathGrid(*g_map_grid);
            create_influence_grids();
            g_weather_penalty = 0;
            g_combat_modifier = 0.0f;
        });
    }
    void TearDown() override {
        InGameBattle([&] {
            clear_projectiles();
            free_path_grid();
            free_fine_influence();
            free_coarse_influence();
            g_map_grid = nullptr;
            owned_.reset();
            UnitModels::TearDown();
        });
    }

    // A man set up for battle at (x, z) facing the heading, in the stance.
    soldier& Man(float x, float z, float heading = 0.0f, int stance = 2, int class_id = 1000) {
        soldier& u = Infantry(class_id, stance, 0, x, z);
        u.reset_for_battle();
        for (int i = 0; i < 3; ++i) u.eye_heights[i] = g_scenario->eye_heights[i];
        u.anim.stance = stance;
        u.current_action = UNIT_ACT_REST;
        const float p[3] = {x, 0.0f, z};
        u.set_position(p, heading);
        u.cover[1] = 0;
        g_scenario->unit_list = nullptr;
        return u;
    }
    // The scenario's list of every unit made, in slot order.
    // Every unit made so far goes; the field stays.
    static void DiscardAll() {
        g_scenario->unit_list = nullptr;
        for (int i = 0; i < kBattleRecords; ++i)
            if (g_soldiers[i]) g_scenario->discard_soldier(i);
    }
    static void ListAll() {
        soldier_list list{nullptr, kScenarioLink};
        for (int i = 0; i < kBattleRecords; ++i)
            if (soldier* u = g_soldiers[i]) list.append(u);
        g_scenario->unit_list = list.head;
    }
    // A point at distance d from (x, z) at the angle from heading 0 (toward -z).
    static std::array<float, 2> Toward(float x, float z, float angle, float d) {
        return {x + d * std::sin(angle), z - d * std::cos(angle)};
    }

    std::unique_ptr<OwnedMapGrid> owned_;
};

}  // namespace battletest
