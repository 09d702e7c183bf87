// victory_video.cpp -- choosing, playing and skipping the result film.
#include "screens/victory_video.h"

#include "battle/roster.h"
#include "net/session_manager.h"
#include "platform/input.h"
#include "screens/debriefing.h"
#include "screens/screen_parts.h"
#include "ui/interface_controller.h"
#include "util/audio.h"
#include "screens/screens_local.h"

// Shows a result film picked from the debriefing's outcome and hands control back to the
// debriefing. Open chooses and loads the film, Update polls the skip keys, runs the closing pause
// and switches screens, and Render draws the film and notices when it has stopped. The two
// per-frame methods share the playing flag: once either clears it, Update counts pauseTimer down.
VictoryVideoScreen g_victory_video_screen;

namespace {

// First index is the side, second the result level, from worst to best: side 1 with level 3 gives
// GEVictory.avi.
const char* const kVideos[2][5] = {
    {"AMMDefeat.avi", "AMDefeat.avi", "AMDraw.avi", "AMVictory.avi", "AMMVictory.avi"},
    {"GEMDefeat.avi", "GEDefeat.avi", "GEDraw.avi", "GEVictory.avi", "GEMVictory.avi"},
};

using screens_local::Players;

}  // namespace

std::string ResultVideoFor(int side, int level) {
    // Open passes -1 when there is no player manager or known side; the range check turns that
    // into an empty name instead of an index outside the table.
    if (side < 0 || side > 1 || level < 0 || level > 4) return "";
    return kVideos[side][level];
}

VictoryVideoScreen::VictoryVideoScreen() : GameWindowClass(false) {
    // No cursor over the film.
    window_flags = kFlagOpaque;
}

VictoryVideoScreen::~VictoryVideoScreen() = default;

void VictoryVideoScreen::Open() {
    if (set_up) return;
    stop_music();
    GameWindowClass::Open();
    video.Release();
    if (ScreenType == kScreenTypeDebriefing) {
        HG_Battle::CPlayerManager* players = Players();
        const int side = players ? players->GetLocalSide() : -1;
        const int level = side == 0 ? DebriefingScreen::alliedResult : side == 1 ? DebriefingScreen::axisResult : -1;
        const std::string file = ResultVideoFor(side, level);
        if (!file.empty()) video = HG_Util::Video::Open(file.c_str());
    }
    screens::SetFullScreenBackground(*this, "Common\\BlackFade.bmp");
    playing = true;
    pauseTimer = kPause;
    set_up = 1;
}

void VictoryVideoScreen::Close() {
    if (!set_up) return;
    GameWindowClass::Close();
    video.Release();
}

// The base class still sees the input, but its answer is dropped; the skip keys are polled in
// Update.
bool VictoryVideoScreen::HandleInput(float seconds) {
    GameWindowClass::HandleInput(seconds);
    return false;
}

void VictoryVideoScreen::Update(float seconds) {
    GameWindowClass::Update(seconds);
    // Without a film the screen leaves on its first update. The return matters, since the code
    // below dereferences video.
    if (!video) {
        screens::PopScreen();
        screens::PushScreen(&g_debriefing_screen);
        return;
    }
    if (playing && (screens::KeyHeld(platform::key::kSpace) || screens::KeyHeld(platform::key::kEscape) ||
                    screens::KeyHeld(platform::key::kReturn) || screens::KeyHeld(platform::key::kNumpadEnter) ||
                    screens::LeftButtonHeld()))
        playing = false;
    // Tested afresh rather than as an else, so the frame that stops the film already counts toward
    // the pause.
    if (!playing) {
        pauseTimer -= seconds;
        if (pauseTimer <= 0.0f) {
            screens::PopScreen();
            screens::PushScreen(&g_debriefing_screen);
            return;
        }
    }
    video->Advance(seconds);
}

void VictoryVideoScreen::Render() {
    GameWindowClass::Render();
    // Once playing is false the film is no longer updated here, which leaves just the background
    // during the pause.
    if (playing && video && !video->Update()) playing = false;
}
