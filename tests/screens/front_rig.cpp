// front_rig.cpp -- the front end's test rig.
#include "front_rig.h"

#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "battle/battle.h"
#include "battle/battle_object.h"
#include "battle/battle_view.h"
#include "battle/bound_state.h"
#include "battle/databases.h"
#include "battle/options.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "game/battle_life.h"
#include "interface/camera.h"
#include "net/net.h"
#include "picture_output.h"
#include "game/game_start.h"
#include "test_support.h"
#include "platform/kit/image.h"
#include "platform/paths.h"
#include "screens/front_end.h"
#include "screens/session_screens.h"
#include "ui/interface_controller.h"
#include "util/small_utils.h"
#include "util/util.h"
#include "world/environment.h"
#include "world/registry.h"
#include "world/screen_image.h"
#include "world/trees.h"
#include "world/world_load.h"

namespace fronttest {

namespace {

namespace fs = std::filesystem;

// An unset variable becomes an empty string, because constructing a std::string from a null
// pointer is undefined.
std::string DataDir() {
    const char* env = std::getenv("HEDGEROW_DATA_DIR");
    return env ? env : "";
}

}  // namespace

// Brings the rig up in dependency order: data folder, kit, world, input, session manager, game
// tables, then screens. A step that fails returns false at once and leaves the earlier ones up;
// input_, net_, tables_ and old_cwd_ record how far it got, and Stop reads them.
bool FrontRig::Start(std::string* error, bool gl, const HG_Net::Machine* given) {
    const AsTheProgram program(*this);
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    // Each test gets a folder named "Suite.Test"; outside a running test gtest has no current
    // info, so the name is "bench".
    const std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "bench";
    folder_ = fs::path(HG_BINARY_DIR) / "test-output" / "front" / name;
    // The game folder is copied (saves go there), the rest of the set linked.
    if (auto made = utiltest::MirrorData(DataDir(), folder_); !made) return *error = made.message(), false;
    // Saved only once the mirror has succeeded, so a non-empty old_cwd_ tells Stop that there is a
    // directory to go back to.
    old_cwd_ = fs::current_path();
    fs::current_path(folder_);
    platform::SetDataFolder(folder_.string());
    platform::SetSaveFolder(folder_.string());

    gl_ = gl;
    if (!stage_.StartKit(gl, "front end", kWidth, kHeight, error) || !stage_.StartWorld(true, error)) return false;
    EnvironmentHandles handles;
    GetEnvironmentHandles(&handles);
    // The texture manager comes from the environment, so this has to follow StartWorld, and Stop
    // clears it before StopWorld.
    ScreenImageClass::SetTextureManager(handles.textures);
    stage_.StartInput(&device_, true);
    input_ = true;

    RegisterGameClasses();
    HG_Net::Machine machine;
    if (given) machine = *given;
    HG_Net::Initialize(machine);
    HG_Net::SetSessionScreenLink(&TheSessionScreens());
    net_ = true;
    init_game_tables();
    tables_ = true;
    BuildVersionText();
    InitTrees();
    RegisterFrontEndScreens();
    g_interface_controller->Start(nullptr);
    device_.MoveTo(kWidth - 8, kHeight - 8);
    Tick();
    return true;
}

// Takes things down roughly in reverse. The destructor calls this again after an explicit Stop, so
// the flags are cleared as their parts go.
void FrontRig::Stop() {
    const AsTheProgram program(*this);
    // Screens leave the stack first, while the session, tables and world are still up.
    if (input_ && g_interface_controller) g_interface_controller->PopAll();
    if (battle_view().Loaded() || battle_view().Scenario()) EndGameBattle({});
    if (net_) {
        HG_Net::Shutdown();
        HG_Net::SetSessionScreenLink(nullptr);
        net_ = false;
    }
    if (tables_) {
        free_game_tables();
        HG_Battle::g_player_manager->DropPlayers();
        tables_ = false;
    }
    stage_.StopInput();
    input_ = false;
    ShutdownTrees();
    ScreenImageClass::SetTextureManager(nullptr);
    stage_.StopWorld(true);
    stage_.StopKit();
    if (!old_cwd_.empty()) {
        // The error_code overload does not throw; Stop also runs from the destructor, where an
        // escaping exception would end the process.
        std::error_code ec;
        fs::current_path(old_cwd_, ec);
        old_cwd_.clear();
    }
}

void FrontRig::Tick(float seconds) {
    const AsTheProgram program(*this);
    // As the game loop runs a tick: no time while the session stalls or is
    // paused, then the session's step.
    const HG_Net::SessionManager* session = HG_Net::g_session_manager;
    // With zero time the battle and camera stand still, but both update passes and HG_Net::Update
    // still run.
    if (session && (session->Stalled() || session->Paused())) seconds = 0.0f;
    // Rounds to the nearest millisecond: 0.067 gives 67, while 0.0004 gives 0 and skips the battle
    // step.
    const int ms = int(seconds * 1000.0f + 0.5f);
    if (ms != 0) game_battle().Step({session ? session->CurrentTurn() : 0, session ? session->GameTimeMs() : 0, ms});
    Updateable::UpdateAll(seconds, 0);
    // The camera moves after pass 0, and the environment learns the new eye position before pass
    // 1.
    if (ms != 0) {
        BattleCamera().Update(seconds);
        const kit::V3d eye = BattleCamera().GetPosition();
        SetEnvironmentCameraPosition(eye.x, eye.y, eye.z);
    }
    Updateable::UpdateAll(seconds, 1);
    HG_Net::Update();
}

// Draws without ticking, so game time does not advance. Without a window it returns early and
// pixels_ stays as it was.
void FrontRig::Frame(const std::string& name) {
    const AsTheProgram program(*this);
    if (!gl_) return;
    stage_.Draw(&pixels_);
    if (!name.empty()) {
        EXPECT_TRUE(hgtest::SaveTestPicture(pixels_, kWidth, kHeight, name));
    }
}

// Move, press and release each get their own tick, so one click advances the game by three default
// ticks.
void FrontRig::Click(int x, int y, int button) {
    device_.MoveTo(x, y);
    Tick();
    device_.ButtonDown(button);
    Tick();
    device_.ButtonUp(button);
    Tick();
}

GameWindowClass* FrontRig::Top() const { return g_interface_controller ? g_interface_controller->Top() : nullptr; }

bool FrontRig::TickUntilTop(const GameWindowClass* screen, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (Top() == screen && !screen->IsFading()) return true;
        Tick();
    }
    // Looks once more, since the loop's last tick may be the one that finished the fade.
    return Top() == screen && !screen->IsFading();
}

::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance) {
    for (int shift : {16, 8, 0}) {
        // Channels are widened to int before subtracting, so a negative difference cannot wrap.
        // With tolerance 10, an expected 0x8C (140) accepts 130 to 150; the top byte is ignored.
        const int a = int(actual >> shift & 255u), e = int(expected >> shift & 255u);
        if (std::abs(a - e) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "%06X, expected %06X", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

uint32_t PicturePixel(const std::string& menus_path, int x, int y) {
    std::ifstream f(fs::path(DataDir()) / menus_path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    kit::Image image;
    std::string error;
    // Real pixels are masked to 24 bits, so this value cannot equal one.
    if (!kit::ReadBmp(bytes.data(), bytes.size(), &image, &error)) return 0xFFFFFFFFu;
    return image.At(x, y) & 0xFFFFFFu;
}

}  // namespace fronttest
