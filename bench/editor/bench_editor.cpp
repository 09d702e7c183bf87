// The scenario editor's tick and frame at 1024 x 768 on the GL renderer the
// run reports (llvmpipe under Xvfb; LP_NUM_THREADS sets its threads), with
// everything drawn at once: a world's picture, side 0 owning x 0-16 and side
// 1 x 18-35, a victory location on every cell, 280 groups in side 1's lists,
// the battles' file list and side 1's support names. The same frame drawn
// one quad a draw call shows what the batching saves; both give the same
// pixels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "battle/battle.h"
#include "battle/databases.h"
#include "editor/editor_screen.h"
#include "platform/gfx/device.h"
#include "platform/kit/engine.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "sai/map_manager.h"
#include "ui/interface_controller.h"
#include "ui_support.h"
#include "util/util.h"
#include "world/registry.h"

namespace {

bool Prepare(uitest::RenderRig& rig) {
    platform::SetDebugHook([](const char*) {});
    const char* data = std::getenv("HEDGEROW_DATA_DIR");
    platform::SetDataFolder(data && *data ? data : HG_DATA_DIR);
    platform::SetSaveFolder(std::string(HG_BINARY_DIR) + "/bench");
    HG_Util::RegisterClasses();
    RegisterBattleClasses();
    load_game_databases();
    std::string error;
    if (!rig.Start(&error)) return false;
    EditorScreen& e = g_editor_screen;
    e.side_shown = 1;
    g_interface_controller->Start(&e);
    for (int i = 0; i < 10; ++i) rig.Tick();
    e.ShowFileList(EditorScreen::kWorlds);
    const auto world = std::find(e.file_list.begin(), e.file_list.end(), "bocage");
    if (world == e.file_list.end()) return false;
    e.file_scroll = int(world - e.file_list.begin());
    e.ChooseFileRow(0);
    for (int x = 0; x < 36; ++x)
        for (int y = 0; y < 36; ++y) {
            if (x != 17) SAI::g_map_manager->SetCellControl({x, y, 1, x < 17 ? 0 : 1}, 0);
            SAI::g_map_manager->AddVictoryLocation({x, y}, {(x + y) % 3, (x + y) % 2 == 0 ? 4 : 2});
        }
    const auto& offered = e.candidates[1][0];
    for (int n = 0; n < 280; ++n) {
        const int type = offered[size_t(n) % offered.size()];
        (n % 2 ? e.groups : e.reserve)[1][0].Add(type);
    }
    e.RefreshListCounts();
    e.ShowFileList(EditorScreen::kBattles);
    e.selected_row = 1;
    for (int i = 0; i < 3; ++i) rig.Tick();
    return e.world_loaded && e.file_mode == EditorScreen::kBattles;
}

std::vector<uint32_t> DrawFrame(gfx::Device* dev, bool all_pixels) {
    dev->Clear(gfx::kClearTarget | gfx::kClearZBuffer, 0xFF000000u, 1.0f);
    Renderable::RenderAllAfterWorld();
    std::vector<uint32_t> px;
    // Reading a pixel back waits for the renderer to finish the frame.
    dev->ReadPixels(false, 0, 0, all_pixels ? 1024 : 1, all_pixels ? 768 : 1, &px);
    return px;
}

void BM_EditorTickAndFrame(benchmark::State& state) {
    uitest::RenderRig rig;
    if (!Prepare(rig)) return state.SkipWithError("no editor on the generated data (make data, a display)");
    gfx::Device* dev = kit::EngineDevice();
    EditorScreen::one_quad_per_draw = state.range(0) != 0;
    std::vector<double> times, cpu;
    uint64_t draws = 0;
    for (auto _ : state) {
        const std::clock_t c0 = std::clock();
        const auto t0 = std::chrono::steady_clock::now();
        rig.Tick();
        dev->ResetStats();
        DrawFrame(dev, false);
        draws = dev->Stats().draws;
        const auto t1 = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        cpu.push_back(double(std::clock() - c0) * 1000.0 / CLOCKS_PER_SEC);
    }
    // The same in processor time over every thread (the rasteriser's too):
    // what the frame costs whatever else the machine is doing.
    std::sort(cpu.begin(), cpu.end());
    state.counters["cpu_median_ms"] = cpu[cpu.size() / 2];
    // The frame's draw calls: what the batching saves.
    state.counters["draws"] = double(draws);
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["p95_ms"] = times[times.size() * 95 / 100];
    const char* threads = std::getenv("LP_NUM_THREADS");
    state.counters["lp_threads"] = threads ? std::atoi(threads) : 0;
    state.SetLabel(state.range(0) ? "one quad per draw" : "batched");
    EditorScreen::one_quad_per_draw = false;
    g_interface_controller->PopAll();
}
BENCHMARK(BM_EditorTickAndFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Both ways of drawing give the same picture.
void BM_EditorBatchedPixelsEqual(benchmark::State& state) {
    uitest::RenderRig rig;
    if (!Prepare(rig)) return state.SkipWithError("no editor on the generated data (make data, a display)");
    gfx::Device* dev = kit::EngineDevice();
    int equal = 0;
    for (auto _ : state) {
        EditorScreen::one_quad_per_draw = false;
        const std::vector<uint32_t> batched = DrawFrame(dev, true);
        EditorScreen::one_quad_per_draw = true;
        const std::vector<uint32_t> single = DrawFrame(dev, true);
        equal = batched == single && !batched.empty();
    }
    EditorScreen::one_quad_per_draw = false;
    state.counters["pixels_equal"] = equal;
    if (!equal) state.SkipWithError("the batched frame differs");
    g_interface_controller->PopAll();
}
BENCHMARK(BM_EditorBatchedPixelsEqual)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
