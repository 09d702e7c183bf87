// A battle without files for the unit, team, group and order tests: the
// generated databases, an empty current scenario, and groups built from the
// group types as the scenario reader builds them.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "battle/battle_object.h"
#include "battle/battle_state.h"
#include "battle/bound_state.h"
#include "battle/group_orders.h"
#include "battle/records.h"
#include "battle_support.h"
#include "util/random_draws.h"

namespace battletest {

// An action queue entry as a test writes it, and a queue filled with such
// entries through add_action.
struct Entry {
    int code, group, time, parameter;
};

inline void Fill(soldier& u, std::initializer_list<Entry> entries) {
    u.clear_actions();
    for (const Entry& e : entries) u.add_action(e.code, e.group, e.time, e.parameter);
}

class UnitTables : public BattleTest {
protected:
    void SetUp() override {
        InGameBattle([&] {
            BattleTest::SetUp();
            NewScenario();
            seed_random_draws(1);
        });
    }

    // An empty current scenario in place of the one before, in a fresh
    // game battle as a battle load builds one.
    static void NewScenario() {
        game_battle().End({});
        start_game_battle();
        g_scenario = new scenario;
        g_scenario->AddRef();
    }

    // A group of the type for the side, built as the scenario reader does.
    static full_group& Group(int type_id, int side) {
        int i = g_scenario->add_group();
        EXPECT_GE(i, 0);
        full_group& g = *g_groups[i];
        g.reset();
        g.index = i;
        g.player = side;
        g.side = side;
        g.type_row = group_type_index_from_key(type_id);
        g.type_id = type_id;
        g.setup_from_type(type_id, nullptr);
        return g;
    }

    // The ids of every group type of a side whose class is an infantry class.
    static std::vector<int> InfantryTypes(int side) {
        std::vector<int> ids;
        for (int r = 0; r < group_type_table->count; ++r) {
            const int32_t* row = group_type_table->rows[r];
            int c = row[group_word::kTypeClass];
            bool infantry = (c >= 0 && c <= 7) || c == 17;
            if (infantry && (row[group_word::kCode] >= 12000) == (side == 1)) ids.push_back(row[group_word::kKey]);
        }
        return ids;
    }

    // Puts the group's units around a point and brings the centres up to date.
    static void PlaceAround(full_group& g, float x, float z) {
        int k = 0;
        g.for_each_unit([&](soldier& u) {
            u.position[0] = x + float(k % 3);
            u.position[2] = z + float(k / 3);
            ++k;
        });
        g.for_each_team([](team& t) { t.update_centre(); });
        g.update_centre();
    }
};

}  // namespace battletest
