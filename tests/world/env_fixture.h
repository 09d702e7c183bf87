// A started kit (null device, or GL on a window), a camera and a world, the
// environment on them, and a scratch data folder for world files.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "world/kit_types.h"
#include "world/model_link.h"
#include "world_rig.h"

namespace kit {
class Clump;
}

namespace worldtest {

class EnvTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 256, kHeight = 192;

    // gl: draw through GL on a window instead of the null device; sky: the
    // environment creates its sky; effect_textures: the effects read theirs.
    void StartEnvironment(bool gl, bool sky = true, bool effect_textures = false);
    void SetUp() override { StartEnvironment(false); }
    void TearDown() override;

    // Writes bytes as a file below the scratch data folder (a game path).
    void WriteWorld(const std::string& game_path, const std::vector<uint8_t>& bytes);
    // Places the camera at eye looking at target (world up), far clip as given.
    void LookAt(KitV3d eye, KitV3d target, float far_clip = 1200.0f) { rig_.LookAt(eye, target, far_clip); }

    // The pixel a world point falls on in the current camera (false behind
    // the camera).
    bool Project(KitV3d p, float* x, float* y) const;

    std::string dir_, old_data_;
    WorldRig rig_;
    gfx::Device* dev_ = nullptr;
    kit::Camera* camera_ = nullptr;
    kit::World* world_ = nullptr;
};

// The world's model reader set as start-up sets it (here the test's own),
// and the trees' switches at their defaults, while it lives; afterwards
// no reader, the tree kinds dropped and the switches back.
class SceneryModels {
public:
    explicit SceneryModels(kit::Clump* (*read_model)(const char* path));
    ~SceneryModels();
    SceneryModels(const SceneryModels&) = delete;
    SceneryModels& operator=(const SceneryModels&) = delete;

private:
    class Reader final : public WorldModelLink {
    public:
        explicit Reader(kit::Clump* (*read)(const char* path)) : read_(read) {}
        kit::Clump* ReadModel(const char* path) override { return read_(path); }

    private:
        kit::Clump* (*read_)(const char* path);
    };
    static void ResetSwitches();
    Reader reader_;
};

// Collects the debug output while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::string& Text() const;
    bool Has(const std::string& line) const { return Text().find(line) != std::string::npos; }
};

}  // namespace worldtest
