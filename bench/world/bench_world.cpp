// The battlefield's costs: loading the largest sample world (time, file and
// memory size, with and without its dividers and trees), ground height
// queries per second, the trees' tick, a short probe against every collider,
// and one frame at 1024 x 768 on the GL renderer the run reports (llvmpipe
// under Xvfb; LP_NUM_THREADS sets its threads): the terrain alone, and the
// whole battlefield with sky, dividers, trees and skirt.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <string>
#include <vector>

#include "models/clump_stream.h"
#include "models/clump_wrapper.h"
#include "models/plugins.h"
#include "platform/gfx/device.h"
#include "platform/kit/image.h"
#include "platform/mathf.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/rand.h"
#include "world/collideable.h"
#include "world/dividers.h"
#include "world/env_stream.h"
#include "world/environment.h"
#include "world/land_system.h"
#include "world/registry.h"
#include "world/model_link.h"
#include "world/skirt.h"
#include "world/sky.h"
#include "world/terrain_logic.h"
#include "world/texture_manager.h"
#include "world/trees.h"
#include "world/world_file.h"
#include "world_rig.h"

namespace {

constexpr int kW = 1024, kH = 768;
constexpr const char* kSample = "models\\world\\bocage.wld";

// The kit on a 1024 x 768 window with the battle camera's clip planes, and
// the environment on it, from the first benchmark that asks to the end.
worldtest::WorldRig* g_rig = nullptr;
bool g_rig_ok = false;

SkirtClass* g_skirt = nullptr;

// The game's start: the models reach the world, the trees' kinds and the
// skirt are read once.
worldtest::WorldRig* TheRig() {
    if (!g_rig) {
        platform::SetDebugHook([](const char*) {});
        platform::SetDataFolder(HG_DATA_DIR);
        g_rig = new worldtest::WorldRig;
        std::string error;
        g_rig_ok = g_rig->Start(kW, kH, true, &error);
        if (!g_rig_ok) {
            std::fprintf(stderr, "bench_world: %s\n", error.c_str());
            return nullptr;
        }
        std::fprintf(stderr, "bench_world: %s\n", g_rig->dev->Description().c_str());
        models::AttachModelPlugins();
        SetWorldModelLink(&ModelFileReader());
        InitTrees();
        g_skirt = new SkirtClass;
    }
    return g_rig_ok ? g_rig : nullptr;
}

// Where the battle camera stands over the sample: 45 units up in the
// south-west, looking north-east.
void BattleView(worldtest::WorldRig& rig) {
    rig.LookAt({120.0f, 45.0f, 90.0f}, {330.0f, 15.0f, 330.0f});
    Updateable::UpdateAll(0.067f, 1);
    rig.DrawFrame();  // textures load and the land marks the patches seen
    Updateable::UpdateAll(0.067f, 1);
}

// Frames until the benchmark has its time, each read back so that it is
// finished; the processor time of every thread (the renderer's own
// included) and the draws per frame as counters, the last picture kept.
void MeasureFrames(benchmark::State& state, worldtest::WorldRig& rig, const char* picture) {
    gfx::Device* dev = rig.dev;
    std::vector<uint32_t> px;
    dev->ResetStats();
    const std::clock_t start = std::clock();
    for (auto _ : state) {
        rig.DrawFrame();
        dev->ReadPixels(false, 0, 0, 1, 1, &px);  // waits for the frame
    }
    state.counters["cpu_ms_all_threads"] =
        1000.0 * double(std::clock() - start) / CLOCKS_PER_SEC / double(state.iterations());
    state.counters["draws"] = double(dev->Stats().draws) / double(state.iterations());
    state.counters["vertices"] = double(dev->Stats().vertices_streamed) / double(state.iterations());
    worldtest::SavePicture(dev, kW, kH, std::string(HG_BINARY_DIR) + "/bench-results/" + picture + ".png");
}

// The sample world alone, as a battle loads it: the last one's walls and
// trees gone first.
bool LoadSample() {
    if (!TheRig()) return false;
    ResetEnvironment();
    return LoadEnvironment(kSample);
}

int64_t FileBytes(const char* game_path) {
    FILE* f = platform::OpenFile(game_path, "rb", platform::PathScope::Data);
    if (!f) return 0;
    std::fseek(f, 0, SEEK_END);
    const int64_t n = std::ftell(f);
    std::fclose(f);
    return n;
}

// What the loaded world holds in memory: heights, meshes, element grid (the
// land textures load as patches are drawn).
int64_t LoadedBytes() {
    LandSystemClass* land = EnvironmentLand();
    int64_t n = int64_t(land->HeightField().Count()) * 4;
    for (int r = 0; r < land->PatchesZ(); ++r)
        for (int c = 0; c < land->PatchesX(); ++c)
            for (const TerrainPatch::Level& l : land->Patch(c, r)->levels)
                n += int64_t(l.vertices.size() * sizeof(TerrainVertex) + l.indices.size() * 2);
    n += int64_t(EnvironmentTerrainLogic()->Data().cells.size());
    return n;
}

void BM_LoadSampleWorld(benchmark::State& state) {
    if (!TheRig()) return state.SkipWithError("no environment");
    for (auto _ : state) {
        ResetEnvironment();
        if (!LoadEnvironment(kSample)) return state.SkipWithError("the sample world does not load");
    }
    state.counters["file_MB"] = double(FileBytes(kSample)) / (1024.0 * 1024.0);
    state.counters["loaded_MB"] = double(LoadedBytes()) / (1024.0 * 1024.0);
    state.counters["dividers"] = DividerCount();
    state.counters["trees"] = TreeCount();
}
BENCHMARK(BM_LoadSampleWorld)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same file read as without its dividers and trees: the reader skips
// their chunks.
void BM_LoadSampleWorldWithoutScenery(benchmark::State& state) {
    if (!TheRig()) return state.SkipWithError("no environment");
    EnvironmentHandles h;
    GetEnvironmentHandles(&h);
    for (auto _ : state) {
        ResetEnvironment();
        EnvFileStream stream;
        if (!stream.Open(kSample, "rb")) return state.SkipWithError("the sample world does not open");
        WorldFileReader::Targets t;
        t.settings = h.settings;
        t.land = h.land;
        t.grid = h.terrain_logic;
        t.lights = h.lights;
        t.camera = TheRig()->camera;
        t.sky = h.sky;
        if (!WorldFileReader(&stream, t).Read()) return state.SkipWithError("the sample world does not read");
    }
}
BENCHMARK(BM_LoadSampleWorldWithoutScenery)->Unit(benchmark::kMillisecond)->UseRealTime();

// One tick of the trees' detail and fade over the sample's trees from the
// battle camera (the draw list sorted far to near).
void BM_UpdateTrees(benchmark::State& state) {
    if (!LoadSample()) return state.SkipWithError("the sample world does not load");
    BattleView(*TheRig());
    for (auto _ : state) UpdateTrees();
    state.counters["trees"] = TreeCount();
    state.counters["drawn"] = double(TreeDrawList().size());
}
BENCHMARK(BM_UpdateTrees)->Unit(benchmark::kMicrosecond);

// A probe three units long, level and 1.5 up, against every collider of
// the sample (terrain, divider segments, trees): what a unit's vault probe
// asks each step.
void BM_ProbeEveryCollider(benchmark::State& state) {
    if (!LoadSample()) return state.SkipWithError("the sample world does not load");
    platform::Lcg rng(11);
    struct Probe {
        KitV3d a, b;
    };
    std::vector<Probe> probes(1024);
    for (Probe& p : probes) {
        KitV3d a{float(rng.Next() % 3400) * 0.1f + 10.0f, 0.0f, float(rng.Next() % 3400) * 0.1f + 10.0f};
        GetTerrainHeight(&a);
        a.y += 1.5f;
        const float heading = float(rng.Next() % 628) * 0.01f;
        p = {a, {a.x + 3.0f * hgm::sin(heading), a.y, a.z - 3.0f * hgm::cos(heading)}};
    }
    size_t i = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        const Probe& p = probes[i++ & 1023];
        Collideable::FindAllAgainstLine(&p.a, &p.b, ~0);
        hits += Collideable::HitCount();
    }
    state.counters["hits_per_probe"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_ProbeEveryCollider)->Unit(benchmark::kMicrosecond);

void BM_GetHeight(benchmark::State& state) {
    if (!LoadSample()) return state.SkipWithError("the sample world does not load");
    const HeightFieldClass& hf = EnvironmentLand()->HeightField();
    platform::Lcg rng(5);
    std::vector<float> xz(4096);
    const float extent = float(EnvironmentLand()->PatchesX()) * 180.0f;
    for (float& v : xz) v = float(rng.Next()) * (extent / 32767.0f);
    size_t i = 0;
    float sum = 0.0f, h;
    for (auto _ : state) {
        hf.GetHeight(xz[i & 4095], xz[(i + 1) & 4095], &h);
        sum += h;
        ++i;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetHeight);

void BM_GetTerrainHeight(benchmark::State& state) {
    if (!LoadSample()) return state.SkipWithError("the sample world does not load");
    platform::Lcg rng(6);
    std::vector<float> xz(4096);
    const float extent = float(EnvironmentLand()->PatchesX()) * 180.0f;
    for (float& v : xz) v = float(rng.Next()) * (extent / 32767.0f);
    size_t i = 0;
    float sum = 0.0f;
    for (auto _ : state) {
        KitV3d p{xz[i & 4095], 0.0f, xz[(i + 1) & 4095]};
        GetTerrainHeight(&p);
        sum += p.y;
        ++i;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetTerrainHeight);

void BM_TerrainFrame(benchmark::State& state) {
    if (!LoadSample()) return state.SkipWithError("the sample world does not load");
    // The terrain alone: no sky layers, dividers, trees or skirt.
    worldtest::WorldRig& rig = *TheRig();
    SkyClass* sky = EnvironmentSky();
    static_cast<Renderable*>(sky)->SetEnabled(0);
    ClearDividers();
    SetTreesShown(false);
    g_skirt->Hide();
    BattleView(rig);
    MeasureFrames(state, rig, "terrain_frame");
    static_cast<Renderable*>(sky)->SetEnabled(1);
    SetTreesShown(true);
    g_skirt->Show();
}
BENCHMARK(BM_TerrainFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The battlefield as the battle shows it: sky, terrain, hedges and walls,
// trees, skirt.
void BM_BattlefieldFrame(benchmark::State& state) {
    if (!LoadSample()) return state.SkipWithError("the sample world does not load");
    BattleView(*TheRig());
    MeasureFrames(state, *TheRig(), "battlefield_frame");
    state.counters["trees_drawn"] = double(TreeDrawList().size());
}
BENCHMARK(BM_BattlefieldFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_skirt;
    ShutdownTrees();
    SetWorldModelLink(nullptr);
    if (g_rig) g_rig->Stop();
    delete g_rig;
    return 0;
}
