// The SDL keyboard and mouse: events seen through the watch while the loop
// drains SDL's queue, repeats dropped, the focus deciding what can be read.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/input.h"
#include "platform/window.h"
#include "util/test_support.h"

namespace {

// Each test gets a real window and a device built on it, then feeds the device made-up SDL events,
// so no one has to touch a keyboard or mouse.
class SdlInput : public ::testing::Test {
protected:
    void SetUp() override {
        std::string err;
        if (!platform::InitVideo(&err)) HG_CANNOT_START("no display: " + err);
        ASSERT_TRUE(window_.Create("Hedgerow input test", 1024, 768, &err)) << err;
        device_ = platform::CreateSdlInputDevice(&window_);
        ASSERT_TRUE(device_);
        // The device refuses to be acquired without the focus, so a made-up gain stands in for a
        // window manager that may not give it.
        Push(SDL_WINDOWEVENT, [&](SDL_Event& e) { e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED; });
        Drain();
        platform::KeyEvent k[32];
        platform::MouseButtonEvent m[32];
        // Reading empties the device's buffers, so anything that arrived during start-up is not
        // counted by a test.
        device_->ReadKeyEvents(k, 32, nullptr);
        device_->ReadMouseEvents(m, 32, nullptr);
    }
    // Runs even when SetUp stops early. The device goes first because it was given a pointer to
    // the window.
    void TearDown() override {
        device_.reset();
        window_.Destroy();
        platform::QuitVideo();
    }
    template <class F>
    void Push(Uint32 type, F fill) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union whose window, key, motion and button forms keep windowID in the
        // same place, so this one write addresses them all.
        e.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window_.NativeHandle()));
        fill(e);
        SDL_PushEvent(&e);
    }
    void Key(SDL_Scancode sc, bool down, bool repeat = false) {
        Push(down ? SDL_KEYDOWN : SDL_KEYUP, [&](SDL_Event& e) {
            e.key.keysym.scancode = sc;
            e.key.repeat = repeat;
            e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        });
    }
    void Drain() {
        platform::WindowEvent e;
        while (window_.PollEvent(e)) {
        }
    }

    platform::Window window_;
    std::unique_ptr<platform::InputDevice> device_;
};

TEST_F(SdlInput, KeysArriveInOrderWithoutRepeatsAndTheStateFollowsThem) {
    ASSERT_TRUE(device_->AcquireKeyboard());
    Key(SDL_SCANCODE_A, true);
    Key(SDL_SCANCODE_A, true, true);  // a repeat
    Key(SDL_SCANCODE_HOME, true);
    Key(SDL_SCANCODE_A, false);
    Drain();  // the loop empties SDL's queue; the device saw the events already
    platform::KeyEvent k[32];
    // Starts true so that the check for false proves the call wrote it.
    bool overflow = true;
    // Four events went in and the repeat was dropped: A down, Home down, A up.
    ASSERT_EQ(device_->ReadKeyEvents(k, 32, &overflow), 3);
    EXPECT_FALSE(overflow);
    EXPECT_EQ(k[0].code, 0x1E);
    EXPECT_TRUE(k[0].down);
    EXPECT_EQ(k[1].code, platform::key::kHome);
    EXPECT_FALSE(k[2].down);
    uint8_t state[256];
    device_->GetKeyboardState(state);
    EXPECT_EQ(state[0x1E], 0);
    EXPECT_EQ(state[platform::key::kHome], 0x80);
    EXPECT_EQ(device_->ReadKeyEvents(k, 32, &overflow), 0);

    // Presses and releases alternate, so none is a repeat: 40 events, 8 more than fit.
    for (int i = 0; i < 40; ++i) Key(SDL_SCANCODE_B, i % 2 == 0);
    Drain();
    EXPECT_EQ(device_->ReadKeyEvents(k, 32, &overflow), 32);  // the buffer holds 32; later ones are lost
    EXPECT_TRUE(overflow);
}

TEST_F(SdlInput, ButtonsAndTheCursorInLogicalPixels) {
    Push(SDL_MOUSEMOTION, [](SDL_Event& e) { e.motion.x = 300, e.motion.y = 200; });
    // The position differs from the motion's 300, 200, which shows that button events move the
    // cursor too.
    Push(SDL_MOUSEBUTTONDOWN, [](SDL_Event& e) { e.button.button = SDL_BUTTON_RIGHT, e.button.x = 310, e.button.y = 210; });
    Push(SDL_MOUSEBUTTONUP, [](SDL_Event& e) { e.button.button = SDL_BUTTON_LEFT, e.button.x = 310, e.button.y = 210; });
    Drain();
    int x = 0, y = 0;
    device_->GetCursorPos(&x, &y);
    EXPECT_EQ(x, 310);
    EXPECT_EQ(y, 210);
    platform::MouseButtonEvent m[32];
    ASSERT_EQ(device_->ReadMouseEvents(m, 32, nullptr), 2);
    // SDL numbers left 1 and right 3; the device reports 0 and 1.
    EXPECT_EQ(m[0].button, 1);
    EXPECT_TRUE(m[0].down);
    EXPECT_EQ(m[1].button, 0);
    uint8_t buttons[8];
    device_->GetMouseButtons(buttons);
    EXPECT_EQ(buttons[1], 0x80);
    EXPECT_EQ(buttons[0], 0);
}

// No key-up is pushed for the space bar, so its cleared state can only come from losing the focus.
TEST_F(SdlInput, LosingTheFocusReleasesEverythingAndRefusesTheDevices) {
    Key(SDL_SCANCODE_SPACE, true);
    Push(SDL_WINDOWEVENT, [](SDL_Event& e) { e.window.event = SDL_WINDOWEVENT_FOCUS_LOST; });
    Drain();
    EXPECT_FALSE(device_->AcquireKeyboard());
    EXPECT_FALSE(device_->AcquireMouse());
    uint8_t state[256];
    device_->GetKeyboardState(state);
    EXPECT_EQ(state[platform::key::kSpace], 0);
}

}  // namespace
