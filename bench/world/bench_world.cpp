// The battlefield's costs: loading the 4 x 4 sample world (time, file and
// memory size), ground height queries per second, and one terrain frame at
// 1024 x 768 on the GL renderer the run reports (llvmpipe under Xvfb).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/kit/camera.h"
#include "platform/kit/engine.h"
#include "platform/kit/frame.h"
#include "platform/kit/image.h"
#include "platform/kit/raster.h"
#include "platform/kit/world.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/rand.h"
#include "platform/window.h"
#include "world/environment.h"
#include "world/environment_settings.h"
#include "world/land_system.h"
#include "world/registry.h"
#include "world/terrain_logic.h"
#include "world/texture_manager.h"

namespace {

constexpr int kW = 1024, kH = 768;
constexpr const char* kSample = "models\\world\\bocage.wld";

// The kit on a 1024 x 768 window with the battle camera's clip planes, and
// the environment on it.
struct Rig {
    platform::Window window;
    kit::Raster *camera_raster = nullptr, *frame_buffer = nullptr, *z_raster = nullptr;
    kit::Camera* camera = nullptr;
    kit::Frame* frame = nullptr;
    kit::World* world = nullptr;
    bool ok = false;

    Rig() {
        platform::SetDebugHook([](const char*) {});
        platform::SetDataFolder(HG_DATA_DIR);
        std::string error;
        if (!platform::InitVideo(&error) || !window.Create("bench", kW, kH, &error) || !kit::EngineInit() ||
            !kit::EngineOpen(&window)) {
            std::fprintf(stderr, "bench_world: %s\n", error.c_str());
            return;
        }
        for (int i = 0; i < kit::EngineGetNumVideoModes(); ++i) {
            kit::VideoMode m;
            kit::EngineGetVideoModeInfo(i, &m);
            if (!(m.flags & kit::VideoMode::kExclusive)) {
                kit::EngineSetVideoMode(i);
                break;
            }
        }
        if (!kit::EngineStart(&error)) {
            std::fprintf(stderr, "bench_world: %s\n", error.c_str());
            return;
        }
        camera_raster = kit::Raster::Create(kW, kH, kit::RasterType::Camera);
        frame_buffer = kit::Raster::CreateSub(camera_raster, 0, 0, kW, kH);
        z_raster = kit::Raster::Create(kW, kH, kit::RasterType::ZBuffer);
        camera = kit::Camera::Create();
        frame = kit::Frame::Create();
        camera->SetFrame(frame);
        camera->SetRaster(frame_buffer);
        camera->SetZRaster(z_raster);
        camera->SetViewWindow({0.7f, 0.525f});
        camera->SetNearClipPlane(0.5f);
        camera->SetFarClipPlane(1200.0f);
        world = kit::World::Create({{3000, 3000, 3000}, {0, 0, 0}});
        world->AddCamera(camera);
        EnvironmentStartParams params;
        params.camera = camera;
        params.world = world;
        ok = InitEnvironmentSystem(&params);
        TextureManager::ApplyTextureSearchPaths();
        std::fprintf(stderr, "bench_world: %s\n", kit::EngineDevice()->Description().c_str());
    }

    // A battle camera: 45 units up at the south-west, looking north-east.
    void Place(KitV3d eye, KitV3d target) {
        kit::Matrix m;
        m.at = kit::Normalize(target - eye);
        m.right = kit::Normalize(kit::Cross({0, 1, 0}, m.at));
        m.up = kit::Cross(m.at, m.right);
        m.pos = eye;
        m.flags = kit::Matrix::kOrthonormal;
        frame->SetModelling(m);
        SetEnvironmentCameraPosition(eye.x, eye.y, eye.z);
        Updateable::UpdateAll(0.067f, 1);
    }

    // Everything goes while the window and its GL context still exist.
    ~Rig() {
        ShutdownEnvironmentSystem();
        if (world) world->Destroy();
        if (camera) camera->Destroy();
        if (frame) frame->Destroy();
        for (kit::Raster* r : {frame_buffer, camera_raster, z_raster})
            if (r) r->Destroy();
        kit::EngineStop();
        kit::EngineClose();
        kit::EngineTerm();
        window.Destroy();
        platform::QuitVideo();
    }

    void Frame() {
        const uint32_t fog = EnvironmentSettings()->FogColor();
        camera->Clear({uint8_t(fog >> 16), uint8_t(fog >> 8), uint8_t(fog), 255},
                      kit::Camera::kClearImage | kit::Camera::kClearZ);
        camera->BeginUpdate();
        Renderable::RenderAllBeforeWorld();
        world->Render();
        Renderable::RenderAllAfterWorld();
        camera->EndUpdate();
    }
};

Rig* g_rig = nullptr;

Rig& TheRig() {
    if (!g_rig) g_rig = new Rig;
    return *g_rig;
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
    Rig& rig = TheRig();
    if (!rig.ok) return state.SkipWithError("no environment");
    for (auto _ : state) {
        ResetEnvironment();
        if (!LoadEnvironment(kSample)) return state.SkipWithError("the sample world does not load");
    }
    state.counters["file_MB"] = double(FileBytes(kSample)) / (1024.0 * 1024.0);
    state.counters["loaded_MB"] = double(LoadedBytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_LoadSampleWorld)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GetHeight(benchmark::State& state) {
    Rig& rig = TheRig();
    if (!rig.ok || !LoadEnvironment(kSample)) return state.SkipWithError("the sample world does not load");
    const HeightFieldClass& hf = EnvironmentLand()->HeightField();
    platform::Lcg rng(5);
    std::vector<float> xz(4096);
    for (float& v : xz) v = float(rng.Next()) * (720.0f / 32767.0f);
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
    Rig& rig = TheRig();
    if (!rig.ok || !LoadEnvironment(kSample)) return state.SkipWithError("the sample world does not load");
    platform::Lcg rng(6);
    std::vector<float> xz(4096);
    for (float& v : xz) v = float(rng.Next()) * (720.0f / 32767.0f);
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
    Rig& rig = TheRig();
    if (!rig.ok || !LoadEnvironment(kSample)) return state.SkipWithError("the sample world does not load");
    rig.Place({120.0f, 45.0f, 90.0f}, {330.0f, 15.0f, 330.0f});
    gfx::Device* dev = kit::EngineDevice();
    std::vector<uint32_t> px;
    rig.Frame();  // textures load on the first frame
    const std::clock_t start = std::clock();
    for (auto _ : state) {
        rig.Frame();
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
    delete g_rig;
    return 0;
}
