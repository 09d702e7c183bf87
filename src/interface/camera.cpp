// camera.cpp -- the battle camera's kit camera, timed moves, foci, height
// band and frame.
#include "interface/camera.h"

#include <algorithm>

#include "battle/options.h"
#include "battle/soldier.h"
#include "models/clump_wrapper.h"
#include "platform/kit/camera.h"
#include "platform/kit/engine.h"
#include "platform/kit/frame.h"
#include "platform/kit/raster.h"
#include "platform/kit/world.h"
#include "platform/mathf.h"
#include "platform/msgbox.h"
#include "ui/interface_controller.h"
#include "world/environment.h"
#include "world/land_system.h"
#include "world/math_helpers.h"
#include "world/world_format.h"

// Keeps the battle camera's pose as plain numbers and hands it to the kit camera once per update.
// Setters, timed moves and the player's controls change only the eye position and angles and raise
// dirty flags; WriteFrame turns the pose into the kit frame's matrix and lowers them. Update fixes
// the order: controls, the look over the men, timed moves, the height limits, then the frame.
// Create builds the kit objects that Update, the view window and the clip planes need, and Destroy
// frees them. Followed units, foci, the world and the arrow renderable are borrowed pointers.
float CameraLodFactor = 1.0f;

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

// The view pitch at the bottom and the top of the height band.
constexpr float kLowViewPitch = 4.0f;
constexpr float kViewPitchRise = 84.0f;
// Above this height over the ground the markers start to grow.
constexpr float kLodStartHeight = 100.0f;
constexpr float kLodPerUnit = 0.04f;

// The world's extent on x and z (0 without a terrain).
void WorldExtent(float* x, float* z) {
    // Without a terrain both extents are 0, so SetPosition then holds x and z between -20 and 20.
    const LandSystemClass* land = EnvironmentLand();
    *x = land ? float(land->PatchesX()) * wld::kPatchSize : 0.0f;
    *z = land ? float(land->PatchesZ()) * wld::kPatchSize : 0.0f;
}

}  // namespace

// Adds or takes one turn per pass, so it expects a finite angle not many turns away. -0.5 becomes
// about 5.78; exactly one full turn stays as it is.
float CameraClass::WrapAngle(float a) {
    while (a < 0.0f) a += kTwoPi;
    while (a > kTwoPi) a -= kTwoPi;
    return a;
}

CameraClass& BattleCamera() {
    static CameraClass camera;
    return camera;
}

CameraClass::CameraClass() { Reset(); }

// Destroy, not just Reset: a camera going away must not leave its kit objects behind.
CameraClass::~CameraClass() { Destroy(); }

// Also leaves the current preset number, the manual pitch flag and the arrow renderable alone. Old
// entries stay in the foci array, but a count of 0 puts them out of reach.
void CameraClass::Reset() {
    position_ = angles_ = view_angles_ = {};
    for (int i = 0; i < 3; ++i) {
        move_start_[i] = turn_start_[i] = move_target_[i] = turn_target_[i] = 0.0f;
        move_left_[i] = turn_left_[i] = move_duration_[i] = turn_duration_[i] = 0.0f;
        moving_[i] = turning_[i] = false;
    }
    position_dirty_ = angles_dirty_ = false;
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
    foci_enabled_ = false;
    foci_count_ = 0;
    foci_centre_ = foci_min_ = foci_max_ = {};
}

// All parts are requested first and checked once, so a single branch undoes whatever was made. A
// second call frees the earlier set before building the new one.
bool CameraClass::Create(int width, int height, bool zbuffer) {
    if (created_) Destroy();
    kit::Camera* cam = kit::Camera::Create();
    kit::Frame* frame = kit::Frame::Create();
    kit::Raster* main = kit::Raster::Create(width, height, kit::RasterType::Camera);
    // The camera draws into a sub-raster over the whole main raster. SetViewWindow can then shrink
    // the picture while the main raster still tells the full size.
    kit::Raster* fb = main ? kit::Raster::CreateSub(main, 0, 0, width, height) : nullptr;
    kit::Raster* zmain = zbuffer ? kit::Raster::Create(width, height, kit::RasterType::ZBuffer) : nullptr;
    kit::Raster* zb = zmain ? kit::Raster::CreateSub(zmain, 0, 0, width, height) : nullptr;
    // A null fb also covers a failed main raster, and a null zb a failed zmain. A missing z buffer
    // counts as failure only when one was asked for.
    if (!cam || !frame || !fb || (zbuffer && !zb)) {
        // Sub-rasters go before the rasters they were cut from.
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
    // Only starts the glide from wherever the eye stands; the calls to Update carry it out.
    StartPresetView(0, 2.0f);
    cam->SetFogDistance(kFogDistance);
    return true;
}

// The frame and both sub-rasters are held only through the kit camera, so they are fetched before
// it is destroyed. The closing Reset also clears the pose and the world, which must be given again
// after a new Create.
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
    // The aspect counts only in an exclusive video mode or with an empty rectangle; otherwise the
    // rectangle's shape decides and the longer side gets the width. With width 0.5, 800 x 600
    // gives 0.5 x 0.375 and 600 x 800 gives 0.375 x 0.5.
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

// Without a kit camera the distance is dropped, not remembered, so clip planes are set after
// Create.
void CameraClass::SetNearClipPlane(float distance) {
    if (rw_camera_) rw_camera_->SetNearClipPlane(distance);
}

void CameraClass::SetFarClipPlane(float distance) {
    if (rw_camera_) rw_camera_->SetFarClipPlane(distance);
}

// Height passes unchecked here; KeepAboveGround limits it in the next Update. Timed moves must
// stop, or the next step would overwrite this position with a point on the old path. The movement
// keys come through here too, so they break off a glide.
void CameraClass::SetPosition(float x, float y, float z) {
    float extent_x, extent_z;
    WorldExtent(&extent_x, &extent_z);
    position_ = {std::clamp(x, -kMapMargin, extent_x + kMapMargin), y,
                 std::clamp(z, -kMapMargin, extent_z + kMapMargin)};
    position_dirty_ = true;
    moving_[0] = moving_[1] = moving_[2] = false;
}

void CameraClass::SetOrientation(float yaw, float pitch, float roll) {
    angles_ = {WrapAngle(yaw), pitch, roll};
    angles_dirty_ = true;
    turning_[0] = turning_[1] = turning_[2] = false;
}

// The path starts at the present position, so a new call during a move bends it without a jump. A
// duration of 0 lands on the target in the next Update.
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

// The roll flag is raised as well, but AdvanceTimedMoves does not lower it; IsTurning therefore
// looks at yaw and pitch only.
void CameraClass::TurnTo(float yaw, float pitch, float roll, float seconds) {
    const float target[3] = {WrapAngle(yaw), pitch, roll};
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

// Duplicates are not looked for: an object added twice takes two places and needs two removals.
// The centre is not recomputed here or in RemoveFocus; EnableFoci(true) takes it afresh.
int CameraClass::AddFocus(ClumpWrapperClass* object) {
    if (foci_count_ >= kMaxFoci) {
        platform::DebugOutput("CameraClass - Out of Foci\n");
        return 0;
    }
    foci_[foci_count_++] = object;
    return foci_count_;
}

int CameraClass::RemoveFocus(ClumpWrapperClass* object) {
    for (int i = 0; i < foci_count_; ++i) {
        if (foci_[i] != object) continue;
        // The last entry fills the gap, so order is not kept: removing A from A, B, C leaves C, B.
        foci_[i] = foci_[--foci_count_];
        foci_[foci_count_] = nullptr;
        break;
    }
    return foci_count_;
}

void CameraClass::EnableFoci(bool enabled) {
    foci_enabled_ = enabled;
    if (enabled) UpdateFociCentre();
}

// The centre is the middle of the box around all the foci's spheres, not the mean of their
// positions. On one axis, 10 with radius 2 and 20 with radius 4 span 8 to 24, giving 16. An empty
// list keeps the old centre, which FociActive then keeps out of use.
void CameraClass::UpdateFociCentre() {
    if (foci_count_ == 0) return;
    foci_min_ = foci_max_ = foci_[0]->GetPosition();
    for (int i = 0; i < foci_count_; ++i) {
        const kit::V3d p = foci_[i]->GetPosition();
        const float r = foci_[i]->GetRadius();
        foci_min_ = {std::min(foci_min_.x, p.x - r), std::min(foci_min_.y, p.y - r), std::min(foci_min_.z, p.z - r)};
        foci_max_ = {std::max(foci_max_.x, p.x + r), std::max(foci_max_.y, p.y + r), std::max(foci_max_.z, p.z + r)};
    }
    foci_centre_ = (foci_min_ + foci_max_) * 0.5f;
}

void CameraClass::ClearFollow() {
    over_men_ = false;
    followed_ = nullptr;
    followed_group_ = -1;
    follow_on_ = true;
}

// Records the unit without moving the eye. Dropping the look over the men keeps KeepOverOwnMen
// from pulling the eye back to them.
void CameraClass::Follow(const soldier* unit) {
    over_men_ = false;
    followed_ = unit;
    followed_group_ = unit ? unit->group : -1;
    follow_on_ = true;
}

bool CameraClass::FollowsClose(int unit_index) const {
    return follow_on_ && followed_ && followed_->index == unit_index;
}

// Reset keeps the followed unit, so it cannot stand in for this when a battle's soldiers and
// models go.
void CameraClass::ForgetBattle() {
    ClearFollow();
    for (ClumpWrapperClass*& f : foci_) f = nullptr;
    foci_count_ = 0;
    foci_enabled_ = false;
}

// Controls run first so that a key press cancels a timed move before it advances, and
// KeepOverOwnMen sees that the player has moved. The height limits follow everything that can
// shift the eye, and the frame is written last.
void CameraClass::Update(float seconds) {
    if (!rw_camera_) return;
    if (ScreenType == kScreenTypeBattle || ScreenType == kScreenTypeMapPreview) ControlStep(seconds);
    KeepOverOwnMen();
    AdvanceTimedMoves(seconds);
    KeepAboveGround();
    WriteFrame();
}

void CameraClass::AdvanceTimedMoves(float seconds) {
    float* position[3] = {&position_.x, &position_.y, &position_.z};
    for (int i = 0; i < 3; ++i) {
        if (!moving_[i]) continue;
        move_left_[i] = std::max(0.0f, move_left_[i] - seconds);
        // The share of the time gone by: 0.5 seconds into a 2 second move from 100 to 200 gives
        // 0.25, so 125. A zero duration counts as finished, which avoids dividing by it.
        const float f = move_duration_[i] > 0.0f ? std::min(1.0f, 1.0f - move_left_[i] / move_duration_[i]) : 1.0f;
        *position[i] = f >= 1.0f ? move_target_[i] : move_start_[i] + (move_target_[i] - move_start_[i]) * f;
        // The exact comparison works because a finished move is assigned the target itself. An
        // axis that starts on its target stops at the first step.
        if (*position[i] == move_target_[i]) moving_[i] = false;
        position_dirty_ = true;
    }
    // Roll is carried but never advanced.
    float* angle[2] = {&angles_.x, &angles_.y};
    for (int i = 0; i < 2; ++i) {
        if (!turning_[i]) continue;
        turn_left_[i] = std::max(0.0f, turn_left_[i] - seconds);
        const float f = turn_duration_[i] > 0.0f ? std::min(1.0f, 1.0f - turn_left_[i] / turn_duration_[i]) : 1.0f;
        float gap = turn_target_[i] - turn_start_[i];
        // Takes the short way round: from 350 to 10 degrees the gap of -340 becomes +20, so the
        // turn passes through 0.
        if (gap > hgm::kPiF) gap -= kTwoPi;
        else if (gap < -hgm::kPiF) gap += kTwoPi;
        *angle[i] = WrapAngle(f >= 1.0f ? turn_target_[i] : turn_start_[i] + gap * f);
        // Measured round the circle, since angles just below a full turn and just above 0 are
        // neighbours. Within 0.01 radian the turn counts as done.
        float off = hgm::fabs(*angle[i] - WrapAngle(turn_target_[i]));
        off = std::min(off, kTwoPi - off);
        if (off < 0.01f) turning_[i] = false;
        // A pitch the player may change is never turned by more than one step.
        if (i == 1 && manual_pitch_) turning_[i] = false;
        angles_dirty_ = true;
    }
}

// Without a height field the ground counts as 0 and the height is not limited, but the marker
// growth, arrow priority and view pitch are still worked out.
void CameraClass::KeepAboveGround() {
    float ground = 0.0f;
    LandSystemClass* land = EnvironmentLand();
    if (land && land->HeightField().Count() > 0) {
        land->HeightField().GetHeight(position_.x, position_.z, &ground);
        const float lowest = ground + float(g_options ? g_options->camera_min_height : 2);
        const float highest = ground + float(g_options ? g_options->camera_max_height : 300);
        // The upper limit is applied last, so it wins should the options' two heights cross.
        const float y = std::min(std::max(position_.y, lowest), highest);
        if (y != position_.y) {
            position_.y = y;
            position_dirty_ = true;
        }
    }
    const float above = position_.y - ground;
    const float fraction = above / kPitchSpan;
    // The cast drops the fraction, so the factor climbs in steps: 150.9 above the ground counts as
    // 50 over and gives 3.0.
    CameraLodFactor = above > kLodStartHeight ? 1.0f + kLodPerUnit * float(int(above - kLodStartHeight)) : 1.0f;
    if (arrows_) {
        // The switch falls at 35/300 of 298, about 34.8 units above the ground.
        const int priority = fraction > kArrowsOnTopFraction ? kArrowPriorityOnTop : kArrowPriorityUnder;
        if (arrows_->GetPriority() != priority) arrows_->SetPriority(priority);
    }
    // Halfway up the span, at 149, the pitch is 4 + 42 = 46 degrees. This is only what
    // GetViewOrientation reports; WriteFrame tilts the picture by the pitch in angles_.
    view_angles_ = {angles_.x, (kLowViewPitch + kViewPitchRise * fraction) * kDegToRad, angles_.z};
}

void CameraClass::WriteFrame() {
    kit::Frame* frame = rw_camera_ ? rw_camera_->GetFrame() : nullptr;
    // With no frame the dirty flags stay up, so the pose is still written once there is one.
    if (!frame || !(position_dirty_ || angles_dirty_)) return;
    const KitV3d ahead{0.0f, 0.0f, -1.0f};
    KitV3d at, side;
    PitchVector(&at, &ahead, angles_.y);
    RotateVectorY(&at, &at, angles_.x);
    // Built from the level direction and yaw alone, so it stays horizontal and never lines up with
    // the view, even straight down. At yaw 0 it points to -x, opposite to ControlStep's side
    // vector, and the cross product below then gives +y as up.
    RotateVectorY(&side, &ahead, angles_.x - hgm::kPiF * 0.5f);
    kit::Matrix m;
    m.at = kit::Normalize(at);
    m.right = kit::Normalize(side);
    m.up = kit::Normalize(kit::Cross(m.at, m.right));
    m.pos = position_;
    m.flags = kit::Matrix::kOrthonormal;
    frame->SetModelling(m);
    position_dirty_ = angles_dirty_ = false;
}

// Uses the frame as last written, so a pose changed since the last Update does not count yet. On
// failure both outputs are left untouched.
bool CameraClass::PixelRay(int x, int y, kit::V3d* start, kit::V3d* end) const {
    if (!rw_camera_ || !rw_camera_->GetFrame()) return false;
    const kit::Line line = rw_camera_->CalcPixelRay({float(x), float(y)});
    *start = line.start;
    *end = line.end;
    return true;
}
