// The whole program driven as a player drives it: SDL events pushed into
// SDL's queue (keys, buttons, motion, the wheel), seen by the input device's
// event watch as the window's messages are drained, and every tick run by
// the main loop's own functions. Shared by the program's script tests and
// the five battles' benchmark.
#pragma once
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/command_line.h"
#include "app/main_loop.h"
#include "battle/game_battle_bound.h"
#include "battle/options.h"
#include "interface/battle_popups.h"
#include "interface/battle_screen.h"
#include "interface/camera.h"
#include "net/session_manager.h"
#include "platform/window.h"
#include "screens/debriefing.h"
#include "screens/game_screen.h"
#include "screens/main_menu.h"
#include "screens/message_box.h"
#include "screens/task_force_screen.h"
#include "ui/interface_controller.h"
#include "util/test_support.h"

// The program's code runs with nothing bound, as the program runs it; the
// test reads the battle through the face (ReadGameBattle) between its steps.
class ProgramDriver {
public:
    // Starts the program on a data folder of its own under `folder` (the
    // game folder copied, the rest linked from `data`), windowed, with a
    // single battle of St. Aubin in the options; false with the reason.
    bool StartProgram(const std::filesystem::path& data, const std::filesystem::path& folder, std::string* why) {
        namespace fs = std::filesystem;
        folder_ = folder;
        if (!utiltest::MirrorData(data, folder)) return Fail(why, "the data folder cannot be mirrored");
        const std::string ini = (folder / "hedgerow.ini").string();
        FILE* f = std::fopen(ini.c_str(), "w");
        if (!f) return Fail(why, "no settings file");
        std::fprintf(f, "Install Path = %s\nInstall Type = 1\nCD Drive = \n", folder.c_str());
        std::fclose(f);
        setenv("HEDGEROW_SETTINGS", ini.c_str(), 1);
        setenv("HEDGEROW_WINDOWED", "1", 1);
        old_cwd_ = fs::current_path();
        static char arg0[] = "hedgerow";
        static char* argv[] = {arg0, nullptr};
        SetCommandLine(1, argv);
        if (!InitApplication()) return Fail(why, "the program does not start");
        started_ = true;
        // Battle setup shows what the options hold.
        g_options->mission_type = 0;
        g_options->saved_game = 0;
        g_options->scenario_name = "StAubin";
        g_options->time_limit = 3;
        g_options->game_speed = 1;
        g_options->local_side = 0;
        g_options->auto_orders_menu = 0;
        g_options->show_minimap = 1;
        Push(SDL_WINDOWEVENT, [](SDL_Event& e) { e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED; });
        return true;
    }
    // Ends what StartProgram started; whether the shutdown went well.
    bool StopProgram() {
        bool ok = true;
        if (started_) ok = ShutdownApplication();
        started_ = false;
        std::error_code ec;
        std::filesystem::current_path(old_cwd_, ec);
        return ok;
    }

    // ---- SDL events
    template <class F>
    void Push(Uint32 type, F fill) {
        SDL_Event e{};
        e.type = type;
        e.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(platform::MainWindow()->NativeHandle()));
        fill(e);
        SDL_PushEvent(&e);
    }
    void Key(SDL_Scancode sc, bool down) {
        Push(down ? SDL_KEYDOWN : SDL_KEYUP, [&](SDL_Event& e) {
            e.key.keysym.scancode = sc;
            e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        });
    }
    void Move(int x, int y) {
        mouse_x_ = x, mouse_y_ = y;
        Push(SDL_MOUSEMOTION, [&](SDL_Event& e) {
            e.motion.x = x;
            e.motion.y = y;
        });
    }
    void Button(int button, bool down) {
        Push(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, [&](SDL_Event& e) {
            e.button.button = Uint8(button);
            e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = mouse_x_;
            e.button.y = mouse_y_;
        });
    }
    void Wheel(int notches) {
        Push(SDL_MOUSEWHEEL, [&](SDL_Event& e) {
            e.wheel.y = notches;
            e.wheel.preciseY = float(notches);
            e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        });
    }

    // ---- the loop's own steps, one tick
    void Tick() {
        platform::WindowEvent msg;
        while (platform::MainWindow()->PollEvent(msg)) WindowProc(msg);
        GameUpdate();
        Render(BattleCamera().GetRwCamera());
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) Tick();
    }
    bool RunUntil(const std::function<bool()>& done, int limit = 300) {
        for (int i = 0; i < limit && !done(); ++i) Tick();
        return done();
    }
    bool RunUntilTop(const GameWindowClass* screen, int limit = 300) {
        return RunUntil([&] { return g_interface_controller->Top() == screen && !screen->IsFading(); }, limit);
    }
    // Clicks the middle of a gadget; false when the screen has none there.
    bool ClickGadget(const GameWindowClass& w, int index) {
        const HG_UI::Gadget* g = w.GetGadget(unsigned(index));
        if (!g) return false;
        ClickAt((g->hit_rect.left + g->hit_rect.right) / 2, (g->hit_rect.top + g->hit_rect.bottom) / 2);
        return true;
    }
    void TapKey(SDL_Scancode sc) {
        Key(sc, true);
        Tick();
        Key(sc, false);
        Tick();
    }
    void ClickAt(int x, int y, int button = SDL_BUTTON_LEFT) {
        Move(x, y);
        Tick();
        Button(button, true);
        Tick();
        Button(button, false);
        Tick();
    }
    // A press and release that both come between two ticks.
    void QuickClickAt(int x, int y, int button = SDL_BUTTON_LEFT) {
        Move(x, y);
        Tick();
        Button(button, true);
        Button(button, false);
        Tick();
    }

    // ---- whole steps of play; each false with the reason where it stops
    // The intro skipped with a held Space, up to the main menu.
    bool SkipIntro(std::string* why) {
        Key(SDL_SCANCODE_SPACE, true);
        Ticks(3);
        Key(SDL_SCANCODE_SPACE, false);
        return RunUntilTop(&g_main_menu) || Fail(why, "no main menu after the intro");
    }
    bool InDeployment() const {
        return g_in_game_screen.set_up && !g_in_game_screen.IsFading() &&
               HG_Net::g_session_manager->CurrentPhase() == HG_Net::kPhaseDeployment &&
               g_interface_controller->Top() == &g_in_game_screen;
    }
    // From the battle screen in deployment: start, play `ticks` ticks, then
    // surrender, into the debriefing.
    bool StartAndSurrender(std::string* why, int ticks = 5) {
        ClickAt(811, 751);
        if (!RunUntil([&] {
                return HG_Net::g_session_manager->CurrentPhase() == HG_Net::kPhaseBattle &&
                       HG_Net::g_session_manager->GameTimeMs() > 0;
            }))
            return Fail(why, "the battle does not start");
        Ticks(ticks);
        TapKey(SDL_SCANCODE_ESCAPE);
        Tick();
        if (g_interface_controller->Top() != &g_surrender_box) return Fail(why, "Escape shows no surrender box");
        ClickAt(568, 361);
        return RunUntilTop(&g_debriefing_screen, 300) || Fail(why, "no debriefing after the surrender");
    }
    // From the main menu: play, proceed, done, start, `ticks` ticks of
    // battle, surrender, continue, back to the main menu.
    bool PlayAndLeaveABattle(std::string* why, int ticks = 5) {
        if (!ClickGadget(g_main_menu, MainMenuScreen::kPlay) || !RunUntilTop(&g_game_screen))
            return Fail(why, "no battle setup from the main menu");
        if (!ClickGadget(g_game_screen, GameScreen::kProceed) || !RunUntilTop(&g_task_force_screen))
            return Fail(why, "no force purchase from battle setup");
        if (!ClickGadget(g_task_force_screen, TaskForceScreen::kDone) || !RunUntil([&] { return InDeployment(); }))
            return Fail(why, "the battle does not open in deployment");
        if (!StartAndSurrender(why, ticks)) return false;
        if (!ClickGadget(g_debriefing_screen, DebriefingScreen::kContinue) || !RunUntilTop(&g_main_menu, 300))
            return Fail(why, "no main menu after the debriefing");
        return true;
    }

    // ---- what the program costs
    // The processor time of a tick and its frame as the screen stands (ms,
    // every thread: the rasteriser's too): the median of five runs of 15
    // ticks, after 15 to settle.
    double IdleCpuMsPerTick() {
        Ticks(15);
        std::vector<double> runs;
        for (int run = 0; run < 5; ++run) {
            const std::clock_t c0 = std::clock();
            Ticks(15);
            runs.push_back(double(std::clock() - c0) * 1000.0 / CLOCKS_PER_SEC / 15.0);
        }
        std::sort(runs.begin(), runs.end());
        return runs[runs.size() / 2];
    }

protected:
    static bool Fail(std::string* why, const char* what) {
        if (why) *why = what;
        return false;
    }

    std::filesystem::path folder_;  // the program's data folder
    int mouse_x_ = 512, mouse_y_ = 300;

private:
    std::filesystem::path old_cwd_;
    bool started_ = false;
};
