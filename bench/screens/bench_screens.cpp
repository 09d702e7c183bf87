// The front end through GL at 1024 x 768: a switch to each screen (the one
// before closed, the next opened with every picture, font and gadget, its
// first frame drawn and read back), a battle setup frame, and the map
// preview's tick and frame over the largest world. Each reports the median
// of its runs in milliseconds; LP_NUM_THREADS sets the rasteriser threads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "battle/options.h"
#include "battle/scenario.h"
#include "front_rig.h"
#include "game/battle_life.h"
#include "platform/msgbox.h"
#include "screens/front_end.h"
#include "screens/game_screen.h"
#include "screens/intro_screens.h"
#include "screens/main_menu.h"
#include "screens/map_screen.h"
#include "screens/options_screen.h"
#include "screens/task_force_screen.h"
#include "ui/interface_controller.h"

namespace {

using Clock = std::chrono::steady_clock;

// Returns false when the rig cannot start, and the error text goes no further, so each caller
// skips its run with its own message. The data folder built in is put in the environment only if
// the variable is unset, so a folder given by the user wins.
bool Prepare(fronttest::FrontRig& rig) {
    platform::SetDebugHook([](const char*) {});
    if (!std::getenv("HEDGEROW_DATA_DIR")) setenv("HEDGEROW_DATA_DIR", HG_DATA_DIR, 1);
    std::string error;
    return rig.Start(&error);
}

// Sorts the caller's samples in place and picks by index: 20 samples give the median at index 10,
// the upper of the middle two, and p95 at index 19, the slowest; 100 samples give indices 50 and
// 95. With no samples it sets no counters, since there is no element to read.
void Report(benchmark::State& state, std::vector<double>& ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
}

// The largest battle: Bocage's two companies.
void SelectLargest() {
    g_options->mission_type = 0;
    g_options->saved_game = 0;
    g_options->scenario_name = "Bocage";
    g_options->local_side = 0;
}

void BM_ScreenSwitch(benchmark::State& state) {
    fronttest::FrontRig rig;
    if (!Prepare(rig)) return state.SkipWithError("no front end (make data)");
    SelectLargest();
    GameWindowClass* screens[] = {&g_main_menu, &g_options_screen, &g_game_screen, &g_task_force_screen,
                                  &g_hgr_logo_screen};
    // The benchmark's argument is the index into this array, and the label chain at the end
    // follows the same order.
    GameWindowClass* target = screens[state.range(0)];
    // The main menu lies on the stack before the loop, so the first timed Pop closes a real
    // screen.
    g_interface_controller->Push(&g_main_menu, 0);
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        g_interface_controller->Pop();
        g_interface_controller->Push(target, 0);
        rig.Frame("");
        // The sample ends here, before the main menu is put back. The library's own time for an
        // iteration also covers that restoring, so the counters are the figures for one switch.
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        g_interface_controller->Pop();
        g_interface_controller->Push(&g_main_menu, 0);
    }
    Report(state, ms);
    state.SetLabel(state.range(0) == 0 ? "main menu" : state.range(0) == 1 ? "options" : state.range(0) == 2 ? "battle setup"
                   : state.range(0) == 3 ? "force purchase, Bocage" : "logo");
}

void BM_BattleSetupFrame(benchmark::State& state) {
    fronttest::FrontRig rig;
    if (!Prepare(rig)) return state.SkipWithError("no front end (make data)");
    SelectLargest();
    g_interface_controller->Push(&g_game_screen, 0);
    // Ten ticks pass before the first sample, so the screen's opening is outside the figures.
    rig.Ticks(10);
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        rig.Frame("");
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    Report(state, ms);
}

void BM_MapPreviewTickAndFrame(benchmark::State& state) {
    fronttest::FrontRig rig;
    if (!Prepare(rig)) return state.SkipWithError("no front end (make data)");
    SelectLargest();
    // The map is loaded before its screen is pushed, outside the timed loop.
    LoadGameBattleMap(nullptr, {});
    g_interface_controller->Push(&g_map_screen, 0);
    rig.Ticks(10);
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        rig.Tick();
        rig.Frame("");
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    Report(state, ms);
}

}  // namespace

// DenseRange includes both ends, so 0 to 4 runs all five screens; a longer array needs a higher
// end here and a label of its own.
BENCHMARK(BM_ScreenSwitch)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_BattleSetupFrame)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_MapPreviewTickAndFrame)->Unit(benchmark::kMillisecond)->Iterations(100);

BENCHMARK_MAIN();
