// camera.h -- CameraClass: the battle camera, the program's one viewpoint.
//
// It owns the kit camera (with its frame, its frame-buffer raster and its
// z-buffer raster), holds the eye position and view angles and their timed
// moves, reads the player's camera controls on the battle and map screens,
// keeps the eye between the options' heights above the ground, follows a
// unit, and writes the eye into the kit camera's frame at the end of each
// update. Positions are world units; yaw 0 looks along -z and grows towards
// +x, pitch is positive looking down and kept within 90 degrees of level.
//
// Everything here is this machine's view: nothing of it may feed a decision
// of the battle.
#pragma once

#include "platform/kit/math.h"
#include "world/tick_priorities.h"

namespace kit {
class Camera;
class Raster;
class World;
}  // namespace kit
class ClumpWrapperClass;
class Renderable;
class soldier;

// 1 + 0.04 x the whole units by which the eye's height over the ground
// exceeds 100; 1.0 at 100 or below. The unit markers grow with it.
extern float CameraLodFactor;

class CameraClass {
public:
    static constexpr int kPresetCount = 10;
    static constexpr float kFogDistance = 420.0f;
    static constexpr int kMaxFoci = 31;
    static constexpr float kMapMargin = 20.0f;
    // The height band the view pitch is read from: 4 degrees at 2 above the
    // ground, 88 at 300.
    static constexpr float kPitchSpan = 298.0f;
    // Above this share of the span the order arrows draw over the world.
    static constexpr float kArrowsOnTopFraction = 35.0f / 300.0f;
    static constexpr int kArrowPriorityOnTop = kRenderArrowsOnTop;
    static constexpr int kArrowPriorityUnder = kRenderArrowsUnder;

    // A rectangle of the picture in pixels.
    struct Rect {
        int x = 0, y = 0, width = 0, height = 0;
    };

    // No unit followed, follow on, the presets loaded.
    CameraClass();
    ~CameraClass();
    CameraClass(const CameraClass&) = delete;
    CameraClass& operator=(const CameraClass&) = delete;

    // Back to nothing: no position, no moves, no kit camera, no foci, the
    // presets loaded. The followed unit stays.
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
    // Yaw, the pitch the height gives, roll.
    kit::V3d GetViewOrientation() const { return view_angles_; }

    // The kit view window from a width at unit distance and an aspect; the
    // frame-buffer and z-buffer rasters take the rectangle (the whole camera
    // raster without one).
    void SetViewWindow(const Rect* rect, float width, float aspect);
    void SetNearClipPlane(float distance);
    void SetFarClipPlane(float distance);

    // x and z kept within the map and its margin; stops every timed move.
    void SetPosition(float x, float y, float z);
    // Yaw wrapped into [0, 2 pi]; stops every timed turn.
    void SetOrientation(float yaw, float pitch, float roll);
    // Timed moves and turns towards targets (not kept within the map);
    // index 0..9 of the presets.
    void MoveTo(float x, float y, float z, float seconds);
    void TurnTo(float yaw, float pitch, float roll, float seconds);
    void StartPresetView(int index, float seconds);
    int CurrentPreset() const { return current_preset_; }
    bool IsMoving() const { return moving_[0] || moving_[1] || moving_[2]; }
    // Roll is carried but never turned.
    bool IsTurning() const { return turning_[0] || turning_[1]; }

    // Model instances the camera may lock onto: at most 31.
    // The new count; 0 (and a debugger line) when the list is full.
    int AddFocus(ClumpWrapperClass* object);
    // The new count; an object not held leaves it unchanged.
    int RemoveFocus(ClumpWrapperClass* object);
    // Enabling recomputes the centre of the foci.
    void EnableFoci(bool enabled);
    bool FociActive() const { return foci_enabled_ && foci_count_ > 0; }
    int FociCount() const { return foci_count_; }
    kit::V3d FociCentre() const { return foci_centre_; }

    // Following a unit: its own tick steers the eye while follow is on.
    void ClearFollow();
    // Follow the unit (nullptr: none), as the HUD's group and soldier panel does.
    void Follow(const soldier* unit);
    // The eye is taken elsewhere (the jump map): the unit's tick no longer
    // steers it; the followed unit stays for the follow keys.
    void StopFollowing() { follow_on_ = false; }
    const soldier* FollowedUnit() const { return followed_; }
    int FollowedGroup() const { return followed_group_; }
    bool FollowOn() const { return follow_on_; }
    // Whether the unit's tick should steer the eye now.
    bool FollowsClose(int unit_index) const;
    // The eye view of the next unit of the local side; on a training
    // course a view over the local side's men toward the field instead.
    void JumpToNextUnit();
    // A battle goes: no followed unit, no foci (their models go with it).
    void ForgetBattle();

    // The per-tick step: the controls on the battle and map screens, the
    // timed moves, the height band, the view pitch, the kit frame.
    void Update(float seconds);
    // The segment through a pixel from the near to the far plane; false
    // without a kit camera.
    bool PixelRay(int x, int y, kit::V3d* start, kit::V3d* end) const;

    // The renderable whose priority the height switches (the order arrows).
    void SetArrowRenderable(Renderable* arrows) { arrows_ = arrows; }

private:
    // Into [0, 2 pi], by whole turns.
    static float WrapAngle(float a);
    // The player's controls (camera_control.cpp).
    void ControlStep(float seconds);
    void FollowKeys(bool act);
    void NextUnitOfGroup();
    void NextGroup();
    bool ViewOverOwnMen();
    void KeepOverOwnMen();
    void UpdateFociCentre();
    void AdvanceTimedMoves(float seconds);
    void KeepAboveGround();
    void WriteFrame();

    kit::V3d position_, angles_, view_angles_;
    float move_start_[3] = {}, turn_start_[3] = {};
    float move_target_[3] = {}, turn_target_[3] = {};
    float move_left_[3] = {}, turn_left_[3] = {};
    float move_duration_[3] = {}, turn_duration_[3] = {};
    int current_preset_ = 0;
    bool position_dirty_ = false, angles_dirty_ = false;
    bool moving_[3] = {}, turning_[3] = {};
    bool created_ = false;
    kit::Camera* rw_camera_ = nullptr;
    kit::Raster* camera_raster_ = nullptr;
    kit::Raster* z_raster_ = nullptr;
    kit::World* world_ = nullptr;
    kit::V3d preset_position_[kPresetCount];
    kit::V3d preset_angles_[kPresetCount];
    bool foci_enabled_ = false;
    ClumpWrapperClass* foci_[kMaxFoci] = {};
    kit::V3d foci_min_, foci_max_, foci_centre_;
    int foci_count_ = 0;
    const soldier* followed_ = nullptr;
    // A course's look over the local side's men holds, from this eye.
    bool over_men_ = false;
    kit::V3d over_men_eye_{};
    int followed_group_ = -1;
    bool follow_on_ = true;
    // Set from the start; every manual pitch change sets it again. It stops
    // a timed pitch turn after its first step.
    bool manual_pitch_ = true;
    // The follow keys act on the tick they go down.
    bool backslash_down_ = false, next_unit_down_ = false, next_group_down_ = false;
    Renderable* arrows_ = nullptr;
};

// The battle camera.
CameraClass& BattleCamera();
