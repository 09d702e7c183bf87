// The battle screen's tick and frame at 1024 x 768 through GL on the largest
// generated battle (Bocage, 280 men): the battle's step, the screen with its
// HUD, the jump map and the chat, every man marked, a fire line under the
// cursor, the frame drawn and read back before the clock stops. Counters:
// the median and the 95th percentile of tick + frame, and the rasteriser's
// threads (Mesa's LP_NUM_THREADS, set before the run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "battle/group.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "battle/soldier.h"
#include "battle_screen_rig.h"
#include "interface/battle_screen.h"
#include "interface/order_builder.h"
#include "net/messages.h"
#include "platform/msgbox.h"
#include "ui/input_controller.h"
#include "world/environment.h"
#include "world/environment_settings.h"

namespace {

void BM_BattleScreenTickAndFrame(benchmark::State& state) {
    platform::SetDebugHook([](const char*) {});
    if (!std::getenv("HEDGEROW_DATA_DIR")) setenv("HEDGEROW_DATA_DIR", HG_DATA_DIR, 1);
    itest::BattleScreenRig r;
    std::string error;
    if (!r.Start(true, "Bocage", &error)) return state.SkipWithError(("no display or no battle: " + error).c_str());
    r.rig.Options().show_minimap = 1;
    r.rig.Options().mark_all_soldiers = 1;
    if (!r.Open(HG_Net::kPhaseDeployment)) return state.SkipWithError("the battle screen does not open");
    r.session->phase = HG_Net::kPhaseBattle;
    r.session->clockRunning = true;
    for (soldier* u = g_scenario->unit_list; u; u = u->next(kScenarioLink)) u->visible = 1;
    r.session->AddChatLine(new HG_Net::Chat(0, "Hold the church until the tanks come up.", HG_Net::kChatEveryPlayer));
    r.session->AddChatLine(new HG_Net::Chat(1, "Wir kommen!", HG_Net::kChatEveryPlayer));
    const full_group* g = g_groups[g_in_game_screen.IconGroup(0)];
    const float x = g->centre[0], z = g->centre[2];
    r.rig.Look({x, itest::InterfaceRig::Ground(x, z + 60.0f) + 45.0f, z + 60.0f}, 0.0f, 0.6f);
    g_order_builder->Begin(kModeFire, g_input_controller->GetSelectedUnit());
    int px = 0, py = 0;
    r.rig.Project({x, itest::InterfaceRig::Ground(x, z - 60.0f), z - 60.0f}, &px, &py);
    r.Hover(px, py);
    using Clock = std::chrono::steady_clock;
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        run_battle_step(r.session->msPerTurn);
        r.Turn();
        r.rig.Draw();  // drawn and read back: the frame is finished
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms.empty() ? 0.0 : ms[ms.size() / 2];
    state.counters["p95_ms"] = ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    const char* threads = std::getenv("LP_NUM_THREADS");
    state.counters["lp_threads"] = threads ? std::atoi(threads) : -1;
    state.counters["units"] = g_scenario->unit_count;
    state.counters["fire_line"] = g_order_builder->PathCount();
}
BENCHMARK(BM_BattleScreenTickAndFrame)->Unit(benchmark::kMillisecond)->Iterations(150);

}  // namespace

BENCHMARK_MAIN();
