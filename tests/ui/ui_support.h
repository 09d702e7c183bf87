// ui_support.h -- what the screen tests share: the input objects on a fake
// device, ticks run through the update registry, a test screen, and small
// pictures and fonts written into a folder of their own.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/kit/image.h"
#include "platform/window.h"
#include "ui/fake_input.h"
#include "ui/game_window.h"
#include "world/texture_manager.h"

namespace gfx {
class Device;
}

namespace uitest {

// The input objects and the screen stack on a fake device, as start-up makes them.
class InputRig {
public:
    InputRig();
    ~InputRig();
    // One tick: every updateable in priority order (devices, input
    // controller, key-state reset, screens).
    void Tick(float seconds = 0.067f);

    FakeInputDevice device;
};

// A screen that records its calls and counts the tick's keys it saw.
class TestScreen : public GameWindowClass {
public:
    explicit TestScreen(uint32_t flags = 0, bool keep_loaded = false) : GameWindowClass(keep_loaded) {
        window_flags = flags;
    }
    ~TestScreen() override;
    void Open() override;
    void Close() override;
    bool HandleInput(float seconds) override;
    void Update(float seconds) override;
    void Render() override;

    std::vector<std::string>* log = nullptr;
    std::string name = "screen";
    int opens = 0, closes = 0, updates = 0, inputs = 0, renders = 0;
    bool consume = false;
    // Run once at the next update (pop and push screens from inside the walk).
    std::function<void()> on_update;

private:
    void Note(const std::string& what);
};

// A folder under build/test-output for the running case, made the data folder.
std::filesystem::path CaseFolder(const std::string& prefix);
// Copies files of the generated data set (HEDGEROW_DATA_DIR) into the folder.
::testing::AssertionResult CopyDataFiles(const std::filesystem::path& folder, const std::vector<std::string>& files);
void WriteBmp(const std::filesystem::path& path, const kit::Image& image);
kit::Image Solid(int w, int h, uint32_t rgb);
// A font picture of fixed glyphs: every character in `chars` a width x
// height white block (the last column empty) in a row, and its table.
void WriteBlockFont(const std::filesystem::path& folder, const std::string& name, const std::string& chars,
                    int width, int height, const std::string& extra_lines = "");

// A 1024 x 768 window with the kit started on it, the screens' texture
// manager, the input objects on a fake device and the mouse cursor: screens
// drawn for real and read back.
class RenderRig {
public:
    RenderRig() = default;
    ~RenderRig() { Stop(); }
    RenderRig(const RenderRig&) = delete;
    RenderRig& operator=(const RenderRig&) = delete;

    // False with *error when the display or the kit does not start.
    bool Start(std::string* error);
    // Empties the screen stack, then takes everything down again.
    void Stop();
    // One tick (unless told not to) and one frame of the registries after
    // the world; its pixels are kept and saved as test-output/<name>.png.
    void Frame(const std::string& name, bool tick = true);
    // The kept frame's colour at a pixel, 0xRRGGBB.
    uint32_t At(int x, int y) const { return pixels_[size_t(y) * 1024 + size_t(x)] & 0xFFFFFFu; }
    const std::vector<uint32_t>& Pixels() const { return pixels_; }
    void Tick(float seconds = 0.067f) { input_->Tick(seconds); }
    FakeInputDevice& Device() { return input_->device; }

private:
    platform::Window window_;
    bool video_ = false, kit_ = false;
    gfx::Device* dev_ = nullptr;
    std::unique_ptr<TextureManager> textures_;
    std::unique_ptr<InputRig> input_;
    std::vector<uint32_t> pixels_;
};

// Colours alike within a tolerance per channel.
::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance = 8);

// Starts the kit headless (for textures) and stops it.
class HeadlessKit {
public:
    HeadlessKit();
    ~HeadlessKit();
};

}  // namespace uitest
