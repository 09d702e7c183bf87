// Taps and clicks that fall between two polls, at ticks of 50, 67 and
// 100 ms: a key pressed and released within one tick is seen as having
// gone down until the next poll, also by the updates after the tick's
// input; the comma's tree switch and the chat key's tick take such taps;
// a button enabled or placed under a resting pointer is hovered at once
// and takes an instant click or a short hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link_fakes.h"
#include "platform/input.h"
#include "ui/direct_input.h"
#include "ui/input_state.h"
#include "ui/interface_controller.h"
#include "ui_support.h"

namespace {

using namespace platform::key;
using uitest::InputRig;
using uitest::TestScreen;

constexpr float kTicks[] = {0.05f, 0.067f, 0.1f};

// A screen that notes, in its update, whether Escape went down this tick.
class SkipWatcher : public TestScreen {
public:
    void Update(float s) override {
        TestScreen::Update(s);
        seen.push_back(g_direct_input->KeyWentDown(kEscape));
    }
    std::vector<bool> seen;
};

TEST(KeyTaps, ATapBetweenTwoPollsIsSeenUntilTheNextPoll) {
    for (float tick : kTicks) {
        SCOPED_TRACE(tick);
        InputRig rig;
        SkipWatcher screen;
        g_interface_controller->Push(&screen, 0);
        rig.device.Tap(kEscape);
        rig.Tick(tick);
        EXPECT_EQ(g_direct_input->keyboard_state[kEscape], 0) << "up again at the poll";
        EXPECT_EQ(g_direct_input->CountKeyPresses(kEscape), 1);
        rig.Tick(tick);
        EXPECT_EQ(g_direct_input->CountKeyPresses(kEscape), 0);
        // Held across three ticks: down in each, pressed in the first only.
        rig.device.KeyDown(kEscape);
        std::vector<int> presses;
        for (int i = 0; i < 3; ++i) {
            rig.Tick(tick);
            presses.push_back(g_direct_input->CountKeyPresses(kEscape));
        }
        rig.device.KeyUp(kEscape);
        rig.Tick(tick);
        EXPECT_EQ(presses, (std::vector<int>{1, 0, 0}));
        EXPECT_EQ(screen.seen, (std::vector<bool>{true, false, true, true, true, false}));
        g_interface_controller->Pop();
    }
}

// The comma switches the trees' distance once for each press: a tap
// between two polls switches it, a key held over several ticks once.
TEST(KeyTaps, EveryCommaPressSwitchesTheTreesOnce) {
    for (float tick : kTicks) {
        SCOPED_TRACE(tick);
        InputRig rig;
        float distance = 5625.0f;
        FakeInputLink link;
        link.tree_distance_squared = &distance;
        SetInputLink(&link);
        ScreenType = kScreenTypeBattle;
        rig.device.Tap(kComma);
        rig.Tick(tick);
        EXPECT_EQ(distance, 225.0f) << "a tap";
        rig.device.KeyDown(kComma);
        for (int i = 0; i < 4; ++i) rig.Tick(tick);
        EXPECT_EQ(distance, 5625.0f) << "held";
        rig.device.KeyUp(kComma);
        rig.device.KeyDown(kComma);  // let go and pressed again between two polls
        rig.Tick(tick);
        EXPECT_EQ(distance, 225.0f) << "pressed again";
        rig.device.KeyUp(kComma);
        rig.device.Tap(kComma);
        rig.device.Tap(kComma);
        rig.Tick(tick);
        EXPECT_EQ(distance, 225.0f) << "two taps in one tick";
        // The chat key's tick: what came with it is typed, not switched.
        rig.device.Tap(kReturn);
        rig.device.Tap(kComma);
        rig.Tick(tick);
        EXPECT_EQ(distance, 225.0f) << "typed with the chat key";
        ScreenType = 0;
        SetInputLink(nullptr);
    }
}

// A button that turns enabled, or is placed, under a pointer that does not
// move is hovered on the next tick, and an instant click or a 0.2 s hold
// on it counts.
TEST(KeyTaps, AButtonThatAppearsUnderARestingPointerTakesItsFirstClick) {
    enum Appears { kEnabled, kPlaced };
    for (float tick : kTicks) {
        for (Appears appears : {kEnabled, kPlaced}) {
            for (bool hold : {false, true}) {
                SCOPED_TRACE(std::to_string(tick) + " s, appears " + std::to_string(int(appears)) +
                             (hold ? ", held 0.2 s" : ", instant"));
                InputRig rig;
                TestScreen screen;
                RefPtr<HG_UI::Button> button = new HG_UI::Button;
                const HG_Util::Rect there{10, 10, 50, 30}, elsewhere{300, 300, 340, 320};
                button->SetRect(appears == kPlaced ? &elsewhere : &there);
                if (appears != kPlaced) button->enabled = 0;  // the host's START before a client connects
                screen.SetGadget(button.Get(), 0);
                rig.device.MoveTo(20, 20);
                g_interface_controller->Push(&screen, 0);
                for (int i = 0; i < 3; ++i) rig.Tick(tick);
                if (appears == kPlaced) button->SetRect(&there);
                else button->enabled = 1;
                rig.Tick(tick);
                EXPECT_TRUE(button->hovered);
                bool clicked = false;
                if (hold) {
                    rig.device.ButtonDown(0);
                    for (float held = 0.0f; held < 0.2f; held += tick) {
                        rig.Tick(tick);
                        clicked = clicked || button->left_clicked;
                    }
                    rig.device.ButtonUp(0);
                } else {
                    rig.device.Click(0);
                }
                rig.Tick(tick);
                clicked = clicked || button->left_clicked;
                EXPECT_TRUE(clicked);
                g_interface_controller->Pop();
            }
        }
    }
}

}  // namespace
