// options_screen.cpp -- steppers, radios, switches and the saving of the options.
#include "screens/options_screen.h"

#include <algorithm>
#include <string>

#include "battle/options.h"
#include "screens/front_end.h"
#include "screens/screen_kit.h"
#include "ui/text_edit.h"
#include "util/audio.h"
#include "util/texture.h"
#include "world/trees.h"

// Edits working copies of the options and writes them back when the player leaves by the exit
// cable. Open fills the copies from g_options, or from a default AIOptionsC when there is none,
// and builds the gadgets. HandleInput changes the copies, with SetStepper and SetRadios bringing
// the gadgets into line. Update starts or stops the music at once, and after the exit countdown it
// calls Store and then switches to the main menu. The Gadgets enum ties the tables together: a
// gadget's number is also its index into the rectangles and the switch values.
OptionsScreen g_options_screen;

namespace {

using HG_Util::Rect;

// The step tables must hold five ascending values: StepIndex searches five entries, and SetStepper
// takes entries 0 and 4 as the ends.
constexpr int32_t kViewSteps[5] = {100, 150, 200, 250, 300};
// The ends, 2 and 25, are also the limits Store clamps the minimum height to; change both
// together.
constexpr int32_t kMinSteps[5] = {2, 8, 14, 20, 25};
// Likewise tied to Store, which clamps the maximum height to 100 through 300.
constexpr int32_t kMaxSteps[5] = {100, 150, 200, 250, 300};

// Indexed by the Gadgets enum, so the order must match it: entry 0 is the view range's number and
// entry 21 the exit cable.
constexpr Rect kOptionRects[22] = {
    {238, 188, 298, 210}, {204, 198, 227, 215}, {311, 198, 334, 215}, {182, 280, 228, 297},
    {300, 280, 346, 297}, {300, 344, 346, 361}, {300, 398, 346, 415}, {300, 453, 346, 470},
    {794, 179, 840, 196}, {794, 227, 840, 244}, {795, 306, 841, 323}, {794, 349, 840, 366},
    {795, 390, 841, 407}, {299, 582, 345, 599}, {299, 661, 345, 678}, {698, 571, 758, 593},
    {667, 581, 690, 598}, {769, 581, 792, 598}, {700, 654, 760, 676}, {667, 665, 690, 682},
    {769, 665, 792, 682}, {31, 660, 108, 739}};

constexpr const char* kClick = "ClickD.wav";

// Finds an exact match only: in kViewSteps, 200 gives 2, while 120 gives -1.
int StepIndex(int32_t value, const int32_t* steps) {
    for (int i = 0; i < 5; ++i)
        if (steps[i] == value) return i;
    return -1;
}

// Three digits are enough for the largest step, 300.
front::TextStyle ValueStyle() {
    front::TextStyle s;
    s.alignment = 1;
    s.max_length = 3;
    s.allowed = "0123456789";
    return s;
}

}  // namespace

OptionsScreen::OptionsScreen() : GameWindowClass(false) { window_flags = kFlagOpaque | kFlagCursor; }

OptionsScreen::~OptionsScreen() = default;

// The options' third setting is -1, which cannot number a radio button, so it becomes 2. Other
// values besides 0 and 1 land there as well.
int32_t OptionsScreen::AmbienceToScreen(int32_t value) { return value == 0 ? 0 : value == 1 ? 1 : 2; }
// The way back: 2 turns into -1 again, so a stored -1 survives a visit to this screen unchanged.
int32_t OptionsScreen::AmbienceFromScreen(int32_t value) { return value == 0 ? 0 : value == 1 ? 1 : -1; }

// Shows the value and darkens the button that has nowhere to go. With the view steps, 100 disables
// minus, 300 disables plus, and 200 leaves both enabled.
void OptionsScreen::SetStepper(int display, int minus, int plus, int32_t value, const int32_t* steps) {
    if (auto* t = static_cast<HG_UI::TextEdit*>(GetGadget(unsigned(display)))) t->SetText(std::to_string(value), true);
    front::SetEnabled(GetGadget(unsigned(minus)), value != steps[0]);
    front::SetEnabled(GetGadget(unsigned(plus)), value != steps[4]);
}

// Derives the radios from textures and ambience, so one button is lit in each group. The lit one
// is disabled, as choosing it again would change nothing.
void OptionsScreen::SetRadios() {
    auto radio = [&](int index, bool chosen) {
        HG_UI::Gadget* g = GetGadget(unsigned(index));
        if (!g) return;
        g->state = chosen ? 1 : 0;
        front::SetEnabled(g, !chosen);
    };
    radio(kTexturesHigh, textures);
    radio(kTexturesLow, !textures);
    radio(kAmbience0, ambience == 0);
    radio(kAmbience1, ambience == 1);
    radio(kAmbience2, ambience == 2);
}

void OptionsScreen::Open() {
    if (set_up) return;
    GameWindowClass::Open();
    countdown = 1.0f;
    choice = -1;
    // Declared outside the conditional because o may refer to it for the rest of Open.
    const AIOptionsC defaults;
    const AIOptionsC& o = g_options ? *g_options : defaults;
    viewRange = int32_t(o.view_range);
    textures = o.high_detail_textures != 0;
    trees = o.show_trees != 0;
    markAll = o.mark_all_soldiers != 0;
    markFallen = o.mark_fallen_soldiers != 0;
    music = o.music_on != 0;
    engines = o.sound_on != 0;
    ambience = AmbienceToScreen(o.ambient_sound);
    jumpMap = o.show_minimap != 0;
    ordersMenu = o.auto_orders_menu != 0;
    minHeight = o.camera_min_height;
    maxHeight = o.camera_max_height;

    SetPicture(0, "Options\\OptionScreen.bmp", 0);
    pictures[0]->dest = Rect{0, 0, 1024, 768};
    pictures[0]->dirty = 1;
    // One entry per gadget number, read only for the plain switches in the default case: 5 to 9
    // and 13 to 14. The other entries are fillers.
    const bool values[22] = {false, false, false, false, false, trees,   markAll, markFallen, music,    engines, false,
                             false, false, jumpMap, ordersMenu, false, false,   false,      false,    false,   false, false};
    for (int i = 0; i < 22; ++i) {
        const Rect& r = kOptionRects[i];
        switch (i) {
            case kViewRange:
            case kMinHeight:
            case kMaxHeight:
                // Created empty; SetStepper writes the number once the loop has made the display
                // and both its buttons.
                SetGadget(front::MakeText(r, ValueStyle(), "", false).Get(), i);
                break;
            case kViewMinus:
            case kMinMinus:
            case kMaxMinus:
                SetGadget(front::MakeButton(r, {{1, "Gizmos\\Minus_Down.bmp"}}, {kClick}).Get(), i);
                break;
            case kViewPlus:
            case kMinPlus:
            case kMaxPlus:
                SetGadget(front::MakeButton(r, {{1, "Gizmos\\Plus_Down.bmp"}}, {kClick}).Get(), i);
                break;
            case kExit:
                SetGadget(front::MakeButton(r,
                                            {{2, "Gizmos\\A_cable_1.bmp", HG_Util::Texture::kOneBitAlpha},
                                             {1, "Gizmos\\A_Cable_1.bmp", HG_Util::Texture::kOneBitAlpha}},
                                            {kClick, "highbeep.wav"})
                              .Get(),
                          i);
                break;
            case kTexturesHigh:
            case kTexturesLow:
            case kAmbience0:
            case kAmbience1:
            case kAmbience2: {
                // Radios: the screen sets their state.
                RefPtr<HG_UI::Switch> s = front::MakeSwitch(r, {{1, "Gizmos\\Editor_but_1.bmp"}}, {kClick});
                s->manual_state = 1;
                SetGadget(s.Get(), i);
                break;
            }
            default: {
                RefPtr<HG_UI::Switch> s = front::MakeSwitch(r, {{1, "Gizmos\\Editor_but_1.bmp"}}, {kClick});
                // Set here once. Later clicks flip only the bool copy in HandleInput, and this
                // screen does not write the switch's state again.
                s->state = values[i] ? 1 : 0;
                SetGadget(s.Get(), i);
                break;
            }
        }
    }
    // The steppers and radios are set after the loop because they find their gadgets by number,
    // and these do not exist earlier.
    SetStepper(kViewRange, kViewMinus, kViewPlus, viewRange, kViewSteps);
    SetStepper(kMinHeight, kMinMinus, kMinPlus, minHeight, kMinSteps);
    SetStepper(kMaxHeight, kMaxMinus, kMaxPlus, maxHeight, kMaxSteps);
    SetRadios();
    StartFade(false, 0.4f);
    set_up = 1;
}

bool OptionsScreen::HandleInput(float seconds) {
    if (IsFading() || choice >= 0) return false;
    const bool consumed = GameWindowClass::HandleInput(seconds);
    struct Stepper {
        int display, minus, plus;
        int32_t* value;
        const int32_t* steps;
    };
    const Stepper steppers[3] = {{kViewRange, kViewMinus, kViewPlus, &viewRange, kViewSteps},
                                 {kMinHeight, kMinMinus, kMinPlus, &minHeight, kMinSteps},
                                 {kMaxHeight, kMaxMinus, kMaxPlus, &maxHeight, kMaxSteps}};
    // Starts at 1 because gadget 0 is the view range's display, which has no click to handle.
    for (int i = 1; i <= kExit; ++i) {
        if (!front::Clicked(*this, unsigned(i))) continue;
        for (const Stepper& s : steppers) {
            if (i != s.minus && i != s.plus) continue;
            // A value off the steps stays as it is.
            const int at = StepIndex(*s.value, s.steps);
            // From 150 in the view steps, at is 1 and minus gives 100, whereupon SetStepper
            // disables minus. At index 0 the value stays.
            if (i == s.minus && at > 0) *s.value = s.steps[at - 1];
            // The test for 4 keeps at + 1 inside the five steps; the test for 0 is needed because
            // a value off the steps has index -1.
            if (i == s.plus && at >= 0 && at < 4) *s.value = s.steps[at + 1];
            SetStepper(s.display, s.minus, s.plus, *s.value, s.steps);
        }
        switch (i) {
            case kTexturesHigh: textures = true; break;
            case kTexturesLow: textures = false; break;
            case kAmbience0: ambience = 0; break;
            case kAmbience1: ambience = 1; break;
            case kAmbience2: ambience = 2; break;
            case kTrees: trees = !trees; break;
            case kMarkAll: markAll = !markAll; break;
            case kMarkFallen: markFallen = !markFallen; break;
            case kMusic: music = !music; break;
            case kEngines: engines = !engines; break;
            case kJumpMap: jumpMap = !jumpMap; break;
            case kOrdersMenu: ordersMenu = !ordersMenu; break;
            case kExit: choice = kExit; break;
            default: break;
        }
        SetRadios();
    }
    if (choice >= 0) {
        // Slightly longer than the 0.4 s fade, so the options are stored and the menu opened after
        // the screen has gone dark.
        countdown = 0.45f;
        StartFade(true, 0.4f);
    }
    return consumed;
}

void OptionsScreen::Store() {
    // Without an options object the edits are dropped; the screen was then showing defaults.
    if (!g_options) return;
    AIOptionsC& o = *g_options;
    o.view_range = float(std::clamp(viewRange, 0, 300));
    // Texture detail is applied and the trees are set up again only on a real change, and the new
    // level is stored before either call.
    if (textures != (o.high_detail_textures != 0)) {
        o.high_detail_textures = textures ? 1 : 0;
        apply_texture_detail();
        InitTrees();
    }
    o.show_trees = trees;
    o.mark_all_soldiers = markAll;
    o.mark_fallen_soldiers = markFallen;
    o.show_minimap = jumpMap;
    o.auto_orders_menu = ordersMenu;
    o.music_on = music;
    o.sound_on = engines;
    apply_tree_switch();
    o.camera_min_height = std::clamp(minHeight, 2, 25);
    o.camera_max_height = std::clamp(maxHeight, 100, 300);
    o.ambient_sound = AmbienceFromScreen(ambience);
    // Saved last, so that the file gets the fields set above.
    o.Save("options.sav");
}

void OptionsScreen::Update(float seconds) {
    GameWindowClass::Update(seconds);
    keep_music_playing();
    const bool playing = is_music_playing();
    // Compares the working copy with what is really playing, so the switch is heard before Store
    // runs, and music starts or stops only when the two differ.
    if (music && !playing) play_music("music0.wav");
    else if (!music && playing) stop_music();
    if (choice != kExit) return;
    countdown -= seconds;
    if (countdown > 0.0f) return;
    // Store comes before the switch to the menu, so the menu opens with the new options in place.
    Store();
    SwitchScreen(FrontScreen::MainMenu);
}

void OptionsScreen::Render() {
    GameWindowClass::Render();
    // Drawn after the gadgets, so that the fade covers them.
    if (IsFading()) DrawFade();
}
