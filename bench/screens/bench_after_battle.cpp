// The front end's switches: popping the screen before and pushing (opening)
// each of the debriefing, the soldier records on the largest battle (40
// group icons, every rank, medal and gun), the result video, basic training,
// the multiplayer screen and both lobbies; and one frame of the records with
// eight full rows drawn and finished through GL.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "battle/battle.h"
#include "battle/battle_object.h"
#include "battle/bound_state.h"
#include "battle/databases.h"
#include "battle/options.h"
#include "battle/records.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "game/battle_life.h"
#include "net/net.h"
#include "platform/audio.h"
#include "platform/gfx/device.h"
#include "platform/kit/engine.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "screens/basic_training.h"
#include "screens/debriefing.h"
#include "screens/lobbies.h"
#include "screens/multiplayer.h"
#include "screens/soldier_detail.h"
#include "screens/victory_video.h"
#include "ui/interface_controller.h"
#include "ui_support.h"
#include "util/util.h"
#include "util/video_folder.h"
#include "world/registry.h"

namespace {

AIOptionsC g_bench_options;

// Twenty groups a side of the side's types in turn, ranks and medals of
// every kind among their men.
void LargestBattle() {
    EndGameBattle({});
    start_game_battle();
    g_scenario = new scenario;
    g_scenario->AddRef();
    g_scenario->load_default_victory_texts();
    for (int side = 0; side < 2; ++side) {
        std::vector<int> keys;
        for (int r = 0; r < group_type_table->count; ++r)
            if ((group_type_table->rows[r][group_word::kCode] >= 12000) == (side == 1))
                keys.push_back(group_type_table->rows[r][group_word::kKey]);
        for (int i = 0; i < 20; ++i) {
            const int g = g_scenario->add_group();
            if (g < 0) break;
            full_group& group = *g_groups[g];
            group.reset();
            group.index = g;
            group.player = group.side = side;
            const int key = keys[size_t(i) % keys.size()];
            group.type_row = group_type_index_from_key(key);
            group.type_id = key;
            group.setup_from_type(key, nullptr);
        }
    }
    int k = 0;
    for (int i = 0; i < kBattleRecords; ++i)
        if (soldier* s = g_soldiers[i]) {
            s->facts.rank = k % 8;
            for (int m = 0; m < 6; ++m) s->facts.awards[m] = 1;
            s->facts.counters[0] = k % 7;
            ++k;
        }
    g_battle_loaded = true;
}

struct World {
    uitest::RenderRig rig;
    bool ok = false;
    bool mixer = false;
    World() {
        platform::SetDebugHook([](const char*) {});
        const char* data = std::getenv("HEDGEROW_DATA_DIR");
        const std::string folder = data ? data : HG_DATA_DIR;
        HG_Util::RegisterClasses();
        RegisterBattleClasses();
        HG_Net::RegisterClasses();
        platform::SetDataFolder(folder);
        const std::string save = std::string(HG_BINARY_DIR) + "/bench-results/screens_save";
        std::filesystem::create_directories(save + "/game/save/operations");
        platform::SetSaveFolder(save);
        SetVideoFolder(folder + "/Videos/");
        load_game_databases();
        g_options = &g_bench_options;
        HG_Net::Initialize();
        HG_Battle::g_player_manager->CreatePlayers();
        HG_Battle::g_player_manager->SetResultLevel(0, 4);
        HG_Battle::g_player_manager->SetResultLevel(1, 0);
        LargestBattle();
        std::string error;
        ok = rig.Start(&error);
        if (ok) g_interface_controller->Start(nullptr);
        // The program keeps the mixer open from its start, and a result
        // video takes its share of it; without that every switch to the
        // video would open and close the sound device, which the game never
        // does on a switch.
        mixer = platform::audio::Open(&error);
    }
    ~World() {
        if (mixer) platform::audio::Close();
        rig.Stop();
        HG_Net::Shutdown();
        EndGameBattle({});
    }
};

World& TheWorld() {
    static World* world = new World;
    return *world;
}

// Pop the screen before, push (open) the screen: one switch, in ms.
void Switch(benchmark::State& state, GameWindowClass* screen) {
    World& w = TheWorld();
    if (!w.ok) return state.SkipWithError("no display or no data (make data)");
    if (!g_battle_loaded) LargestBattle();
    std::vector<double> ms;
    for (auto _ : state) {
        ScreenType = kScreenTypeDebriefing;
        const auto t0 = std::chrono::steady_clock::now();
        while (g_interface_controller->Top()) g_interface_controller->Pop();
        g_interface_controller->Push(screen, 0);
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    while (g_interface_controller->Top()) g_interface_controller->Pop();
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[ms.size() * 95 / 100];
}

void BM_SwitchToDebriefing(benchmark::State& s) { Switch(s, &g_debriefing_screen); }
void BM_SwitchToRecordsOnTheLargestBattle(benchmark::State& s) { Switch(s, &g_soldier_detail_screen); }
void BM_SwitchToResultVideo(benchmark::State& s) { Switch(s, &g_victory_video_screen); }
void BM_SwitchToBasicTraining(benchmark::State& s) { Switch(s, &g_basic_training_screen); }
void BM_SwitchToMultiplayer(benchmark::State& s) { Switch(s, &g_multiplayer_screen); }
void BM_SwitchToHostLobby(benchmark::State& s) { Switch(s, &g_host_lobby); }
void BM_SwitchToJoinLobby(benchmark::State& s) { Switch(s, &g_join_lobby); }

// One frame of the records, eight full rows of medals, bars and counters,
// drawn and finished (one pixel read back waits for the GPU).
void BM_RecordsFrameOfEightFullRows(benchmark::State& state) {
    World& w = TheWorld();
    if (!w.ok) return state.SkipWithError("no display or no data (make data)");
    while (g_interface_controller->Top()) g_interface_controller->Pop();
    // Basic training's switch unloads the battle.
    if (!g_battle_loaded) LargestBattle();
    g_interface_controller->Push(&g_soldier_detail_screen, 0);
    for (int i = 0; i < 10; ++i) w.rig.Tick();
    int full = 0;
    for (int r = 0; r < SoldierDetailScreen::kRows; ++r) full += g_soldier_detail_screen.RowUnit(r) >= 0;
    if (full != SoldierDetailScreen::kRows) return state.SkipWithError("the first group has fewer than 8 men");
    gfx::Device* dev = kit::EngineDevice();
    std::vector<uint32_t> px;
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        dev->Clear(gfx::kClearTarget | gfx::kClearZBuffer, 0xFF000000u, 1.0f);
        Renderable::RenderAllAfterWorld();
        dev->ReadPixels(false, 0, 0, 1, 1, &px);
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[ms.size() * 95 / 100];
}

BENCHMARK(BM_SwitchToDebriefing)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchToRecordsOnTheLargestBattle)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchToResultVideo)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchToBasicTraining)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchToMultiplayer)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchToHostLobby)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchToJoinLobby)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordsFrameOfEightFullRows)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
