// The battle screen's tick and frame at 1024 x 768 on the largest generated
// battle (Bocage, 280 men): the battle's step, the screen with its HUD, the
// jump map and the chat, every man marked, a fire line under the cursor, the
// frame handed over, shown as the main loop shows it and finished before the
// clock stops. Counters: the median and the 95th percentile of tick + frame,
// the median of each of its parts, and the rasteriser's threads (Mesa's
// LP_NUM_THREADS, set before the run). The same tick and frame on the null
// device show what is left with no drawing at all.
//
// The parts: the battle's step less the men's animation within it; the
// animation; the interface's tick (input, camera, screens, session); the
// main thread's submission of the 3D view (terrain, hedges, trees, men,
// effects); the HUD and the battlefield overlays (markers, craters, arrows);
// and showing the frame with the wait for the renderer to finish it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <string>
#include <vector>

#include "battle/battle_object.h"
#include "battle/bound_state.h"
#include "battle/group.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "battle/soldier.h"
#include "battle_screen_rig.h"
#include "interface/battle_screen.h"
#include "interface/crater_decals.h"
#include "interface/input_controller.h"
#include "interface/order_arrows.h"
#include "interface/order_builder.h"
#include "interface/unit_markers.h"
#include "net/messages.h"
#include "platform/gfx/device.h"
#include "platform/kit/engine.h"
#include "platform/msgbox.h"
#include "ui/interface_controller.h"
#include "ui/mouse_cursor.h"
#include "world/environment.h"
#include "world/environment_settings.h"
#include "world/registry.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// What the timers gather within one part of a tick.
double g_animation_s = 0.0;
double g_overlay_s = 0.0;

bool IsHudOrOverlay(const Renderable& r) {
    const Renderable* hud[] = {g_soldier_markers, g_shell_hole_decals, g_arrow_graphics, g_interface_controller,
                               g_mouse_cursor};
    return std::find(std::begin(hud), std::end(hud), &r) != std::end(hud);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

double P95(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[std::min(v.size() - 1, v.size() * 95 / 100)];
}

// The battle screen on Bocage (GL or the null device), the battle running,
// every man marked and shown, two lines of chat, the camera over the first
// group and a fire order's line under the cursor; false (the benchmark told
// why) when it cannot open.
bool OpenScreen(benchmark::State& state, itest::BattleScreenRig& r, bool gl) {
    platform::SetDebugHook([](const char*) {});
    if (!std::getenv("HEDGEROW_DATA_DIR")) setenv("HEDGEROW_DATA_DIR", HG_DATA_DIR, 1);
    std::string error;
    if (!r.Start(gl, "Bocage", &error)) {
        state.SkipWithError(("no display or no battle: " + error).c_str());
        return false;
    }
    r.rig.Options().show_minimap = 1;
    r.rig.Options().mark_all_soldiers = 1;
    if (!r.Open(HG_Net::kPhaseDeployment)) {
        state.SkipWithError("the battle screen does not open");
        return false;
    }
    r.session->EnterPhase(HG_Net::kPhaseBattle);
    r.session->StartClock();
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
    return true;
}

void TickAndFrame(benchmark::State& state, bool gl) {
    itest::BattleScreenRig r;
    if (!OpenScreen(state, r, gl)) return;
    gfx::Device* dev = kit::EngineDevice();

    set_animation_timer([](double s) { g_animation_s += s; });
    Renderable::SetTimer([](const Renderable& item, double s) {
        if (IsHudOrOverlay(item)) g_overlay_s += s;
    });
    std::vector<double> total, battle, animation, interface, view, hud, wait, cpu;
    dev->ResetStats();
    for (auto _ : state) {
        g_animation_s = g_overlay_s = 0.0;
        const std::clock_t c0 = std::clock();
        const auto t0 = Clock::now();
        game_battle().Step({r.session->CurrentTurn(), r.session->GameTimeMs(), r.session->MsPerTurn()});
        const auto t1 = Clock::now();
        r.Turn();
        const auto t2 = Clock::now();
        r.rig.Submit();
        const auto t3 = Clock::now();
        if (gl) {
            r.rig.Present();
            dev->Finish();  // the frame is finished
        }
        const auto t4 = Clock::now();
        total.push_back(Ms(t0, t4));
        cpu.push_back(double(std::clock() - c0) * 1000.0 / CLOCKS_PER_SEC);
        animation.push_back(g_animation_s * 1000.0);
        battle.push_back(Ms(t0, t1) - animation.back());
        interface.push_back(Ms(t1, t2));
        hud.push_back(g_overlay_s * 1000.0);
        view.push_back(Ms(t2, t3) - hud.back());
        wait.push_back(Ms(t3, t4));
    }
    set_animation_timer(nullptr);
    Renderable::SetTimer(nullptr);
    state.counters["median_ms"] = Median(total);
    state.counters["p95_ms"] = P95(total);
    state.counters["battle_ms"] = Median(battle);
    state.counters["animation_ms"] = Median(animation);
    state.counters["interface_ms"] = Median(interface);
    state.counters["view_submit_ms"] = Median(view);
    state.counters["hud_overlays_ms"] = Median(hud);
    if (gl) state.counters["renderer_wait_ms"] = Median(wait);
    // Processor time of every thread, the rasteriser's included: what the
    // frame costs whatever else the machine is doing.
    state.counters["all_threads_cpu_ms"] = Median(cpu);
    const char* threads = std::getenv("LP_NUM_THREADS");
    state.counters["lp_threads"] = threads ? std::atoi(threads) : -1;
    state.counters["units"] = g_scenario->unit_count;
    state.counters["fire_line"] = g_order_builder->PathCount();
    const gfx::DeviceStats& stats = dev->Stats();
    const double frames = double(std::max<size_t>(total.size(), 1));
    state.counters["draws_per_frame"] = double(stats.draws) / frames;
    state.counters["renderer_draws_per_frame"] = double(stats.renderer_draws) / frames;
    state.counters["vertices_per_frame"] = double(stats.vertices_streamed) / frames;
    state.counters["uniform_uploads_per_frame"] = double(stats.uniform_uploads) / frames;
    state.counters["texture_uploads_per_frame"] = double(stats.texture_uploads) / frames;
    // Frames drawn straight into the window (no full-screen copy at Present).
    if (gl) state.counters["frames_in_window"] = double(stats.frames_in_window) / frames;
}

// The renderer's work item by item: the frame drawn with a wait for the
// renderer after each item of the render lists (the men of the kit world
// fall to the first item drawn after the world), each wait's processor time
// over every thread counted as that item's. Slower than a frame as the game
// draws it; it says where the rasteriser's time goes.
struct ItemTimes {
    std::vector<std::pair<std::string, std::vector<double>>> items;
    std::clock_t mark = 0;
    void Add(const char* name, double ms) {
        for (auto& [n, v] : items)
            if (n == name) return v.push_back(ms);
        items.push_back({name, {ms}});
    }
};
ItemTimes* g_item_times = nullptr;

void BM_BattleScreenRendererByItem(benchmark::State& state) {
    itest::BattleScreenRig r;
    if (!OpenScreen(state, r, true)) return;
    gfx::Device* dev = kit::EngineDevice();
    ItemTimes times;
    g_item_times = &times;
    Renderable::SetTimer([](const Renderable& item, double) {
        kit::EngineDevice()->Finish();
        const std::clock_t now = std::clock();
        g_item_times->Add(item.GetName(), double(now - g_item_times->mark) * 1000.0 / CLOCKS_PER_SEC);
        g_item_times->mark = std::clock();
    });
    for (auto _ : state) {
        game_battle().Step({r.session->CurrentTurn(), r.session->GameTimeMs(), r.session->MsPerTurn()});
        r.Turn();
        dev->Finish();
        times.mark = std::clock();
        r.rig.Submit();
        r.rig.Present();
        dev->Finish();
        times.Add("present", double(std::clock() - times.mark) * 1000.0 / CLOCKS_PER_SEC);
    }
    Renderable::SetTimer(nullptr);
    g_item_times = nullptr;
    for (auto& [name, v] : times.items) {
        std::string key;
        for (char c : name) key += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        state.counters[key + "_cpu_ms"] = Median(v);
    }
}
BENCHMARK(BM_BattleScreenRendererByItem)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_BattleScreenTickAndFrame(benchmark::State& state) { TickAndFrame(state, true); }
BENCHMARK(BM_BattleScreenTickAndFrame)->Unit(benchmark::kMillisecond)->Iterations(150);

void BM_BattleScreenTickAndFrameNullDevice(benchmark::State& state) { TickAndFrame(state, false); }
BENCHMARK(BM_BattleScreenTickAndFrameNullDevice)->Unit(benchmark::kMillisecond)->Iterations(150);

}  // namespace

BENCHMARK_MAIN();
