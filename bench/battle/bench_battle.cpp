// Loading the game data: every database, a battle's scenario files with its
// groups, and a whole battle with its world, grids and cover maps.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "battle/battle.h"
#include "battle/battle_object.h"
#include "battle/databases.h"
#include "battle/options.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "battle/scenario_files.h"
#include "platform/paths.h"
#include "util/refptr.h"
#include "world/world_load.h"
#include "world_rig.h"

namespace {

bool UseGeneratedData() {
    const char* env = std::getenv("HEDGEROW_DATA_DIR");
    std::string dir = env && *env ? env : HG_DATA_DIR;
    if (!platform::PathExists(dir + "/.complete")) {
        std::fprintf(stderr, "bench_battle: no data set in %s (make data)\n", dir.c_str());
        return false;
    }
    platform::SetDataFolder(dir);
    platform::SetSaveFolder(dir);
    return true;
}

void BM_LoadGameDatabases(benchmark::State& state) {
    if (!UseGeneratedData()) return state.SkipWithError("no data set");
    for (auto _ : state) {
        load_game_databases();
        benchmark::DoNotOptimize(group_type_table->count);
    }
}
BENCHMARK(BM_LoadGameDatabases)->Unit(benchmark::kMillisecond);

// The largest battle's players with its scenario chosen, on the loaded
// databases, for as long as it lives.
struct StAubinPlayers {
    AIOptionsC options;
    StAubinPlayers() {
        RegisterBattleClasses();
        load_game_databases();
        g_options = &options;
        HG_Battle::g_player_manager->CreatePlayers();
        HG_Battle::g_player_manager->LoadScenario("game\\battles\\StAubin.scn");
    }
    ~StAubinPlayers() {
        HG_Battle::g_player_manager->DropPlayers();
        g_options = nullptr;
    }
};

// The scenario and companion files of the largest battle, its players'
// groups and the records made from them.
void BM_ReadScenario(benchmark::State& state) {
    if (!UseGeneratedData()) return state.SkipWithError("no data set");
    StAubinPlayers players;
    for (auto _ : state) {
        RefPtr<scenario> s = new scenario;
        read_scenario_file(*s, "StAubin");
        benchmark::DoNotOptimize(s->group_count);
        free_battle_records();
    }
}
BENCHMARK(BM_ReadScenario)->Unit(benchmark::kMillisecond);

// The largest battle as the game loads it: the scenario, its world on the
// environment (null device), the map grids, path grid and the cover map read
// from its cache.
void BM_LoadBattleWithWorld(benchmark::State& state) {
    if (!UseGeneratedData()) return state.SkipWithError("no data set");
    worldtest::WorldRig rig;
    std::string error;
    if (!rig.Start(320, 240, false, &error)) return state.SkipWithError(error.c_str());
    {
        StAubinPlayers players;
        for (auto _ : state) {
            start_game_battle().Load("StAubin", nullptr, {});
            const bool loaded = g_world_loaded;
            game_battle().End({});
            if (!loaded) {
                state.SkipWithError("the battle's world does not load");
                break;
            }
        }
    }
    rig.Stop();
}
BENCHMARK(BM_LoadBattleWithWorld)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
