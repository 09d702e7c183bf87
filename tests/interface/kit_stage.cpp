// kit_stage.cpp -- the screens' rigs' common stage.
#include "kit_stage.h"

#include <algorithm>
#include <cstring>

#include "interface/battle_interface.h"
#include "interface/camera.h"
#include "interface/input_controller.h"
#include "models/clump_wrapper.h"
#include "models/plugins.h"
#include "platform/kit/camera.h"
#include "platform/kit/engine.h"
#include "platform/kit/image.h"
#include "platform/kit/raster.h"
#include "platform/kit/world.h"
#include "platform/window.h"
#include "ui/direct_input.h"
#include "ui/fake_input.h"
#include "ui/game_window.h"
#include "ui/input_state.h"
#include "ui/interface_controller.h"
#include "ui/mouse_cursor.h"
#include "world/environment.h"
#include "world/environment_settings.h"
#include "world/model_link.h"
#include "world/registry.h"
#include "world/texture_manager.h"

namespace stagetest {

namespace {

// Brings up and takes down the kit, the battle camera's world and the input objects for the
// screens' rigs. StartKit comes first, since it keeps the size that StartWorld gives the camera
// and opens the engine; Submit and Draw need both to have succeeded. Flags are set as the parts
// come up and the Stop methods read them, so a start that gave up halfway can be undone. One
// window serves every stage in the program.
platform::Window g_window;

}  // namespace

bool KitStage::StartKit(bool gl, const char* title, int width, int height, std::string* error) {
    width_ = width;
    height_ = height;
    // The comma expression stores the reason and yields false, so error must point to a string.
    if (!kit::EngineInit()) return *error = "the kit does not start", false;
    kit_ = true;
    models::AttachModelPlugins();
    if (gl) {
        if (!platform::InitVideo(error)) return false;
        // Set before the window is created, so that StopKit shuts the video down even when Create
        // fails.
        video_ = true;
        if (!g_window.Create(title, width, height, error)) return false;
    }
    if (!kit::EngineOpenAndStart(gl ? &g_window : nullptr, error)) return false;
    kit::RegisterImageFormat("bmp", kit::ReadBmp);
    kit::RegisterImageFormat("png", kit::ReadPng);
    return true;
}

bool KitStage::StartWorld(bool sky, std::string* error) {
    CameraClass& camera = BattleCamera();
    if (!camera.Create(width_, height_, true)) return *error = "no battle camera", false;
    const CameraClass::Rect view{0, 0, width_, height_};
    camera.SetViewWindow(&view, 0.7f, 4.0f / 3.0f);
    camera.SetNearClipPlane(0.5f);
    camera.SetFarClipPlane(1200.0f);
    world_ = kit::World::Create({{3000, 3000, 3000}, {0, 0, 0}});
    world_->AddCamera(camera.GetRwCamera());
    camera.SetWorld(world_);
    SetWorldModelLink(&ModelsForTheWorld());
    EnvironmentStartParams params;
    params.create_sky = sky ? 1 : 0;
    params.camera = camera.GetRwCamera();
    params.world = world_;
    if (!InitEnvironmentSystem(&params)) return *error = "the environment does not start", false;
    // Set only on success; after a failure StopWorld still takes the camera and the world down but
    // leaves the environment alone.
    environment_ = true;
    TextureManager::ApplyTextureSearchPaths();
    return true;
}

void KitStage::StartInput(FakeInputDevice* device, bool mouse_cursor) {
    platform::SetInputDevice(device);
    g_direct_input = new DirectInputClass;
    g_direct_input->Initialize();
    g_input = new InputClass;
    g_input->Initialize();
    new InterfaceControllerClass;
    // Built on g_input, so it is made after it and StopInput deletes it first.
    g_input_controller = new InputControllerClass(g_input);
    if (mouse_cursor) g_mouse_cursor = new MouseCursorClass;
    cursor_ = mouse_cursor;
    input_ = true;
    // Started last, over the objects made above; StopInput stops it before any of them is deleted.
    StartBattleInterface();
}

void KitStage::StopInput() {
    if (!input_) return;
    StopBattleInterface();
    if (cursor_) {
        delete g_mouse_cursor;
        g_mouse_cursor = nullptr;
        cursor_ = false;
    }
    delete g_interface_controller;
    delete g_input_controller;
    delete g_input;
    delete g_direct_input;
    g_input_controller = nullptr;
    g_input = nullptr;
    g_direct_input = nullptr;
    platform::SetInputDevice(nullptr);
    input_ = false;
}

void KitStage::StopWorld(bool clean_up_clumps) {
    ScreenType = 0;
    // The environment was started with this camera and world, so it goes before either.
    if (environment_) ShutdownEnvironmentSystem();
    environment_ = false;
    CameraClass& camera = BattleCamera();
    if (world_) {
        if (camera.GetRwCamera()) world_->RemoveCamera(camera.GetRwCamera());
        world_->Destroy();
        world_ = nullptr;
    }
    // Outside the test on world_, since StartWorld can return before the world is created.
    camera.Destroy();
    camera.ForgetBattle();
    if (clean_up_clumps) CleanupAllClumps();
    SetWorldModelLink(nullptr);
}

void KitStage::StopKit() {
    if (kit_) {
        kit::EngineStop();
        kit::EngineClose();
        kit::EngineTerm();
        kit_ = false;
    }
    // The engine was opened on this window, so the window and the video go after it.
    if (video_) {
        g_window.Destroy();
        platform::QuitVideo();
        video_ = false;
    }
}

void KitStage::Submit() const {
    kit::Camera* camera = BattleCamera().GetRwCamera();
    // The colour is packed as 0xRRGGBB: 0x8090A0 clears to 128, 144, 160.
    const uint32_t fog = EnvironmentSettings()->FogColor();
    camera->Clear({uint8_t(fog >> 16), uint8_t(fog >> 8), uint8_t(fog), 255},
                  kit::Camera::kClearImage | kit::Camera::kClearZ);
    // When the update cannot begin, nothing is drawn and EndUpdate is not called.
    if (camera->BeginUpdate()) {
        Renderable::RenderAllBeforeWorld();
        kit::RenderStateSet(kit::RenderState::ZTestEnable, 1);
        world_->Render();
        Renderable::RenderAllAfterWorld();
        camera->EndUpdate();
    }
}

void KitStage::Draw(std::vector<uint32_t>* pixels) const {
    Submit();
    kit::Raster* raster = BattleCamera().GetRwCamera()->GetRaster()->Parent();
    pixels->resize(size_t(width_) * size_t(height_));
    if (uint8_t* bits = raster->Lock(0)) {
        // Copied row by row, because the raster's stride may be longer than the picture's: at
        // width 1024 each row gives 4096 bytes, packed without gaps.
        for (int y = 0; y < height_; ++y)
            std::memcpy(&(*pixels)[size_t(y) * width_], bits + size_t(y) * raster->Stride(), size_t(width_) * 4);
        raster->Unlock();
    } else {
        // resize keeps what an earlier frame left in the vector, so a failed lock is zeroed rather
        // than showing the old picture.
        std::fill(pixels->begin(), pixels->end(), 0u);
    }
}

}  // namespace stagetest
