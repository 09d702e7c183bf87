// front_rig.h -- the front end's test rig: the game's window, 3D kit,
// environment, screen stack, input on a fake device, session manager,
// tables and options, over a scratch install folder that links the
// generated data set and holds its own "game" folder and options file.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "kit_stage.h"
#include "../battle/game_battle_bound.h"
#include "ui/fake_input.h"
#include "ui/game_window.h"

class TextureManager;
class AIOptionsC;
namespace HG_Net {
struct Machine;
}

namespace fronttest {

inline constexpr int kWidth = 1024, kHeight = 768;

// The rig plays the game's battle, bound by name for the test's own reads;
// the program's code it runs runs with nothing bound, as in the program.
class FrontRig : private battletest::GameBattleBound {
public:
    using battletest::GameBattleBound::Program;
    FrontRig() = default;
    ~FrontRig() { Stop(); }
    FrontRig(const FrontRig&) = delete;
    FrontRig& operator=(const FrontRig&) = delete;

    // With a window unless `gl` is false (then nothing is drawn). A machine
    // gives the session manager its transport (a scripted peer's line) and
    // hooks; the screens' hooks are set over it.
    bool Start(std::string* error, bool gl = true, const HG_Net::Machine* machine = nullptr);
    void Stop();

    // One tick as the game loop runs it: the battle step, updateables of
    // both passes, the camera between them.
    void Tick(float seconds = 0.067f);
    void Ticks(int n, float seconds = 0.067f) {
        for (int i = 0; i < n; ++i) Tick(seconds);
    }
    // One frame; its pixels are kept and saved as test-output/<name>.png
    // (not saved without a name).
    void Frame(const std::string& name);
    uint32_t At(int x, int y) const { return pixels_[size_t(y) * kWidth + size_t(x)] & 0xFFFFFFu; }

    // A click: pressed in one tick, let go in the next.
    void Click(int x, int y, int button = 0);
    FakeInputDevice& Device() { return device_; }
    GameWindowClass* Top() const;
    // Ticks until the top screen is `screen` and its fade has ended (at most `limit` ticks).
    bool TickUntilTop(const GameWindowClass* screen, int limit = 200);

    const std::filesystem::path& Folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    bool gl_ = false, input_ = false, tables_ = false, net_ = false;
    FakeInputDevice device_;
    stagetest::KitStage stage_;
    std::vector<uint32_t> pixels_;
    std::filesystem::path old_cwd_;
};

// Colours alike within a tolerance per channel.
::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance = 10);

// A picture of the data set ("menus/..."), its pixel at (x, y), 0xRRGGBB.
uint32_t PicturePixel(const std::string& menus_path, int x, int y);

}  // namespace fronttest
