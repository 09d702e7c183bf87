// screen_rig.cpp -- the screen tests' data, session and battle.
#include "game/battle_life.h"
#include "screen_rig.h"

#include <cstdlib>
#include <fstream>

#include "battle/battle.h"
#include "battle/battle_object.h"
#include "battle/battle_state.h"
#include "battle/bound_state.h"
#include "battle/databases.h"
#include "net/net.h"
#include "platform/input.h"
#include "platform/paths.h"
#include "screens/front_end.h"
#include "screens/session_screens.h"
#include "ui/interface_controller.h"
#include "util/util.h"

namespace screentest {

namespace {

// An unset variable gives an empty string, since building a std::string from a null pointer is
// undefined; SetUp stops on that empty result.
std::string DataDir() {
    const char* env = std::getenv("HEDGEROW_DATA_DIR");
    return env ? env : "";
}

}  // namespace

// GoogleTest calls this once for each suite derived from ScreenTest, before its first case, so one
// database load serves the whole suite. The data folder is set before that load.
void ScreenTest::SetUpTestSuite() {
    HG_Util::RegisterClasses();
    RegisterBattleClasses();
    HG_Net::RegisterClasses();
    platform::SetDataFolder(DataDir());
    load_game_databases();
}

void ScreenTest::SetUp() {
    ASSERT_FALSE(DataDir().empty()) << "HEDGEROW_DATA_DIR names no data folder";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The folder carries the suite and case name, as in
    // screens_save/Records.AnEmptyRowAwardsNothing, so each case has its own; removing it first
    // keeps an earlier run's files out of this one.
    save_dir_ = std::string(HG_BINARY_DIR) + "/test-output/screens_save/" + info->test_suite_name() + "." + info->name();
    std::filesystem::remove_all(save_dir_);
    for (const char* f : {"game/save/operations", "game/save/campaigns", "game/save/custombattles"})
        std::filesystem::create_directories(save_dir_ + "/" + f);
    platform::SetDataFolder(DataDir());
    platform::SetSaveFolder(save_dir_);
    // The global points at this fixture's own options until TearDown restores the saved pointer;
    // otherwise it would dangle once the fixture is destroyed.
    saved_options_ = g_options;
    g_options = &options_;
    options_.player_name = "Alice";
    HG_Net::Machine machine;
    // The machine carries pointers to fixture members, so TearDown shuts the net layer down while
    // they still exist.
    machine.transport = &transport_;
    machine.checksums = &checksums_;
    HG_Net::Initialize(machine);
    session_ = HG_Net::g_session_manager;
    HG_Net::SetSessionScreenLink(&TheSessionScreens());
    HG_Battle::g_player_manager->CreatePlayers();
    HG_Battle::g_player_manager->SetSinglePlayerMode();
    ScreenType = 0;
    std::string error;
    ASSERT_TRUE(rig_.Start(&error)) << error;
    g_interface_controller->Start(nullptr);
    rig_.Device().MoveTo(1000, 10);
    // The registry is given addresses of fixture members. TearDown sets the same three entries to
    // nullptr, so a screen added here belongs in that list too.
    RegisterScreen(FrontScreen::MainMenu, &main_menu_);
    RegisterScreen(FrontScreen::ForcePurchase, &force_purchase_);
    RegisterScreen(FrontScreen::BattleSetup, &battle_setup_);
}

void ScreenTest::TearDown() {
    rig_.Stop();
    for (FrontScreen s : {FrontScreen::MainMenu, FrontScreen::ForcePurchase, FrontScreen::BattleSetup})
        RegisterScreen(s, nullptr);
    HG_Net::Shutdown();
    HG_Net::SetSessionScreenLink(nullptr);
    session_ = nullptr;
    EndGameBattle({});
    HG_Battle::g_player_manager->DropPlayers();
    g_options = saved_options_;
    platform::SetSaveFolder(DataDir());
}

void ScreenTest::NewBattle() {
    // Ending the current battle first lets a case ask for a fresh scenario over one already set
    // up.
    EndGameBattle({});
    start_game_battle();
    g_scenario = new scenario;
    g_scenario->AddRef();
    g_scenario->load_default_victory_texts();
}

int ScreenTest::AddGroup(int type_id, int side) {
    const int i = g_scenario->add_group();
    // GoogleTest's ASSERT macros need a function returning void, so this records the failure with
    // EXPECT and returns before a negative index reaches g_groups.
    EXPECT_GE(i, 0);
    if (i < 0) return i;
    full_group& g = *g_groups[i];
    g.reset();
    g.index = i;
    g.player = side;
    g.side = side;
    g.type_row = group_type_index_from_key(type_id);
    g.type_id = type_id;
    g.setup_from_type(type_id, nullptr);
    return i;
}

void ScreenTest::Click(int x, int y) {
    // Move, press and release each get their own tick, so a click advances the screens by three
    // ticks, about 0.2 seconds at the default step.
    rig_.Device().MoveTo(x, y);
    Tick();
    rig_.Device().ButtonDown(0);
    Tick();
    rig_.Device().ButtonUp(0);
    Tick();
}

void ScreenTest::Press(int key) {
    rig_.Device().Tap(uint8_t(key));
    Tick();
}

void ScreenTest::Type(const std::string& text) {
    EXPECT_TRUE(rig_.Device().Type(text)) << text;
    Tick();
}

uint32_t ScreenTest::PicturePixel(const std::string& name, int x, int y) {
    // Each picture is read once per fixture and kept by name; the name may hold a subfolder, as in
    // "Ranks/us_pvt".
    auto it = pictures_.find(name);
    if (it == pictures_.end()) {
        std::ifstream f(DataDir() + "/menus/" + name + ".bmp", std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        kit::Image image;
        std::string error;
        EXPECT_TRUE(kit::ReadBmp(bytes.data(), bytes.size(), &image, &error)) << name << ": " << error;
        it = pictures_.emplace(name, std::move(image)).first;
    }
    return it->second.At(x, y) & 0xFFFFFFu;
}

::testing::AssertionResult ScreenTest::Shows(const std::string& name, int left, int top, int x, int y, int tolerance) {
    // The point is relative to the picture: left 60, top 517 and point (3, 3) compare screen pixel
    // (63, 520) with the picture's (3, 3).
    return uitest::Near(At(left + x, top + y), PicturePixel(name, x, y), tolerance)
           << " (" << name << " at " << x << "," << y << ")";
}

int ScreenTest::Count(int x0, int y0, int x1, int y1, uint32_t colour, int tolerance) const {
    int n = 0;
    // The right and bottom edges are excluded, so x0 equal to x1 counts nothing.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += bool(uitest::Near(At(x, y), colour, tolerance));
    return n;
}

int ScreenTest::Dark(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t c = At(x, y);
            // All three channels must be below 100: 0x636363 counts, 0x646464 does not.
            n += (c >> 16 & 255) < 100 && (c >> 8 & 255) < 100 && (c & 255) < 100;
        }
    return n;
}

GameWindowClass* ScreenTest::Top() const { return g_interface_controller ? g_interface_controller->Top() : nullptr; }

}  // namespace screentest
