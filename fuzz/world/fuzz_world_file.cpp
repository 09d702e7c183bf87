// Any bytes as a world file: the load succeeds or fails cleanly, a failed
// load leaves no terrain, walls or trees behind, and whatever loaded
// (terrain, element grid, dividers, trees) answers height, cell, texture and
// line queries, takes the trees' detail and draws on the null device without
// reading outside what it holds.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/kit/camera.h"
#include "platform/kit/engine.h"
#include "platform/kit/frame.h"
#include "platform/kit/raster.h"
#include "platform/kit/world.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "world/collideable.h"
#include "world/dividers.h"
#include "world/environment.h"
#include "world/land_system.h"
#include "world/registry.h"
#include "world/terrain_logic.h"
#include "world/trees.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// A headless kit with a camera and a world, the environment on it, and a
// scratch data folder of this run's own.
std::string Start() {
    platform::SetDebugHook([](const char*) {});
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("hg_fuzz_world_" + std::to_string(stamp));
    std::filesystem::create_directories(dir);
    static std::filesystem::path scratch = dir;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    });
    platform::SetDataFolder(dir.string());
    Check(kit::EngineInit() && kit::EngineOpen(nullptr) && kit::EngineStart());
    kit::Raster* picture = kit::Raster::Create(64, 48, kit::RasterType::Camera);
    kit::Camera* camera = kit::Camera::Create();
    camera->SetFrame(kit::Frame::Create());
    camera->SetRaster(kit::Raster::CreateSub(picture, 0, 0, 64, 48));
    camera->SetFarClipPlane(1200.0f);
    kit::World* world = kit::World::Create({{3000, 3000, 3000}, {0, 0, 0}});
    world->AddCamera(camera);
    EnvironmentStartParams params;
    params.camera = camera;
    params.world = world;
    Check(InitEnvironmentSystem(&params));
    return (dir / "input.wld").string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = Start();
    FILE* f = std::fopen(path.c_str(), "wb");
    Check(f != nullptr);
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    ResetEnvironment();
    const bool loaded = LoadEnvironment("input.wld");
    LandSystemClass* land = EnvironmentLand();
    if (!loaded)
        Check(land->PatchesX() == 0 && land->HeightField().Count() == 0 && DividerCount() == 0 && TreeCount() == 0);
    float h;
    for (float x : {-15.0f, 0.0f, 95.0f, 179.9f, 1e9f})
        for (float z : {-3.0f, 5.0f, 360.0f}) land->HeightField().GetHeight(x, z, &h);
    TerrainLogicClass* grid = EnvironmentTerrainLogic();
    if (uint8_t* cell = grid->GetCell(grid->Width() - 1, grid->Height() - 1)) cell[0] = cell[3];
    for (int e = -1; e <= land->Textures().Count(); ++e) land->Textures().GetTexture(e, e & 3);
    SetEnvironmentCameraPosition(90.0f, 30.0f, 90.0f);
    land->Update(0.067f);
    UpdateTrees();
    const KitV3d a{33.0f, 500.0f, 77.0f}, b{35.0f, -500.0f, 71.0f};
    Collideable::FindAllAgainstLine(&a, &b, collide::kTerrain);
    const KitV3d c{-20.0f, 1.0f, 10.0f}, d{400.0f, 1.5f, 30.0f};
    Collideable::FindAllAgainstLine(&c, &d, ~0);
    Renderable::RenderAllBeforeWorld();
    Renderable::RenderAllAfterWorld();
    return 0;
}
