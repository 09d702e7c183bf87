// The battlefield's costs: loading the largest sample world (time, file and
// memory size), ground height queries per second, and one terrain frame at
// 1024 x 768 on the GL renderer the run reports (llvmpipe under Xvfb).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/kit/image.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/rand.h"
#include "world/environment.h"
#include "world/land_system.h"
#include "world/registry.h"
#include "world/terrain_logic.h"
#include "world/texture_manager.h"
#include "world_rig.h"

namespace {

constexpr int kW = 1024, kH = 768;
constexpr const char* kSample = "models\\world\\bocage.wld";

// The kit on a 1024 x 768 window with the battle camera's clip planes, and
// the environment on it, from the first benchmark that asks to the end.
worldtest::WorldRig* g_rig = nullptr;
bool g_rig_ok = false;

worldtest::WorldRig* TheRig() {
    if (!g_rig) {
        platform::SetDebugHook([](const char*) {});
        platform::SetDataFolder(HG_DATA_DIR);
        g_rig = new worldtest::WorldRig;
        std::string error;
        g_rig_ok = g_rig->Start(kW, kH, true, &error);
        if (!g_rig_ok) std::fprintf(stderr, "bench_world: %s\n", error.c_str());
        else std::fprintf(stderr, "bench_world: %s\n", g_rig->dev->Description().c_str());
    }
    return g_rig_ok ? g_rig : nullptr;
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
}
BENCHMARK(BM_LoadSampleWorld)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GetHeight(benchmark::State& state) {
    if (!TheRig() || !LoadEnvironment(kSample)) return state.SkipWithError("the sample world does not load");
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
    if (!TheRig() || !LoadEnvironment(kSample)) return state.SkipWithError("the sample world does not load");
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
    if (!TheRig() || !LoadEnvironment(kSample)) return state.SkipWithError("the sample world does not load");
    // A battle camera 45 units up in the south-west, looking north-east.
    worldtest::WorldRig& rig = *TheRig();
    rig.LookAt({120.0f, 45.0f, 90.0f}, {330.0f, 15.0f, 330.0f});
    Updateable::UpdateAll(0.067f, 1);
    gfx::Device* dev = rig.dev;
    std::vector<uint32_t> px;
    rig.DrawFrame();  // textures load on the first frame
    const std::clock_t start = std::clock();
    for (auto _ : state) {
        rig.DrawFrame();
        dev->ReadPixels(false, 0, 0, 1, 1, &px);  // waits for the frame
    }
    // The processor time of every thread (the renderer's own included) per
    // frame: what the frame costs however busy the machine is.
    state.counters["cpu_ms_all_threads"] =
        1000.0 * double(std::clock() - start) / CLOCKS_PER_SEC / double(state.iterations());
    dev->ReadPixels(false, 0, 0, kW, kH, &px);
    kit::Image img;
    img.width = kW, img.height = kH;
    img.pixels = px;
    std::vector<uint8_t> png;
    if (kit::WritePng(img, &png)) {
        const std::string path = std::string(HG_BINARY_DIR) + "/bench-results/terrain_frame.png";
        platform::MakeFolders(std::string(HG_BINARY_DIR) + "/bench-results");
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(png.data(), 1, png.size(), f);
            std::fclose(f);
        }
    }
}
BENCHMARK(BM_TerrainFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_rig) g_rig->Stop();
    delete g_rig;
    return 0;
}
