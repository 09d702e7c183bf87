// The cost of the main loop's own work: an empty tick (the game update and
// the session step with nothing registered), a pass that polls without a
// tick, and an empty frame (clear and show) on a real 1024 x 768 window.
#include <benchmark/benchmark.h>

#include <string>

#include "app/main_loop.h"
#include "interface/camera.h"
#include "platform/kit/engine.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "util/app_state.h"

namespace {

void EmptyTick(benchmark::State& state) {
    IdleSession session;
    SetSessionLink(&session);
    for (auto _ : state) {
        GameUpdate();
        UpdateFrameRateClock(67);
    }
    benchmark::DoNotOptimize(g_loop.game_ms_total);
    SetSessionLink(nullptr);
}
BENCHMARK(EmptyTick);

// A loop pass that finds no message and no due tick: what the loop spends
// while it waits for the next turn.
class NoEvents : public platform::EventSource {
public:
    int left = 0;
    bool PollEvent(platform::WindowEvent&) override {
        if (--left <= 0) g_app_settings.quit = 1;
        return false;
    }
    void WaitEvent() override {}
    void WaitEventFor(uint32_t) override {}  // the pass itself, not the sleep
};

void IdlePass(benchmark::State& state) {
    IdleSession session;
    SetSessionLink(&session);
    platform::FakeClock clock;
    platform::SetClock(&clock);
    NoEvents events;
    constexpr int kPasses = 1000;
    for (auto _ : state) {
        events.left = kPasses;
        g_app_settings.quit = 0;
        RunMessageLoop(events);
    }
    state.SetItemsProcessed(state.iterations() * kPasses);
    platform::SetClock(nullptr);
    SetSessionLink(nullptr);
    g_app_settings.quit = 0;
}
BENCHMARK(IdlePass);

void EmptyFrame(benchmark::State& state) {
    std::string error;
    platform::Window window;
    if (!platform::InitVideo(&error) || !window.Create("Hedgerow", 1024, 768, &error) ||
        !window.CreateGLContext(&error)) {
        state.SkipWithError(("no display: " + error).c_str());
        return;
    }
    window.Show();
    // The kit on the window, in a windowed mode, with the battle camera.
    kit::EngineInit();
    kit::EngineOpen(&window);
    const int mode = kit::EngineWindowedVideoMode();
    CameraClass camera;
    if (mode < 0 || !kit::EngineSetVideoMode(mode) || !kit::EngineStart(&error) ||
        !camera.Create(1024, 768, true)) {
        state.SkipWithError(("no kit: " + error).c_str());
    } else {
        for (auto _ : state) benchmark::DoNotOptimize(Render(camera.GetRwCamera()));
    }
    camera.Destroy();
    kit::EngineStop();
    kit::EngineClose();
    kit::EngineTerm();
    window.Destroy();
    platform::QuitVideo();
}
BENCHMARK(EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
