// camera.h -- CameraClass: the battle camera, the program's one viewpoint.
//
// It owns the kit camera (with its frame, its frame-buffer raster and its
// z-buffer raster), holds the eye position and view angles and their timed
// moves, and knows the kit world it renders. Positions are world units;
// yaw 0 looks along -z and grows towards +x, pitch is positive looking down.
#pragma once

#include "platform/kit/math.h"

namespace kit {
class Camera;
class Raster;
class World;
}  // namespace kit

class CameraClass {
public:
    static constexpr int kPresetCount = 10;
    static constexpr float kFogDistance = 420.0f;

    // A rectangle of the picture in pixels.
    struct Rect {
        int x = 0, y = 0, width = 0, height = 0;
    };

    CameraClass();
    ~CameraClass();
    CameraClass(const CameraClass&) = delete;
    CameraClass& operator=(const CameraClass&) = delete;

    // Back to nothing: no position, no moves, no kit camera, the presets loaded.
    void Reset();
    // Makes the kit camera with a width x height frame buffer (and z buffer);
    // false, and a reset camera, when the kit refuses any part.
    bool Create(int width, int height, bool zbuffer);
    void Destroy();

    void SetWorld(kit::World* world);
    kit::Camera* GetRwCamera() const { return rw_camera_; }
    kit::World* GetWorld() const { return world_; }
    kit::V3d GetPosition() const { return position_; }
    kit::V3d GetOrientation() const { return angles_; }
    kit::V3d GetViewOrientation() const { return view_angles_; }

    // The kit view window from a width at unit distance and an aspect; the
    // frame-buffer and z-buffer rasters take the rectangle (the whole camera
    // raster without one).
    void SetViewWindow(const Rect* rect, float width, float aspect);
    void SetNearClipPlane(float distance);
    void SetFarClipPlane(float distance);

    // Timed moves and turns towards targets; index 0..9 of the presets.
    void MoveTo(float x, float y, float z, float seconds);
    void TurnTo(float yaw, float pitch, float roll, float seconds);
    void StartPresetView(int index, float seconds);
    int CurrentPreset() const { return current_preset_; }
    bool IsMoving() const { return moving_[0] || moving_[1] || moving_[2]; }

private:
    kit::V3d position_, angles_, view_angles_;
    float move_start_[3] = {}, turn_start_[3] = {};
    float move_target_[3] = {}, turn_target_[3] = {};
    float move_left_[3] = {}, turn_left_[3] = {};
    float move_duration_[3] = {}, turn_duration_[3] = {};
    int current_preset_ = 0;
    bool moving_[3] = {}, turning_[3] = {};
    bool created_ = false;
    kit::Camera* rw_camera_ = nullptr;
    kit::Raster* camera_raster_ = nullptr;
    kit::Raster* z_raster_ = nullptr;
    kit::World* world_ = nullptr;
    kit::V3d preset_position_[kPresetCount];
    kit::V3d preset_angles_[kPresetCount];
};

// The battle camera.
CameraClass& BattleCamera();
