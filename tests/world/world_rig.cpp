// The world rig.
#include "world_rig.h"

#include <cstdio>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/kit/camera.h"
#include "platform/kit/engine.h"
#include "platform/kit/frame.h"
#include "platform/kit/image.h"
#include "platform/kit/raster.h"
#include "platform/kit/world.h"
#include "platform/paths.h"
#include "world/environment.h"
#include "world/environment_settings.h"
#include "world/registry.h"

namespace worldtest {

namespace {
// Stores the reason and yields false, so a failing step can report and return in one expression.
// The error pointer is written unchecked and must not be null.
bool Fail(std::string* error, const char* why) {
    *error = why;
    return false;
}
}  // namespace

// Each step builds on the ones before it, and the first failure returns at once, leaving the
// earlier parts standing. The gl and started flags and the pointers record how far it got, which
// is what Stop goes by.
bool WorldRig::Start(int width, int height, bool with_gl, std::string* error) {
    gl = with_gl;
    if (!kit::EngineInit()) return Fail(error, "the kit does not start");
    started = true;
    // Without gl the whole condition short-circuits, so neither video nor a window is touched.
    if (gl && (!platform::InitVideo(error) || !window.Create("world", width, height, error))) return false;
    if (!kit::EngineOpenAndStart(gl ? &window : nullptr, error)) return false;
    // The image readers the game registers at its start.
    kit::RegisterImageFormat("bmp", kit::ReadBmp);
    kit::RegisterImageFormat("png", kit::ReadPng);
    dev = kit::EngineDevice();
    camera_raster = kit::Raster::Create(width, height, kit::RasterType::Camera);
    frame_buffer = kit::Raster::CreateSub(camera_raster, 0, 0, width, height);
    z_raster = kit::Raster::Create(width, height, kit::RasterType::ZBuffer);
    camera = kit::Camera::Create();
    camera_frame = kit::Frame::Create();
    camera->SetFrame(camera_frame);
    camera->SetRaster(frame_buffer);
    camera->SetZRaster(z_raster);
    // The height is scaled by the aspect ratio to keep pixels square: 800 x 600 gives 0.7 by
    // 0.525.
    camera->SetViewWindow({0.7f, 0.7f * float(height) / float(width)});
    camera->SetNearClipPlane(0.5f);
    camera->SetFarClipPlane(1200.0f);
    world = kit::World::Create({{3000, 3000, 3000}, {0, 0, 0}});
    world->AddCamera(camera);
    EnvironmentStartParams params;
    params.create_sky = create_sky ? 1 : 0;
    params.effect_textures = effect_textures ? 1 : 0;
    params.camera = camera;
    params.world = world;
    if (!InitEnvironmentSystem(&params)) return Fail(error, "the environment does not start");
    return true;
}

// The environment goes first, since it was handed the camera and world destroyed next.
void WorldRig::Stop() {
    ShutdownEnvironmentSystem();
    if (world) world->Destroy();
    if (camera) camera->Destroy();
    if (camera_frame) camera_frame->Destroy();
    // The frame buffer is a sub-raster of the camera raster, so it is destroyed before its parent.
    for (kit::Raster* r : {frame_buffer, camera_raster, z_raster})
        if (r) r->Destroy();
    // Cleared pointers make a second Stop skip these objects.
    world = nullptr, camera = nullptr, camera_frame = nullptr;
    frame_buffer = camera_raster = z_raster = nullptr;
    if (started) {
        kit::EngineStop();
        kit::EngineClose();
        kit::EngineTerm();
        started = false;
    }
    if (gl) {
        window.Destroy();
        platform::QuitVideo();
        gl = false;
    }
}

void WorldRig::LookAt(KitV3d eye, KitV3d target, float far_clip) {
    kit::Matrix m;
    // Eye and target must differ, and the view must not be vertical, or a cross product below
    // becomes zero.
    m.at = kit::Normalize(target - eye);
    // Frames are right-handed: with up along +y, right = up x at.
    m.right = kit::Normalize(kit::Cross({0, 1, 0}, m.at));
    // Already unit length, as both factors are unit and perpendicular. Looking along +z gives
    // right +x and up +y.
    m.up = kit::Cross(m.at, m.right);
    m.pos = eye;
    m.flags = kit::Matrix::kOrthonormal;
    camera_frame->SetModelling(m);
    camera->SetFarClipPlane(far_clip);
    SetEnvironmentCameraPosition(eye.x, eye.y, eye.z);
}

void WorldRig::DrawFrame() {
    // Packed as alpha, red, green, blue from the top byte: 0xFF0A141E clears to 10, 20, 30.
    const uint32_t fog = EnvironmentSettings()->FogColor();
    camera->Clear({uint8_t(fog >> 16), uint8_t(fog >> 8), uint8_t(fog), 255},
                  kit::Camera::kClearImage | kit::Camera::kClearZ);
    // A refused update skips EndUpdate too, keeping the pair matched.
    if (!camera->BeginUpdate()) return;
    Renderable::RenderAllBeforeWorld();
    world->Render();
    Renderable::RenderAllAfterWorld();
    camera->EndUpdate();
}

bool SavePicture(gfx::Device* dev, int width, int height, const std::string& path) {
    kit::Image img;
    img.width = width, img.height = height;
    std::vector<uint8_t> png;
    if (!dev->ReadPixels(false, 0, 0, width, height, &img.pixels) || !kit::WritePng(img, &png)) return false;
    // Only forward slashes count; a bare file name needs no folder.
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos) platform::MakeFolders(path.substr(0, slash));
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // The file is closed even after a short write, and a failed close also counts as failure,
    // since buffered bytes may be written only then.
    return std::fclose(f) == 0 && ok;
}

}  // namespace worldtest
