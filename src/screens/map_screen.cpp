// map_screen.cpp -- the briefing panel over the world, and the way back.
#include "game/battle_life.h"
#include "screens/map_screen.h"

#include "battle/battle_view.h"
#include "battle/roster.h"
#include "net/session_manager.h"
#include "screens/front_end.h"
#include "screens/screen_kit.h"
#include "ui/interface_controller.h"
#include "ui/text_edit.h"
#include "util/audio.h"
#include "util/texture.h"
#include "world/world_load.h"

// Shows the local side's briefing in a scrollable strip and leaves it by one of two routes, the
// back gadget or a lost connection. HandleInput and OnConnectionLost only record the route, start
// the fade and set `countdown`; Update makes the switch once the time is up. Close unloads the
// world, so it is gone by whichever route the screen is closed.
MapScreen g_map_screen;
// Zero-based, and kept between 0 and the line count less the visible lines.
int32_t briefingScrollLine = 0;

namespace {

using HG_Util::Rect;

constexpr Rect kPanelRect{0, 570, 1024, 768};
constexpr Rect kMapBackRect{33, 680, 110, 759};
constexpr Rect kBriefingRect{222, 611, 954, 729};
constexpr Rect kUpRect{141, 625, 162, 670};
constexpr Rect kDownRect{141, 681, 162, 726};
constexpr int kBriefingTexts = 15;  // the scenario's texts: side 0's briefing, then side 1's

// Side 0 reads text 15 and side 1 text 16. Without a player manager, a scenario or a valid side
// the result is empty, and the panel opens blank.
std::string LocalBriefing() {
    HG_Battle::CPlayerManager* pm = HG_Battle::g_player_manager;
    const int side = pm ? pm->GetLocalSide() : -1;
    const scenario* s = battle_view().Scenario();
    if (!s || (side != 0 && side != 1)) return {};
    return s->texts[kBriefingTexts + side].str();
}

}  // namespace

// Not opaque, unlike the main menu: the picture fills only the strip from y 570 down, and the
// world shows above it.
MapScreen::MapScreen() : GameWindowClass(false) { window_flags = kFlagCursor; }

MapScreen::~MapScreen() = default;

void MapScreen::Open() {
    if (set_up) return;
    GameWindowClass::Open();
    ScreenType = kScreenTypeMapPreview;
    font = front::LoadFont("Times_AA_14");
    countdown = 1.0f;
    choice = -1;
    abortRequested = false;
    briefingScrollLine = 0;
    SetPicture(0, "MapScreen\\MapScreen.bmp", 0);
    pictures[0]->dest = kPanelRect;
    pictures[0]->dirty = 1;
    const int one_bit = HG_Util::Texture::kOneBitAlpha;
    SetGadget(front::MakeButton(kMapBackRect, {{1, "Gizmos\\A_cable_1.bmp", one_bit}, {2, "Gizmos\\A_cable_1.bmp", one_bit}},
                                {"ClickD.wav", "highbeep.wav"})
                  .Get(),
              kBack);
    front::TextStyle text;
    text.scale = 0.8f;
    text.max_length = 1024;
    SetGadget(front::MakeText(kBriefingRect, text, LocalBriefing(), false).Get(), kBriefing);
    SetGadget(front::MakeButton(kUpRect, {{1, "Gizmos\\Up_Arrow_2.bmp"}}, {"ClickD.wav"}).Get(), kUp);
    SetGadget(front::MakeButton(kDownRect, {{1, "Gizmos\\Down_Arrow_2.bmp"}}, {"ClickD.wav"}).Get(), kDown);
    StartFade(false, 0.4f);
    set_up = 1;
}

void MapScreen::Close() {
    // Keeps a Close on a screen that was never opened from unloading a world that is loaded for
    // another use.
    if (!set_up) return;
    if (g_world_loaded) UnloadWorldFile();
    GameWindowClass::Close();
    font.Release();
    briefingScrollLine = 0;
}

bool MapScreen::HandleInput(float seconds) {
    if (IsFading() || choice >= 0) return false;
    const bool consumed = GameWindowClass::HandleInput(seconds);
    auto* briefing = static_cast<HG_UI::TextEdit*>(GetGadget(kBriefing));
    if (front::Clicked(*this, kBack)) {
        choice = 0;
        countdown = 0.5f;
        StartFade(true, 0.4f);
    }
    if (front::Clicked(*this, kUp) && briefingScrollLine > 0) {
        --briefingScrollLine;
        if (briefing) briefing->SetFirstLine(briefingScrollLine);
    }
    // The last line may come into view, as in the other scrolled panels.
    if (front::Clicked(*this, kDown) && briefing &&
        briefingScrollLine < briefing->GetLineCount() - briefing->GetVisibleLineCount()) {
        ++briefingScrollLine;
        briefing->SetFirstLine(briefingScrollLine);
    }
    return consumed;
}

// Leaves `choice` alone: if back was already clicked, the wait starts again at 0.5 s but Update
// still takes the back route, as it tests that first.
void MapScreen::OnConnectionLost() {
    countdown = 0.5f;
    StartFade(true, 0.4f);
    abortRequested = true;
}

void MapScreen::Update(float seconds) {
    GameWindowClass::Update(seconds);
    keep_music_playing();
    // Runs from the moment the screen opens and may go far below zero while the player reads. That
    // has no effect until a route is set, and both routes set a new time first.
    countdown -= seconds;
    if (countdown > 0.0f) return;
    if (choice == 0) {
        if (battle_view().Scenario()) EndGameBattle(SessionBattleTurn());
        SwitchScreen(FrontScreen::BattleSetup);
    } else if (choice < 0 && abortRequested) {
        // Cleared before the reset so that one lost connection asks for it only once.
        abortRequested = false;
        ResetScreens(FrontScreen::Multiplayer);
    }
}

void MapScreen::Render() {
    GameWindowClass::Render();
    const HG_Net::SessionManager* session = HG_Net::g_session_manager;
    // No session counts as not paused. The colour is set at each draw, just before the text that
    // needs it.
    if (font && session && session->Paused()) {
        font->red = font->green = font->blue = 255;
        font->alpha = 255;
        font->DrawText("PAUSED", 462, 309, 1.5f, HG_Util::Font::kLeft);
    }
    if (IsFading()) DrawFade();
}
