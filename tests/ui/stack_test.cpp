// The screen stack and the screen base: which screens get input, updates and
// drawing, the update walk while screens change, selection, the fade.
#include <gtest/gtest.h>

#include "ui/input_state.h"
#include "ui/interface_controller.h"
#include "ui/mouse_cursor.h"
#include "ui_support.h"

namespace {

using uitest::InputRig;
using uitest::TestScreen;

TEST(Stack, InputGoesToTheTopAndTheWalksStopAtTheFirstOpaqueScreen) {
    InputRig rig;
    std::vector<std::string> log;
    TestScreen a(GameWindowClass::kFlagOpaque), b(0x11), bottom(GameWindowClass::kFlagOpaque);
    a.name = "A", b.name = "B", bottom.name = "bottom";
    for (TestScreen* s : {&bottom, &a, &b}) {
        s->log = &log;
        g_interface_controller->Push(s, 0);
    }
    log.clear();
    rig.Tick();
    g_interface_controller->Render();
    EXPECT_EQ(log, (std::vector<std::string>{"B input", "B update", "A update", "A render", "B render"}));

    // No opaque screen: every screen, updated top first and drawn bottom first.
    InterfaceControllerClass* main_stack = g_interface_controller;
    TestScreen c(0), d(0);
    c.name = "C", d.name = "D";
    InterfaceControllerClass stack;  // a second stack for this part
    c.log = d.log = &log;
    stack.Push(&c, 0);
    stack.Push(&d, 0);
    log.clear();
    stack.Update(0.067f);
    stack.Render();
    EXPECT_EQ(log, (std::vector<std::string>{"D update", "C update", "C render", "D render"}));
    InterfaceControllerClass empty;
    EXPECT_FALSE(empty.HandleInput(0.1f));
    while (stack.Pop()) {
    }
    g_interface_controller = main_stack;  // the second stack took the pointer
    while (g_interface_controller->Pop()) {
    }
}

TEST(Stack, PopClosesUnlessKeptLoadedAndPushOpensOnlyWhatIsClosed) {
    InterfaceControllerClass stack;
    TestScreen plain, kept(0, true);
    EXPECT_EQ(stack.Pop(), nullptr);
    stack.Push(&plain, 0);
    stack.Push(&kept, 0);
    RefPtr<HG_UI::Switch> sw = new HG_UI::Switch;
    kept.SetGadget(sw.Get(), 3);
    kept.SelectGadget(sw.Get());
    EXPECT_EQ(stack.Pop(), &kept);
    EXPECT_EQ(kept.closes, 0);
    EXPECT_EQ(stack.Push(&kept, 0), true);
    EXPECT_EQ(kept.opens, 1);  // only activated again
    EXPECT_EQ(kept.GetGadget(3), sw.Get());
    EXPECT_EQ(kept.selected_gadget.Get(), sw.Get());
    stack.Pop();
    stack.Pop();
    EXPECT_EQ(plain.closes, 1);
    stack.Push(&plain, 0);
    EXPECT_EQ(plain.opens, 2);
    EXPECT_FALSE(stack.Push(&plain, 0));  // already on the stack
    stack.Pop();
    EXPECT_EQ(stack.Top(), nullptr);
}

TEST(Stack, AnUpdateThatChangesTheStackEndsOrRedirectsTheWalk) {
    InterfaceControllerClass stack;
    TestScreen bottom, middle, popup, next;
    stack.Push(&bottom, 0);
    stack.Push(&middle, 0);
    stack.Push(&popup, 0);
    // The pop-up pops every screen: the walk ends there, nothing freed is read.
    popup.on_update = [&] {
        while (stack.Pop()) {
        }
    };
    stack.Update(0.067f);
    EXPECT_EQ(popup.updates, 1);
    EXPECT_EQ(middle.updates, 0);
    EXPECT_EQ(bottom.updates, 0);

    // The top screen replaces itself: the walk goes on below it, and the new
    // screen waits for the next tick.
    stack.Push(&bottom, 0);
    stack.Push(&middle, 0);
    middle.on_update = [&] {
        stack.Pop();
        stack.Push(&next, 0);
    };
    stack.Update(0.067f);
    EXPECT_EQ(middle.updates, 1);
    EXPECT_EQ(bottom.updates, 1);
    EXPECT_EQ(next.updates, 0);
    stack.Update(0.067f);
    EXPECT_EQ(next.updates, 1);

    // A screen that pops the screen below it ends the walk.
    next.on_update = [&] {
        GameWindowClass* top = stack.Pop();
        stack.Pop();
        stack.Push(top, 0);
    };
    stack.Update(0.067f);
    EXPECT_EQ(bottom.updates, 2);  // not updated after it left the stack
    while (stack.Pop()) {
    }
}

// Left-click on a rectangle: press in one tick, release in the next.
void ClickAt(InputRig& rig, int x, int y) {
    rig.device.MoveTo(x, y);
    rig.device.ButtonDown(0);
    rig.Tick();
    rig.device.ButtonUp(0);
    rig.Tick();
}

TEST(Screen, ClicksSelectTheTopmostGadgetAndTypedTextGoesToTheSelected) {
    InputRig rig;
    TestScreen screen;
    struct Field : HG_UI::Gadget {
        void OnTextInput(const HG_Util::String& t) override { text += t.str(); }
        std::string text;
    };
    RefPtr<Field> low = new Field, high = new Field;
    const HG_Util::Rect r{10, 10, 100, 40};
    low->SetRect(&r);
    high->SetRect(&r);
    screen.SetGadget(low.Get(), 1);
    screen.SetGadget(high.Get(), 4);
    EXPECT_EQ(screen.GetGadget(0), nullptr);
    EXPECT_EQ(screen.GetGadget(3), nullptr);
    EXPECT_EQ(screen.GetGadget(9), nullptr);
    g_interface_controller->Push(&screen, 0);

    rig.device.Type("x");
    rig.Tick();
    EXPECT_EQ(high->text, "");  // nothing selected yet
    ClickAt(rig, 100, 40);      // the bottom-right corner counts as inside
    EXPECT_EQ(screen.selected_gadget.Get(), high.Get());
    EXPECT_TRUE(high->selected);
    rig.device.Type("ok");
    rig.Tick();
    rig.Tick();
    EXPECT_EQ(high->text, "ok");
    EXPECT_EQ(low->text, "");
    // A right click selects nothing; a click on empty space keeps the selection.
    rig.device.ButtonDown(1);
    rig.Tick();
    rig.device.ButtonUp(1);
    rig.Tick();
    ClickAt(rig, 500, 500);
    EXPECT_EQ(screen.selected_gadget.Get(), high.Get());
    screen.SelectGadget(nullptr);
    EXPECT_FALSE(high->selected);
    g_interface_controller->Pop();
}

// Pushes a see-through pop-up in the tick its switch is clicked.
struct PopUpOpener : TestScreen {
    GameWindowClass* popup = nullptr;
    int state_seen = -1;
    bool HandleInput(float s) override {
        TestScreen::HandleInput(s);
        if (GetGadget(0)->left_clicked) {
            state_seen = GetGadget(0)->state;
            g_interface_controller->Push(popup, 0);
        }
        return false;
    }
};

TEST(Screen, ASwitchUnderAPopUpFlipsOnceForItsClick) {
    InputRig rig;
    TestScreen popup(0x11);
    PopUpOpener screen;
    screen.window_flags = GameWindowClass::kFlagOpaque;
    screen.popup = &popup;
    RefPtr<HG_UI::Switch> sw = new HG_UI::Switch;
    const HG_Util::Rect r{10, 10, 40, 40};
    sw->SetRect(&r);
    screen.SetGadget(sw.Get(), 0);
    g_interface_controller->Push(&screen, 0);
    rig.Tick();
    ClickAt(rig, 20, 20);
    EXPECT_EQ(screen.state_seen, 0);  // the input saw the old state
    EXPECT_EQ(g_interface_controller->Top(), &popup);
    EXPECT_EQ(sw->state, 1);
    for (int i = 0; i < 5; ++i) rig.Tick();
    EXPECT_EQ(sw->state, 1);  // not flipped again on every covered tick
    EXPECT_EQ(screen.updates, 8);
    g_interface_controller->Pop();
    g_interface_controller->Pop();
}

TEST(Screen, FadesRunTheirLengthAndHideTheCursorUntilAFadeInEnds) {
    uitest::HeadlessKit kit;
    MouseCursorClass cursor;
    g_mouse_cursor = &cursor;
    TestScreen screen(GameWindowClass::kFlagOpaque | GameWindowClass::kFlagCursor);
    screen.Open();
    EXPECT_EQ(cursor.hidden, 0);
    screen.Activate();
    screen.StartFade(true, 0.4f);
    EXPECT_EQ(cursor.hidden, 1);
    screen.Update(0.1f);  // the first update after activation leaves the fade alone
    EXPECT_EQ(screen.fade_level, 0.0f);
    for (int i = 0; i < 4; ++i) screen.Update(0.1f);
    EXPECT_NEAR(screen.fade_level, 1.0f, 1e-6f);
    screen.Update(0.1f);
    EXPECT_FALSE(screen.fade_running);
    EXPECT_EQ(screen.fade_level, 1.0f);
    EXPECT_TRUE(screen.IsFading());  // faded out: it stays covered
    EXPECT_EQ(cursor.hidden, 1);
    screen.StartFade(false, 0.2f);
    for (int i = 0; i < 3; ++i) screen.Update(0.1f);
    EXPECT_EQ(screen.fade_level, 0.0f);
    EXPECT_FALSE(screen.IsFading());
    EXPECT_EQ(cursor.hidden, 0);

    // A fade of no length ends at once at its end level, without a division by zero.
    screen.StartFade(true, 0.0f);
    screen.Update(0.067f);
    EXPECT_EQ(screen.fade_level, 1.0f);
    screen.StartFade(false, 0.0f);
    screen.Update(0.067f);
    EXPECT_EQ(screen.fade_level, 0.0f);
    EXPECT_EQ(cursor.hidden, 0);

    TestScreen plain(GameWindowClass::kFlagOpaque);
    plain.Open();
    EXPECT_EQ(cursor.hidden, 1);  // a screen without the flag hides it
    g_mouse_cursor = nullptr;
}

TEST(Screen, BackgroundAndGadgetSlots) {
    TestScreen screen;
    screen.SetBackground(3);
    screen.SetBackground(16);
    screen.SetBackground(-1);
    EXPECT_EQ(screen.background, 3);
    RefPtr<HG_UI::Gadget> g = new HG_UI::Gadget;
    screen.SetGadget(g.Get(), 5);
    EXPECT_EQ(screen.gadgets.size(), 6u);
    for (unsigned i = 0; i < 5; ++i) EXPECT_EQ(screen.GetGadget(i), nullptr);
    EXPECT_EQ(screen.AddGadget(nullptr), nullptr);
    EXPECT_EQ(screen.gadgets.size(), 6u);
    EXPECT_EQ(g->GetRefCount(), 2);
    screen.Close();
    EXPECT_EQ(g->GetRefCount(), 1);
    EXPECT_EQ(screen.background, 3);  // kept by the close
}

}  // namespace
