// Stopping the kit, the window and the video system in order takes every
// thread they started with them (SDL's timer, the GL driver's rasterisers), so
// that the process ends alone and the leak check at exit has nothing running
// under it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/kit/engine.h"
#include "platform/window.h"

namespace {

int ThreadCount() {
    int n = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)task;
        ++n;
    }
    return n;
}

// A thread on its way out gets a moment; one that stays is a fault.
int SettledThreadCount(int expected) {
    int n = ThreadCount();
    for (int i = 0; i < 100 && n > expected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        n = ThreadCount();
    }
    return n;
}

TEST(Teardown, KitWindowAndVideoTakeTheirThreadsWithThem) {
    const int before = ThreadCount();
    std::string error;
    ASSERT_TRUE(platform::InitVideo(&error)) << error;
    platform::Window window;
    ASSERT_TRUE(window.Create("teardown test", 64, 48, &error)) << error;
    ASSERT_TRUE(kit::EngineInit());
    ASSERT_TRUE(kit::EngineOpen(&window));
    ASSERT_TRUE(kit::EngineSetVideoMode(0));  // the desktop's windowed mode
    ASSERT_TRUE(kit::EngineStart(&error)) << error;
    gfx::Device* dev = kit::EngineDevice();
    ASSERT_TRUE(dev);
    dev->Clear(gfx::kClearTarget | gfx::kClearZBuffer, 0xFF336699u, 1.0f);
    std::vector<uint32_t> px;
    ASSERT_TRUE(dev->ReadPixels(false, 0, 0, 1, 1, &px));
    EXPECT_GT(ThreadCount(), before);  // the driver and SDL are at work

    kit::EngineStop();
    kit::EngineClose();
    kit::EngineTerm();
    window.Destroy();
    platform::QuitVideo();
    EXPECT_EQ(SettledThreadCount(before), before);
}

}  // namespace
