// main_menu.cpp -- the menu's buttons, previews, music and the exit.
#include "screens/main_menu.h"

#include "battle/options.h"
#include "screens/front_end.h"
#include "screens/screen_kit.h"
#include "ui/interface_controller.h"
#include "util/app_state.h"
#include "util/audio.h"
#include "util/small_utils.h"
#include "util/texture.h"

// Runs the menu as a small state machine around `choice`: Open sets it to -1 and builds the
// gadgets, HandleInput stores the index of the clicked gadget and starts the fade, and Update
// waits out `countdown` before it changes screens. The same index runs through the button
// rectangles, the gadget numbers, the preview's states and the targets, so those orders must
// change together.
MainMenuScreen g_main_menu;

namespace {

constexpr HG_Util::Rect kButtons[5] = {
    {148, 217, 199, 248}, {148, 308, 199, 339}, {148, 400, 199, 431}, {148, 493, 199, 524}, {148, 586, 199, 617}};
constexpr HG_Util::Rect kExitRect{31, 660, 108, 739};
constexpr HG_Util::Rect kPreviewRect{512, 116, 916, 538};
constexpr int kOneBit = HG_Util::Texture::kOneBitAlpha;

// Where each button leads.
constexpr FrontScreen kTargets[5] = {FrontScreen::BattleSetup, FrontScreen::BasicTraining, FrontScreen::Multiplayer,
                                     FrontScreen::Options, FrontScreen::Editor};

}  // namespace

MainMenuScreen::MainMenuScreen() : GameWindowClass(false) { window_flags = kFlagOpaque | kFlagCursor; }

MainMenuScreen::~MainMenuScreen() = default;

void MainMenuScreen::Open() {
    if (set_up) return;
    GameWindowClass::Open();
    font = front::LoadFont("Cornerstone_AA_14");
    if (font) {
        font->red = font->green = font->blue = 0;
        font->alpha = 255;
    }
    // Missing options count as music off. A track that is already playing is left alone, so coming
    // back to the menu does not start it over.
    const bool music = g_options && g_options->music_on;
    if (music) {
        if (!is_music_playing()) play_music("music0.wav");
    } else {
        stop_music();
    }
    countdown = 1.0f;
    choice = -1;

    SetPicture(0, "MainMenu\\Main_Screen.bmp", 0);
    pictures[0]->dest = HG_Util::Rect{0, 0, 1024, 768};
    pictures[0]->dirty = 1;
    for (int i = 0; i < 5; ++i)
        SetGadget(front::MakeButton(kButtons[i], {{1, "Gizmos\\Red_Button_1.bmp", kOneBit}}, {"ClickD.wav"}).Get(), i);
    SetGadget(front::MakeButton(kExitRect, {{1, "Gizmos\\A_cable_1.bmp", kOneBit}, {2, "Gizmos\\A_cable_1.bmp", kOneBit}},
                                {"ClickD.wav", "highbeep.wav"})
                  .Get(),
              kExit);
    RefPtr<HG_UI::Gadget> preview =
        front::MakePlain(kPreviewRect, 5,
                         {{0, "MainMenu\\Play_Game_Pic.bmp"},
                          {1, "MainMenu\\Basic_Train_Pic.bmp"},
                          {2, "MainMenu\\Multi_Player_Pic.bmp"},
                          {3, "MainMenu\\Game_Options_Pic.bmp"},
                          {4, "MainMenu\\Editor_Pic.bmp"}});
    preview->enabled = 0;  // not clickable
    SetGadget(preview.Get(), kPreview);
    StartFade(false, 0.4f);
    set_up = 1;
}

void MainMenuScreen::Close() {
    GameWindowClass::Close();
    font.Release();
}

bool MainMenuScreen::HandleInput(float seconds) {
    // Input is also refused during the opening fade, so a click cannot cut into it.
    if (IsFading() || choice >= 0) return false;
    const bool consumed = GameWindowClass::HandleInput(seconds);
    for (int i = 0; i < kPreview; ++i) {
        // The exit, index 5, has no preview picture; hovering it leaves the last one standing.
        if (i < 5 && front::Hovered(*this, unsigned(i))) GetGadget(kPreview)->state = i;
        // The test of `choice` inside the loop matters when two gadgets report a click in the same
        // call: the lower index wins.
        if (front::Clicked(*this, unsigned(i)) && choice < 0) {
            choice = i;
            // Slightly longer than the 0.4 fade, so the screen is dark before it changes. With
            // updates of 0.1 s the fifth one brings it to -0.05 and switches.
            countdown = 0.45f;
            StartFade(true, 0.4f);
        }
    }
    return consumed;
}

void MainMenuScreen::Update(float seconds) {
    GameWindowClass::Update(seconds);
    keep_music_playing();
    if (choice < 0) return;
    countdown -= seconds;
    if (countdown > 0.0f) return;
    const int chosen = choice;
    // Must come before the table is read: kExit is 5, and kTargets ends at index 4.
    if (chosen == kExit) {
        // The stack is never empty while the loop ends.
        g_app_settings.quit = 1;
        SwitchScreen(FrontScreen::MainMenu);
        return;
    }
    SwitchScreen(kTargets[chosen]);
}

void MainMenuScreen::Render() {
    GameWindowClass::Render();
    if (font) font->DrawText(VersionText(), 1001, 24, 1.0f, HG_Util::Font::kRight);
    // Drawn last so that the fade covers the version text too.
    if (IsFading()) DrawFade();
}
