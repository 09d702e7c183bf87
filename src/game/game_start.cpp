// game_start.cpp
#include "game/game_start.h"

#include "battle/battle.h"
#include "models/clump_wrapper.h"
#include "net/net.h"
#include "platform/kit/camera.h"
#include "platform/kit/engine.h"
#include "platform/kit/image.h"
#include "platform/kit/raster.h"
#include "platform/kit/world.h"
#include "platform/msgbox.h"
#include "util/util.h"
#include "world/environment.h"
#include "world/environment_settings.h"
#include "world/registry.h"
#include "world/tick_priorities.h"

// Prepares the world, environment and class registry that a battle needs, and draws the frame
// around them. CreateStartWorld has to run before StartEnvironment, which hands g_start_world to
// the environment. RenderStartWorld then reads both globals on each frame, one for the world to
// draw and one for the clear colour.
kit::World* g_start_world = nullptr;
EnvironmentSettingsClass* g_environment_settings = nullptr;

bool RegisterImageFormats() {
    return kit::RegisterImageFormat("bmp", kit::ReadBmp) && kit::RegisterImageFormat("png", kit::ReadPng);
}

void CreateStartWorld(kit::Camera* camera) {
    kit::BBox box;
    box.inf = {0.0f, 0.0f, 0.0f};
    box.sup = {3000.0f, 3000.0f, 3000.0f};
    g_start_world = kit::World::Create(box);
    if (camera && camera->GetFrame()) g_start_world->AddCamera(camera);
}

bool StartEnvironment(kit::Camera* camera, bool sky, EnvironmentHandles* handles) {
    SetWorldModelLink(&ModelsForTheWorld());
    EnvironmentStartParams env;
    env.create_sky = sky ? 1 : 0;
    env.camera = camera;
    env.world = g_start_world;
    // On failure the handles stay unfilled and g_environment_settings keeps its earlier value, so
    // a first start that fails leaves the clear colour black.
    if (!InitEnvironmentSystem(&env)) return false;
    GetEnvironmentHandles(handles);
    g_environment_settings = handles->settings;
    return true;
}

bool RegisterGameClasses() {
    HG_Util::RegisterClasses();
    RegisterBattleClasses();
    HG_Net::RegisterClasses();
    if (!HG_Util::CheckClassFactory({HG_Util::kUtilClasses, kBattleClasses, HG_Net::kNetClasses})) return false;
    return HG_Util::Initialize();
}

bool RenderStartWorld(kit::Camera* camera, void (*overlay)(kit::Camera* camera), bool world_hidden) {
    if (!camera) return false;
    // The clear colour is the environment settings' fog colour; black until
    // the environment exists.
    kit::Rgba clear{0, 0, 0, 255};
    if (g_environment_settings) {
        const uint32_t fog = g_environment_settings->FogColor();
        // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x00336699 gives 51,
        // 102, 153. Alpha is 255 whatever the top byte holds.
        clear = {uint8_t(fog >> 16), uint8_t(fog >> 8), uint8_t(fog), 255};
    }
    if (!camera->Clear(clear, kit::Camera::kClearImage | kit::Camera::kClearZ))
        platform::DebugOutput("Render() - RwCameraClear failed!\n");
    // A failed clear is only logged and drawing still goes ahead. EndUpdate stays inside this
    // branch so that it runs only for an update that began.
    if (camera->BeginUpdate()) {
        // The settings' fog table has no counterpart: the fog is linear
        // between the distances the render passes set.
        kit::RenderStateSet(kit::RenderState::FogEnable, 1);
        kit::RenderStateSet(kit::RenderState::FogColor, kit::PackArgb(clear));
        kit::RenderStateSet(kit::RenderState::FogType, uint32_t(kit::FogType::Linear));
        if (world_hidden) {
            Renderable::RenderAllAfterWorld(kRenderScreens);
        } else {
            Renderable::RenderAllBeforeWorld();
            kit::RenderStateSet(kit::RenderState::ZTestEnable, 1);
            if (g_start_world) g_start_world->Render();
            Renderable::RenderAllAfterWorld();
        }
        if (overlay) overlay(camera);
        camera->EndUpdate();
    }
    return camera->ShowRaster();
}
