// The program as a player meets it, driven by SDL events only (pushed into
// SDL's queue, seen by the input device's event watch as the window's
// messages are taken) and run by the loop's own functions: the intro
// skipped, the options changed and saved, battle setup's type, row, Down
// key, side, time limit and speed, the map preview and back, a purchase and
// a sale, done; then the battle is loaded in deployment with the chosen
// settings, and closing the window ends the loop with status 0. Basic
// training and the multiplayer screen from the menu and back; the command
// line's host lobby; and two copies of the program meeting in the lobbies.
#include <SDL.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "battle/battle_object.h"
#include "battle/bound_state.h"
#include "battle/game_battle_bound.h"
#include "battle_view.h"
#include "app/command_line.h"
#include "app/main_loop.h"
#include "net/session_access.h"
#include "battle/buildings.h"
#include "battle/databases.h"
#include "battle/group.h"
#include "battle/options.h"
#include "battle/records.h"
#include "battle/soldier.h"
#include "battle/survivors.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "editor/briefing_box.h"
#include "editor/editor_screen.h"
#include "interface/camera.h"
#include "models/clump_wrapper.h"
#include "net/messages.h"
#include "net/session_events.h"
#include "net/session_manager.h"
#include "net/transport.h"
#include "platform/kit/camera.h"
#include "platform/kit/frame.h"
#include "platform/testing/child_process.h"
#include "platform/testing/free_port.h"
#include "platform/testing/own_display.h"
#include "platform/testing/udp_relay.h"
#include "platform/window.h"
#include "sai/map_manager.h"
#include "world/environment.h"
#include "interface/battle_popups.h"
#include "interface/battle_screen.h"
#include "screens/basic_training.h"
#include "screens/debriefing.h"
#include "screens/game_screen.h"
#include "screens/lobbies.h"
#include "screens/main_menu.h"
#include "screens/map_screen.h"
#include "screens/message_box.h"
#include "screens/multiplayer.h"
#include "screens/options_screen.h"
#include "screens/save_popup.h"
#include "screens/soldier_detail.h"
#include "screens/task_force_screen.h"
#include "ui/direct_input.h"
#include "ui/interface_controller.h"
#include "ui/text_edit.h"
#include "util/session_link.h"
#include "util/test_support.h"

namespace {

namespace fs = std::filesystem;

// A second program's X server is ready when it names its display; on a busy
// machine that may take long, and only a server that ends stops the wait early.
constexpr uint32_t kDisplayReadyMs = 120000;

// The test's own reads bind the game's battle by name; the program's code
// runs with nothing bound, as the program runs it.
class Script : public ::testing::Test, protected battletest::GameBattleBound {
protected:
    void SetUp() override {
        const char* data = std::getenv("HEDGEROW_DATA_DIR");
        ASSERT_TRUE(data && *data) << "HEDGEROW_DATA_DIR names no data folder";
        // A port of the test's own: a game hosting on this machine holds 1944.
        if (port_ == 0) port_ = GivenPort();
        if (port_ == 0) port_ = platform::FreeUdpPort();
        ASSERT_NE(port_, 0) << "no free UDP port";
        folder_ = InstallFolder(FolderName(), port_);
        setenv("HEDGEROW_SETTINGS", (folder_ / "hedgerow.ini").c_str(), 1);
        setenv("HEDGEROW_WINDOWED", "1", 1);
        old_cwd_ = fs::current_path();
        std::vector<std::string> words = Arguments();
        words.insert(words.begin(), "hedgerow");
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        SetCommandLine(int(argv.size()), argv.data());
        bool started = false;
        {
            const AsTheProgram program(*this);
            started = InitApplication();
        }
        ASSERT_TRUE(started);
        started_ = true;
        window_ = platform::MainWindow();
        ASSERT_NE(window_, nullptr);
        // The window has the focus, as a player's would.
        Push(SDL_WINDOWEVENT, [](SDL_Event& e) { e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED; });
        Tick();
    }
    // An install folder of its own under the test output: the data set's
    // game folder copied (saves go there), the rest linked, and its settings
    // with the session's port.
    static fs::path InstallFolder(const std::string& name, int port) {
        const fs::path data = std::getenv("HEDGEROW_DATA_DIR");
        const fs::path folder = fs::path(HG_BINARY_DIR) / "test-output" / name;
        EXPECT_TRUE(utiltest::MirrorData(data, folder));
        std::ofstream(folder / "hedgerow.ini") << "Install Path = " << folder.string()
                                               << "\nInstall Type = 1\nCD Drive = \nSession Port = " << port << "\n";
        return folder;
    }
    // A copy of this test started by another as its peer writes the port it
    // is given here into its own settings.
    static constexpr const char* kPortVariable = "HEDGEROW_TEST_SESSION_PORT";
    static int GivenPort() {
        const char* given = std::getenv(kPortVariable);
        return given ? std::atoi(given) : 0;
    }
    std::string PortVariable() const { return std::string(kPortVariable) + "=" + std::to_string(port_); }
    // The program's arguments after its name.
    virtual std::vector<std::string> Arguments() const { return {}; }
    virtual std::string FolderName() const { return "front_script"; }
    void TearDown() override {
        if (started_) {
            const AsTheProgram program(*this);
            ShutdownApplication();
        }
        std::error_code ec;
        fs::current_path(old_cwd_, ec);
    }

    template <class F>
    void Push(Uint32 type, F fill) {
        if (steady_ && type != SDL_WINDOWEVENT) Settle();
        SDL_Event e{};
        e.type = type;
        e.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window_->NativeHandle()));
        fill(e);
        SDL_PushEvent(&e);
    }
    // One pass of the loop that ticks: the window's messages, the game
    // update, the session's step and the frame.
    void Tick() {
        // Other tests' windows on the same display may take the focus; the
        // player's window keeps it.
        Push(SDL_WINDOWEVENT, [](SDL_Event& e) { e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED; });
        platform::WindowEvent msg;
        while (window_->PollEvent(msg)) {
            // SIGTERM comes as the quit message (SDL's handler). The game's
            // loop ends on it; a script waiting for a peer that is gone
            // would tick on for ever, so the program ends here.
            if (msg.type == platform::WindowEvent::Quit) {
                std::printf("asked to end (SIGTERM or quit): ending\n");
                std::fflush(stdout);
                std::_Exit(kEndedByQuit);
            }
            const AsTheProgram program(*this);
            WindowProc(msg);
        }
        {
            const AsTheProgram program(*this);
            GameUpdate();
            if (++ticks_run_ % render_every_ == 0) Render(BattleCamera().GetRwCamera());
        }
        if (each_tick_) each_tick_();
    }
    // A frame drawn every this many ticks (a slow machine's pace).
    int render_every_ = 1;
    int64_t ticks_run_ = 0;
    std::function<void()> each_tick_;
    static constexpr int kEndedByQuit = 143;
    // Waiting for the other machine's turns, a screen's time stands still
    // (its fades and delays get 0 s): in a network game a script's key,
    // press or move goes in on a tick that runs.
    bool steady_ = false;
    void Settle() {
        const Uint32 end = SDL_GetTicks() + 120000;
        for (int i = 0; i < 100000 && GetSessionLink()->Stalled() && SDL_GetTicks() < end; ++i) Tick();
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) Tick();
    }
    // Ticks until done() or a deadline in real time: what another program
    // does comes at its own pace, however fast or slow this one ticks.
    bool TickUntil(const std::function<bool()>& done, int seconds = 90) {
        const Uint32 end = SDL_GetTicks() + Uint32(seconds) * 1000;
        while (!done() && SDL_GetTicks() < end) Tick();
        return done();
    }
    bool TickUntilTop(const GameWindowClass* screen, int limit = 300) {
        for (int i = 0; i < limit; ++i) {
            if (g_interface_controller->Top() == screen && !screen->IsFading()) return true;
            Tick();
        }
        return false;
    }
    void Key(SDL_Scancode sc, bool down) {
        Push(down ? SDL_KEYDOWN : SDL_KEYUP, [&](SDL_Event& e) {
            e.key.keysym.scancode = sc;
            e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        });
    }
    void TapKey(SDL_Scancode sc) {
        Key(sc, true);
        Tick();
        Key(sc, false);
        Tick();
    }
    void Move(int x, int y) {
        Push(SDL_MOUSEMOTION, [&](SDL_Event& e) {
            e.motion.x = x;
            e.motion.y = y;
        });
        Push(SDL_MOUSEMOTION, [&](SDL_Event& e) {
            e.motion.x = x;
            e.motion.y = y;
        });
    }
    void Click(int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        if (steady_) {
            // A control switched on under a resting pointer is hovered only
            // once the pointer moves.
            Move(x + 2, y + 2);
            Tick();
        }
        Move(x, y);
        Tick();
        Push(SDL_MOUSEBUTTONDOWN, [&](SDL_Event& e) {
            e.button.button = button;
            e.button.state = SDL_PRESSED;
            e.button.x = x;
            e.button.y = y;
        });
        Tick();
        Push(SDL_MOUSEBUTTONUP, [&](SDL_Event& e) {
            e.button.button = button;
            e.button.state = SDL_RELEASED;
            e.button.x = x;
            e.button.y = y;
        });
        Tick();
    }
    // Presses at the first point, moves through the others, releases.
    void Drag(std::initializer_list<std::pair<int, int>> points) {
        auto button = [&](bool down, int x, int y) {
            Push(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, [&](SDL_Event& e) {
                e.button.button = SDL_BUTTON_LEFT;
                e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
                e.button.x = x;
                e.button.y = y;
            });
        };
        auto it = points.begin();
        Move(it->first, it->second);
        Tick();
        button(true, it->first, it->second);
        Tick();
        for (++it; it != points.end(); ++it) {
            Move(it->first, it->second);
            Tick();
        }
        button(false, std::prev(points.end())->first, std::prev(points.end())->second);
        Tick();
    }
    // Letters, digits and blanks, a stroke a tick (capitals with a shift).
    void Type(const std::string& text) {
        for (char c : text) {
            SDL_Scancode sc = SDL_SCANCODE_SPACE;
            if (c >= 'a' && c <= 'z') sc = SDL_Scancode(SDL_SCANCODE_A + (c - 'a'));
            if (c >= 'A' && c <= 'Z') sc = SDL_Scancode(SDL_SCANCODE_A + (c - 'A'));
            if (c >= '1' && c <= '9') sc = SDL_Scancode(SDL_SCANCODE_1 + (c - '1'));
            if (c == '0') sc = SDL_SCANCODE_0;
            const bool shift = c >= 'A' && c <= 'Z';
            if (shift) Key(SDL_SCANCODE_LSHIFT, true);
            TapKey(sc);
            if (shift) {
                Key(SDL_SCANCODE_LSHIFT, false);
                Tick();
            }
        }
    }
    void ClickGadget(const GameWindowClass& w, int index) {
        const HG_UI::Gadget* g = w.GetGadget(unsigned(index));
        ASSERT_NE(g, nullptr);
        Click((g->hit_rect.left + g->hit_rect.right) / 2, (g->hit_rect.top + g->hit_rect.bottom) / 2);
    }

    fs::path folder_, old_cwd_;
    int port_ = 0;
    platform::Window* window_ = nullptr;
    bool started_ = false;
};

TEST_F(Script, FromTheIntroToTheBattleByTheMouseAndKeys) {
    // A held Space skips the videos.
    Key(SDL_SCANCODE_SPACE, true);
    Ticks(3);
    Key(SDL_SCANCODE_SPACE, false);
    ASSERT_TRUE(TickUntilTop(&g_main_menu, 60)) << "the main menu after the skipped intro";

    // Options: the lowest camera height one step up, then leave.
    ClickGadget(g_main_menu, MainMenuScreen::kOptions);
    ASSERT_TRUE(TickUntilTop(&g_options_screen));
    ClickGadget(g_options_screen, OptionsScreen::kMinPlus);
    ClickGadget(g_options_screen, OptionsScreen::kExit);
    ASSERT_TRUE(TickUntilTop(&g_main_menu));
    AIOptionsC saved;
    saved.Load((folder_ / "options.sav").c_str());
    EXPECT_EQ(saved.camera_min_height, 8) << "options.sav changed";

    // Battle setup: a battle, the second row, then Down to the third; the
    // other side, the time limit and the speed one step each.
    ClickGadget(g_main_menu, MainMenuScreen::kPlay);
    ASSERT_TRUE(TickUntilTop(&g_game_screen));
    Click(540, 545);
    EXPECT_EQ(g_options->mission_type, 0);
    Click(600, GameScreen::kListTop + g_game_screen.RowPitch() + 4);
    EXPECT_EQ(g_game_screen.selectedIndex, 1);
    TapKey(SDL_SCANCODE_DOWN);
    ASSERT_EQ(g_game_screen.selectedIndex, 2);
    const std::string chosen = g_game_screen.scenarioNames[2];
    EXPECT_EQ(g_options->scenario_name.str(), chosen);
    const int side = g_options->local_side;
    ClickGadget(g_game_screen, GameScreen::kSide);
    EXPECT_EQ(g_options->local_side, 1 - side);
    const int limit = g_options->time_limit;
    ClickGadget(g_game_screen, GameScreen::kTimeLimit);
    const int speed = g_options->game_speed;
    ClickGadget(g_game_screen, GameScreen::kSpeed);
    const int32_t time_limit_ms = GameScreen::TimeLimitMs(g_options->time_limit);
    const int32_t ms_per_turn = GameScreen::MsPerTurn(g_options->game_speed);
    EXPECT_NE(g_options->time_limit, limit);
    EXPECT_NE(g_options->game_speed, speed);

    // The map preview and back.
    ClickGadget(g_game_screen, GameScreen::kViewMap);
    ASSERT_TRUE(TickUntilTop(&g_map_screen));
    Ticks(5);
    // The camera's drag keeps the cursor in the window here as on the battle screen.
    ASSERT_NE(GetInputLink(), nullptr);
    EXPECT_TRUE(GetInputLink()->DragScreenOpen());
    ClickGadget(g_map_screen, MapScreen::kBack);
    ASSERT_TRUE(TickUntilTop(&g_game_screen));
    EXPECT_FALSE(GetInputLink()->DragScreenOpen());

    // Force purchase: buy the first available group, sell the first bought one, done.
    ClickGadget(g_game_screen, GameScreen::kProceed);
    ASSERT_TRUE(TickUntilTop(&g_task_force_screen));
    TaskForceScreen& t = g_task_force_screen;
    const int local = HG_Battle::g_player_manager->GetLocalPlayerIndex();
    const int given = t.purchasedLists[local].GetTotalCount();
    Click(200, TaskForceScreen::kRowTop + 5);
    EXPECT_EQ(t.purchasedLists[local].GetTotalCount(), given + 1);
    Click(700, TaskForceScreen::kRowTop + 5);
    EXPECT_EQ(t.purchasedLists[local].GetTotalCount(), given);
    const HG_Battle::GroupList force = t.purchasedLists[local];
    ClickGadget(t, TaskForceScreen::kDone);
    HG_Net::SessionManager& s = *HG_Net::g_session_manager;
    for (int i = 0; i < 200 && !(g_battle_loaded && !g_interface_controller->Contains(&t)); ++i) Tick();
    ASSERT_TRUE(g_battle_loaded);
    // Deployment is asked for; the battle screen's opening runs the turns that take it.
    EXPECT_EQ(s.PendingPhase(), 3);
    EXPECT_EQ(g_options->scenario_name.str(), chosen);
    EXPECT_EQ(s.TimeLimit(), time_limit_ms);
    EXPECT_EQ(s.MsPerTurn(), ms_per_turn);
    EXPECT_EQ(this_machine_side(), 1 - side);
    const HG_Battle::GroupList* groups = HG_Battle::g_player_manager->GetPlayerGroups(local);
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(groups->GetTotalCount(), force.GetTotalCount());
    ASSERT_NE(g_scenario, nullptr);
    EXPECT_GT(g_scenario->group_count, 0);

    // Closing the window ends the loop with status 0.
    Push(SDL_WINDOWEVENT, [](SDL_Event& e) { e.window.event = SDL_WINDOWEVENT_CLOSE; });
    EXPECT_EQ(RunMessageLoop(*window_), 0);
}

// A press and release that both come between two ticks click, at each game
// speed's tick length: the main menu's options lamp, the options screen's
// exit, battle setup's back.
TEST_F(Script, AClickBetweenTwoTicksCountsAtEveryTickLength) {
    Key(SDL_SCANCODE_SPACE, true);
    Ticks(3);
    Key(SDL_SCANCODE_SPACE, false);
    ASSERT_TRUE(TickUntilTop(&g_main_menu, 60));
    auto quick_click = [this](const GameWindowClass& w, int index) {
        const HG_UI::Gadget* g = w.GetGadget(unsigned(index));
        ASSERT_NE(g, nullptr);
        const int x = (g->hit_rect.left + g->hit_rect.right) / 2, y = (g->hit_rect.top + g->hit_rect.bottom) / 2;
        Move(x, y);
        Tick();
        for (bool down : {true, false}) {
            Push(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, [&](SDL_Event& e) {
                e.button.button = SDL_BUTTON_LEFT;
                e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
                e.button.x = x;
                e.button.y = y;
            });
        }
        Tick();
    };
    HG_Net::SessionManager& s = *HG_Net::g_session_manager;
    for (int32_t ms : {50, 67, 100}) {
        SCOPED_TRACE(ms);
        s.SetMsPerTurn(ms);
        quick_click(g_main_menu, MainMenuScreen::kOptions);
        ASSERT_TRUE(TickUntilTop(&g_options_screen));
        quick_click(g_options_screen, OptionsScreen::kExit);
        ASSERT_TRUE(TickUntilTop(&g_main_menu));
        quick_click(g_main_menu, MainMenuScreen::kPlay);
        ASSERT_TRUE(TickUntilTop(&g_game_screen));
        quick_click(g_game_screen, GameScreen::kBack);
        ASSERT_TRUE(TickUntilTop(&g_main_menu));
    }
}

TEST_F(Script, FromTheMainMenuToASavedScenarioThatBattleSetupListsAndLoads) {
    Key(SDL_SCANCODE_SPACE, true);
    Ticks(3);
    Key(SDL_SCANCODE_SPACE, false);
    ASSERT_TRUE(TickUntilTop(&g_main_menu, 60));

    // The editor: New, the first world.
    ClickGadget(g_main_menu, MainMenuScreen::kEditor);
    ASSERT_TRUE(TickUntilTop(&g_editor_screen));
    EditorScreen& e = g_editor_screen;
    ClickGadget(e, EditorScreen::kNew);
    ASSERT_EQ(e.file_mode, EditorScreen::kWorlds);
    ASSERT_FALSE(e.file_list.empty());
    const std::string world = e.file_list[0];
    Click(700, 615 + 8);
    ASSERT_TRUE(e.world_loaded);
    EXPECT_EQ(e.world_path, "models\\world\\" + world + ".wld");

    // Each side: a group given from the first tab, its area and a major location.
    auto cell = [](int x, int y) { return std::pair<int, int>{473 + x * 534 / 36 + 7, 59 + y * 534 / 36 + 7}; };
    for (int side = 0; side < 2; ++side) {
        ClickGadget(e, EditorScreen::kSide0 + side);
        ASSERT_EQ(e.side_shown, side);
        Click(150, 98 + 8);   // a candidate into the reserve
        Click(150, 257 + 8);  // the reserve's first row into the groups
        ASSERT_EQ(e.groups[side][0].GetTotalCount(), 1) << side;
        ClickGadget(e, EditorScreen::kTool0 + 6 + side);
        const int x0 = side == 0 ? 2 : 30;
        Drag({cell(x0, 4), cell(x0 + 1, 4), cell(x0 + 2, 4), cell(x0 + 2, 5)});
        ClickGadget(e, EditorScreen::kTool0 + 2 * side);
        Click(cell(x0 + 1, 4).first, cell(x0 + 1, 4).second);
    }
    // Points for side 1 through the field, typed.
    ClickGadget(e, EditorScreen::kPoints);
    Key(SDL_SCANCODE_BACKSPACE, true);
    Tick();
    Key(SDL_SCANCODE_BACKSPACE, false);
    Tick();
    Type("250");
    EXPECT_EQ(e.purchase_points[1], 250);

    // The briefings in their box.
    ClickGadget(e, EditorScreen::kBriefing);
    ASSERT_TRUE(TickUntilTop(&g_briefing_box));
    ClickGadget(g_briefing_box, BriefingTextScreen::kBriefing0);
    Type("Take the ridge");
    ClickGadget(g_briefing_box, BriefingTextScreen::kBriefing1);
    Type("Hold the ridge");
    ClickGadget(g_briefing_box, BriefingTextScreen::kFinish);
    ASSERT_TRUE(TickUntilTop(&g_editor_screen));

    // Save, a typed name in the save box, Finish.
    ClickGadget(e, EditorScreen::kSave);
    ASSERT_TRUE(TickUntilTop(&g_save_popup));
    ClickGadget(g_save_popup, SavePopupScreen::kName);
    Type("Ridge 2");
    ClickGadget(g_save_popup, SavePopupScreen::kFinish);
    ASSERT_TRUE(TickUntilTop(&g_editor_screen));
    const fs::path file = folder_ / "game" / "save" / "custombattles" / "Ridge 2.scn";
    ASSERT_TRUE(fs::exists(file));

    // Exit to the main menu, then battle setup's custom battles list it.
    ClickGadget(e, EditorScreen::kExit);
    ASSERT_TRUE(TickUntilTop(&g_main_menu));
    ClickGadget(g_main_menu, MainMenuScreen::kPlay);
    ASSERT_TRUE(TickUntilTop(&g_game_screen));
    Click(540, 545);
    ASSERT_EQ(g_options->mission_type, 0);
    if (!g_options->saved_game) ClickGadget(g_game_screen, GameScreen::kSavedGames);
    ASSERT_EQ(g_options->saved_game, 1);
    const std::string* names = g_game_screen.scenarioNames;
    const std::string* end = names + g_game_screen.scenarioCount;
    const std::string* at = std::find(names, end, "Ridge 2");
    ASSERT_NE(at, end);
    const int row = int(at - names) - g_game_screen.firstVisibleRow;
    ASSERT_GE(row, 0);
    Click(600, GameScreen::kListTop + g_game_screen.RowPitch() * row + 4);
    ASSERT_EQ(g_options->scenario_name.str(), "Ridge 2");

    // Force purchase, done: the battle loads with the scenario's areas.
    ClickGadget(g_game_screen, GameScreen::kProceed);
    ASSERT_TRUE(TickUntilTop(&g_task_force_screen));
    ClickGadget(g_task_force_screen, TaskForceScreen::kDone);
    for (int i = 0; i < 200 && !(g_battle_loaded && !g_interface_controller->Contains(&g_task_force_screen)); ++i) Tick();
    ASSERT_TRUE(g_battle_loaded);
    ASSERT_NE(g_scenario, nullptr);
    EXPECT_EQ(g_scenario->group_count, 2);
    EXPECT_EQ(SAI::g_map_manager->GetCellOwner(2, 4), 0);
    EXPECT_EQ(SAI::g_map_manager->GetCellOwner(32, 5), 1);

    Push(SDL_WINDOWEVENT, [](SDL_Event& e) { e.window.event = SDL_WINDOWEVENT_CLOSE; });
    EXPECT_EQ(RunMessageLoop(*window_), 0);
}

// Closing the program on the map preview: no battle is loaded, yet the
// preview's buildings stand with their models; the shutdown frees them
// before the last model instances go.
TEST_F(Script, ShuttingDownOnTheMapPreviewFreesItsBuildings) {
    Key(SDL_SCANCODE_SPACE, true);
    Ticks(3);
    Key(SDL_SCANCODE_SPACE, false);
    ASSERT_TRUE(TickUntilTop(&g_main_menu, 60));
    ClickGadget(g_main_menu, MainMenuScreen::kPlay);
    ASSERT_TRUE(TickUntilTop(&g_game_screen));
    ClickGadget(g_game_screen, GameScreen::kViewMap);
    ASSERT_TRUE(TickUntilTop(&g_map_screen));
    ASSERT_FALSE(g_battle_loaded);
    ASSERT_GT(g_building_count, 0) << "the preview's world has buildings";
    started_ = false;
    {
        const AsTheProgram program(*this);
        EXPECT_TRUE(ShutdownApplication());
    }
    EXPECT_EQ(g_building_count, 0);
    EXPECT_EQ(std::count(std::begin(g_buildings), std::end(g_buildings), nullptr), kMaxBuildings);
    EXPECT_EQ(ClumpWrapperCount(), 0);
}

// Basic training and the multiplayer screen from the main menu's second and
// third buttons: a course set up and its force purchase, back to the courses
// and the menu; the multiplayer screen with this computer's address, and back.
TEST_F(Script, BasicTrainingAndTheMultiplayerScreenFromTheMainMenu) {
    Key(SDL_SCANCODE_SPACE, true);
    Ticks(3);
    Key(SDL_SCANCODE_SPACE, false);
    ASSERT_TRUE(TickUntilTop(&g_main_menu, 60));

    ClickGadget(g_main_menu, MainMenuScreen::kTraining);
    ASSERT_TRUE(TickUntilTop(&g_basic_training_screen));
    ClickGadget(g_basic_training_screen, BasicTrainingScreen::kFirstCourse + 3);
    ASSERT_TRUE(TickUntilTop(&g_task_force_screen));
    EXPECT_EQ(g_options->scenario_name.str(), "Infantry School");
    EXPECT_EQ(g_options->mission_type, 3);
    EXPECT_EQ(HG_Net::g_session_manager->TimeLimit(), BasicTrainingScreen::kTimeLimitMs);
    const int local = HG_Battle::g_player_manager->GetLocalPlayerIndex();
    EXPECT_GT(g_task_force_screen.purchasedLists[local].GetTotalCount(), 0) << "the course's force";
    ClickGadget(g_task_force_screen, TaskForceScreen::kBack);
    ASSERT_TRUE(TickUntilTop(&g_basic_training_screen));
    ClickGadget(g_basic_training_screen, BasicTrainingScreen::kBack);
    ASSERT_TRUE(TickUntilTop(&g_main_menu));

    ClickGadget(g_main_menu, MainMenuScreen::kMultiplayer);
    ASSERT_TRUE(TickUntilTop(&g_multiplayer_screen));
    EXPECT_TRUE(g_multiplayer_screen.hostMode);
    auto* address = static_cast<HG_UI::TextEdit*>(g_multiplayer_screen.GetGadget(MultiplayerScreen::kAddressField));
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->GetText().str(), GetLocalAddress());
    EXPECT_FALSE(address->GetText().IsEmpty()) << "this computer's address";
    ClickGadget(g_multiplayer_screen, MultiplayerScreen::kBack);
    ASSERT_TRUE(TickUntilTop(&g_main_menu));

    Push(SDL_WINDOWEVENT, [](SDL_Event& e) { e.window.event = SDL_WINDOWEVENT_CLOSE; });
    EXPECT_EQ(RunMessageLoop(*window_), 0);
}

// "hedgerow host -Alice": after the logos the host lobby opens a session as
// Alice on this machine; its chat field sends what she types.
class HostScript : public Script {
protected:
    std::vector<std::string> Arguments() const override { return {"host", "-Alice"}; }
};

TEST_F(HostScript, TheCommandLinesLobbyHostsAsItsPlayer) {
    Key(SDL_SCANCODE_SPACE, true);
    Ticks(3);
    Key(SDL_SCANCODE_SPACE, false);
    ASSERT_TRUE(TickUntilTop(&g_host_lobby, 120)) << "the host lobby after the skipped intro";
    HG_Net::SessionManager& s = *HG_Net::g_session_manager;
    for (int i = 0; i < 20 && !s.GetTransport().IsConnected(); ++i) Tick();
    ASSERT_TRUE(s.GetTransport().IsConnected()) << "hosting";
    EXPECT_TRUE(s.GetTransport().IsHost());
    auto* network = dynamic_cast<HG_Net::NetworkTransport*>(&s.GetTransport());
    ASSERT_NE(network, nullptr);
    EXPECT_EQ(network->HostPort(), port_) << "the settings' port, not the game's own";
    EXPECT_FALSE(g_host_lobby.autoHost) << "once";
    EXPECT_FALSE(IsMessageBoxShowing()) << "the wait box is gone";
    EXPECT_EQ(HG_Battle::g_player_manager->GetPlayerName(HG_Battle::g_player_manager->GetLocalPlayerIndex()).str(),
              "Alice");
    auto* chat = static_cast<HG_UI::TextEdit*>(g_host_lobby.GetGadget(MPHostScreen::kChatField));
    ASSERT_NE(chat, nullptr);
    TapKey(SDL_SCANCODE_H);
    TapKey(SDL_SCANCODE_I);
    EXPECT_EQ(chat->GetText().str(), "hi") << "the chat field has the keys";
    TapKey(SDL_SCANCODE_RETURN);
    EXPECT_EQ(chat->GetText().str(), "") << "sent";
    // Back ends the session and leads to the multiplayer screen.
    ClickGadget(g_host_lobby, MPHostScreen::kBack);
    ASSERT_TRUE(TickUntilTop(&g_multiplayer_screen));
    EXPECT_FALSE(s.GetTransport().IsConnected());

    Push(SDL_WINDOWEVENT, [](SDL_Event& e) { e.window.event = SDL_WINDOWEVENT_CLOSE; });
    EXPECT_EQ(RunMessageLoop(*window_), 0);
}

// Two copies of the program on this machine: the other one started as
// "hedgerow host -Alice" and left to itself, this one as "hedgerow client
// -127.0.0.1 -Bob". The client's lobby joins the host's session, takes the
// host's welcome, shows its own chat line once it has come round through the
// host's turns, and its back leaves the session for the multiplayer screen.
class JoinScript : public Script {
protected:
    std::vector<std::string> Arguments() const override { return {"client", "-127.0.0.1", "-Bob"}; }
    void SetUp() override {
        ASSERT_NE(std::getenv("HEDGEROW_DATA_DIR"), nullptr);
        port_ = platform::FreeUdpPort();
        ASSERT_NE(port_, 0) << "no free UDP port";
        const fs::path host = InstallFolder("front_script_host", port_);
        setenv("HEDGEROW_SETTINGS", (host / "hedgerow.ini").c_str(), 1);
        setenv("HEDGEROW_WINDOWED", "1", 1);
        // On a screen of its own, as on a second machine: on this one the
        // window that appeared last would have the focus, and an inactive
        // program stands still.
        std::string error;
        ASSERT_TRUE(host_display_.Start(kDisplayReadyMs, &error)) << error;
        ASSERT_TRUE(host_.Start(HG_PROGRAM, {"host", "-Alice"}, {host_display_.Variable()}));
        Script::SetUp();
    }
    void TearDown() override {
        RecordExecutedEvents(nullptr);
        Script::TearDown();
        // The host is left in its multiplayer screen: it is ended here.
        host_.Wait(2000);
    }
    // Whether the host's session takes datagrams on its port yet: the port
    // cannot be bound while it does.
    bool HostListening() const {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        if (fd < 0) return false;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port_));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool taken = bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 && errno == EADDRINUSE;
        close(fd);
        return taken;
    }
    bool ChatShows(const std::string& text) const {
        HG_Net::SessionManager& s = *HG_Net::g_session_manager;
        for (int i = 0; i < s.GetChatLogSize(); ++i)
            if (g_join_lobby.ChatLineText(i) == text) return true;
        return false;
    }
    std::string ChatLines() const {
        std::string out;
        for (int i = 0; i < HG_Net::g_session_manager->GetChatLogSize(); ++i) out += g_join_lobby.ChatLineText(i) + "\n";
        return out;
    }
    std::string HostOutput() {
        std::string line, out;
        while (host_.ReadLine(&line, 1)) out += line + "\n";
        return out.size() > 2000 ? out.substr(out.size() - 2000) : out;
    }

    // The chat lines this machine executes, with their targets.
    void RecordChats() {
        RecordExecutedEvents([this](const HG_Net::Event& e) {
            if (!e.Is<HG_Net::Chat>()) return;
            const auto& c = static_cast<const HG_Net::Chat&>(e);
            chats_.emplace_back(c.GetText().str(), c.target);
        });
    }

    platform::OwnDisplay host_display_;
    platform::ChildProcess host_;
    std::vector<std::pair<std::string, int>> chats_;
};

TEST_F(JoinScript, TwoProgramsMeetInTheLobbiesAndChat) {
    // The host plays its intro and logos, then hosts; this one waits on its
    // intro until then, so that its join does not run out of tries.
    for (int i = 0; i < 3000 && !HostListening(); ++i) SDL_Delay(100);
    ASSERT_TRUE(HostListening()) << HostOutput();
    RecordChats();
    Key(SDL_SCANCODE_SPACE, true);
    Ticks(3);
    Key(SDL_SCANCODE_SPACE, false);
    ASSERT_TRUE(TickUntilTop(&g_join_lobby, 120)) << "the join lobby after the skipped intro";
    HG_Net::SessionManager& s = *HG_Net::g_session_manager;
    TickUntil([&] { return s.GetTransport().IsConnected(); });
    ASSERT_TRUE(s.GetTransport().IsConnected()) << HostOutput();
    EXPECT_FALSE(s.GetTransport().IsHost());
    TickUntil([&] { return s.Players().GetPlayerName(0).str() == "Alice"; });
    EXPECT_EQ(s.Players().GetPlayerName(0).str(), "Alice") << "the host's welcome";
    EXPECT_EQ(s.Players().GetPlayerName(s.Players().GetLocalPlayerIndex()).str(), "Bob");
    // The host's line on Bob's joining comes with the welcome, addressed to
    // the host alone: this machine runs it and keeps nothing of it.
    TickUntil([&] { return !chats_.empty(); });
    ASSERT_EQ(chats_.size(), 1u) << ChatLines();
    EXPECT_EQ(chats_[0].first, "Bob has joined the game.");
    EXPECT_EQ(chats_[0].second, 0) << "the host's index";
    EXPECT_EQ(ChatLines(), "") << "only the host shows it";

    for (SDL_Scancode key : {SDL_SCANCODE_H, SDL_SCANCODE_E, SDL_SCANCODE_L, SDL_SCANCODE_L, SDL_SCANCODE_O}) TapKey(key);
    TapKey(SDL_SCANCODE_RETURN);
    TickUntil([&] { return ChatShows("Bob: hello"); });
    EXPECT_TRUE(ChatShows("Bob: hello")) << "the line came round through the host\n" << ChatLines();
    EXPECT_EQ(ChatLines(), "Bob: hello\n");

    ClickGadget(g_join_lobby, MPJoinScreen::kBack);
    ASSERT_TRUE(TickUntilTop(&g_multiplayer_screen));
    EXPECT_FALSE(s.GetTransport().IsConnected());
    Push(SDL_WINDOWEVENT, [](SDL_Event& e) { e.window.event = SDL_WINDOWEVENT_CLOSE; });
    EXPECT_EQ(RunMessageLoop(*window_), 0);
}

// Two copies of the program on this machine, each driven by its own SDL
// events: this one hosts as Alice, the other (this test again, told by the
// environment to play the client's part) joins as Bob through the
// multiplayer screen. They chat, the host sets up an operation, both buy,
// start and play until the host surrenders; the client awards a medal, both
// continue to the operation's next battle, which the client, whose copy of it
// differs, plays from the host's files. Each machine records the events
// it executes, turn by turn: the records are equal, and both saved
// operations are equal but for the local side.
class HostScriptOperation : public Script {
protected:
    static constexpr const char* kClientPart = "HEDGEROW_TEST_CLIENT_PART";
    static bool ClientPart() { return std::getenv(kClientPart) != nullptr; }
    std::string FolderName() const override { return ClientPart() ? "two_programs_client" : "two_programs_host"; }
    void SetUp() override {
        Script::SetUp();
        if (HasFatalFailure()) return;
        steady_ = true;
        RecordExecutedEvents([this](const HG_Net::Event& e) {
            HG_Net::SessionManager& s = *HG_Net::g_session_manager;
            if (!recording_ || s.CurrentPhase() == HG_Net::kPhaseOutside || e.Is<HG_Net::SeedRandom>()) return;
            HG_Net::Packet packet(const_cast<HG_Net::Event*>(&e));
            uint32_t h = 2166136261u;
            for (uint8_t b : packet.Serialize()) h = (h ^ b) * 16777619u;
            char line[160];
            std::snprintf(line, sizeof line, "%d %lld %s %d %08x", s.CurrentPhase(),
                          static_cast<long long>(s.CurrentTurn()), e.GetClassInfo()->name, e.player, h);
            record_.push_back(line);
            // Both players' continues end the record: what follows is each
            // machine's own leaving.
            if (e.Is<HG_Net::EventContinueOp>() && ++continues_ == 2) recording_ = false;
        });
    }
    void TearDown() override {
        RecordExecutedEvents(nullptr);
        Script::TearDown();
        if (!ClientPart()) peer_.Wait(2000);
    }
    // Ticks until `done`, for as long as the other program may take on a
    // busy machine.
    bool WaitFor(const std::function<bool()>& done, int seconds = 60) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Tick();
        }
        return true;
    }
    bool WaitForTop(const GameWindowClass* screen) {
        return WaitFor([screen] { return g_interface_controller->Top() == screen && !screen->IsFading(); });
    }
    void TypeText(const std::string& text) {
        for (char c : text) {
            SDL_Scancode sc = c == '.' ? SDL_SCANCODE_PERIOD
                              : c >= '0' && c <= '9' ? (c == '0' ? SDL_SCANCODE_0 : SDL_Scancode(SDL_SCANCODE_1 + (c - '1')))
                                                     : SDL_Scancode(SDL_SCANCODE_A + (std::tolower(c) - 'a'));
            const bool upper = c >= 'A' && c <= 'Z';
            if (upper) Key(SDL_SCANCODE_LSHIFT, true);
            TapKey(sc);
            if (upper) Key(SDL_SCANCODE_LSHIFT, false);
        }
    }
    void Retype(const GameWindowClass& w, int field, const std::string& text) {
        ClickGadget(w, field);
        for (int i = 0; i < 20; ++i) TapKey(SDL_SCANCODE_BACKSPACE);
        TypeText(text);
    }
    bool ChatShows(const GameWindowClass& lobby, const std::string& text) const {
        const auto& l = static_cast<const LobbyScreen&>(lobby);
        for (int i = 0; i < HG_Net::g_session_manager->GetChatLogSize(); ++i)
            if (l.ChatLineText(i) == text) return true;
        return false;
    }
    bool InDeployment() const {
        return g_in_game_screen.set_up && !g_in_game_screen.IsFading() &&
               HG_Net::g_session_manager->CurrentPhase() == HG_Net::kPhaseDeployment &&
               g_interface_controller->Top() == &g_in_game_screen;
    }
    // Both parts from the main menu: the multiplayer screen with the name.
    void ToMultiplayer(const std::string& name) {
        // The player presses Space until the menu comes: a press skips only
        // the screen it lands on (a logo leads on to the next one), and an
        // intro left to play out its own length outlasts the wait.
        const Uint32 end = SDL_GetTicks() + 120000;
        bool menu = false;
        while (!menu && SDL_GetTicks() < end) {
            if (g_interface_controller->Top() != &g_main_menu) {
                Key(SDL_SCANCODE_SPACE, true);
                Ticks(3);
                Key(SDL_SCANCODE_SPACE, false);
            }
            menu = TickUntilTop(&g_main_menu, 60);
        }
        ASSERT_TRUE(menu) << "no main menu after the intro";
        ClickGadget(g_main_menu, MainMenuScreen::kMultiplayer);
        ASSERT_TRUE(TickUntilTop(&g_multiplayer_screen));
        Retype(g_multiplayer_screen, MultiplayerScreen::kNameField, name);
    }
    // Buy the first group on offer, done, and into the battle's deployment.
    void BuyAndLoad() {
        ASSERT_TRUE(WaitForTop(&g_task_force_screen)) << Report();
        TaskForceScreen& t = g_task_force_screen;
        const int local = HG_Battle::g_player_manager->GetLocalPlayerIndex();
        const int given = t.purchasedLists[local].GetTotalCount();
        Click(200, TaskForceScreen::kRowTop + 5);
        EXPECT_EQ(t.purchasedLists[local].GetTotalCount(), given + 1) << "bought";
        ClickGadget(t, TaskForceScreen::kDone);
        ASSERT_TRUE(WaitFor([this] { return InDeployment(); })) << Report();
        ClickAt(811, 751);  // start
        ASSERT_TRUE(WaitFor([] {
            return HG_Net::g_session_manager->CurrentPhase() == HG_Net::kPhaseBattle &&
                   HG_Net::g_session_manager->GameTimeMs() > 0;
        })) << Report();
    }
    void ClickAt(int x, int y) { Click(x, y); }
    // Esc and the surrender box's surrender.
    void Surrender() {
        TapKey(SDL_SCANCODE_ESCAPE);
        Tick();
        ASSERT_EQ(g_interface_controller->Top(), &g_surrender_box);
        Click(568, 361);
    }
    std::string RecordFile(const fs::path& folder) const { return (folder / "executed.txt").string(); }

    // Alice hosts, Bob joins: the lobby of each.
    void ToLobby(bool host) {
        ToMultiplayer(host ? "Alice" : "Bob");
        if (HasFatalFailure()) return;
        if (g_multiplayer_screen.hostMode != host) ClickGadget(g_multiplayer_screen, MultiplayerScreen::kHostJoinSwitch);
        ASSERT_EQ(g_multiplayer_screen.hostMode, host);
        if (!host) Retype(g_multiplayer_screen, MultiplayerScreen::kAddressField, "127.0.0.1");
        GameWindowClass* lobby = host ? static_cast<GameWindowClass*>(&g_host_lobby) : &g_join_lobby;
        // The client tries again until the host takes it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (g_interface_controller->Top() != lobby) {
            ASSERT_LT(std::chrono::steady_clock::now(), end) << Report();
            if (IsMessageBoxShowing() && (g_message_box.style & kMessageBoxOk)) {
                g_message_box.CloseIfTop();
                for (int i = 0; i < 15; ++i) Tick();
            }
            if (g_interface_controller->Top() == &g_multiplayer_screen && !g_multiplayer_screen.IsFading())
                ClickGadget(g_multiplayer_screen, MultiplayerScreen::kForward);
            for (int i = 0; i < 10 && g_interface_controller->Top() != lobby; ++i) Tick();
        }
        ASSERT_TRUE(WaitForTop(lobby)) << Report();
    }
    void HostsPart();
    void ClientsPart();

    std::string Report() {
        DrainPeer();
        return State() + (ClientPart() ? "" : "\n--- the client's last lines:\n" + peer_tail_);
    }
    void DrainPeer() {
        std::string line;
        while (peer_.ReadLine(&line, 1)) {
            peer_tail_ += line + "\n";
            if (peer_tail_.size() > 12000) peer_tail_.erase(0, peer_tail_.size() - 8000);
        }
    }
    // This machine's screen and session, for a failure's message.
    static std::string State() {
        const GameWindowClass* top = g_interface_controller->Top();
        const std::pair<const GameWindowClass*, const char*> names[] = {
            {&g_main_menu, "main menu"}, {&g_multiplayer_screen, "multiplayer"}, {&g_host_lobby, "host lobby"},
            {&g_join_lobby, "join lobby"}, {&g_game_screen, "battle setup"}, {&g_task_force_screen, "force purchase"},
            {&g_in_game_screen, "battle"}, {&g_debriefing_screen, "debriefing"}, {&g_soldier_detail_screen, "records"}};
        std::string name = "another screen";
        for (const auto& [screen, text] : names)
            if (top == screen) name = text;
        if (top == &g_message_box) name = "the box \"" + g_message_box.text.str() + "\"";
        const HG_Net::SessionManager& s = *HG_Net::g_session_manager;
        char line[200];
        std::snprintf(line, sizeof line, "top %s%s, phase %d pending %d, turn %lld next frame %lld%s", name.c_str(),
                      top && top->IsFading() ? " (fading)" : "", s.CurrentPhase(), s.PendingPhase(),
                      static_cast<long long>(s.CurrentTurn()), static_cast<long long>(s.NextFrameTurn()),
                      s.Stalled() ? ", stalled" : "");
        return line + std::string(s.ScenarioFileReady() ? ", scenario file ready" : "") +
               (g_join_lobby.proceedRequested ? ", proceed asked" : "");
    }

    platform::OwnDisplay peer_display_;
    platform::ChildProcess peer_;
    std::string peer_tail_;
    bool recording_ = true;
    int continues_ = 0;
    std::vector<std::string> record_;
};

void HostScriptOperation::HostsPart() {
    g_options->mission_type = 1;
    g_options->saved_game = 0;
    g_options->scenario_name = "Cobra";
    g_options->campaign_name = "Cobra\\";
    g_options->save_name = "default";
    g_options->local_side = 0;
    ToMultiplayer("Alice");
    ASSERT_TRUE(g_multiplayer_screen.hostMode);
    ClickGadget(g_multiplayer_screen, MultiplayerScreen::kForward);
    ASSERT_TRUE(TickUntilTop(&g_host_lobby));
    ASSERT_TRUE(HG_Net::g_session_manager->GetTransport().IsHost());

    // The client's part: this test again, in a program of its own on a
    // screen of its own.
    std::string error;
    ASSERT_TRUE(peer_display_.Start(kDisplayReadyMs, &error)) << error;
    ASSERT_TRUE(peer_.Start("/proc/self/exe", {"--gtest_filter=HostScriptOperation.*"},
                            {std::string(kClientPart) + "=1", peer_display_.Variable(), PortVariable()}));
    // Its output is read as it comes: a full pipe would stop it.
    each_tick_ = [this] { DrainPeer(); };
    auto peer_output = [this] { return Report(); };
    // Only the host keeps the line on the client's joining.
    ASSERT_TRUE(WaitFor([this] { return ChatShows(g_host_lobby, "System: Bob has joined the game."); })) << peer_output();
    ASSERT_TRUE(WaitFor([this] { return ChatShows(g_host_lobby, "Bob: hi"); })) << peer_output();
    TypeText("go");
    TapKey(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(WaitFor([this] { return ChatShows(g_host_lobby, "Alice: go"); }));

    // Set-up: the operation the options name, then force purchase on both.
    ASSERT_TRUE(WaitFor([] { return g_host_lobby.GetGadget(MPHostScreen::kStart)->enabled != 0; }));
    ClickGadget(g_host_lobby, MPHostScreen::kStart);
    ASSERT_TRUE(WaitForTop(&g_game_screen)) << peer_output();
    ASSERT_EQ(g_game_screen.scenarioNames[g_game_screen.selectedIndex], "Cobra");
    ClickGadget(g_game_screen, GameScreen::kProceed);
    BuyAndLoad();
    if (HasFatalFailure()) return;
    Ticks(20);
    Surrender();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitForTop(&g_debriefing_screen)) << peer_output();
    // The client's award comes before either continues.
    ASSERT_TRUE(WaitFor([this] {
        for (const std::string& l : record_)
            if (l.find(" MedalData ") != std::string::npos) return true;
        return false;
    })) << peer_output();
    ClickGadget(g_debriefing_screen, DebriefingScreen::kContinue);
    ASSERT_TRUE(WaitForTop(&g_task_force_screen)) << peer_output();
    EXPECT_EQ(g_options->scenario_name.str(), "Cobra2");
    EXPECT_EQ(continues_, 2);

    // The client's program ends once it has written its record.
    const int status = peer_.Wait(240000);
    std::string rest = peer_output();
    ASSERT_EQ(status, 0) << rest;
    std::ifstream in(RecordFile(fs::path(HG_BINARY_DIR) / "test-output" / "two_programs_client"));
    std::vector<std::string> theirs;
    for (std::string line; std::getline(in, line);) theirs.push_back(line);
    // The records end at the continue both executed on one turn.
    ASSERT_GT(record_.size(), 20u);
    EXPECT_EQ(record_, theirs);

    // Both saves: one state, the local side apart.
    auto bytes = [](const fs::path& f) {
        std::ifstream s(f, std::ios::binary);
        return std::vector<char>((std::istreambuf_iterator<char>(s)), std::istreambuf_iterator<char>());
    };
    const fs::path save = fs::path("game") / "save" / "operations" / "default.sav";
    const std::vector<char> ours = bytes(folder_ / save);
    const std::vector<char> other = bytes(fs::path(HG_BINARY_DIR) / "test-output" / "two_programs_client" / save);
    ASSERT_FALSE(ours.empty());
    ASSERT_EQ(ours.size(), other.size());
    std::vector<size_t> differ;
    for (size_t i = 0; i < ours.size(); ++i)
        if (ours[i] != other[i]) differ.push_back(i);
    ASSERT_EQ(differ.size(), 1u) << "only the local side";
    EXPECT_EQ(ours[differ[0]], 0);
    EXPECT_EQ(other[differ[0]], 1);
    AIOptionsC a;
    ASSERT_TRUE(a.LoadScenarioOptions(g_options->GetSaveFileName().c_str()));
    EXPECT_EQ(a.local_side, 0);
    EXPECT_EQ(a.scenario_name.str(), "Cobra2");
    // The client's medal is in the force both wrote (the battle's end gives
    // no medal of that kind when the players give their own).
    full_group* force = read_saved_force(g_options->GetSaveFileName());
    ASSERT_NE(force, nullptr);
    int medals = 0;
    for (const full_group* g = force; g; g = g->next)
        for (const soldier* u = g->first_unit; u; u = u->next(kGroupLink)) medals += u->facts.awards[4];
    release_carried_over_groups(force);
    EXPECT_EQ(medals, 1);
}

void HostScriptOperation::ClientsPart() {
    // Its lines reach the host as they are written.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Its copy of the operation's second battle gives its side other points
    // than the host's: it plays the host's.
    const fs::path second = folder_ / "game" / "operations" / "Cobra" / "Cobra2.scn";
    std::string text;
    {
        std::ifstream in(second, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string key = "PURCHASE_POINTS_1 = 300";
    ASSERT_NE(text.find(key), std::string::npos);
    text.replace(text.find(key), key.size(), "PURCHASE_POINTS_1 = 900");
    fs::remove(second);
    std::ofstream(second, std::ios::binary) << text;
    ToMultiplayer("Bob");
    ClickGadget(g_multiplayer_screen, MultiplayerScreen::kHostJoinSwitch);
    ASSERT_FALSE(g_multiplayer_screen.hostMode);
    Retype(g_multiplayer_screen, MultiplayerScreen::kAddressField, "127.0.0.1");
    ClickGadget(g_multiplayer_screen, MultiplayerScreen::kForward);
    ASSERT_TRUE(WaitForTop(&g_join_lobby)) << "the join runs a step a frame";
    HG_Net::SessionManager& s = *HG_Net::g_session_manager;
    ASSERT_TRUE(WaitFor([&s] { return s.Players().GetPlayerName(0).str() == "Alice"; }));
    TypeText("hi");
    TapKey(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(WaitFor([this] { return ChatShows(g_join_lobby, "Alice: go"); }));
    // The host's choice, shown in battle setup: on to force purchase.
    ASSERT_TRUE(WaitForTop(&g_game_screen)) << Report();
    ClickGadget(g_game_screen, GameScreen::kProceed);
    BuyAndLoad();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitForTop(&g_debriefing_screen)) << Report();
    // The winner's first medal type above none to the man of the first row.
    ClickGadget(g_debriefing_screen, DebriefingScreen::kRecords);
    ASSERT_TRUE(WaitForTop(&g_soldier_detail_screen));
    SoldierDetailScreen& r = g_soldier_detail_screen;
    ClickGadget(r, SoldierDetailScreen::kMedalUp);
    ASSERT_EQ(r.medalType, 1);
    const int unit = r.RowUnit(0);
    ASSERT_GE(unit, 0);
    ASSERT_GT(g_scenario->get_medals_left(1, 4), 0);
    Click(480, SoldierDetailScreen::kRowTop + 12);
    EXPECT_EQ(g_soldiers[unit]->facts.awards[4], 1);
    ClickGadget(r, SoldierDetailScreen::kBack);
    ASSERT_TRUE(WaitForTop(&g_debriefing_screen));
    ClickGadget(g_debriefing_screen, DebriefingScreen::kContinue);
    ASSERT_TRUE(WaitForTop(&g_task_force_screen));
    EXPECT_EQ(continues_, 2);
    EXPECT_EQ(g_options->GetScenarioFileName().str(), std::string(kReceivedFolder) + "Cobra2.scn");
    const int local = HG_Battle::g_player_manager->GetLocalPlayerIndex();
    EXPECT_EQ(g_task_force_screen.purchasePoints[local], 300) << "the host's second battle, not its own copy's";
    std::ofstream out(RecordFile(folder_));
    for (const std::string& l : record_) out << l << "\n";
}

TEST_F(HostScriptOperation, MeetBuyPlayToASurrenderAwardAndContinueAnOperation) {
    if (ClientPart()) ClientsPart();
    else HostsPart();
}

// Two programs meet, play a single battle to the host's surrender and leave
// the debriefing for the main menu: host or client first, the other after a
// gap of 0, 1.5 or 25 s, each round a pair of fresh programs. Neither may
// hang: each reaches its main menu, faded in and taking clicks, with its
// session ended, within the ping's time of its own click. The suite runs
// every order and gap once; --gtest_repeat=10 runs the sixty.
struct ExitRound {
    bool host_first;
    float gap;  // seconds between the first program's click and the second's
};

class DebriefingExits : public HostScriptOperation, public ::testing::WithParamInterface<ExitRound> {
protected:
    std::string FolderName() const override { return ClientPart() ? "exits_client" : "exits_host"; }
    // From this machine's lobby to its main menu.
    void PlayRound(bool host) {
        const ExitRound r = GetParam();
        HG_Net::SessionManager& s = *HG_Net::g_session_manager;
        if (host) {
            ASSERT_TRUE(WaitFor([] { return g_host_lobby.GetGadget(MPHostScreen::kStart)->enabled != 0; }, 120))
                << Report();
            ClickGadget(g_host_lobby, MPHostScreen::kStart);
        }
        ASSERT_TRUE(WaitForTop(&g_game_screen)) << Report();
        ASSERT_EQ(g_game_screen.scenarioNames[g_game_screen.selectedIndex], "Duel");
        ClickGadget(g_game_screen, GameScreen::kProceed);
        BuyAndLoad();
        if (HasFatalFailure()) return;
        if (host) {
            Ticks(10);
            Surrender();
            if (HasFatalFailure()) return;
        }
        ASSERT_TRUE(WaitForTop(&g_debriefing_screen)) << Report();
        // The gap runs from the moment both are in the debriefing: on a busy
        // machine one program can reach it seconds after the other, and a host
        // that leaves before its client has seen the end rightly loses it.
        std::ofstream(SyncFolder() / (host ? "host" : "client")).put('1');
        ASSERT_TRUE(WaitFor([&] { return fs::exists(SyncFolder() / (host ? "client" : "host")); }, 120))
            << "the other program never reached its debriefing\n" << Report();
        // The clicks go in whatever the session waits for.
        steady_ = false;
        const bool first = r.host_first == host;
        const auto wait_until = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(first ? 0 : r.gap * 1000));
        while (std::chrono::steady_clock::now() < wait_until) Tick();
        ClickGadget(g_debriefing_screen, DebriefingScreen::kContinue);
        const auto clicked = std::chrono::steady_clock::now();
        // Within the ping's time: the main menu, faded in, its session over.
        const bool reached = WaitFor(
            [&s] {
                return g_interface_controller->Top() == &g_main_menu && !g_main_menu.IsFading() && !s.Networked() &&
                       !s.Stalled();
            },
            60);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - clicked).count();
        std::printf("%s first, gap %.1f s: the %s's main menu %.1f s after its click\n", r.host_first ? "host" : "client",
                    double(r.gap), host ? "host" : "client", took);
        ASSERT_TRUE(reached) << Report();
        // And it takes a click: the options screen opens.
        ClickGadget(g_main_menu, MainMenuScreen::kOptions);
        EXPECT_TRUE(WaitForTop(&g_options_screen)) << Report();
    }
    static fs::path SyncFolder() { return fs::path(HG_BINARY_DIR) / "test-output" / "exits_meet"; }
    void Play(bool host) {
        g_options->mission_type = 0;
        g_options->saved_game = 0;
        g_options->scenario_name = "Duel";
        g_options->local_side = 0;
        ToLobby(host);
        if (!HasFatalFailure()) PlayRound(host);
    }
};

TEST_P(DebriefingExits, BothReachTheMainMenu) {
    if (ClientPart()) {
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        Play(false);
        return;
    }
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string error;
    fs::remove_all(SyncFolder());
    fs::create_directories(SyncFolder());
    ASSERT_TRUE(peer_display_.Start(kDisplayReadyMs, &error)) << error;
    ASSERT_TRUE(peer_.Start("/proc/self/exe",
                            {std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name()},
                            {std::string(kClientPart) + "=1", peer_display_.Variable(), PortVariable()}));
    each_tick_ = [this] { DrainPeer(); };
    Play(true);
    const int status = peer_.Wait(120000);
    const std::string rest = Report();
    EXPECT_EQ(status, 0) << rest;
}

INSTANTIATE_TEST_SUITE_P(Gaps, DebriefingExits,
                         ::testing::Values(ExitRound{true, 0.0f}, ExitRound{false, 0.0f}, ExitRound{true, 1.5f},
                                           ExitRound{false, 1.5f}, ExitRound{true, 25.0f}, ExitRound{false, 25.0f}),
                         [](const ::testing::TestParamInfo<ExitRound>& i) {
                             return std::string(i.param.host_first ? "HostFirst" : "ClientFirst") + "Gap" +
                                    std::to_string(int(i.param.gap * 10.0f)) + "Tenths";
                         });

// Two programs meet and buy, the survivor's TO BATTLE first; the other dies
// (its own SIGKILL) at a moment of the load: right as it executes a message
// of the load's handshake (the exchanged forces, each load's end, each
// phase change, the host's fade in), or a number of tenths of a second
// after its own TO BATTLE (a timer thread: also in the middle of its load).
// Host or client dies, in a single battle and in an operation. A single
// battle's survivor is drawn and playable in deployment on its own side,
// in its own seat, with its own force, told who left; an operation's reads
// a box that names who left over a screen that is not black, with nothing
// of the battle running, and its OK leads out. Never a screen without a
// button that is not playable for longer than a fade.
struct LoadKill {
    bool host_dies;
    int mission;          // 0 a single battle, 1 an operation
    const char* event;    // dies as it executes the nth of these after its TO BATTLE
    int nth;
    int tenths;           // or this long after its TO BATTLE
};

class LoadDeparture : public HostScriptOperation, public ::testing::WithParamInterface<LoadKill> {
public:
    static std::string CaseName(const LoadKill& k) {
        std::string name = std::string(k.host_dies ? "Host" : "Client") + "Dies" + (k.mission ? "InAnOperation" : "InABattle");
        if (k.event) return name + "At" + std::string(k.event).substr(std::string(k.event).rfind("Event") == 0 ? 5 : 0) +
                            std::to_string(k.nth);
        return name + "After" + std::to_string(k.tenths) + "Tenths";
    }

protected:
    std::string FolderName() const override {
        return std::string(ClientPart() ? "load_death_dies_" : "load_death_lives_") + CaseName(GetParam());
    }
    bool SurvivorHosts() const { return !GetParam().host_dies; }
    static std::string Told(bool survivor_hosts) { return std::string(survivor_hosts ? "Bob" : "Alice") + " has left the game."; }
    // Host Alice, client Bob: from the intro to force purchase.
    void Meet(bool host) {
        g_options->mission_type = GetParam().mission;
        g_options->saved_game = 0;
        g_options->scenario_name = GetParam().mission ? "Cobra" : "Duel";
        g_options->campaign_name = "Cobra\\";
        g_options->save_name = "default";
        g_options->local_side = 0;
        ToLobby(host);
        if (HasFatalFailure()) return;
        if (host) {
            ASSERT_TRUE(WaitFor([] { return g_host_lobby.GetGadget(MPHostScreen::kStart)->enabled != 0; }, 120))
                << Report();
            ClickGadget(g_host_lobby, MPHostScreen::kStart);
        }
        ASSERT_TRUE(WaitForTop(&g_game_screen)) << Report();
        ClickGadget(g_game_screen, GameScreen::kProceed);
        ASSERT_TRUE(WaitForTop(&g_task_force_screen)) << Report();
    }
    [[noreturn]] static void Die(const char* when) {
        std::printf("dies %s\n", when);
        std::fflush(stdout);
        std::raise(SIGKILL);
        std::_Exit(1);
    }
    void Dies() {
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        const LoadKill k = GetParam();
        // The survivor's force first: its TO BATTLE is the first.
        bool theirs = false, armed = false;
        int seen = 0;
        RecordExecutedEvents([&](const HG_Net::Event& e) {
            if (e.Is<HG_Net::TaskForceData>() && e.player != HG_Net::g_session_manager->LocalPlayer()) theirs = true;
            if (!armed || !k.event || std::string(e.GetClassInfo()->name) != k.event) return;
            if (++seen == k.nth) Die((std::string("as it executes ") + k.event + " " + std::to_string(k.nth)).c_str());
        });
        Meet(k.host_dies);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(WaitFor([&] { return theirs; }, 120)) << "the survivor's force never came\n" << Report();
        armed = true;
        ClickGadget(g_task_force_screen, TaskForceScreen::kDone);
        if (!k.event) {
            // Whatever the program is doing then, its load included.
            std::thread([t = k.tenths] {
                std::this_thread::sleep_for(std::chrono::milliseconds(t * 100));
                Die((std::to_string(t) + " tenths after its TO BATTLE").c_str());
            }).detach();
        }
        // Until it dies: a program that outlives its moment is a failed case.
        WaitFor([] { return false; }, 120);
        ADD_FAILURE() << "never died: " << Report();
    }
    void Lives() {
        const LoadKill k = GetParam();
        const bool host = SurvivorHosts();
        Meet(host);
        if (HasFatalFailure()) return;
        HG_Battle::CPlayerManager& pm = *HG_Battle::g_player_manager;
        HG_Net::SessionManager& s = *HG_Net::g_session_manager;
        const int seat = pm.GetLocalPlayerIndex();
        const int side = pm.GetLocalSide();
        ASSERT_EQ(seat, host ? 0 : 1);
        const HG_Battle::GroupList bought = g_task_force_screen.purchasedLists[seat];
        ClickGadget(g_task_force_screen, TaskForceScreen::kDone);
        const auto clicked = std::chrono::steady_clock::now();
        const std::string told = Told(host);
        auto said = [&] {
            for (int i = 0; i < s.GetChatLogSize(); ++i)
                if (s.GetChatLogEntry(i)->GetText().str() == told) return true;
            return false;
        };
        // Once both battle screens are open the departure is deployment's,
        // whose box names who left as the load's does.
        auto box_tells = [&] {
            if (g_interface_controller->Top() != &g_message_box || !(g_message_box.style & kMessageBoxOk)) return false;
            return g_message_box.text.str() == told;
        };
        // A screen the player can use: a box with a button on top, or a
        // screen that has faded in. Anything else (a black battle screen
        // waiting for a fade that never comes, a bare box) only for a fade.
        double longest_stuck = 0;
        auto stuck_since = clicked;
        bool stuck = false;
        bool battle_under_box = false;
        const bool reached = WaitFor(
            [&] {
                const GameWindowClass* top = g_interface_controller->Top();
                const bool usable = top && (top == &g_message_box
                                                ? (g_message_box.style & (kMessageBoxOk | kMessageBoxCancel)) != 0
                                                : !top->IsFading());
                const auto now = std::chrono::steady_clock::now();
                if (!usable && !stuck) stuck_since = now;
                if (!usable) longest_stuck = std::max(longest_stuck, std::chrono::duration<double>(now - stuck_since).count());
                stuck = !usable;
                if (k.mission == 0) return InDeployment() && !s.Networked() && said();
                if (box_tells()) battle_under_box = g_interface_controller->Contains(&g_in_game_screen);
                return box_tells();
            },
            120);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - clicked).count();
        std::printf("%s: the survivor (%s) %s %.1f s after its TO BATTLE; the longest time on no usable screen %.1f s\n",
                    CaseName(k).c_str(), host ? "host" : "client", k.mission ? "read who left" : "deployed, told", took,
                    longest_stuck);
        ASSERT_TRUE(reached) << Report();
        // (A fade's few ticks, slow on a busy machine.)
        EXPECT_LT(longest_stuck, 8.0) << "a black or frozen screen";
        // Within the transport's time-out of the death, with room for a busy machine.
        EXPECT_LT(took, 75.0);
        if (k.mission == 0) {
            Ticks(30);
            EXPECT_TRUE(InDeployment()) << Report();
            EXPECT_FALSE(s.Networked());
            EXPECT_EQ(pm.GetLocalPlayerIndex(), seat);
            EXPECT_EQ(pm.GetLocalSide(), side);
            EXPECT_TRUE(pm.IsComputerPlayer(1 - seat));
            ASSERT_NE(pm.GetPlayerGroups(seat), nullptr);
            EXPECT_EQ(pm.GetPlayerGroups(seat)->GetTotalCount(), bought.GetTotalCount()) << "its own force";
            EXPECT_FALSE(IsMessageBoxShowing()) << g_message_box.text.str();
            // Playable: its START runs the battle.
            ClickAt(811, 751);
            EXPECT_TRUE(WaitFor([&s] { return s.CurrentPhase() == HG_Net::kPhaseBattle && s.GameTimeMs() > 0; }, 30))
                << Report();
            return;
        }
        // Nothing of the battle behind the box: before both machines changed
        // to deployment, force purchase stands under it; after, the
        // deployment is drawn, its clock stopped.
        const bool before_change = k.event && std::string(k.event) != "EventPhaseChange" &&
                                   std::string(k.event) != "EventStartInGameFade";
        if (before_change) {
            EXPECT_FALSE(battle_under_box) << "the battle screen opened behind the box";
        }
        Ticks(30);
        EXPECT_TRUE(box_tells()) << Report();
        // The load's phases start at 0 and the battle's clock never started.
        EXPECT_EQ(s.GameTimeMs(), 0u) << "the clock stands";
        if (g_interface_controller->Contains(&g_in_game_screen)) {
            EXPECT_FALSE(g_in_game_screen.IsFading()) << "black";
        }
        // The way out.
        ClickGadget(g_message_box, MessageBoxScreen::kOkGadget);
        EXPECT_TRUE(WaitForTop(&g_multiplayer_screen)) << Report();
    }
};

TEST_P(LoadDeparture, TheSurvivorIsToldAndPlaysOnOrLeaves) {
    if (ClientPart()) {
        Dies();
        return;
    }
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string error;
    ASSERT_TRUE(peer_display_.Start(kDisplayReadyMs, &error)) << error;
    ASSERT_TRUE(peer_.Start("/proc/self/exe",
                            {std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name()},
                            {std::string(kClientPart) + "=1", peer_display_.Variable(), PortVariable()}));
    each_tick_ = [this] { DrainPeer(); };
    Lives();
    peer_.Wait(5000);
}

// Each side dies at each message of the load's handshake, and at half
// seconds after its TO BATTLE (a single battle's Duel loads in about two
// seconds, the operation's Cobra in longer).
std::vector<LoadKill> LoadKills() {
    std::vector<LoadKill> kills;
    const std::pair<const char*, int> handshake[] = {{"TaskForceData", 1},       {"EventDataLoaded", 1},
                                                     {"EventDataLoaded", 2},     {"EventPhaseChange", 1},
                                                     {"EventPhaseChange", 2},    {"EventStartInGameFade", 1}};
    for (int mission : {0, 1})
        for (bool host_dies : {true, false}) {
            for (const auto& [event, nth] : handshake) kills.push_back({host_dies, mission, event, nth, 0});
            for (int tenths = 5; tenths <= (mission ? 40 : 30); tenths += 5) kills.push_back({host_dies, mission, nullptr, 0, tenths});
        }
    return kills;
}

INSTANTIATE_TEST_SUITE_P(Moments, LoadDeparture, ::testing::ValuesIn(LoadKills()),
                         [](const ::testing::TestParamInfo<LoadKill>& i) { return LoadDeparture::CaseName(i.param); });

// Two programs fight a custom battle with bought vehicles through a lossy
// line, as two players would: each with its own camera, side, sound and
// pace, each side's scenario groups sent to assault at 0:10 and its bought
// groups at 3:40. Their battles must stay in step (both compare digests
// every frame) for at least six minutes of game time; then the host
// surrenders and both reach the debriefing with the same tally.
class InStepPrograms : public HostScriptOperation {
protected:
    std::string FolderName() const override { return ClientPart() ? "in_step_client" : "in_step_host"; }
    // Each draws at a pace of its own, as two machines would; the battle
    // must not care.
    void SetUp() override {
        HostScriptOperation::SetUp();
        render_every_ = ClientPart() ? 2 : 3;
    }
    // A line that loses one datagram in twenty and delays up to 80 ms.
    static platform::UdpRelay::Faults LossyLine(uint32_t seed) {
        platform::UdpRelay::Faults faults;
        faults.seed = seed;
        faults.drop = 0.05;
        faults.duplicate = 0.0;
        faults.max_delay_ms = 80;
        return faults;
    }
    // Hosts as Alice, starts the client joining through `relay`, and starts
    // the game once it is in.
    void HostForAClientThrough(const platform::UdpRelay& relay) {
        ASSERT_NE(relay.Port(), 0);
        ToMultiplayer("Alice");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(g_multiplayer_screen.hostMode);
        ClickGadget(g_multiplayer_screen, MultiplayerScreen::kForward);
        ASSERT_TRUE(TickUntilTop(&g_host_lobby));
        StartClient(relay.Port());
        if (HasFatalFailure()) return;
        ASSERT_TRUE(WaitFor([] { return g_host_lobby.GetGadget(MPHostScreen::kStart)->enabled != 0; }, 180))
            << Report();
        ClickGadget(g_host_lobby, MPHostScreen::kStart);
    }
    static constexpr const char* kBattle = "CrossroadsBought";
    static constexpr int kAssaultAllMs = 10000;
    static constexpr int kAssaultBoughtMs = 220000;
    // Six minutes of game time; the soak's longer form asks for more.
    static int PlayMs() {
        const char* minutes = std::getenv("HEDGEROW_IN_STEP_MINUTES");
        return std::max(minutes ? std::atoi(minutes) : 6, 6) * 60000 + 5000;
    }

    // The host's custom battle: Crossroads with points to buy with.
    void WriteCustomBattle() {
        const fs::path data = std::getenv("HEDGEROW_DATA_DIR");
        std::ifstream in(data / "game" / "battles" / "Crossroads.scn", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(text.empty());
        for (const auto& [key, points] : {std::pair<std::string, int>{"PURCHASE_POINTS_0", 555}, {"PURCHASE_POINTS_1", 444}}) {
            const size_t at = text.find(key);
            ASSERT_NE(at, std::string::npos) << key;
            const size_t end = text.find('\n', at);
            text.replace(at, end - at, key + " = " + std::to_string(points));
        }
        const fs::path folder = folder_ / "game" / "save" / "custombattles";
        fs::create_directories(folder);
        std::ofstream(folder / (std::string(kBattle) + ".scn"), std::ios::binary) << text;
    }
    // Buys the groups of these names from the list on offer, scrolling to each.
    void Buy(std::initializer_list<const char*> names) {
        TaskForceScreen& t = g_task_force_screen;
        const int local = HG_Battle::g_player_manager->GetLocalPlayerIndex();
        for (const char* name : names) {
            int index = -1;
            for (int i = 0; i < t.availableLists[local].GetSize() && index < 0; ++i)
                if (Group_data_base::get_name(t.availableLists[local].GetEntry(i).type) == name) index = i;
            ASSERT_GE(index, 0) << name << " is not on offer";
            while (t.availableScroll > index) ClickGadget(t, TaskForceScreen::kAvailableUp);
            while (index - t.availableScroll >= TaskForceScreen::kRows) ClickGadget(t, TaskForceScreen::kAvailableDown);
            const int before = t.purchasedLists[local].GetTotalCount();
            Click(200, TaskForceScreen::kRowTop + TaskForceScreen::kRowPitch * (index - t.availableScroll) + 5);
            ASSERT_EQ(t.purchasedLists[local].GetTotalCount(), before + 1) << name;
        }
    }
    static float Ground(float x, float z) { return battleview::Ground(x, z); }
    static bool Project(KitV3d p, int* x, int* y) { return battleview::Project(p, x, y); }
    // ASSAULT for the group icons [first, last) at the crossroads, through
    // the icons, the key and a click in the 3D view.
    void Assault(int first, int last) {
        const BattleExtents& e = battle_extents();
        const float cx = e.inner_x * 0.5f, cz = e.inner_z * 0.5f;
        BattleCamera().ClearFollow();
        BattleCamera().SetPosition(cx, Ground(cx, cz + 45.0f) + 30.0f, cz + 45.0f);
        BattleCamera().SetOrientation(0.0f, 0.5f, 0.0f);
        Ticks(2);
        int px = 0, py = 0;
        ASSERT_TRUE(Project({cx, Ground(cx, cz), cz}, &px, &py));
        const int from = HG_Net::g_session_manager->GetReplay().Count();
        for (int icon = first; icon < last; ++icon) {
            Click(23 + 50 * icon + 20, 678);
            TapKey(SDL_SCANCODE_Z);
            Click(px + 4 * (icon - first), py);
            Ticks(2);
        }
        EXPECT_GE(HG_Net::g_session_manager->GetReplay().Count() - from, last - first) << "an order for each group";
    }
    // The side's artillery mission on the crossroads, with the first group
    // still in the battle selected, through the button and a click in the
    // 3D view (none once every group is out).
    void CallArtillery() {
        const BattleExtents& e = battle_extents();
        const float cx = e.inner_x * 0.5f, cz = e.inner_z * 0.5f;
        int px = 0, py = 0;
        ASSERT_TRUE(Project({cx, Ground(cx, cz - 10.0f), cz - 10.0f}, &px, &py));
        int icon = -1;
        for (int i = 0; i < g_in_game_screen.IconCount() && icon < 0; ++i) {
            const full_group* g = g_groups[g_in_game_screen.IconGroup(i)];
            if (g && g->out_state == 0) icon = i;
        }
        if (icon < 0) return;
        const int from = HG_Net::g_session_manager->GetReplay().Count();
        Click(23 + 50 * icon + 20, 678);
        ASSERT_NE(g_in_game_screen.GetGadget(InGameScreen::kArtilleryButton), nullptr);
        ASSERT_TRUE(g_in_game_screen.GetGadget(InGameScreen::kArtilleryButton)->enabled) << "the mission is there";
        Click(869, 751);
        Click(px, py);
        Ticks(2);
        EXPECT_EQ(HG_Net::g_session_manager->GetReplay().Count() - from, 1) << "the support order";
    }
    // The host plays on, in step, to the game time and surrenders; a battle
    // whose time limit comes first ends in its debriefing by itself.
    void PlayOnAndSurrender(uint32_t game_ms, int seconds) {
        HG_Net::SessionManager& s = *HG_Net::g_session_manager;
        const auto debriefing = [] { return g_interface_controller->Top() == &g_debriefing_screen; };
        ASSERT_TRUE(WaitFor([&] { return s.GameTimeMs() >= game_ms || !s.Networked() || debriefing(); }, seconds))
            << Report();
        ASSERT_EQ(s.OutOfStepTurn(), -1) << Report();
        if (!s.Networked()) WaitFor(debriefing, 60);
        if (debriefing()) return;
        ASSERT_TRUE(s.Networked()) << Report();
        SurrenderNow();
    }
    // Esc until the surrender box shows (a mode left open takes the first),
    // and its surrender.
    void SurrenderNow() {
        for (int i = 0; i < 4 && g_interface_controller->Top() != &g_surrender_box; ++i) {
            TapKey(SDL_SCANCODE_ESCAPE);
            Tick();
        }
        ASSERT_EQ(g_interface_controller->Top(), &g_surrender_box);
        Click(568, 361);
    }
    // The client's program, its lines read as they come: from its intro to
    // the join lobby as Bob.
    void ClientToJoinLobby() {
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        ToMultiplayer("Bob");
        if (HasFatalFailure()) return;
        Join();
    }
    // On from the join lobby to force purchase, as the host's game goes.
    void ClientToForcePurchase() {
        ClientToJoinLobby();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(WaitForTop(&g_game_screen)) << Report();
        ClickGadget(g_game_screen, GameScreen::kProceed);
        ASSERT_TRUE(WaitForTop(&g_task_force_screen)) << Report();
    }
    // The host's custom single battle, played from the first side.
    static void ChooseTheCustomBattle() {
        g_options->mission_type = 0;
        g_options->saved_game = 1;
        g_options->scenario_name = kBattle;
        g_options->local_side = 0;
    }
    // From the multiplayer screen to the join lobby. The line may lose the
    // join's first query, or the host may not host yet: the player tries again.
    // A host that starts as soon as the client is in may take it on to battle
    // setup before its join lobby was ever the top screen at a tick's end.
    void Join() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(180);
        auto joined = [] {
            return g_interface_controller->Top() == &g_join_lobby || g_interface_controller->Top() == &g_game_screen;
        };
        while (!joined()) {
            ASSERT_LT(std::chrono::steady_clock::now(), end) << Report();
            if (IsMessageBoxShowing() && (g_message_box.style & kMessageBoxOk)) {
                g_message_box.CloseIfTop();
                Ticks(15);
            }
            if (g_interface_controller->Top() == &g_multiplayer_screen && !g_multiplayer_screen.IsFading()) {
                // Joining, never hosting: both programs' settings name one port.
                if (g_multiplayer_screen.hostMode) {
                    ClickGadget(g_multiplayer_screen, MultiplayerScreen::kHostJoinSwitch);
                    Retype(g_multiplayer_screen, MultiplayerScreen::kAddressField, "127.0.0.1");
                }
                ClickGadget(g_multiplayer_screen, MultiplayerScreen::kForward);
            }
            for (int i = 0; i < 10 && !joined(); ++i) Tick();
        }
    }
    // The peer: this test again, in a program of its own on a screen of its
    // own, joining at `port`.
    void StartClient(int port) {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string error;
        ASSERT_TRUE(peer_display_.Start(kDisplayReadyMs, &error)) << error;
        ASSERT_TRUE(peer_.Start("/proc/self/exe",
                                {std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name()},
                                {std::string(kClientPart) + "=1", peer_display_.Variable(),
                                 std::string(kPortVariable) + "=" + std::to_string(port)}));
        each_tick_ = [this] { DrainPeer(); };
    }
    // The out-of-step box on this machine, and its OK: back to the
    // multiplayer screen.
    void LeaveOutOfStep() {
        ASSERT_TRUE(WaitFor([] {
            return IsMessageBoxShowing() && g_message_box.text.str().find("went out of step") != std::string::npos;
        }, 300)) << Report();
        ClickGadget(g_message_box, MessageBoxScreen::kOkGadget);
        ASSERT_TRUE(WaitForTop(&g_multiplayer_screen)) << Report();
        const uint32_t left_at = HG_Net::g_session_manager->GameTimeMs();
        Ticks(5);
        EXPECT_EQ(HG_Net::g_session_manager->GameTimeMs(), left_at) << "the left battle's clock stopped";
    }
    // From the lobby to the debriefing: buy, deploy, start, the two
    // assaults, and (host) the surrender once the game time is played.
    void Play(bool host, std::initializer_list<const char*> bought) {
        ASSERT_TRUE(WaitForTop(&g_game_screen)) << Report();
        ASSERT_EQ(g_game_screen.scenarioNames[g_game_screen.selectedIndex], kBattle);
        ClickGadget(g_game_screen, GameScreen::kProceed);
        ASSERT_TRUE(WaitForTop(&g_task_force_screen)) << Report();
        Buy(bought);
        if (HasFatalFailure()) return;
        ClickGadget(g_task_force_screen, TaskForceScreen::kDone);
        Fight(host, kAssaultBoughtMs, PlayMs());
    }
    // From DONE to the debriefing: deploy, start, the scenario groups'
    // assault at 0:10, the bought groups' at `bought_ms` with the artillery,
    // and (host) the surrender at `play_ms`; the tally kept and printed.
    void Fight(bool host, int bought_ms, int play_ms) {
        HG_Net::SessionManager& s = *HG_Net::g_session_manager;
        ASSERT_TRUE(WaitFor([this] { return InDeployment(); }, 180)) << Report();
        Ticks(3);
        EXPECT_EQ(s.GameTimeMs(), 0u) << "deployment's clock stands";
        ClickAt(811, 751);  // start
        ASSERT_TRUE(WaitFor([&s] { return s.CurrentPhase() == HG_Net::kPhaseBattle && s.GameTimeMs() > 0; }, 120))
            << Report();
        const int icons = g_in_game_screen.IconCount();
        ASSERT_GE(icons, 3);
        ASSERT_TRUE(WaitFor([&s] { return s.GameTimeMs() >= uint32_t(kAssaultAllMs) || !s.Networked(); }, 300))
            << Report();
        Assault(0, icons - 2);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(WaitFor([&s, bought_ms] { return s.GameTimeMs() >= uint32_t(bought_ms) || !s.Networked(); }, 1200))
            << Report();
        ASSERT_TRUE(s.Networked()) << Report();
        Assault(icons - 2, icons);
        if (HasFatalFailure()) return;
        CallArtillery();
        if (HasFatalFailure()) return;
        if (host) {
            PlayOnAndSurrender(uint32_t(play_ms), 4 * 3600);
            if (HasFatalFailure()) return;
        }
        ASSERT_TRUE(WaitFor([] { return g_interface_controller->Top() == &g_debriefing_screen; }, 1200)) << Report();
        EXPECT_EQ(s.OutOfStepTurn(), -1) << "the two battles went out of step";
        EXPECT_GE(s.GameTimeMs(), 0u);
        // What both debriefings show and keep: each player's result level,
        // every loss, the medals left to give, and each man's counters,
        // state, skills and awards (digested).
        tally_ = Tally();
        std::printf("tally %s\n", tally_.c_str());
        std::fflush(stdout);
    }
    static std::string Tally() {
        std::string out = "levels";
        const HG_Battle::CPlayerManager& roster = *HG_Battle::g_player_manager;
        for (int p = 0; p < roster.GetNumPlayers(); ++p) out += " " + std::to_string(roster.GetResultLevel(p));
        if (!g_scenario) return out + " no battle";
        out += " lost";
        for (int side = 0; side < 2; ++side)
            for (int type = 0; type < 4; ++type) out += " " + std::to_string(g_scenario->count_losses(side, type));
        out += " medals";
        for (int side = 0; side < 2; ++side)
            for (int kind = 0; kind < 6; ++kind) out += " " + std::to_string(g_scenario->get_medals_left(side, kind));
        uint64_t men = 1469598103934665603ull;
        const auto add = [&men](int64_t v) { men = (men ^ uint64_t(v)) * 1099511628211ull; };
        for (int i = 0; i < kBattleRecords; ++i) {
            const soldier* u = g_soldiers[i];
            if (!u) continue;
            add(i);
            add(u->state);
            add(u->out_of_play);
            for (int32_t v : u->facts.counters) add(v);
            for (int32_t v : u->facts.skills) add(v);
            for (int32_t v : u->facts.awards) add(v);
        }
        char hex[24];
        std::snprintf(hex, sizeof hex, " men %016llx", static_cast<unsigned long long>(men));
        return out + hex;
    }
    std::string tally_;

    // What one program tells the other, as files in a folder both see.
    static fs::path MeetFolder() { return fs::path(HG_BINARY_DIR) / "test-output" / "in_step_meet"; }
    static void Mark(const char* what) { std::ofstream(MeetFolder() / what).put('1'); }
    static bool Marked(const char* what) { return fs::exists(MeetFolder() / what); }
    // The player switches away: the window hidden and unfocused, and the
    // loop as the program runs it for an inactive window (no game tick, the
    // partner's pings answered) for at least `seconds`, and on until the
    // other program has marked `until` (at most three minutes).
    void AwayFromTheWindow(int seconds, const char* until) {
        SDL_Window* window = static_cast<SDL_Window*>(window_->NativeHandle());
        SDL_HideWindow(window);
        Push(SDL_WINDOWEVENT, [](SDL_Event& e) { e.window.event = SDL_WINDOWEVENT_FOCUS_LOST; });
        const auto start = std::chrono::steady_clock::now();
        const auto away = [&] {
            const auto now = std::chrono::steady_clock::now();
            return now - start < std::chrono::seconds(seconds) ||
                   (!Marked(until) && now - start < std::chrono::seconds(180));
        };
        while (away()) {
            const AsTheProgram program(*this);
            platform::WindowEvent msg;
            while (window_->PollEvent(msg)) {
                if (msg.type == platform::WindowEvent::Quit) std::_Exit(kEndedByQuit);
                WindowProc(msg);
            }
            EXPECT_FALSE(g_app_window.active) << "the program takes itself for away";
            window_->WaitEventFor(100);
            HG_Net::g_session_manager->AnswerWhileAway();
        }
        SDL_ShowWindow(window);
        // The next tick gives the window its focus back.
    }
    // This machine's force as force purchase holds it: on offer, bought, points.
    static std::string LocalForce() {
        const TaskForceScreen& t = g_task_force_screen;
        const int local = HG_Battle::g_player_manager->GetLocalPlayerIndex();
        std::string out;
        for (const HG_Battle::GroupList* list : {&t.availableLists[local], &t.purchasedLists[local]}) {
            for (int i = 0; i < list->GetSize(); ++i)
                out += std::to_string(list->GetEntry(i).type) + "x" + std::to_string(list->GetEntry(i).count) + " ";
            out += "| ";
        }
        return out + std::to_string(TaskForceScreen::purchasePoints[local]);
    }
    // A player's clicks on force purchase: a row of each list, RESET and
    // DONE again.
    void ClickTheForce() {
        for (int gadget : {int(TaskForceScreen::kAvailable), int(TaskForceScreen::kPurchased)}) {
            const HG_UI::Gadget* g = g_task_force_screen.GetGadget(unsigned(gadget));
            ASSERT_NE(g, nullptr);
            for (int row = 0; row < 2; ++row)
                Click((g->hit_rect.left + g->hit_rect.right) / 2,
                      TaskForceScreen::kRowTop + TaskForceScreen::kRowPitch * row + 5);
        }
        ClickGadget(g_task_force_screen, TaskForceScreen::kReset);
        ClickGadget(g_task_force_screen, TaskForceScreen::kDone);
        Ticks(5);
    }
};

TEST_F(InStepPrograms, ACustomBattleWithBoughtVehiclesThroughALossyLine) {
    ChooseTheCustomBattle();
    if (ClientPart()) {
        ClientToJoinLobby();
        if (HasFatalFailure()) return;
        Play(false, {"Leichter Panzer", "Sturmgruppe"});
        return;
    }
    WriteCustomBattle();
    if (HasFatalFailure()) return;
    // The client reaches the host through a line that loses and delays.
    platform::UdpRelay relay(port_, LossyLine(7));
    HostForAClientThrough(relay);
    if (HasFatalFailure()) return;
    Play(true, {"Light Tank", "Assault Squad"});
    if (HasFatalFailure()) return;
    const int status = peer_.Wait(240000);
    const std::string rest = Report();
    EXPECT_EQ(status, 0) << rest;
    EXPECT_NE(rest.find("tally " + tally_), std::string::npos) << "the client's tally differs\n" << rest;
    const platform::UdpRelay::Counts counts = relay.GetCounts();
    EXPECT_GT(counts.dropped, 0u) << "the line lost nothing";
}

// The client's player switches away in force purchase after the host's
// DONE, for 40 s: the host's wait becomes the away box, and its player
// clicks on the force rows, RESET and DONE while the box stands and once
// the client is back (the wait box taken off, as if it had not come back).
// The force the host sent is the one it keeps: the client buys, both
// deploy, start and fight two minutes with orders through a lossy line,
// in step, and their debriefings show one tally.
TEST_F(InStepPrograms, AClientAwayInForcePurchaseAfterTheHostsDoneKeepsTheSentForce) {
    ChooseTheCustomBattle();
    constexpr int kBoughtMs = 60000, kPlayMs = 125000;
    if (ClientPart()) {
        ClientToForcePurchase();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(WaitFor([] { return Marked("host_done"); }, 180)) << Report();
        AwayFromTheWindow(40, "host_clicked_under_the_away_box");
        ASSERT_TRUE(WaitFor([] { return Marked("host_clicked_after"); }, 180)) << Report();
        Buy({"Leichter Panzer", "Sturmgruppe"});
        if (HasFatalFailure()) return;
        ClickGadget(g_task_force_screen, TaskForceScreen::kDone);
        Fight(false, kBoughtMs, kPlayMs);
        return;
    }
    fs::remove_all(MeetFolder());
    fs::create_directories(MeetFolder());
    WriteCustomBattle();
    if (HasFatalFailure()) return;
    platform::UdpRelay relay(port_, LossyLine(11));
    HostForAClientThrough(relay);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitForTop(&g_game_screen)) << Report();
    ClickGadget(g_game_screen, GameScreen::kProceed);
    ASSERT_TRUE(WaitForTop(&g_task_force_screen)) << Report();
    Buy({"Light Tank", "Assault Squad"});
    if (HasFatalFailure()) return;
    const std::string sent = LocalForce();
    ClickGadget(g_task_force_screen, TaskForceScreen::kDone);
    ASSERT_EQ(g_message_box.text.str(), "Waiting for remote player...");
    Mark("host_done");
    // Clicks go in while the session waits: the waiting is the point.
    steady_ = false;
    const auto away_box = [] {
        return IsMessageBoxShowing() && g_message_box.text.str().find("Bob has been away for ") != std::string::npos;
    };
    ASSERT_TRUE(WaitFor(away_box, 180)) << Report();
    ClickTheForce();
    if (HasFatalFailure()) return;
    EXPECT_EQ(LocalForce(), sent) << "clicked under the away box";
    Mark("host_clicked_under_the_away_box");
    // Back: the away box goes; whatever box stands or not, the screen keeps
    // what it sent.
    ASSERT_TRUE(WaitFor([&] { return !away_box(); }, 240)) << Report();
    if (IsMessageBoxShowing()) {
        EXPECT_EQ(g_message_box.text.str(), "Waiting for remote player...");
        g_message_box.CloseIfTop();
    }
    ASSERT_EQ(g_interface_controller->Top(), &g_task_force_screen) << Report();
    ClickTheForce();
    if (HasFatalFailure()) return;
    EXPECT_EQ(LocalForce(), sent) << "clicked once the client was back";
    Mark("host_clicked_after");
    steady_ = true;
    Fight(true, kBoughtMs, kPlayMs);
    if (HasFatalFailure()) return;
    const int status = peer_.Wait(240000);
    const std::string rest = Report();
    EXPECT_EQ(status, 0) << rest;
    EXPECT_NE(rest.find("tally " + tally_), std::string::npos) << "the client's tally differs\n" << rest;
    EXPECT_GT(relay.GetCounts().dropped, 0u) << "the line lost nothing";
}

// The host presses START in a single battle's deployment and waits; the
// client's player switches away for 35 s (the away box over the wait), and
// then the client's program quits. The host's battle starts alone and runs
// with no box: the deployment wait, which is over, does not come back.
TEST_F(InStepPrograms, AClientAwayInDeploymentWhoQuitsLeavesTheHostsBattleWithoutABox) {
    ChooseTheCustomBattle();
    HG_Net::SessionManager& s = *HG_Net::g_session_manager;
    if (ClientPart()) {
        ClientToForcePurchase();
        if (HasFatalFailure()) return;
        ClickGadget(g_task_force_screen, TaskForceScreen::kDone);
        ASSERT_TRUE(WaitFor([this] { return InDeployment(); }, 180)) << Report();
        ASSERT_TRUE(WaitFor([] { return Marked("host_started"); }, 180)) << Report();
        AwayFromTheWindow(35, "host_saw_the_away_box");
        // The player closes the program from away: its session ends, said to the host.
        s.Disconnect();
        std::printf("client quits\n");
        std::fflush(stdout);
        std::_Exit(0);
    }
    fs::remove_all(MeetFolder());
    fs::create_directories(MeetFolder());
    WriteCustomBattle();
    if (HasFatalFailure()) return;
    platform::UdpRelay::Faults clean;
    clean.drop = 0.0;
    clean.duplicate = 0.0;
    clean.max_delay_ms = 0;
    platform::UdpRelay relay(port_, clean);
    HostForAClientThrough(relay);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitForTop(&g_game_screen)) << Report();
    ClickGadget(g_game_screen, GameScreen::kProceed);
    ASSERT_TRUE(WaitForTop(&g_task_force_screen)) << Report();
    ClickGadget(g_task_force_screen, TaskForceScreen::kDone);
    ASSERT_TRUE(WaitFor([this] { return InDeployment(); }, 180)) << Report();
    const auto begun = std::chrono::steady_clock::now();
    const auto seconds = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    };
    ClickAt(811, 751);  // start
    ASSERT_TRUE(WaitFor([] { return IsMessageBoxShowing(); }, 60)) << Report();
    EXPECT_EQ(g_message_box.text.str(), "Waiting for other player to finish deployment...");
    std::printf("host: START at %.1f s, the wait shown\n", seconds());
    Mark("host_started");
    // Waiting is the point: the session stands while the client is away.
    steady_ = false;
    const auto away_box = [] {
        return IsMessageBoxShowing() && g_message_box.text.str().find("has been away for ") != std::string::npos;
    };
    ASSERT_TRUE(WaitFor(away_box, 180)) << Report();
    EXPECT_FALSE(g_message_box.under.empty()) << "the away box over the wait";
    std::printf("host: away box at %.1f s: %s\n", seconds(), g_message_box.text.str().c_str());
    Mark("host_saw_the_away_box");
    ASSERT_TRUE(WaitFor([&s] { return s.GameTimeMs() > 0 && s.CurrentPhase() == HG_Net::kPhaseBattle; }, 240))
        << Report();
    std::printf("host: the battle runs alone at %.1f s\n", seconds());
    steady_ = true;
    const uint32_t started = s.GameTimeMs();
    ASSERT_TRUE(WaitFor([&s, started] { return s.GameTimeMs() >= started + 5000; }, 120)) << Report();
    EXPECT_FALSE(IsMessageBoxShowing()) << g_message_box.text.str();
    EXPECT_TRUE(g_message_box.under.empty());
    EXPECT_EQ(g_interface_controller->Top(), &g_in_game_screen);
    std::printf("host: at %.1f s, 5 s of battle later, box: %s\n", seconds(),
                IsMessageBoxShowing() ? g_message_box.text.str().c_str() : "none");
    const int status = peer_.Wait(60000);
    EXPECT_EQ(status, 0) << Report();
}

// A game that ended out of step leaves nothing behind in either program:
// the same two play Duel until the client's battle is made to differ, both
// leave through the out-of-step box, and then the first battle of an
// operation, with every group sent to assault at 0:05, stays in step from
// the start of its deployment to the host's surrender.
TEST_F(InStepPrograms, AfterAnOutOfStepEndAnOperationsBattleStartsTogether) {
    HG_Net::SessionManager& s = *HG_Net::g_session_manager;
    const bool host = !ClientPart();
    g_options->mission_type = 0;
    g_options->saved_game = 0;
    g_options->scenario_name = "Duel";
    g_options->local_side = 0;
    if (host) {
        ToMultiplayer("Alice");
        if (HasFatalFailure()) return;
        ClickGadget(g_multiplayer_screen, MultiplayerScreen::kForward);
        ASSERT_TRUE(TickUntilTop(&g_host_lobby));
        StartClient(port_);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(WaitFor([] { return g_host_lobby.GetGadget(MPHostScreen::kStart)->enabled != 0; }, 180))
            << Report();
        ClickGadget(g_host_lobby, MPHostScreen::kStart);
    } else {
        ClientToJoinLobby();
        if (HasFatalFailure()) return;
    }
    ASSERT_TRUE(WaitForTop(&g_game_screen)) << Report();
    ClickGadget(g_game_screen, GameScreen::kProceed);
    BuyAndLoad();
    if (HasFatalFailure()) return;
    // The client's battle parts from the host's: one man a little aside.
    if (!host) {
        ASSERT_TRUE(WaitFor([&s] { return s.GameTimeMs() >= 3000; })) << Report();
        soldier* man = g_scenario ? g_scenario->unit_list : nullptr;
        ASSERT_NE(man, nullptr);
        man->position[0] += 0.5f;
    }
    LeaveOutOfStep();
    if (HasFatalFailure()) return;

    // The operation's first battle in the same two programs.
    g_options->mission_type = 1;
    g_options->saved_game = 0;
    g_options->scenario_name = "Cobra";
    g_options->campaign_name = "Cobra\\";
    g_options->save_name = "instep";
    if (host) {
        ASSERT_TRUE(g_multiplayer_screen.hostMode);
        ClickGadget(g_multiplayer_screen, MultiplayerScreen::kForward);
        ASSERT_TRUE(WaitForTop(&g_host_lobby)) << Report();
        const uint32_t lobby_at = s.GameTimeMs();
        Ticks(5);
        EXPECT_EQ(s.GameTimeMs(), lobby_at) << "the lobby's clock stands";
        ASSERT_TRUE(WaitFor([] { return g_host_lobby.GetGadget(MPHostScreen::kStart)->enabled != 0; }, 180))
            << Report();
        ClickGadget(g_host_lobby, MPHostScreen::kStart);
    } else {
        Join();
        if (HasFatalFailure()) return;
    }
    ASSERT_TRUE(WaitForTop(&g_game_screen)) << Report();
    if (host) {
        ASSERT_EQ(g_game_screen.scenarioNames[g_game_screen.selectedIndex], "Cobra");
    }
    ClickGadget(g_game_screen, GameScreen::kProceed);
    ASSERT_TRUE(WaitForTop(&g_task_force_screen)) << Report();
    ClickGadget(g_task_force_screen, TaskForceScreen::kDone);
    ASSERT_TRUE(WaitFor([this] { return InDeployment(); }, 180)) << Report();
    const uint32_t deployment_time = s.GameTimeMs();
    Ticks(30);
    EXPECT_EQ(s.GameTimeMs(), deployment_time) << "deployment's clock stands";
    ClickAt(811, 751);  // start
    ASSERT_TRUE(WaitFor([&s] { return s.CurrentPhase() == HG_Net::kPhaseBattle && s.GameTimeMs() > 0; }, 120))
        << Report();
    ASSERT_TRUE(WaitFor([&s] { return s.GameTimeMs() >= 5000 || !s.Networked(); }, 300)) << Report();
    Assault(0, g_in_game_screen.IconCount());
    if (HasFatalFailure()) return;
    if (host) {
        PlayOnAndSurrender(45000, 600);
        if (HasFatalFailure()) return;
    }
    ASSERT_TRUE(WaitFor([] { return g_interface_controller->Top() == &g_debriefing_screen; }, 600)) << Report();
    EXPECT_EQ(s.OutOfStepTurn(), -1) << "the operation's battle went out of step";
    if (!host) return;
    const int status = peer_.Wait(240000);
    EXPECT_EQ(status, 0) << Report();
}

// A copy of this program playing a script ends on SIGTERM as the game does,
// also while it waits for a peer that never comes: SDL turns the signal into
// the quit message, which the script's ticks once dropped, so a client left
// behind by a killed test ticked on at full speed and ignored SIGTERM.
class ScriptedPeer : public HostScriptOperation {
protected:
    std::string FolderName() const override { return "sigterm_client"; }
    // Only the copy plays; this one starts it and signals it.
    void SetUp() override {
        if (ClientPart()) HostScriptOperation::SetUp();
    }
};

TEST_F(ScriptedPeer, EndsOnSigtermWhileItWaits) {
    if (ClientPart()) {
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        ToMultiplayer("Bob");
        if (HasFatalFailure()) return;
        std::printf("waiting\n");
        std::fflush(stdout);
        WaitFor([] { return false; }, 600);
        return;
    }
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    ASSERT_TRUE(peer_.Start("/proc/self/exe", {std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name()},
                            {std::string(kClientPart) + "=1"}));
    bool waiting = false;
    std::string line, seen;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    while (!waiting && std::chrono::steady_clock::now() < end) {
        if (peer_.ReadLine(&line, 1000)) {
            seen += line + "\n";
            waiting = line == "waiting";
        } else if (peer_.Ended()) {
            break;
        }
    }
    ASSERT_TRUE(waiting) << seen;
    const auto signalled = std::chrono::steady_clock::now();
    EXPECT_EQ(peer_.Terminate(20000), kEndedByQuit) << "killed: it ignored SIGTERM";
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
    EXPECT_LT(took, 10.0);
}

}  // namespace
