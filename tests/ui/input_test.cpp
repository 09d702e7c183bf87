// The keyboard and mouse through the fake device: typed text, key and button
// states per tick, the clicks gadgets see, the global keys.
#include <gtest/gtest.h>

#include <functional>

#include "link_fakes.h"
#include "platform/input.h"
#include "ui/direct_input.h"
#include "ui/input_state.h"
#include "ui/interface_controller.h"
#include "ui/text_edit.h"
#include "ui_support.h"
#include "world/math_helpers.h"

namespace {

using namespace platform::key;
using uitest::InputRig;
using uitest::TestScreen;

// A screen that keeps what its input handling saw.
class Recorder : public TestScreen {
public:
    // Samples the keyboard after the base class has handled the input and while the tick's press
    // flags are still set. Text and presses are appended, not replaced, so a press reported again
    // in a later tick shows up as an extra entry.
    bool HandleInput(float s) override {
        TestScreen::HandleInput(s);
        const KeyboardStateClass* keys = g_input->Keyboard();
        typed += keys->GetTypedText().str();
        for (int code : watch)
            if (keys->WasKeyPressed(code)) pressed.push_back(code);
        return false;
    }
    // Update comes after the input handling in a tick. A flag still set here would mean that
    // presses leak past the handling, so one sighting in any tick is remembered.
    void Update(float s) override {
        TestScreen::Update(s);
        if (g_input->Keyboard()->AnyKeyPressed()) pressed_during_update = true;
    }
    std::string typed;
    // Key codes to look for; with the list empty only the typed text is recorded.
    std::vector<int> watch;
    std::vector<int> pressed;
    bool pressed_during_update = false;
};

struct TypingCase {
    const char* name;
    // Runs before the first tick of the case, so all its key events reach the keyboard in that one
    // tick.
    std::function<void(FakeInputDevice&)> feed;
    const char* typed;
};

// The keypad case gives "10" from two different keys: 0x4F with shift down types 1, and 0x52 after
// the shift is released types 0.
TEST(Input, TypedTextComesThroughTheCharacterTables) {
    const TypingCase cases[] = {
        {"shift 3 types a hash", [](FakeInputDevice& d) { d.KeyDown(kLeftShift); d.Tap(0x04); d.KeyUp(kLeftShift); }, "#"},
        {"keypad digits ignore shift", [](FakeInputDevice& d) { d.KeyDown(kRightShift); d.Tap(0x4F); d.KeyUp(kRightShift); d.Tap(0x52); }, "10"},
        {"letters and capitals", [](FakeInputDevice& d) { d.Type("Hello, World!"); }, "Hello, World!"},
        {"arrows, home, end and delete type nothing", [](FakeInputDevice& d) { for (uint8_t k : {kLeft, kRight, kHome, kEnd, kDelete, kF1}) d.Tap(k); }, ""},
        {"F2 types a bell, Return a newline", [](FakeInputDevice& d) { d.Tap(kF2); d.Tap(kReturn); }, "\a\n"},
        {"backspace is character 8", [](FakeInputDevice& d) { d.Tap(kBackspace); }, "\b"},
        {"a release types nothing", [](FakeInputDevice& d) { d.KeyDown(0x1E); }, "a"},
    };
    for (const TypingCase& c : cases) {
        SCOPED_TRACE(c.name);
        InputRig rig;
        Recorder screen;
        g_interface_controller->Push(&screen, 0);
        c.feed(rig.device);
        rig.Tick();
        EXPECT_EQ(screen.typed, c.typed);
        // The last case leaves key 0x1E down, so its release arrives here, in the second tick.
        // Since typed accumulates, a character produced by the release, or the first tick's text
        // delivered twice, would lengthen the string.
        rig.device.KeyUp(0x1E);
        rig.Tick();
        EXPECT_EQ(screen.typed, c.typed);  // nothing more next tick
        // The controller was handed the address of a local screen, so it is popped before the
        // screen goes out of scope.
        g_interface_controller->Pop();
    }
}

TEST(Input, KeyFlagsLastOneTickAndAreGoneBeforeTheScreensUpdate) {
    InputRig rig;
    Recorder screen;
    screen.watch = {kEscape};
    g_interface_controller->Push(&screen, 0);
    rig.device.Tap(kEscape);  // pressed and released within the tick
    rig.Tick();
    // The press is seen although the key is already up when the tick ends, so it must come from
    // the buffered events and not from the key's final state.
    EXPECT_EQ(screen.pressed, std::vector<int>{kEscape});
    EXPECT_FALSE(g_input->Keyboard()->IsKeyDown(kEscape));
    EXPECT_FALSE(screen.pressed_during_update);
    rig.device.KeyDown(kEscape);
    rig.Tick();
    rig.Tick();  // held: pressed once only
    // One entry is from the tap and one from the first tick of the hold. A press repeated in the
    // second held tick would add a third.
    EXPECT_EQ(screen.pressed, (std::vector<int>{kEscape, kEscape}));
    EXPECT_TRUE(g_input->Keyboard()->IsKeyDown(kEscape));
    // The high bit of a key's state byte marks it as down.
    EXPECT_TRUE(g_direct_input->keyboard_state[kEscape] & 0x80);
    g_interface_controller->Pop();
}

// Mouse sequences per tick and what a button gadget made of them.
struct MouseCase {
    const char* name;
    // One function per tick: its events are fed, then the rig ticks once. What shares a function
    // therefore shares a tick.
    std::vector<std::function<void(FakeInputDevice&)>> ticks;
    bool clicked;      // the gadget was clicked in some tick
    int buffered_presses;  // left presses the device counted in the last tick
};

// The point (20, 20) lies on the button and (200, 20) beside it. A click needs both the left press
// and the release on the button, even when both arrive in one tick. In the third case the second
// tick carries a release that completes the click and a new press, hence clicked with one press
// counted.
TEST(Input, EveryBufferedPressAndReleaseReachesTheGadgets) {
    const MouseCase cases[] = {
        {"press and release in separate ticks",
         {[](FakeInputDevice& d) { d.MoveTo(20, 20); d.ButtonDown(0); }, [](FakeInputDevice& d) { d.ButtonUp(0); }},
         true, 0},
        {"press and release within one tick",
         {[](FakeInputDevice& d) { d.MoveTo(20, 20); d.Click(0); }},
         true, 1},
        {"release and the next press within one tick",
         {[](FakeInputDevice& d) { d.MoveTo(20, 20); d.ButtonDown(0); },
          [](FakeInputDevice& d) { d.ButtonUp(0); d.ButtonDown(0); }},
         true, 1},
        {"a quick click outside the gadget",
         {[](FakeInputDevice& d) { d.MoveTo(200, 20); d.Click(0); }},
         false, 1},
        {"a quick right click",
         {[](FakeInputDevice& d) { d.MoveTo(20, 20); d.Click(1); }},
         false, 0},
        {"release outside the gadget",
         {[](FakeInputDevice& d) { d.MoveTo(20, 20); d.ButtonDown(0); },
          [](FakeInputDevice& d) { d.MoveTo(200, 20); d.ButtonUp(0); }},
         false, 0},
        {"press outside, release inside",
         {[](FakeInputDevice& d) { d.MoveTo(200, 20); d.ButtonDown(0); },
          [](FakeInputDevice& d) { d.MoveTo(20, 20); d.ButtonUp(0); }},
         false, 0},
        {"right button",
         {[](FakeInputDevice& d) { d.MoveTo(20, 20); d.ButtonDown(1); }, [](FakeInputDevice& d) { d.ButtonUp(1); }},
         false, 0},
        {"two clicks within one tick",
         {[](FakeInputDevice& d) { d.MoveTo(20, 20); d.Click(0); d.Click(0); }},
         true, 2},
    };
    for (const MouseCase& c : cases) {
        SCOPED_TRACE(c.name);
        InputRig rig;
        TestScreen screen;
        RefPtr<HG_UI::Button> button = new HG_UI::Button;
        const HG_Util::Rect r{10, 10, 50, 30};
        button->SetRect(&r);
        screen.SetGadget(button.Get(), 0);
        g_interface_controller->Push(&screen, 0);
        // Gathered over the ticks, because the click may fall in an earlier tick than the last.
        bool clicked = false;
        for (const auto& feed : c.ticks) {
            feed(rig.device);
            rig.Tick();
            clicked = clicked || button->left_clicked;
        }
        EXPECT_EQ(clicked, c.clicked);
        // Read after the loop, so it covers the last tick alone: a press in tick one and a release
        // in tick two leave 0. Right button presses are not in this count.
        EXPECT_EQ(g_direct_input->CountButtonPresses(0), c.buffered_presses);
        g_interface_controller->Pop();
    }
}

TEST(Input, MouseStateAndVelocity) {
    InputRig rig;
    rig.device.MoveTo(100, 100);
    rig.Tick();
    rig.device.MoveTo(86, 121);
    rig.device.ButtonDown(1);
    rig.Tick();
    // The move is -14 across and +21 down. The velocity is the old position minus the new one,
    // divided by 7: 14 / 7 = 2 and -21 / 7 = -3, so its sign is opposite to the movement.
    EXPECT_FLOAT_EQ(g_direct_input->mouse_velocity_x, 2.0f);
    EXPECT_FLOAT_EQ(g_direct_input->mouse_velocity_y, -3.0f);
    EXPECT_TRUE(g_direct_input->IsMouseButtonDown(1));
    EXPECT_TRUE(g_input->Mouse()->IsButtonDown(1));
    EXPECT_FALSE(g_input->Mouse()->WasButtonPressed(1));  // cleared before the screens update
    int x, y;
    g_direct_input->GetMousePosition(&x, &y);
    EXPECT_EQ(x, 86);
    EXPECT_EQ(y, 121);
}

TEST(Input, TheCursorIsConfinedWhileTheRightButtonDragsInTheBattle) {
    InputRig rig;
    FakeInputLink link;
    SetInputLink(&link);
    rig.device.ButtonDown(1);
    rig.Tick();
    rig.Tick();
    EXPECT_FALSE(rig.device.CursorClipped());  // not in the battle or the map screen
    // The button has been down since before this change; confinement needs no new press, just the
    // button held while the link reports a drag screen.
    link.drag_screen_open = true;
    rig.Tick();
    ASSERT_TRUE(rig.device.CursorClipped());
    EXPECT_EQ(rig.device.ClipRect().left, 4);
    EXPECT_EQ(rig.device.ClipRect().bottom, 764);
    rig.device.ButtonUp(1);
    rig.Tick();  // the release is read this tick; the cursor is freed the next
    rig.Tick();
    EXPECT_FALSE(rig.device.CursorClipped());
    // The link is a local object, so the global pointer to it is dropped before it dies.
    SetInputLink(nullptr);
}

TEST(Input, TheTypedLineStopsAt1022CharactersAndBackspaces) {
    InputRig rig;
    // The address of a plain int is enough to take the focus; no real text field is involved.
    const int field = 0;
    g_direct_input->FocusTextField(&field);
    for (int i = 0; i < 100; ++i) {
        rig.device.Type("abcdefghij");
        rig.Tick();
    }
    EXPECT_EQ(std::string(g_direct_input->TypedLine()).size(), 1000u);
    for (int i = 0; i < 30; ++i) {
        rig.device.Type("0123456789");
        rig.device.Tap(kF2);  // the bell does not go into the line
        rig.Tick();
    }
    // 300 more characters are offered to a line of 1000. Two rounds bring it to 1020, the third
    // fits two more, and the rest are dropped.
    EXPECT_EQ(std::string(g_direct_input->TypedLine()).size(), 1022u);
    rig.device.Tap(kBackspace);
    rig.Tick();
    EXPECT_EQ(std::string(g_direct_input->TypedLine()).size(), 1021u);
}

// Camera keys, order keys and the chat are not one long text: only the field
// with the focus gathers the line, it starts afresh when the field closes,
// and the log never repeats what was typed.
TEST(Input, OnlyTheFocusedFieldGathersTheTypedLineAndTheLogKeepsItsText) {
    InputRig rig;
    TestScreen screen;
    RefPtr<HG_UI::TextEdit> field = new HG_UI::TextEdit;
    field->SetMaxLength(40);
    screen.SetGadget(field.Get(), 0);
    g_interface_controller->Push(&screen, 0);
    // Returns the whole gathered line after the tick, not just the new text, which is why a
    // backspace after "hunter2" yields "hunter".
    auto typed = [&](const char* text) {
        rig.device.Type(text);
        rig.Tick();
        return std::string(g_direct_input->TypedLine());
    };
    EXPECT_EQ(typed("]][[rtgrtg"), "") << "no field has the focus";
    screen.SelectGadget(field.Get());
    EXPECT_EQ(typed("hunter2"), "hunter2");
    EXPECT_EQ(field->GetText().str(), "hunter2");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(typed("\b"), "hunter");
    const std::string log = ::testing::internal::GetCapturedStderr();
    // "hunt" begins the line both before and after the backspace, so printing either one would be
    // caught.
    EXPECT_EQ(log.find("hunt"), std::string::npos) << log;
    screen.SelectGadget(nullptr);
    EXPECT_EQ(std::string(g_direct_input->TypedLine()), "") << "cleared when the field closes";
    EXPECT_EQ(typed("zxcv"), "");
    EXPECT_EQ(field->GetText().str(), "hunter") << "a field without the focus takes no keys";
    screen.SelectGadget(field.Get());
    // The line holds just "ab", although the field still had "hunter" when it was selected again:
    // the gathered line and the field's text are separate.
    EXPECT_EQ(typed("ab"), "ab");
    g_interface_controller->Pop();  // the field's screen closes with the field selected
    EXPECT_EQ(typed("cd"), "");
    // The RefPtr keeps the field alive after its screen is popped, so its selection can still be
    // read.
    EXPECT_FALSE(field->selected);
}

TEST(Input, BrightnessKeysAndTheBattleKeys) {
    InputRig rig;
    struct : GammaLink {
        bool ApplyGammaRamp(const GammaRamp&) override { return true; }
    } gamma;
    SetGammaLink(&gamma);
    SetGammaBrightness(0.5f);
    rig.device.KeyDown(kEquals);
    for (int i = 0; i < 20; ++i) rig.Tick(0.1f);
    // 20 ticks of 0.1 s are 2 s, and the rise is 0.26, or 0.13 per second.
    EXPECT_NEAR(GetGammaBrightness(), 0.76f, 1e-4f);
    rig.device.KeyUp(kEquals);
    rig.device.KeyDown(kNumpadMinus);
    for (int i = 0; i < 100; ++i) rig.Tick(0.1f);
    // At that rate 10 s would take off 1.3, more than the 0.76 there is, so the value stops at 0.
    EXPECT_EQ(GetGammaBrightness(), 0.0f);
    rig.device.KeyUp(kNumpadMinus);
    SetGammaBrightness(0.5f);

    float tree_distance = 5625.0f;
    FakeInputLink link;
    link.tree_distance_squared = &tree_distance;
    SetInputLink(&link);
    rig.device.Tap(kComma);
    rig.Tick();
    EXPECT_EQ(tree_distance, 5625.0f);  // only in the battle
    ScreenType = kScreenTypeBattle;
    rig.device.KeyDown(kComma);
    rig.Tick();
    rig.Tick();  // held: acts once
    // The key switches between 5625 (75 squared) and 225 (15 squared). Acting in both held ticks
    // would have put it back to 5625, so 225 shows a single action.
    EXPECT_EQ(tree_distance, 225.0f);
    rig.device.KeyUp(kComma);
    // The release needs a tick of its own before the key goes down again, so that the next press
    // counts as new.
    rig.Tick();
    rig.device.KeyDown(kComma);
    rig.Tick();
    EXPECT_EQ(tree_distance, 5625.0f);

    rig.device.KeyDown(kSpace);
    rig.Tick();
    EXPECT_EQ(g_markers_key_held, 1);
    rig.device.KeyUp(kSpace);
    rig.Tick();
    EXPECT_EQ(g_markers_key_held, 0);
    // While chatting, Space must not raise the markers flag, even on the battle screen.
    link.chatting = true;
    rig.device.KeyDown(kSpace);
    rig.Tick();
    EXPECT_EQ(g_markers_key_held, 0);
    // The screen type and both links are globals that outlive this test; the links point at its
    // locals.
    ScreenType = 0;
    SetInputLink(nullptr);
    SetGammaLink(nullptr);
}

TEST(Input, NothingIsReadWithoutTheFocus) {
    InputRig rig;
    Recorder screen;
    g_interface_controller->Push(&screen, 0);
    rig.device.SetFocus(false);
    rig.device.KeyDown(0x1E);
    rig.Tick();
    EXPECT_EQ(screen.typed, "");
    EXPECT_EQ(g_direct_input->keyboard_state[0x1E], 0);
    rig.device.SetFocus(true);
    rig.Tick();
    EXPECT_EQ(screen.typed, "");  // what came without the focus is dropped
    // The key is still held when the focus returns, so its state shows it as down even though its
    // buffered press typed nothing.
    EXPECT_TRUE(g_direct_input->keyboard_state[0x1E] & 0x80);
    g_interface_controller->Pop();
}

TEST(Input, ScancodesMapToTheGameKeyCodes) {
    // A few fixed points of the table (SDL scancodes are USB usages).
    EXPECT_EQ(platform::KeyCodeFromScancode(4), 0x1E);    // A
    EXPECT_EQ(platform::KeyCodeFromScancode(41), kEscape);
    EXPECT_EQ(platform::KeyCodeFromScancode(74), kHome);
    EXPECT_EQ(platform::KeyCodeFromScancode(88), kNumpadEnter);
    EXPECT_EQ(platform::KeyCodeFromScancode(82), kUp);
    // Scancodes below or beyond the table give 0.
    EXPECT_EQ(platform::KeyCodeFromScancode(-1), 0);
    EXPECT_EQ(platform::KeyCodeFromScancode(100000), 0);
}

}  // namespace
