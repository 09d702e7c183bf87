// A started kit (the null device, or GL on a window), a camera and a kit
// world with the environment on them: what the world tests and benchmarks
// draw and load through.
#pragma once
#include <string>

#include "platform/window.h"
#include "world/kit_types.h"

namespace gfx {
class Device;
}
namespace kit {
class Camera;
class Frame;
class Raster;
class World;
}  // namespace kit

namespace worldtest {

struct WorldRig {
    // gl: a window of width x height with GL; otherwise the null device.
    // False, with a reason, when any part cannot be had.
    bool Start(int width, int height, bool gl, std::string* error);
    // Takes everything down again while the window still stands.
    void Stop();
    // Places the camera at eye looking at target (world up), with its far clip,
    // and tells the environment where the camera is.
    void LookAt(KitV3d eye, KitV3d target, float far_clip = 1200.0f);
    // Clears with the fog colour and draws both render passes and the world.
    void DrawFrame();

    platform::Window window;
    bool create_sky = true;  // set before Start: the environment's sky or none
    bool effect_textures = false;  // set before Start: the effects read their textures
    bool gl = false;
    bool started = false;
    gfx::Device* dev = nullptr;
    kit::Raster* camera_raster = nullptr;
    kit::Raster* frame_buffer = nullptr;
    kit::Raster* z_raster = nullptr;
    kit::Camera* camera = nullptr;
    kit::Frame* camera_frame = nullptr;
    kit::World* world = nullptr;
};

// Reads the whole render target back and writes it as a PNG file at path
// (its folder made when missing); false when any step fails.
bool SavePicture(gfx::Device* dev, int width, int height, const std::string& path);

}  // namespace worldtest
