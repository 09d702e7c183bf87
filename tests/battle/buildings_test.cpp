// The battlefield's buildings on a loaded battle of the generated data:
// their ground, stages, damage, fire, rubble and the cut-away.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "battle/battle_object.h"
#include "battle/bound_state.h"
#include "battle/buildings.h"
#include "battle/map_grid.h"
#include "battle/records.h"
#include "battle_support.h"
#include "models/clump_wrapper.h"
#include "models/plugins.h"
#include "platform/kit/clump.h"
#include "util/random_draws.h"
#include "world/world_load.h"
#include "world_rig.h"

namespace battletest {
namespace {

// Fixture for tests on loaded battles. Each test gets a started render rig and the building damage
// triggers as the databases gave them. Load puts a battle in place, after which g_buildings and
// g_map_grid belong to that battle until End or the next Load. The test bodies run inside
// InGameBattle, as SetUp and TearDown do, since these globals are the bound battle's.
class Buildings : public BattleTest {
protected:
    void SetUp() override {
        InGameBattle([&] {
            BattleTest::SetUp();
            std::string error;
            ASSERT_TRUE(rig_.Start(320, 240, false, &error)) << error;
            models::AttachModelPlugins();
            // The databases are loaded once for the suite and some tests write to g_mini_data, so
            // a copy is kept to undo their changes.
            saved_triggers_ = g_mini_data;
        });
    }
    void TearDown() override {
        InGameBattle([&] {
            g_mini_data = saved_triggers_;
            // Ending the battle drops its buildings, so it comes before the rig stops.
            // BattleTest::TearDown calls End once more, on a battle that is already over.
            game_battle().End({});
            rig_.Stop();
            BattleTest::TearDown();
        });
    }
    void Load(const char* battle) {
        // The battle's own groups: reading a scenario adds its groups to the players' lists.
        HG_Battle::g_player_manager->CreatePlayers();
        ASSERT_TRUE(HG_Battle::g_player_manager->LoadScenario(std::string("game\\battles\\") + battle + ".scn"));
        // A fixed seed gives each load the same random draws, whatever ran before it.
        seed_random_draws(1);
        start_game_battle().Load(battle, nullptr, {});
        ASSERT_TRUE(g_world_loaded);
        ASSERT_GT(g_building_count, 0);
    }
    // The first building whose model is a house (kind 0).
    static building& House() {
        // Buildings without ground cells are passed over, because the callers check what happens
        // to the cells under the house.
        for (int i = 0; i < g_building_count; ++i)
            if (g_buildings[i]->kind == 0 && !g_buildings[i]->ground.empty()) return *g_buildings[i];
        ADD_FAILURE() << "no house";
        // ADD_FAILURE does not leave the function, so a reference still has to be returned; Load
        // has asserted that there is at least one building.
        return *g_buildings[0];
    }
    // The whole word of a map cell: its terrain type in the kTypeMask bits, with flags such as
    // kBurning beside it.
    static uint32_t Word(int32_t cell) { return g_map_grid->words[size_t(cell)]; }

    worldtest::WorldRig rig_;
    MiniData saved_triggers_;
};

TEST_F(Buildings, EveryGeneratedBuildingFindsItsGround) {
    InGameBattle([&] {
        for (const char* battle : {"Crossroads", "StAubin", "Bocage"}) {
            SCOPED_TRACE(battle);
            Load(battle);
            for (int i = 0; i < g_building_count; ++i) {
                const building& b = *g_buildings[i];
                SCOPED_TRACE(b.path);
                EXPECT_EQ(b.index, i);
                EXPECT_GT(b.plot, 0);
                EXPECT_FALSE(b.ground.empty());
                EXPECT_TRUE(b.has_stages);
                EXPECT_GE(b.last_stage, 2);
                EXPECT_EQ(b.stage, 0);
                EXPECT_LE(b.part_count, building::kMaxParts);
                EXPECT_GT(b.radius, 2.0f);
                EXPECT_EQ(b.model->TypeMask(), 32);
                // The cells a building claims must be of a terrain type whose row in the kind
                // table carries the building floor flag.
                for (int32_t cell : b.ground) {
                    const int32_t* row = terrain_kind_table->rows[cell_type(Word(cell))];
                    EXPECT_TRUE(row[terrain_word::kFlags] & terrain_word::kBuildingFloor);
                }
            }
            // The battle is ended inside the loop to show that End leaves no building behind
            // before the next one loads.
            game_battle().End({});
            EXPECT_EQ(g_building_count, 0);
        }
    });
}

TEST_F(Buildings, ANameEndingInDAndADigitNamesAStage) {
    InGameBattle([&] {
        Load("Crossroads");
        struct Case {
            const char* path;
            int kind;
            int stage, last_stage, damage;
            const char* base;
        };
        // The last stage is counted from the base name, so house01d2 still reports 3. A building
        // that begins at a later stage also begins with damage on it: 100 for house01d2, 170 for
        // house01d3.
        const Case cases[] = {
            {"models\\buildings\\house01.dff", 0, 0, 3, 0, "models\\buildings\\house01"},
            {"models\\buildings\\house01d2.dff", 0, 2, 3, 100, "models\\buildings\\house01"},
            {"models\\buildings\\house01d3.dff", 0, 3, 3, 170, "models\\buildings\\house01"},
            {"models\\buildings\\barn01d1.dff", 1, 1, 2, 40, "models\\buildings\\barn01"},
            {"models\\buildings\\bunker01.dff", 2, 0, 2, 0, "models\\buildings\\bunker01"},
            // Not a stage: no "d" before the digit, or no digit at all.
            {"models\\buildings\\housea.dff", 0, 0, 0, 0, "models\\buildings\\housea"},
            {"models\\buildings\\house1.dff", 0, 0, 0, 0, "models\\buildings\\house1"},
        };
        for (const Case& c : cases) {
            // No model is loaded into this building; path and kind are all that
            // count_damage_stages is given to work from.
            building b(0);
            b.path = c.path;
            b.kind = c.kind;
            b.count_damage_stages();
            EXPECT_EQ(b.stage, c.stage) << c.path;
            EXPECT_EQ(b.last_stage, c.last_stage) << c.path;
            EXPECT_EQ(b.damage, c.damage) << c.path;
            EXPECT_EQ(b.base, c.base) << c.path;
            // Stages remain only above the current one: house01d2 has 3 > 2, while house01d3 has 3
            // > 3 and so none.
            EXPECT_EQ(b.has_stages, c.last_stage > c.stage) << c.path;
        }
    });
}

TEST_F(Buildings, ThresholdsComeFromTheGameData) {
    InGameBattle([&] {
        struct Case {
            int entry, value;
        };
        // Entries outside the table, such as -1 and 20, give 0 rather than reading past it, and so
        // do 0, 16 and 18 within the range tried.
        for (const Case& c : {Case{0, 0}, Case{1, 40}, Case{2, 100}, Case{5, 300}, Case{15, 300}, Case{16, 0},
                              Case{18, 0}, Case{19, 100}, Case{20, 0}, Case{-1, 0}})
            EXPECT_EQ(building_threshold(c.entry), c.value) << c.entry;
        // Entry 1 reads trigger 0, one place lower, and reads it at the time of the call, so the
        // new value shows at once. By the same step entry 16 would be trigger 15, yet it stays 0.
        g_mini_data.damage_triggers[0] = 55;
        g_mini_data.damage_triggers[15] = 999;  // trigger 15 does nothing
        EXPECT_EQ(building_threshold(1), 55);
        EXPECT_EQ(building_threshold(16), 0);
    });
}

// The results of damage_building_at tell the cases apart: 1 when nothing changed, the building's
// index when it moved a stage or caught fire, -1 when it can do neither.
TEST_F(Buildings, DamageMovesAHouseThroughItsStages) {
    InGameBattle([&] {
        Load("Crossroads");
        building& b = House();
        const float at[3] = {b.centre[0], b.centre[1], b.centre[2]};
        // Only the height differs from the centre, so this also shows that height counts in the
        // distance to a building.
        const float away[3] = {b.centre[0], b.centre[1] + b.radius + 100.0f, b.centre[2]};
        EXPECT_EQ(damage_building_at(away, 500.0f, true), 1) << "outside every radius";
        EXPECT_EQ(b.damage, 0);
        EXPECT_EQ(building_at(away), -1);
        EXPECT_EQ(building_at(at), b.index);

        // Damage adds up over hits and must exceed the threshold. The 40 here is kept, 0.9 is cut
        // to 0 and leaves 40, and the next 1 makes 41, which is over.
        EXPECT_EQ(damage_building_at(at, 40.0f, false), 1) << "40 does not exceed 40";
        EXPECT_EQ(b.stage, 0);
        EXPECT_EQ(damage_building_at(at, 0.9f, false), 1) << "the damage is truncated";
        EXPECT_EQ(b.damage, 40);
        EXPECT_EQ(damage_building_at(at, 1.0f, false), b.index);
        EXPECT_EQ(b.stage, 1);
        EXPECT_EQ(b.path, b.base + "d1.dff");
        EXPECT_EQ(b.model->TypeMask(), 32);
        // The last argument asks for fire; with no damage given, the stage stays as it is.
        EXPECT_EQ(damage_building_at(at, 0.0f, true), b.index) << "a house burns";
        EXPECT_TRUE(b.burning);
        for (int32_t cell : b.ground) EXPECT_TRUE(Word(cell) & cell_bits::kBurning);

        // To the last stage: the ground becomes rubble in its type bits only.
        std::vector<uint32_t> before;
        // Taken while the house burns, so the comparison below also proves that kBurning outlives
        // the change to rubble.
        for (int32_t cell : b.ground) before.push_back(Word(cell));
        // A hit of 200 is more than the 170 that a house at stage 3 starts with, yet the stage
        // goes only from 1 to 2: this hit moves one stage.
        EXPECT_EQ(damage_building_at(at, 200.0f, false), b.index);
        EXPECT_EQ(b.stage, 2);
        EXPECT_EQ(damage_building_at(at, 1000.0f, false), b.index);
        EXPECT_EQ(b.stage, 3);
        EXPECT_EQ(b.stage, b.last_stage);
        for (size_t i = 0; i < b.ground.size(); ++i) {
            EXPECT_EQ(cell_type(Word(b.ground[i])), kRubbleType);
            EXPECT_EQ(Word(b.ground[i]) & ~cell_bits::kTypeMask, before[i] & ~cell_bits::kTypeMask);
        }
        EXPECT_NE(b.model->GetClump(), nullptr) << "the last stage's model still stands";
        EXPECT_FALSE(b.advance_stage(1));
        EXPECT_EQ(damage_building_at(at, 0.0f, true), -1) << "the last stage does not burn";
        EXPECT_EQ(damage_building_at(at, 5000.0f, false), -1) << "no stage after the last";
    });
}

TEST_F(Buildings, TheFirstTriggerSetsAHousesFirstThreshold) {
    InGameBattle([&] {
        // Set before Load, so the test also shows that loading a battle keeps the changed trigger.
        // 41 would pass the usual 40; here 41 + 14 = 55 still holds and 56 moves the house.
        g_mini_data.damage_triggers[0] = 55;
        Load("Crossroads");
        building& b = House();
        const float at[3] = {b.centre[0], b.centre[1], b.centre[2]};
        EXPECT_EQ(damage_building_at(at, 41.0f, false), 1);
        EXPECT_EQ(damage_building_at(at, 14.0f, false), 1) << "55 does not exceed 55";
        EXPECT_EQ(damage_building_at(at, 1.0f, false), b.index);
    });
}

TEST_F(Buildings, StoneDoesNotBurn) {
    InGameBattle([&] {
        Load("StAubin");
        for (int i = 0; i < g_building_count; ++i) {
            building& b = *g_buildings[i];
            const float at[3] = {b.centre[0], b.centre[1], b.centre[2]};
            // Damage at this point would go to the nearer building and return that one's index.
            if (building_at(at) != i) continue;  // another building's centre is nearer
            // Kind 2 refuses fire with -1 and the other kinds burn, even at zero damage.
            EXPECT_EQ(damage_building_at(at, 0.0f, true), b.kind == 2 ? -1 : i) << b.path;
            EXPECT_EQ(b.burning, b.kind != 2) << b.path;
        }
    });
}

TEST_F(Buildings, MenInsideShowThroughTheWallsFacingTheCamera) {
    InGameBattle([&] {
        Load("Crossroads");
        building& b = House();
        soldier* man = nullptr;
        for (int i = 0; i < kBattleRecords && !man; ++i)
            if (g_soldiers[i] && g_soldiers[i]->side == 0) man = g_soldiers[i];
        ASSERT_NE(man, nullptr);
        // The man is both placed at the centre and marked as being in this building.
        std::copy(b.centre, b.centre + 3, man->position);
        man->building = b.index;
        auto hidden = [&](int part) { return !b.parts[part].shown; };
        auto shown_flags = [&](int part) { return b.parts[part].atomic->Flags(); };
        struct Case {
            const char* what;
            int local_side;
            bool every_side;
            bool camera;
            float pitch;
            bool cut;
        };
        const Case cases[] = {
            {"the local side's man, a low camera", 0, false, true, 0.3f, true},
            {"a camera looking down steeply", 0, false, true, 0.62f, false},
            {"no camera", 0, false, false, 0.3f, false},
            {"the other side's man", 1, false, true, 0.3f, false},
            {"every side shown", 1, true, true, 0.3f, true},
        };
        const float heading = b.heading;
        // The cases share one house with no reset between them, so a case that expects no cut also
        // proves that parts hidden by the case before come back.
        for (const Case& c : cases) {
            update_building_cutaway(c.local_side, c.every_side, c.camera ? &heading : nullptr, c.pitch);
            // Occupied depends on whose men are inside and not on the camera, so it holds even
            // where the pitch or a missing camera prevents the cut.
            EXPECT_EQ(b.occupied, c.local_side == 0 || c.every_side) << c.what;
            for (int p = 0; p < b.part_count; ++p) {
                const int n = b.parts[p].number;
                // The angle between the two directions, folded into 0 to pi: facing 6.0 against
                // heading 0.2 gives 5.8, which becomes about 0.48.
                float d = std::fabs(b.parts[p].facing - heading);
                d = std::fmod(d, 2.0f * 3.14159265f);
                if (d > 3.14159265f) d = 2.0f * 3.14159265f - d;
                // Parts 50 to 59 go whatever way they face, parts 0 to 39 only within a quarter
                // turn of the heading, and other numbers stay.
                const bool cut = c.cut && ((n >= 50 && n <= 59) || (n >= 0 && n <= 39 && d < 3.14159265f / 2.0f));
                EXPECT_EQ(hidden(p), cut) << c.what << ": part " << n;
                // Hiding clears the collision flag along with the render flag, which is why the
                // line test below is needed.
                EXPECT_EQ(shown_flags(p), cut ? 0u : uint32_t(kit::Atomic::kCollisionTest | kit::Atomic::kRender))
                    << c.what << ": part " << n;
            }
        }
        // A line through a hidden wall still meets the model: the battle's
        // queries do not depend on what this machine shows.
        update_building_cutaway(0, false, &heading, 0.3f);
        // Both ends lie three radii from the centre, outside the house, so the line has to cross
        // it.
        const KitV3d from{b.centre[0] - 3.0f * b.radius, b.centre[1] + 1.5f, b.centre[2]};
        const KitV3d to{b.centre[0] + 3.0f * b.radius, b.centre[1] + 1.5f, b.centre[2]};
        const bool hit_cut = b.model->TestAgainstLine(&from, &to);
        update_building_cutaway(0, false, nullptr, 0.3f);
        EXPECT_EQ(b.model->TestAgainstLine(&from, &to), hit_cut);
        // Without this, two misses would also count as equal.
        EXPECT_TRUE(hit_cut);
    });
}

}  // namespace
}  // namespace battletest
