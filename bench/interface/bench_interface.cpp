// The battle interface: one tick of the order builder holding 40 segments
// (the camera's ray, the ground picked, the first segment following its man
// and a fire line cut anew), and the interface's share of a 1024 x 768 frame
// through GL: markers of 280 units, 2000 craters and 32 arrows, the frame
// drawn and read back with and without them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <vector>

#include "battle/bound_state.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "battle/shell_holes.h"
#include "interface/camera.h"
#include "interface/crater_decals.h"
#include "interface/input_controller.h"
#include "interface/order_arrows.h"
#include "interface/order_builder.h"
#include "interface/unit_markers.h"
#include "interface_rig.h"
#include "net/net.h"
#include "net/session_manager.h"
#include "platform/gfx/device.h"
#include "platform/input.h"
#include "platform/kit/engine.h"
#include "platform/msgbox.h"

namespace {

constexpr float kX = 180.0f, kZ = 200.0f;

bool Prepare(itest::InterfaceRig& rig, bool gl) {
    platform::SetDebugHook([](const char*) {});
    if (!std::getenv("HEDGEROW_DATA_DIR")) setenv("HEDGEROW_DATA_DIR", HG_DATA_DIR, 1);
    std::string error;
    return rig.Start(gl, &error) && rig.LoadBattle("StAubin");
}

void BM_BuilderTickWithFortySegments(benchmark::State& state) {
    itest::InterfaceRig rig;
    if (!Prepare(rig, false)) return state.SkipWithError("no battle (make data)");
    HG_Net::RegisterClasses();
    HG_Net::SessionManager session;
    session.EnterPhase(HG_Net::kPhaseBattle);
    OrderBuilderLinks links;
    links.session = &session;
    g_order_builder->SetLinks(links);
    soldier* man = itest::UnitsOf(0)[0];
    const float at[3] = {kX, itest::InterfaceRig::Ground(kX, kZ + 40.0f), kZ + 40.0f};
    man->set_position(at, 0.0f);
    g_input_controller->SetSelectedUnit(man);
    rig.Look({kX, itest::InterfaceRig::Ground(kX, kZ + 80.0f) + 40.0f, kZ + 80.0f}, 0.0f, 0.5f);
    // 39 waypoints under Shift, then the last segment turned into a fire line.
    rig.Device().KeyDown(platform::key::kLeftShift);
    g_order_builder->Begin(kModeMarch, man);
    for (int i = 0; i < 39; ++i) {
        int x = 0, y = 0;
        rig.Project({kX - 19.0f + float(i), itest::InterfaceRig::Ground(kX, kZ), kZ - float(i % 5)}, &x, &y);
        rig.Device().MoveTo(x, y);
        rig.Tick();
        rig.Device().Click(0);
        rig.Tick();
    }
    g_order_builder->SetMode(kModeFire);
    if (g_order_builder->PathCount() != 40) return state.SkipWithError("the build did not reach 40 segments");
    std::vector<double> ticks;
    int n = 0;
    for (auto _ : state) {
        // The cursor wanders over the field between ticks.
        rig.Device().MoveTo(300 + (n * 37) % 420, 260 + (n * 23) % 200);
        rig.Poll();
        ++n;
        const auto t0 = std::chrono::steady_clock::now();
        g_order_builder->Update(0.067f);
        const auto t1 = std::chrono::steady_clock::now();
        ticks.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(ticks.begin(), ticks.end());
    state.counters["p50_us"] = ticks[ticks.size() / 2];
    state.counters["p95_us"] = ticks[ticks.size() * 95 / 100];
    state.counters["max_us"] = ticks.back();
    g_order_builder->ForgetBattle();
    g_order_builder->SetLinks({});
}
BENCHMARK(BM_BuilderTickWithFortySegments)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// 280 units marked in front of the eye, 2000 craters over the map and 32 arrows.
void FillField(itest::InterfaceRig& rig) {
    rig.Options().mark_all_soldiers = 1;
    rig.Options().mark_fallen_soldiers = 1;
    int n = g_scenario->unit_count;
    while (n < kBattleRecords && g_scenario->add_soldier(1001, false) >= 0) ++n;
    int i = 0;
    for (soldier* u = g_scenario->unit_list; u; u = u->next(kScenarioLink), ++i) {
        if (u->group < 0 || !g_groups[u->group]) {
            u->group = 0;
            u->side = i % 2;
        }
        const float x = 110.0f + 7.0f * float(i % 20), z = 140.0f + 5.0f * float(i / 20);
        const float p[3] = {x, itest::InterfaceRig::Ground(x, z), z};
        u->set_position(p, float(i) * 0.3f);
        u->visible = 1;
        u->facts.rank = i % 8;
        if (i % 9 == 0) u->state = kDead;
    }
    g_input_controller->SetSelectedUnit(itest::UnitsOf(0)[0]);
    // A long battle's craters, all over the map.
    for (int k = 0; k < ShellHole::kMaxHoles; ++k) {
        const float x = 10.0f + float((k * 37) % 340), z = 10.0f + float((k * 53 + k / 7) % 340);
        const float p[3] = {x, itest::InterfaceRig::Ground(x, z), z};
        g_shell_hole->AddHole(p, k % 3, float(k) * 0.1f, 8.0f + float(k % 5), k % 4 == 0);
    }
    for (int k = 0; k < 4; ++k) {
        OrderPath* defend = g_order_path_pool->Allocate(nullptr, kPathDefend);
        defend->start = {130.0f + 30.0f * float(k), 10.0f, 200.0f};
        defend->end = {130.0f + 30.0f * float(k), 10.0f, 185.0f};
        defend->BuildArrows();
    }
}

// Frames with and without the overlays, alternately so that both see the
// same load on the machine; the counters give each frame's median and the
// median of the pairs' differences (the overlays' share: a machine shared
// with other work disturbs single frames, not most pairs), and the time each
// overlay takes to hand its draws over.
void BM_OverlayShareOfAFrame(benchmark::State& state) {
    itest::InterfaceRig rig;
    if (!Prepare(rig, true)) return state.SkipWithError("no display or no battle");
    FillField(rig);
    rig.Look({kX, itest::InterfaceRig::Ground(kX, 260.0f) + 60.0f, 260.0f}, 0.0f, 0.75f);
    rig.Tick();
    Renderable* const overlays[3] = {g_soldier_markers, g_shell_hole_decals, g_arrow_graphics};
    auto enable = [&](uint8_t on) {
        for (Renderable* r : overlays) r->SetEnabled(on);
    };
    using Clock = std::chrono::steady_clock;
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    std::vector<double> with_ms, without_ms, share_ms, share_cpu_ms;
    gfx::Device* dev = kit::EngineDevice();
    dev->ResetStats();
    for (auto _ : state) {
        double ms[2] = {}, cpu[2] = {};
        for (uint8_t on : {uint8_t(0), uint8_t(1)}) {
            enable(on);
            const std::clock_t c0 = std::clock();
            const auto t0 = Clock::now();
            rig.Draw();  // drawn and read back: the frame is finished
            ms[on] = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            cpu[on] = double(std::clock() - c0) * 1000.0 / CLOCKS_PER_SEC;
        }
        without_ms.push_back(ms[0]);
        with_ms.push_back(ms[1]);
        share_ms.push_back(ms[1] - ms[0]);
        share_cpu_ms.push_back(cpu[1] - cpu[0]);
    }
    // Streaming buffers given fresh storage over the frames, which the
    // renderer clears page by page.
    state.counters["stream_reallocations"] = double(dev->Stats().stream_reallocations);
    // Each overlay's share alone in processor time over every thread, the
    // same way: what the renderer spends on it shows which one to cut.
    const char* cpu_names[3] = {"markers_cpu_ms", "craters_cpu_ms", "arrows_cpu_ms"};
    for (int k = 0; k < 3; ++k) {
        std::vector<double> diffs;
        for (int i = 0; i < 15; ++i) {
            double cpu[2] = {};
            for (uint8_t on : {uint8_t(0), uint8_t(1)}) {
                enable(0);
                overlays[k]->SetEnabled(on);
                const std::clock_t c0 = std::clock();
                rig.Draw();
                cpu[on] = double(std::clock() - c0) * 1000.0 / CLOCKS_PER_SEC;
            }
            diffs.push_back(cpu[1] - cpu[0]);
        }
        state.counters[cpu_names[k]] = median(diffs);
    }
    enable(1);
    // The overlays' own work on this thread: their plans, batches and draws handed over.
    const char* names[3] = {"markers_ms", "craters_ms", "arrows_ms"};
    double submit_ms = 0.0;
    for (int k = 0; k < 3; ++k) {
        const auto t0 = Clock::now();
        for (int i = 0; i < 20; ++i) overlays[k]->Render();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / 20.0;
        state.counters[names[k]] = ms;
        submit_ms += ms;
    }
    state.counters["frame_ms"] = median(without_ms);
    state.counters["with_overlays_ms"] = median(with_ms);
    state.counters["share_ms"] = median(share_ms);
    // The same in processor time over every thread (the rasteriser's too):
    // what the overlays cost whatever else the machine is doing.
    state.counters["share_cpu_ms"] = median(share_cpu_ms);
    state.counters["submit_ms"] = submit_ms;
    state.counters["arrows"] = g_arrow_graphics->InUse();
    state.counters["craters"] = g_shell_hole->Count();
}
BENCHMARK(BM_OverlayShareOfAFrame)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace

BENCHMARK_MAIN();
