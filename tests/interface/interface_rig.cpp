// interface_rig.cpp -- the battle interface's test rig.
#include "interface_rig.h"

#include <cstdlib>
#include <cstring>

#include "battle/battle.h"
#include "battle/databases.h"
#include "battle/records.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "interface/battle_interface.h"
#include "interface/camera.h"
#include "interface/order_arrows.h"
#include "interface/order_builder.h"
#include "models/clump_wrapper.h"
#include "models/plugins.h"
#include "picture_output.h"
#include "battle/unit_models.h"
#include "platform/kit/camera.h"
#include "platform/kit/clump.h"
#include "platform/kit/engine.h"
#include "platform/kit/frame.h"
#include "platform/kit/image.h"
#include "platform/kit/raster.h"
#include "platform/kit/world.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "ui/direct_input.h"
#include "ui/input_controller.h"
#include "ui/input_state.h"
#include "ui/interface_controller.h"
#include "util/util.h"
#include "world/environment.h"
#include "world/environment_settings.h"
#include "world/world_load.h"
#include "world/registry.h"
#include "world/texture_manager.h"

namespace itest {

namespace {

platform::Window g_window;

std::string DataDir() {
    const char* env = std::getenv("HEDGEROW_DATA_DIR");
    return env ? env : "";
}

}  // namespace

void BattleTestScreen::Open() {
    if (set_up) return;
    GameWindowClass::Open();
    ScreenType = kScreenTypeBattle;
    set_up = 1;
}

bool BattleTestScreen::HandleInput(float seconds) {
    GameWindowClass::HandleInput(seconds);
    int x = 0, y = 0;
    if (g_direct_input) g_direct_input->GetMousePosition(&x, &y);
    if (y >= 553 || !g_order_builder) return false;
    return g_order_builder->Update(seconds);
}

bool InterfaceRig::Start(bool gl, std::string* error, bool test_screen) {
    gl_ = gl;
    if (DataDir().empty()) return *error = "HEDGEROW_DATA_DIR names no data folder", false;
    platform::SetDataFolder(DataDir());
    platform::SetSaveFolder(DataDir());
    if (!kit::EngineInit()) return *error = "the kit does not start", false;
    kit_ = true;
    models::AttachModelPlugins();
    if (gl) {
        if (!platform::InitVideo(error)) return false;
        video_ = true;
        if (!g_window.Create("interface", kWidth, kHeight, error)) return false;
        if (!kit::EngineOpen(&g_window)) return *error = "the kit does not open on the window", false;
        int mode = -1;
        for (int i = 0; i < kit::EngineGetNumVideoModes() && mode < 0; ++i) {
            kit::VideoMode m;
            kit::EngineGetVideoModeInfo(i, &m);
            if (!(m.flags & kit::VideoMode::kExclusive)) mode = i;
        }
        if (mode < 0 || !kit::EngineSetVideoMode(mode)) return *error = "no windowed video mode", false;
    } else if (!kit::EngineOpen(nullptr)) {
        return *error = "the kit does not open headless", false;
    }
    if (!kit::EngineStart(error)) return false;
    kit::RegisterImageFormat("bmp", kit::ReadBmp);
    kit::RegisterImageFormat("png", kit::ReadPng);

    CameraClass& camera = BattleCamera();
    if (!camera.Create(kWidth, kHeight, true)) return *error = "no battle camera", false;
    const CameraClass::Rect view{0, 0, kWidth, kHeight};
    camera.SetViewWindow(&view, 0.7f, 4.0f / 3.0f);
    camera.SetNearClipPlane(0.5f);
    camera.SetFarClipPlane(1200.0f);
    world_ = kit::World::Create({{3000, 3000, 3000}, {0, 0, 0}});
    world_->AddCamera(camera.GetRwCamera());
    camera.SetWorld(world_);
    InstallWorldModelHooks();
    EnvironmentStartParams params;
    params.camera = camera.GetRwCamera();
    params.world = world_;
    if (!InitEnvironmentSystem(&params)) return *error = "the environment does not start", false;
    environment_ = true;
    TextureManager::ApplyTextureSearchPaths();

    platform::SetInputDevice(&device_);
    g_direct_input = new DirectInputClass;
    g_direct_input->Initialize();
    g_input = new InputClass;
    g_input->Initialize();
    new InterfaceControllerClass;
    g_input_controller = new InputControllerClass(g_input);
    input_ = true;
    StartBattleInterface();
    if (test_screen) {
        screen_ = std::make_unique<BattleTestScreen>();
        g_interface_controller->Push(screen_.get(), 0);
    }
    // The cursor rests in the middle, away from the edges that scroll.
    device_.MoveTo(kWidth / 2, kHeight / 2);
    Poll();
    return true;
}

void InterfaceRig::Stop() {
    if (input_) g_interface_controller->PopAll();
    if (battle_) {
        unload_battle();
        SAI::g_player_manager->DropPlayers();
        g_options = saved_options_;
        battle_ = false;
    }
    if (input_) {
        StopBattleInterface();
        delete g_interface_controller;
        delete g_input_controller;
        delete g_input;
        delete g_direct_input;
        g_input_controller = nullptr;
        g_input = nullptr;
        g_direct_input = nullptr;
        platform::SetInputDevice(nullptr);
        screen_.reset();
        input_ = false;
    }
    ScreenType = 0;
    if (environment_) ShutdownEnvironmentSystem();
    environment_ = false;
    CameraClass& camera = BattleCamera();
    if (world_) {
        if (camera.GetRwCamera()) world_->RemoveCamera(camera.GetRwCamera());
        world_->Destroy();
        world_ = nullptr;
    }
    camera.Destroy();
    camera.ForgetBattle();
    SetWorldModelHooks(nullptr);
    if (kit_) {
        kit::EngineStop();
        kit::EngineClose();
        kit::EngineTerm();
        kit_ = false;
    }
    if (video_) {
        g_window.Destroy();
        platform::QuitVideo();
        video_ = false;
    }
}

bool InterfaceRig::LoadBattle(const std::string& name) {
    HG_Util::RegisterClasses();
    RegisterBattleClasses();
    load_game_databases();
    if (!battle_) saved_options_ = g_options;
    g_options = &options_;
    SAI::g_player_manager->CreatePlayers();
    battle_ = true;
    if (!SAI::g_player_manager->LoadScenario(HG_Util::String("game\\battles\\" + name + ".scn"))) return false;
    load_battle(HG_Util::String(name));
    if (!g_scenario || !g_world_loaded) return false;
    // Shown to the local player, as the spotting would show them: drawn.
    for (soldier* u = g_scenario->unit_list; u; u = u->next(kScenarioLink)) {
        u->visible = 1;
        if (ClumpWrapperClass* model = u->models ? u->models->instance() : nullptr)
            for (kit::Atomic* a : model->GetClump()->Atomics()) a->SetFlags(a->Flags() | kit::Atomic::kRender);
    }
    return true;
}

void InterfaceRig::Tick(float seconds) {
    Updateable::UpdateAll(seconds, 0);
    if (seconds != 0.0f) {
        BattleCamera().Update(seconds);
        const KitV3d eye = BattleCamera().GetPosition();
        SetEnvironmentCameraPosition(eye.x, eye.y, eye.z);
    }
    Updateable::UpdateAll(seconds, 1);
}

void InterfaceRig::Poll(float seconds) { Updateable::UpdateAll(seconds, 1); }

void InterfaceRig::Draw() {
    kit::Camera* camera = BattleCamera().GetRwCamera();
    const uint32_t fog = EnvironmentSettings()->FogColor();
    camera->Clear({uint8_t(fog >> 16), uint8_t(fog >> 8), uint8_t(fog), 255},
                  kit::Camera::kClearImage | kit::Camera::kClearZ);
    if (camera->BeginUpdate()) {
        Renderable::RenderAllBeforeWorld();
        kit::RenderStateSet(kit::RenderState::ZTestEnable, 1);
        world_->Render();
        Renderable::RenderAllAfterWorld();
        camera->EndUpdate();
    }
    kit::Raster* raster = camera->GetRaster()->Parent();
    pixels_.assign(size_t(kWidth) * kHeight, 0);
    if (uint8_t* bits = raster->Lock(0)) {
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(&pixels_[size_t(y) * kWidth], bits + size_t(y) * raster->Stride(), kWidth * 4);
        raster->Unlock();
    }
}

bool InterfaceRig::Save(const std::string& name) const { return SavePicture(pixels_, kWidth, kHeight, name); }

void InterfaceRig::Look(KitV3d eye, float yaw, float pitch) {
    CameraClass& camera = BattleCamera();
    camera.SetPosition(eye.x, eye.y, eye.z);
    camera.SetOrientation(yaw, pitch, 0.0f);
    // One still tick writes the frame and settles the height band.
    const int screen = ScreenType;
    ScreenType = 0;
    camera.Update(0.0f);
    ScreenType = screen;
    SetEnvironmentCameraPosition(eye.x, eye.y, eye.z);
}

bool InterfaceRig::Project(KitV3d p, int* x, int* y) const {
    const kit::Matrix& m = BattleCamera().GetRwCamera()->GetFrame()->Modelling();
    const KitV3d v = p - m.pos;
    const float z = kit::Dot(v, m.at);
    if (z <= 0.0f) return false;
    const kit::V2d w = BattleCamera().GetRwCamera()->ViewWindow();
    *x = int(float(kWidth) * 0.5f * (1.0f - kit::Dot(v, m.right) / (z * w.x)));
    *y = int(float(kHeight) * 0.5f * (1.0f - kit::Dot(v, m.up) / (z * w.y)));
    return *x >= 0 && *y >= 0 && *x < kWidth && *y < kHeight;
}

float InterfaceRig::Ground(float x, float z) {
    KitV3d p{x, 0.0f, z};
    GetTerrainHeight(&p);
    return p.y;
}

OrderPath* LayPath(int kind, KitV3d from, KitV3d to) {
    OrderPath* p = g_order_path_pool->Allocate(nullptr, kind);
    p->start = from;
    p->end = to;
    p->BuildArrows();
    return p;
}

std::vector<soldier*> UnitsOf(int group) {
    std::vector<soldier*> out;
    if (const full_group* g = g_groups[group])
        for (soldier* u = g->first_unit; u; u = u->next(kGroupLink)) out.push_back(u);
    return out;
}

full_group* FirstGroup(int side, bool vehicles) {
    for (int i = 0; g_scenario && i < g_scenario->group_count; ++i) {
        full_group* g = g_groups[i];
        if (g && g->side == side && g->first_unit && (g->first_unit->kind != 0) == vehicles) return g;
    }
    return nullptr;
}

::testing::AssertionResult SavePicture(const std::vector<uint32_t>& px, int w, int h, const std::string& name) {
    return hgtest::SaveTestPicture(px, w, h, name);
}

}  // namespace itest
