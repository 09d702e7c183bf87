// The battlefield effects' costs: a tick of a mix of about 200 live effects,
// a tick of full smoke pools, AddSmoke with 24 clouds marking the battle's
// grid, reading every effect texture and the grenades' models at start-up,
// and a 1024 x 768 frame of the sample world (sky, terrain, walls, trees,
// skirt) with 200 live effects in view on the GL renderer the run reports
// (llvmpipe under Xvfb; LP_NUM_THREADS sets its threads).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_effects.h"
#include "battle/bound_state.h"
#include "battle/fires.h"
#include "battle/map_grid.h"
#include "grid_fixture.h"
#include "models/clump_wrapper.h"
#include "models/plugins.h"
#include "platform/gfx/device.h"
#include "platform/kit/frame.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/rand.h"
#include "util/random_draws.h"
#include "world/effects/dirt_kickup.h"
#include "world/effects/effect_link.h"
#include "world/effects/grenade_explosions.h"
#include "world/effects/muzzle_flashes.h"
#include "world/effects/projectiles.h"
#include "world/effects/smoke.h"
#include "world/effects/tracers.h"
#include "world/environment.h"
#include "world/registry.h"
#include "world/skirt.h"
#include "world/trees.h"
#include "world_rig.h"

namespace {

constexpr int kW = 1024, kH = 768;
constexpr const char* kSample = "models\\world\\bocage.wld";

// The sample world in a started environment as the game starts it (the
// models reach the world, the trees and the skirt are read): headless for
// the ticks, GL with the effects' textures for the frame.
struct Rig {
    bool Start(bool gl) {
        platform::SetDebugHook([](const char*) {});
        platform::SetDataFolder(HG_DATA_DIR);
        models::AttachModelPlugins();
        SetWorldModelLink(&ModelsForTheWorld());
        rig.effect_textures = gl;
        std::string error;
        ok = rig.Start(gl ? kW : 256, gl ? kH : 192, gl, &error);
        if (ok) {
            InitTrees();
            skirt = std::make_unique<SkirtClass>();
            ok = LoadEnvironment(kSample);
        }
        if (!ok) std::fprintf(stderr, "bench_effects: %s\n", error.empty() ? "the sample world does not load" : error.c_str());
        else if (gl) std::fprintf(stderr, "bench_effects: %s\n", rig.dev->Description().c_str());
        return ok;
    }
    ~Rig() {
        skirt.reset();
        ShutdownTrees();
        rig.Stop();
        SetWorldModelLink(nullptr);
    }
    worldtest::WorldRig rig;
    std::unique_ptr<SkirtClass> skirt;
    bool ok = false;
};

KitV3d Ground(float x, float z, float up) {
    KitV3d p{x, 0, z};
    GetTerrainHeight(&p);
    p.y += up;
    return p;
}

// A battle's smoke and fires with no battle around them, shown to the smoke
// that draws them.
class ShownFires : public EffectBattleLink {
public:
    ShownFires() { SetEffectBattleLink(this); }
    ~ShownFires() override {
        if (GetEffectBattleLink() == this) SetEffectBattleLink(nullptr);
    }
    SmokeView ShownSmoke() override { return fires.View(); }
    void AddCrater(const KitV3d&, int, float, float, uint8_t) override {}
    void SpawnDebris(const KitV3d&, float, int, int) override {}
    int RoundsPerShot(int) override { return 1; }
    BattleFires fires;
};

// Keeps the battle frame's mix alive: 64 tracers, 40 dirt, 20 bursts, 30
// flashes, 10 grenades, 16 smoke clouds and 10 fires over the ground ahead
// of the camera; whatever has ended is started again.
class Mix {
public:
    explicit Mix(float x0, float z0, float extent) : x0_(x0), z0_(z0), extent_(extent) {
        gun_ = kit::Frame::Create();
        gun_->SetModelling(kit::Translation(Ground(x0 + extent * 0.5f, z0 + extent * 0.5f, 1.5f)));
    }
    ~Mix() {
        ForgetMuzzleFlashesOf(gun_);
        gun_->Destroy();
    }
    BattleFires& Fires() { return shown_.fires; }
    void Refill() {
        TracerControllerClass& tracers = *EnvironmentTracers();
        for (int i = 0; i < TracerControllerClass::kPool; ++i)
            if (!tracers.Round(i).active)
                tracers.AddTracer(Point(2.0f), Point(0.5f), 100.0f, i % 14, -1, uint8_t(i % 4 == 0));
        int dirt = 0;
        for (int i = 0; i < DirtKickupController::kPool; ++i) dirt += EnvironmentDirtKickups()->Particle(i).active;
        for (; dirt < 40; ++dirt) {
            const KitV3d p = Point(0.0f);
            EnvironmentDirtKickups()->AddKickup(p.x, p.y, p.z, 1.0f, 0, 0.0303f);
        }
        GrenadeExplosionController& bursts = *EnvironmentGrenadeExplosions();
        for (int i = 0; i < GrenadeExplosionController::kPool; ++i)
            if (!bursts.Explosion(i).active) {
                const KitV3d p = Point(1.5f);
                bursts.AddExplosion(-1, p.x, p.y, p.z, 6.0f, i % 4, 0.0f, 1, 0.0667f);
            }
        MuzzleFlashController& flashes = *EnvironmentMuzzleFlashes();
        for (int i = 0; i < 30; ++i)
            if (!flashes.Flash(i).active) {
                const int slot = flashes.AddFlash(gun_, 0.1f * float(i), 10, 0);
                if (slot >= 0) {
                    flashes.Flash(slot).pause = MuzzleFlashController::kFirePause;
                    flashes.Flash(slot).firing = 1;
                }
            }
        ProjectileController& grenades = *EnvironmentProjectiles();
        for (int i = 0; i < 10; ++i)
            if (!grenades.Projectile(i).active) {
                const KitV3d a = Point(1.5f), b = Point(0.0f);
                grenades.Throw(i % 2, ProjectileController::kArcHeight, a.x, a.y, a.z, b.x, b.y, b.z)->spin_rates = {
                    ProjectileController::kSpinTumble, ProjectileController::kSpinTurn, 0.0f};
            }
        BattleFires& fires = Fires();
        for (int i = 0; i < 26 && fires.ActiveCount() < 26; ++i) {
            const KitV3d p = Point(0.0f);
            const bool fire = fires.ActiveCount() >= 16;
            fires.AddSmoke(fire ? 6 : 8, p.x, p.y, p.z, 4.0f, 40, 2.0f, 5.0f,
                           fire ? smoke::kFire : (i % 2 ? smoke::kWhite : smoke::kBrown));
        }
    }

private:
    KitV3d Point(float up) {
        const float x = x0_ + float(rng_.Next()) * (extent_ / 32767.0f);
        const float z = z0_ + float(rng_.Next()) * (extent_ / 32767.0f);
        return Ground(x, z, up);
    }
    float x0_, z0_, extent_;
    platform::Lcg rng_{7};
    kit::Frame* gun_ = nullptr;
    ShownFires shown_;
};

// Tracers, dirt, bursts, flashes, clouds and grenades in the air.
int LiveEffects(Mix& mix) {
    int n = EnvironmentTracers()->ActiveCount();
    for (int i = 0; i < DirtKickupController::kPool; ++i) n += EnvironmentDirtKickups()->Particle(i).active;
    for (int i = 0; i < GrenadeExplosionController::kPool; ++i) n += EnvironmentGrenadeExplosions()->Explosion(i).active;
    for (int i = 0; i < MuzzleFlashController::kPool; ++i) n += EnvironmentMuzzleFlashes()->Flash(i).active;
    n += mix.Fires().ActiveCount();
    for (int i = 0; i < ProjectileController::kPool; ++i) n += EnvironmentProjectiles()->Projectile(i).active;
    return n;
}

// The fires step with the battle, before the world's effects.
void TickEffects(Mix& mix, float seconds) {
    mix.Fires().Step(seconds);
    EnvironmentGrenadeExplosions()->Update(seconds);
    EnvironmentMuzzleFlashes()->Update(seconds);
    EnvironmentDirtKickups()->Update(seconds);
    EnvironmentTracers()->Update(seconds);
    EnvironmentProjectiles()->Update(seconds);
}

void BM_TickOfTwoHundredEffects(benchmark::State& state) {
    Rig rig;
    if (!rig.Start(false)) return state.SkipWithError("no environment");
    Mix mix(180, 160, 100);
    mix.Refill();
    for (int i = 0; i < 30; ++i) TickEffects(mix, 0.067f);  // smoke in the air
    int ticks = 0;
    for (auto _ : state) {
        TickEffects(mix, 0.067f);
        if (++ticks % 8 == 0) {
            state.PauseTiming();
            mix.Refill();
            state.ResumeTiming();
        }
    }
    state.counters["live"] = LiveEffects(mix);
}
BENCHMARK(BM_TickOfTwoHundredEffects)->Unit(benchmark::kMicrosecond);

void BM_TickOfFullSmokePools(benchmark::State& state) {
    Rig rig;
    if (!rig.Start(false)) return state.SkipWithError("no environment");
    BattleFires fires;
    // 25 clouds of 40 puffs, every puff in the air and none ending.
    for (int i = 0; i < smoke::kPool; ++i)
        fires.AddSmoke(40, 150.0f + float(i) * 4.0f, 4, 200, 1.0e7f, 40, 2, 6, i % 5);
    for (int i = 0; i < smoke::kPool; ++i) {
        SmokeEmitter& e = fires.Emitter(i);
        e.launch_clock = e.interval * 40.5f;
    }
    fires.Step(0.001f);
    for (auto _ : state) fires.Step(0.067f);
    int alive = 0;
    for (int i = 0; i < smoke::kPool; ++i) alive += fires.Emitter(i).alive;
    state.counters["puffs"] = alive;
}
BENCHMARK(BM_TickOfFullSmokePools)->Unit(benchmark::kMicrosecond);

void BM_AddSmokeWith24Active(benchmark::State& state) {
    // The battle's grid of a 640-unit world with its link.
    gridtest::InstallTerrainKinds();
    auto grid = gridtest::FlatGrid(256);
    g_map_grid = &grid->grid();
    register_battle_effects();
    BattleFires fires;
    for (int i = 0; i < 24; ++i)
        fires.AddSmoke(20, 100.0f + float(i % 6) * 60.0f, 0, 100.0f + float(i / 6) * 60.0f, 15.0f, 20, 5, 10, i % 5);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int slot = fires.AddSmoke(40, 300, 0, 300, 6.0f, 40, 2, 4, smoke::kWhite);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        fires.RemoveSmoke(slot);
    }
    unregister_battle_effects();
    g_map_grid = nullptr;
}
BENCHMARK(BM_AddSmokeWith24Active)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ReadEveryEffectTexture(benchmark::State& state) {
    Rig rig;
    if (!rig.Start(false)) return state.SkipWithError("no environment");
    for (auto _ : state) {
        auto grenades = std::make_unique<ProjectileController>(true);
        auto bursts = std::make_unique<GrenadeExplosionController>(true);
        auto flashes = std::make_unique<MuzzleFlashController>(true);
        auto tracers = std::make_unique<TracerControllerClass>(true);
        auto smoke = std::make_unique<SmokeController>(true);
        auto dirt = std::make_unique<DirtKickupController>(true);
        if (!bursts->Texture(3, 90 + 15) || !dirt->Texture(14)) return state.SkipWithError("the textures do not read");
    }
}
BENCHMARK(BM_ReadEveryEffectTexture)->Unit(benchmark::kMillisecond)->UseRealTime();

// Argument 0 draws the same frame with the effects' drawing switched off.
void BM_FrameWithTwoHundredEffects(benchmark::State& state) {
    Rig rig;
    if (!rig.Start(true)) return state.SkipWithError("no GL environment");
    const bool draw_effects = state.range(0) != 0;
    Renderable* effects[] = {EnvironmentDirtKickups(), EnvironmentGrenadeExplosions(), EnvironmentTracers(),
                             EnvironmentMuzzleFlashes(), EnvironmentSmoke(), EnvironmentProjectiles()};
    for (Renderable* e : effects) e->SetEnabled(draw_effects ? 1 : 0);
    worldtest::WorldRig& r = rig.rig;
    // A battle camera 45 units up in the south-west, looking north-east.
    r.LookAt({120.0f, 45.0f, 90.0f}, {330.0f, 15.0f, 330.0f});
    Mix mix(200, 180, 90);
    mix.Refill();
    for (int i = 0; i < 30; ++i) {
        mix.Fires().Step(0.067f);
        Updateable::UpdateAll(0.067f, 0);
        Updateable::UpdateAll(0.067f, 1);
        mix.Refill();
    }
    gfx::Device* dev = r.dev;
    std::vector<uint32_t> px;
    r.DrawFrame();  // textures load on the first frame
    dev->ReadPixels(false, 0, 0, 1, 1, &px);
    std::vector<double> ms;
    uint64_t draws = 0;
    const std::clock_t start = std::clock();
    for (auto _ : state) {
        state.PauseTiming();
        mix.Fires().Step(0.067f);
        Updateable::UpdateAll(0.067f, 0);
        Updateable::UpdateAll(0.067f, 1);
        mix.Refill();
        dev->ResetStats();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        r.DrawFrame();
        dev->ReadPixels(false, 0, 0, 1, 1, &px);  // waits for the frame
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        draws += dev->Stats().draws;
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    state.counters["draws"] = double(draws) / double(state.iterations());
    state.counters["live"] = LiveEffects(mix);
    // The processor time of every thread (the renderer's own included) per
    // frame, the effects' updates included.
    state.counters["cpu_ms_all_threads"] =
        1000.0 * double(std::clock() - start) / CLOCKS_PER_SEC / double(state.iterations());
    worldtest::SavePicture(dev, kW, kH,
                           std::string(HG_BINARY_DIR) + (draw_effects ? "/bench-results/effects_frame.png"
                                                                      : "/bench-results/effects_frame_without.png"));
}

BENCHMARK(BM_FrameWithTwoHundredEffects)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
