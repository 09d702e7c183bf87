// The window's SDL events arrive as the Windows messages the game expects.
// Needs a display (the suite runs under Xvfb).
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "platform/window.h"
#include "util/test_support.h"

namespace {

using platform::WindowEvent;

// Pushes synthetic SDL events into SDL's queue and checks the WindowEvents that the window's
// PollEvent makes of them. Each test gets a fresh window whose start-up events are drained first,
// so the indexes a test checks count from its own first push. A test pushes its whole sequence,
// then empties the queue once with Take, so order and state carried between events are both
// tested.
class WindowEvents : public ::testing::Test {
protected:
    void SetUp() override {
        std::string err;
        if (!platform::InitVideo(&err)) HG_CANNOT_START("no display: " + err);
        // A fatal failure here returns before Drain and gtest skips the test body, but TearDown
        // still runs.
        ASSERT_TRUE(window_.Create("Hedgerow test", 64, 48, &err)) << err;
        Drain();
    }
    void TearDown() override {
        window_.Destroy();
        platform::QuitVideo();
    }
    // Pumping first brings the events the display has already delivered into the queue, so the
    // loop discards them too.
    void Drain() {
        SDL_PumpEvents();
        WindowEvent e;
        while (window_.PollEvent(e)) {
        }
    }
    void PushWindowEvent(Uint8 kind) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = kind;
        // SDL window events name their window by id, so the pushed event carries this window's
        // own.
        e.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window_.NativeHandle()));
        SDL_PushEvent(&e);
    }
    std::vector<WindowEvent> Take() {
        std::vector<WindowEvent> out;
        WindowEvent e;
        while (window_.PollEvent(e)) out.push_back(e);
        return out;
    }
    platform::Window window_;
};

TEST_F(WindowEvents, FocusChangesArriveAsActivateAppAndActivateInWindowsOrder) {
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);  // repeated: nothing new to tell
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    auto ev = Take();
    // Three pushes give five events: two for the gain, one Other for the repeat, two for the loss.
    // The loss reverses the gain's order, with ActivateApp last.
    ASSERT_EQ(ev.size(), 5u);
    EXPECT_EQ(ev[0].type, WindowEvent::ActivateApp);
    EXPECT_TRUE(ev[0].active);
    EXPECT_EQ(ev[1].type, WindowEvent::Activate);
    EXPECT_TRUE(ev[1].active);
    EXPECT_FALSE(ev[1].minimised);
    EXPECT_EQ(ev[2].type, WindowEvent::Other);
    EXPECT_EQ(ev[3].type, WindowEvent::Activate);
    EXPECT_FALSE(ev[3].active);
    EXPECT_EQ(ev[4].type, WindowEvent::ActivateApp);
    EXPECT_FALSE(ev[4].active);
}

TEST_F(WindowEvents, MinimiseAndRestore) {
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);  // a maximised window returning: not a restore from minimised
    auto ev = Take();
    ASSERT_EQ(ev.size(), 5u);
    // Indexes 0 and 1 are the focus gain's pair. Minimising adds a single Activate and no
    // ActivateApp.
    EXPECT_EQ(ev[2].type, WindowEvent::Activate);
    EXPECT_FALSE(ev[2].active);
    EXPECT_TRUE(ev[2].minimised);
    EXPECT_EQ(ev[3].type, WindowEvent::Activate);
    EXPECT_TRUE(ev[3].active);  // still has the focus
    EXPECT_FALSE(ev[3].minimised);
    EXPECT_EQ(ev[4].type, WindowEvent::Other);
}

TEST_F(WindowEvents, CloseAndQuit) {
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
    auto ev = Take();
    // Only the first and last events are checked, so extra ones between them do no harm.
    ASSERT_GE(ev.size(), 2u);
    EXPECT_EQ(ev[0].type, WindowEvent::CloseRequest);
    EXPECT_EQ(ev.back().type, WindowEvent::Quit);
    EXPECT_EQ(ev.back().quit_code, 0);
}

TEST_F(WindowEvents, WheelInWin32UnitsWithTheMiddleButton) {
    auto wheel = [](float notches) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        // The cast cuts 0.5 to 0, so the half notch survives only in preciseY.
        e.wheel.y = int(notches);
        e.wheel.preciseY = notches;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        SDL_PushEvent(&e);
    };
    auto middle = [](bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_MIDDLE;
        SDL_PushEvent(&e);
    };
    wheel(1);
    wheel(-2);
    middle(true);
    wheel(0.5f);  // a high-resolution wheel's half notch
    middle(false);
    wheel(-1);
    auto ev = Take();
    std::vector<WindowEvent> wheels;
    for (auto& e : ev)
        if (e.type == WindowEvent::MouseWheel) wheels.push_back(e);
    ASSERT_EQ(wheels.size(), 4u);
    EXPECT_EQ(wheels[0].wheel_delta, 120);
    EXPECT_FALSE(wheels[0].middle_button);
    EXPECT_EQ(wheels[1].wheel_delta, -240);
    // 0.5 x 120 = 60. The button flag comes from the separate press pushed before this wheel
    // event, and the release clears it for the next.
    EXPECT_EQ(wheels[2].wheel_delta, 60);
    EXPECT_TRUE(wheels[2].middle_button);
    EXPECT_EQ(wheels[3].wheel_delta, -120);
    EXPECT_FALSE(wheels[3].middle_button);
}

}  // namespace
