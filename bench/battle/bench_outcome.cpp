// The battle's buildings, flags and debris each tick, a building's stage
// change, and the end of the largest battle with its force written and read
// back.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "battle/battle.h"
#include "battle/battle_object.h"
#include "battle/bound_state.h"
#include "battle/buildings.h"
#include "battle/databases.h"
#include "battle/options.h"
#include "battle/records.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "battle/survivors.h"
#include "battle/victory_flags.h"
#include "models/plugins.h"
#include "platform/paths.h"
#include "util/random_draws.h"
#include "util/util.h"
#include "world/world_load.h"
#include "world_rig.h"

namespace {

// The largest battle loaded headless for as long as it lives.
struct Bocage {
    AIOptionsC options;
    worldtest::WorldRig rig;
    bool ok = false;
    Bocage() {
        const char* env = std::getenv("HEDGEROW_DATA_DIR");
        const std::string dir = env && *env ? env : HG_DATA_DIR;
        if (!platform::PathExists(dir + "/.complete")) return;
        platform::SetDataFolder(dir);
        platform::SetSaveFolder(dir);
        std::string error;
        if (!rig.Start(320, 240, false, &error)) return;
        models::AttachModelPlugins();
        HG_Util::RegisterClasses();
        RegisterBattleClasses();
        load_game_databases();
        g_options = &options;
        HG_Battle::g_player_manager->CreatePlayers();
        HG_Battle::g_player_manager->LoadScenario("game\\battles\\Bocage.scn");
        seed_random_draws(1);
        start_game_battle().Load("Bocage", nullptr, {});
        ok = g_world_loaded && g_scenario && g_scenario->unit_count == kBattleRecords;
    }
    ~Bocage() {
        game_battle().End({});
        HG_Battle::g_player_manager->DropPlayers();
        g_options = nullptr;
        rig.Stop();
    }
};

// The battle step's share for buildings, flags and debris: every man of
// side 0 counted as inside a building, a low camera, every flag turning
// and 30 pieces of debris in the air.
void BM_CutawayFlagsDebrisTick(benchmark::State& state) {
    Bocage b;
    if (!b.ok) return state.SkipWithError("no data set or no battle");
    for (int i = 0; i < kBattleRecords; ++i)
        if (soldier* u = g_soldiers[i]; u && u->side == 0 && g_building_count > 0) u->building = i % g_building_count;
    const float at[3] = {200.0f, 5.0f, 200.0f};
    const float heading = 0.3f;
    for (auto _ : state) {
        state.PauseTiming();
        while (g_debris->active_count() < debris_store::kSlots) spawn_explosion_debris(at, 8.0f, 0, 1);
        state.ResumeTiming();
        update_building_cutaway(0, false, &heading, 0.2f);
        g_victory_locations->step(true);
        g_victory_locations->show(0, true, 0.067f);
        g_debris->update(0.067f);
    }
    state.counters["units"] = double(g_scenario->unit_count);
    state.counters["buildings"] = double(g_building_count);
    state.counters["flags"] = double(g_victory_locations->locations.size());
    state.counters["debris"] = double(debris_store::kSlots);
}
BENCHMARK(BM_CutawayFlagsDebrisTick)->Unit(benchmark::kMicrosecond);

// A house giving way to its next stage: the stage's model read, put in the
// world and its parts collected.
void BM_StageChange(benchmark::State& state) {
    Bocage b;
    if (!b.ok || g_building_count == 0) return state.SkipWithError("no data set or no building");
    building& house = *g_buildings[0];
    int stage = 0;
    for (auto _ : state) {
        stage = stage == 1 ? 2 : 1;
        house.load_model(house.base + "d" + std::to_string(stage) + ".dff");
        benchmark::DoNotOptimize(house.part_count);
    }
}
BENCHMARK(BM_StageChange)->Unit(benchmark::kMillisecond);

// The end of a 280-man battle in an operation: lost men, experience, the
// survivors stored, medals for both sides, and the force written and read
// back.
void BM_EndOfBattle(benchmark::State& state) {
    Bocage b;
    if (!b.ok) return state.SkipWithError("no data set or no battle");
    for (int i = 0; i < kBattleRecords; i += 3)
        if (soldier* u = g_soldiers[i]) u->state = i % 2 ? kDead : kWounded;
    for (auto _ : state) {
        state.PauseTiming();
        release_carried_over_groups(g_scenario->carried_over);
        state.ResumeTiming();
        scenario& s = *g_scenario;
        s.mark_lost_soldiers();
        s.apply_experience();
        s.store_survivors();
        s.award_medals(0, 3, true);
        s.award_medals(1, 1, false);
        HG_Util::Archive ar;
        s.write_force(ar);
        std::vector<uint8_t> bytes;
        ar.WriteObjects(bytes);
        HG_Util::Archive back;
        back.ReadObjects(bytes.data(), bytes.size(), 0, &HG_Util::Object::classInfo);
        full_group* list = parse_saved_force(back);
        benchmark::DoNotOptimize(list);
        release_carried_over_groups(list);
    }
}
BENCHMARK(BM_EndOfBattle)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
