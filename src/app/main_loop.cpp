// main_loop.cpp
#include "app/main_loop.h"

#include <algorithm>
#include <cstdio>

#include "app/app.h"
#include "editor/editor_screen.h"
#include "interface/battle_screen.h"
#include "interface/camera.h"
#include "platform/gfx/device.h"
#include "platform/kit/engine.h"
#include "platform/kit/camera.h"
#include "platform/kit/charset.h"
#include "platform/kit/raster.h"
#include "platform/msgbox.h"
#include "game/game_start.h"
#include "game/turn.h"
#include "ui/console.h"
#include "ui/interface_controller.h"
#include "util/app_state.h"
#include "util/session_link.h"

MainLoopState g_loop;

namespace {

// A hidden window wakes this often to answer the other machine's pings.
constexpr uint32_t kAwayWaitMs = 100;

bool g_quit_posted = false;
int g_quit_code = 0;

// PeekMessage: a posted quit first, then the window's messages.
bool PeekAppMessage(platform::EventSource& events, platform::WindowEvent& out) {
    if (g_quit_posted) {
        g_quit_posted = false;
        out = platform::WindowEvent{};
        out.type = platform::WindowEvent::Quit;
        out.quit_code = g_quit_code;
        return true;
    }
    return events.PollEvent(out);
}

SessionLink& Session() { return *GetSessionLink(); }

// A wait of at least a millisecond and at most a turn.
uint32_t TurnWait(int32_t ms) {
    const int32_t turn = Session().MsPerTurn();
    return static_cast<uint32_t>(std::max(1, std::min(ms, std::max(1, turn))));
}

}  // namespace

void PostQuit(int code) {
    g_quit_posted = true;
    g_quit_code = code;
}

int RunMessageLoop(platform::EventSource& events) {
    int result = 0;
    while (g_app_settings.quit == 0) {
        platform::WindowEvent msg;
        if (PeekAppMessage(events, msg)) {
            if (msg.type == platform::WindowEvent::Quit) {
                result = msg.quit_code;
                break;
            }
            WindowProc(msg);
            continue;
        }
        if (!g_app_window.loop_running) {
            events.WaitEventFor(kAwayWaitMs);
            Session().AnswerWhileAway();
            continue;
        }
        // A pass with no tick to run sleeps until the window has an event or
        // the next tick is due, instead of spinning a core between ticks:
        // the accumulator paces the ticks as before, and each pass is still
        // at least a millisecond after the last.
        if (UpdateFrameTimer() == 0) {
            events.WaitEventFor(g_app_window.active ? 1u : TurnWait(Session().MsPerTurn()));
            if (!g_app_window.active) Session().AnswerWhileAway();
            continue;
        }
        // Fed only in passes that measured time, so time spent minimised or
        // inactive arrives at once and is worked off one tick per pass.
        g_loop.tick_accumulator += static_cast<int32_t>(Session().GetFrameTimeDelta());
        if (g_loop.tick_accumulator < Session().MsPerTurn()) {
            events.WaitEventFor(TurnWait(Session().MsPerTurn() - g_loop.tick_accumulator));
        } else {
            g_loop.tick_accumulator -= GameUpdate();
            ++g_loop.tick_counter;
            ++g_loop.total_ticks;
            UpdateFrameRateClock(Session().MsPerTurn());
            Render(BattleCamera().GetRwCamera());
            ++g_loop.frame_counter;
            ++g_loop.total_frames;
        }
    }
    return result;
}

uint32_t UpdateFrameTimer() {
    uint32_t previous = g_last_frame_stamp;
    g_last_frame_stamp = GetTimeMs();
    g_loop.frame_interval = g_last_frame_stamp - previous;
    if (g_app_window.minimised || !g_app_window.active) {
        g_loop.frame_interval = 0;
    } else if (ScreenType == kScreenTypeBattle && !(GetSessionLink() && Session().Paused())) {
        g_battle_real_time += g_loop.frame_interval;
    }
    return g_loop.frame_interval;
}

int32_t GameUpdate() {
    const int32_t ms = TurnMs(Session());
    if (ms != 0) UpdateFrameRateClock(ms);
    const TurnResult turn = RunTurn();
    g_loop.computer_update_seconds = turn.computer_seconds;
    g_loop.game_ms_total += static_cast<uint32_t>(turn.ms);
    return turn.ms_per_turn;
}

void UpdateFrameRateClock(int32_t ms) {
    g_loop.running_seconds += static_cast<float>(ms) * 0.001f;
    g_loop.frame_rate = 1.0f / (g_loop.running_seconds - g_loop.previous_seconds);
    g_loop.previous_seconds = g_loop.running_seconds;
}

// An unchanged screen of the front end is shown again without being drawn
// (the device compares the frame with the last one shown). The battle and the
// editor move their 3D view nearly every frame and would only pay for
// holding it.
void ChooseFrameReuse() {
    gfx::Device* dev = kit::EngineDevice();
    if (!dev || !g_interface_controller) return;
    const bool moving =
        g_interface_controller->Contains(&g_in_game_screen) || g_interface_controller->Contains(&g_editor_screen);
    dev->SetFrameReuse(!moving);
}

bool Render(kit::Camera* camera) {
    ChooseFrameReuse();
    // A screen over the whole picture hides the 3D view: it is not drawn.
    const bool hidden = g_interface_controller && g_interface_controller->HidesWorld();
    return RenderStartWorld(
        camera,
        [](kit::Camera* c) {
            // Drawn only while the console-visible flag is set, which nothing sets.
            if (kit::Raster::PushContext(c->GetRaster())) {
                DrawConsole();
                kit::Raster::PopContext();
            }
            DrawStatistics();
        },
        hidden);
}

bool UpdateStatisticsLine(std::string* line) {
    bool have_line = false;
    if (g_loop.shown_seconds != 0) {
        const float camera_height = BattleCamera().GetPosition().y;
        int keyboard_debug = 0;      // a keyboard debug byte only the console could set
        char buf[128];
        std::snprintf(buf, sizeof(buf), "FPS %.0f  %d  %d  %d % 0f %d", double(g_loop.frame_rate),
                      int(g_loop.shown_seconds), int(g_loop.ticks_per_second), int(g_loop.frames_per_second),
                      double(camera_height), keyboard_debug);
        *line = buf;
        have_line = true;
    }
    uint32_t seconds = g_battle_real_time / 1000;
    if (seconds != g_loop.shown_seconds) {
        if (seconds != 0) {
            g_loop.ticks_per_second = g_loop.tick_counter;
            g_loop.frames_per_second = g_loop.frame_counter;
        }
        g_loop.tick_counter = 0;
        g_loop.frame_counter = 0;
    }
    g_loop.shown_seconds = seconds;
    return have_line;
}

void DrawStatistics() {
    if (!g_loop.show_statistics) return;
    std::string line;
    if (UpdateStatisticsLine(&line) && g_statistics_charset) {
        kit::Camera* camera = BattleCamera().GetRwCamera();
        const int width = camera && camera->GetRaster() ? camera->GetRaster()->Width() : 0;
        const int x = (width - int(line.size()) * g_statistics_charset->GetDesc().width) / 2;
        g_statistics_charset->Print(line, x, 0);
    }
}
