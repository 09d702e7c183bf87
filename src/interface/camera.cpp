// camera.cpp -- the battle camera's kit camera, view window and timed moves.
#include "interface/camera.h"

#include "platform/kit/camera.h"
#include "platform/kit/engine.h"
#include "platform/kit/frame.h"
#include "platform/kit/raster.h"
#include "platform/kit/world.h"

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kTwoPi = 6.2831855f;

// Position x, y, z; yaw and pitch in degrees.
constexpr float kPresets[CameraClass::kPresetCount][5] = {
    {745, 22, 725, 168, 22}, {651, 84, 732, 125, 23}, {768, 84, 649, 153, 23}, {951, 98, 694, 205, 16},
    {1108, 34, 842, 256, 4}, {965, 78, 983, 324, 18}, {714, 78, 960, 52, 13},  {774, 190, 751, 130, 51},
    {816, 206, 980, 0, 54},  {200, 122, 199, 315, 22},
};

// The kit world flag the camera clears when it is given a world.
constexpr uint32_t kWorldFlagCleared = 8;

float WrapYaw(float yaw) {
    while (yaw < 0.0f) yaw += kTwoPi;
    while (yaw > kTwoPi) yaw -= kTwoPi;
    return yaw;
}

}  // namespace

CameraClass& BattleCamera() {
    static CameraClass camera;
    return camera;
}

CameraClass::CameraClass() { Reset(); }

// Destroy, not just Reset: a camera going away must not leave its kit objects behind.
CameraClass::~CameraClass() { Destroy(); }

void CameraClass::Reset() {
    position_ = angles_ = view_angles_ = {};
    for (int i = 0; i < 3; ++i) {
        move_start_[i] = turn_start_[i] = move_target_[i] = turn_target_[i] = 0.0f;
        move_left_[i] = turn_left_[i] = move_duration_[i] = turn_duration_[i] = 0.0f;
        moving_[i] = turning_[i] = false;
    }
    created_ = false;
    for (int i = 0; i < kPresetCount; ++i) {
        preset_position_[i] = {kPresets[i][0], kPresets[i][1], kPresets[i][2]};
        preset_angles_[i] = {kPresets[i][3] * kDegToRad, kPresets[i][4] * kDegToRad, 0.0f};
    }
    // The kit objects are forgotten here; Destroy is what frees them.
    rw_camera_ = nullptr;
    camera_raster_ = nullptr;
    z_raster_ = nullptr;
    world_ = nullptr;
}

bool CameraClass::Create(int width, int height, bool zbuffer) {
    if (created_) Destroy();
    kit::Camera* cam = kit::Camera::Create();
    kit::Frame* frame = kit::Frame::Create();
    kit::Raster* main = kit::Raster::Create(width, height, kit::RasterType::Camera);
    kit::Raster* fb = main ? kit::Raster::CreateSub(main, 0, 0, width, height) : nullptr;
    kit::Raster* zmain = zbuffer ? kit::Raster::Create(width, height, kit::RasterType::ZBuffer) : nullptr;
    kit::Raster* zb = zmain ? kit::Raster::CreateSub(zmain, 0, 0, width, height) : nullptr;
    if (!cam || !frame || !fb || (zbuffer && !zb)) {
        for (kit::Raster* r : {zb, zmain, fb, main})
            if (r) r->Destroy();
        if (frame) frame->Destroy();
        if (cam) cam->Destroy();
        Reset();
        return false;
    }
    cam->SetFrame(frame);
    cam->SetRaster(fb);
    cam->SetZRaster(zb);
    rw_camera_ = cam;
    camera_raster_ = main;
    z_raster_ = zmain;
    created_ = true;
    StartPresetView(0, 2.0f);
    cam->SetFogDistance(kFogDistance);
    return true;
}

void CameraClass::Destroy() {
    if (rw_camera_) {
        kit::Frame* frame = rw_camera_->GetFrame();
        kit::Raster* fb = rw_camera_->GetRaster();
        kit::Raster* zb = rw_camera_->GetZRaster();
        rw_camera_->Destroy();
        if (frame) frame->Destroy();
        for (kit::Raster* r : {zb, z_raster_, fb, camera_raster_})
            if (r) r->Destroy();
    }
    Reset();
}

void CameraClass::SetWorld(kit::World* world) {
    world_ = world;
    if (world) world->SetFlags(world->Flags() & ~kWorldFlagCleared);
}

void CameraClass::SetViewWindow(const Rect* rect, float width, float aspect) {
    if (!rw_camera_ || !camera_raster_) return;
    Rect r{0, 0, camera_raster_->Width(), camera_raster_->Height()};
    if (rect) r = *rect;
    kit::VideoMode mode;
    const bool full_screen = kit::EngineGetVideoModeInfo(kit::EngineGetCurrentVideoMode(), &mode) &&
                             (mode.flags & kit::VideoMode::kExclusive);
    kit::V2d vw;
    if (full_screen || r.width <= 0 || r.height <= 0) {
        vw = {width, aspect != 0.0f ? width / aspect : width};
    } else if (r.width >= r.height) {
        vw = {width, width * float(r.height) / float(r.width)};
    } else {
        vw = {width * float(r.width) / float(r.height), width};
    }
    rw_camera_->SetViewWindow(vw);
    if (kit::Raster* fb = rw_camera_->GetRaster()) fb->SetSubRect(r.x, r.y, r.width, r.height);
    if (kit::Raster* zb = rw_camera_->GetZRaster()) zb->SetSubRect(r.x, r.y, r.width, r.height);
}

void CameraClass::SetNearClipPlane(float distance) {
    if (rw_camera_) rw_camera_->SetNearClipPlane(distance);
}

void CameraClass::SetFarClipPlane(float distance) {
    if (rw_camera_) rw_camera_->SetFarClipPlane(distance);
}

void CameraClass::MoveTo(float x, float y, float z, float seconds) {
    const float target[3] = {x, y, z};
    const float from[3] = {position_.x, position_.y, position_.z};
    for (int i = 0; i < 3; ++i) {
        move_start_[i] = from[i];
        move_target_[i] = target[i];
        move_left_[i] = move_duration_[i] = seconds;
        moving_[i] = true;
    }
}

void CameraClass::TurnTo(float yaw, float pitch, float roll, float seconds) {
    const float target[3] = {WrapYaw(yaw), pitch, roll};
    const float from[3] = {angles_.x, angles_.y, angles_.z};
    for (int i = 0; i < 3; ++i) {
        turn_start_[i] = from[i];
        turn_target_[i] = target[i];
        turn_left_[i] = turn_duration_[i] = seconds;
        turning_[i] = true;
    }
}

void CameraClass::StartPresetView(int index, float seconds) {
    if (index < 0 || index >= kPresetCount) return;
    const kit::V3d p = preset_position_[index], a = preset_angles_[index];
    MoveTo(p.x, p.y, p.z, seconds);
    TurnTo(a.x, a.y, a.z, seconds);
    current_preset_ = index;
}
