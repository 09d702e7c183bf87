// Units with models, headless: the generated data set, a started kit with
// the model plug-ins, and units and vehicles made as the scenario makes
// them, for the tests that tick units through clips.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "battle/bound_state.h"
#include "battle/records.h"
#include "battle/unit_animation_local.h"
#include "battle/unit_models.h"
#include "models/plugins.h"
#include "models/unit_model_files.h"
#include "platform/kit/engine.h"
#include "platform/kit/frame.h"
#include "unit_fixture.h"
#include "world/registry.h"

namespace battletest {

class UnitModels : public UnitTables {
protected:
    static void SetUpTestSuite() {
        UnitTables::SetUpTestSuite();
        kit::EngineInit();
        models::AttachModelPlugins();
    }
    static void TearDownTestSuite() { kit::EngineTerm(); }
    void SetUp() override {
        InGameBattle([&] {
            UnitTables::SetUp();
            unit_tick_ms() = 67;
            models::ResetFallbacks();
        });
    }
    void TearDown() override {
        InGameBattle([&] {
            UnitTables::TearDown();
            unit_tick_ms() = 0;
        });
    }

    // An infantryman of the unit class, standing at the point.
    static soldier& Infantry(int class_id, int stance, int weapon_class, float x = 50.0f, float z = 50.0f) {
        const int i = g_scenario->add_soldier(class_id, false);
        EXPECT_GE(i, 0);
        soldier& u = *g_soldiers[i];
        u.index = i;
        u.side = class_id >= 12000 ? 1 : 0;
        u.anim.stance = stance;
        u.weapon_class = weapon_class;
        u.current_action = UNIT_ACT_REST;
        u.position[0] = x;
        u.position[2] = z;
        return u;
    }

    // The unit of a vehicle of the vehicle class, with its record filled
    // from the class row as the vehicle set-up will.
    static soldier& VehicleUnit(int vehicle_id, float x = 60.0f, float z = 60.0f) {
        const int i = g_scenario->add_soldier(vehicle_id, true);
        EXPECT_GE(i, 0);
        soldier& u = *g_soldiers[i];
        u.index = i;
        const int row = vehicle_class_index_from_id(vehicle_id);
        const int v = g_scenario->add_vehicle();
        vehicle& rec = *g_vehicles[v];
        rec.index = v;
        rec.crew_unit = i;
        rec.class_index = row;
        std::copy(vehicle_class_table->rows[row], vehicle_class_table->rows[row] + kVehicleWords, rec.class_row);
        const int type = rec.class_row[vehicle_word::kClass];
        rec.kind = type < 4 ? 2 : type <= 5 ? 1 : 3;
        rec.immobilised_clip = rec.class_row[vehicle_word_models::kClipBase] + 27;
        rec.destroyed_clip = rec.class_row[vehicle_word_models::kClipBase] + 28;
        u.kind = rec.kind;
        u.vehicle_index = v;
        u.side = vehicle_id >= 12000 ? 1 : 0;
        u.anim.stance = 1;
        u.current_action = UNIT_ACT_REST;
        u.position[0] = x;
        u.position[2] = z;
        return u;
    }

    // One tick of the unit as the unit tick runs it: the action step, the
    // clip choice, the animation with the distance given.
    static void Tick(soldier& u, float distance = 0.0f) {
        u.step_actions();
        u.choose_action_animation();
        u.animate(distance);
        // The early update pass that follows the battle's step puts the
        // models where their units stand.
        Updateable::UpdateAll(float(unit_tick_ms()) * 0.001f, 0);
    }

    static int Base(const soldier& u) { return u.get_animation_base(); }
    static int ClipNumber(const soldier& u) { return u.anim.current_clip - u.get_animation_base(); }
};

}  // namespace battletest
