// interface_rig.h -- what the battle interface's tests stand on: the kit
// (the null device, or GL on a window) with the battle camera's kit camera
// in a kit world, the environment on them, the input objects on a fake
// device, the interface's own objects and links, a battle of the generated
// data set loaded with its world and models, and a test screen of the
// battle's type that hands the cursor to the order builder.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/options.h"
#include "../battle/game_battle_bound.h"
#include "kit_stage.h"
#include "ui/fake_input.h"
#include "ui/game_window.h"
#include "world/kit_types.h"

class soldier;
class full_group;
struct OrderPath;

namespace itest {

// The battle screen's stand-in: screen type 12; the cursor over the
// battlefield (above the HUD's top at 553) goes to the order builder.
class BattleTestScreen : public GameWindowClass {
public:
    BattleTestScreen() : GameWindowClass(false) { window_flags = 16; }
    void Open() override;
    bool HandleInput(float seconds) override;
};

// The rig plays the game's battle, bound by name for the test's own reads;
// the program's code it runs runs with nothing bound, as in the program.
class InterfaceRig : private battletest::GameBattleBound {
public:
    using battletest::GameBattleBound::Program;
    static constexpr int kWidth = 1024, kHeight = 768;

    InterfaceRig() = default;
    ~InterfaceRig() { Stop(); }
    InterfaceRig(const InterfaceRig&) = delete;
    InterfaceRig& operator=(const InterfaceRig&) = delete;

    // The kit, camera, environment, input and interface; false with a reason.
    // Without the test screen the stack starts empty (for the real battle screen).
    bool Start(bool gl, std::string* error, bool test_screen = true);
    void Stop();
    // The generated battle by name, its world and its men's models loaded;
    // every unit shown to the local player.
    bool LoadBattle(const std::string& name);

    // One game tick as the main loop runs it: the early pass, the camera,
    // the full pass (devices, input controller and screens).
    void Tick(float seconds = 0.067f);
    // The devices polled and the input handed out, without the camera.
    void Poll(float seconds = 0.067f);
    // One frame as the main loop draws it; its pixels kept (0xAARRGGBB).
    void Draw();
    // The same frame handed to the device, not read back; then shown as the
    // main loop shows it (false on the null device, which shows nothing).
    void Submit();
    bool Present();
    bool Save(const std::string& name) const;
    uint32_t At(int x, int y) const { return pixels_[size_t(y) * kWidth + size_t(x)] & 0xFFFFFFu; }
    const std::vector<uint32_t>& Pixels() const { return pixels_; }

    // The eye placed and turned at once, the kit frame written.
    void Look(KitV3d eye, float yaw, float pitch);
    // Where a world point lands in the picture (false behind the eye).
    bool Project(KitV3d p, int* x, int* y) const;
    // The ground at x, z.
    static float Ground(float x, float z);

    FakeInputDevice& Device() { return device_; }
    AIOptionsC& Options() { return options_; }

private:
    FakeInputDevice device_;
    AIOptionsC options_;
    AIOptionsC* saved_options_ = nullptr;
    std::unique_ptr<BattleTestScreen> screen_;
    stagetest::KitStage stage_;
    bool input_ = false, battle_ = false;
    std::vector<uint32_t> pixels_;
};

// A path of the kind from start to end (no unit), its arrows laid.
OrderPath* LayPath(int kind, KitV3d from, KitV3d to);
// Units of a group, in the group's order.
std::vector<soldier*> UnitsOf(int group);
// The first group of the side whose first unit is on foot (or rides a vehicle).
full_group* FirstGroup(int side, bool vehicles);

// A picture under build/test-output.
::testing::AssertionResult SavePicture(const std::vector<uint32_t>& px, int w, int h, const std::string& name);

}  // namespace itest
