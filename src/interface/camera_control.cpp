// camera_control.cpp -- the player's camera: keys, screen edges, the wheel
// and the right-button drag, the follow keys and the eye view of a unit.
#include <algorithm>

#include "battle/battle_view.h"
#include "battle/unit_models.h"
#include "interface/camera.h"
#include "interface/input_controller.h"
#include "interface/unit_place.h"
#include "models/clump_wrapper.h"
#include "platform/input.h"
#include "platform/mathf.h"
#include "ui/direct_input.h"
#include "util/app_state.h"
#include "world/math_helpers.h"
#include "interface/letter_keys.h"

namespace {

namespace code {
using namespace platform::key;
inline constexpr int kQ = 0x10, kW = 0x11, kE = 0x12, kR = 0x13, kT = 0x14;
inline constexpr int kLeftBracket = 0x1A, kRightBracket = 0x1B, kLeftCtrl = 0x1D;
using letter_key::kA, letter_key::kS, letter_key::kD;
inline constexpr int kF = 0x21, kG = 0x22;
inline constexpr int kBackslash = 0x2B, kRightCtrl = 0x9D, kPageUp = 0xC9, kPageDown = 0xD1;
}  // namespace code

// Move speeds in units a second and turn speeds, with Shift, with Ctrl, plain.
constexpr float kFastMove = 126.0f, kFastTurn = 4.0f;
constexpr float kSlowMove = 10.5f, kSlowTurn = 0.5f;
constexpr float kMove = 42.0f, kTurn = 2.0f;
constexpr float kLongestTick = 1.0f;
constexpr int kWheelNotch = 120;
constexpr float kWheelHeight = 3.0f;
constexpr float kWheelForward = 2.5f;
// A drag turns follow off beyond this mouse velocity.
constexpr float kDragThreshold = 0.25f;
// The edge bands of the 1024 x 768 picture that scroll.
constexpr int kEdgeLow = 1, kRightEdge = 1023, kBottomEdge = 767;
constexpr int kEliminated = 5;  // a group's out state

// The eye view: behind a unit that is not prone, up over its head.
constexpr float kEyeBehind = 2.5f;
constexpr float kEyeUp = 2.0f;
constexpr float kEyeUpProne = 1.0f;
constexpr float kEyeUpCrew = 2.1f;

// A course's first look over the local side's men: from this far behind
// their middle and this high above it, at a point this far ahead of them,
// which puts them a little below the middle of the picture, clear of the
// panel that covers its lower part.
constexpr float kOverMenBehind = 30.0f;
constexpr float kOverMenUp = 15.0f;
constexpr float kOverMenAhead = 5.0f;

bool Held(const DirectInputClass& in, int key) { return (in.keyboard_state[key] & 0x80) != 0; }

bool Chatting() {
    InputLink* link = GetInputLink();
    return link && link->Chatting();
}

const soldier* FirstUnit() { return battle_view().FirstUnit(); }

// The next unit of the scenario's list, wrapping to the first.
const soldier* NextInScenario(const soldier* u) {
    const soldier* next = u ? u->next(kScenarioLink) : nullptr;
    return next ? next : FirstUnit();
}

}  // namespace

void CameraClass::ControlStep(float seconds) {
    if (!g_direct_input) return;
    const DirectInputClass& in = *g_direct_input;
    const float s = std::min(seconds, kLongestTick);
    const bool shift = Held(in, code::kLeftShift) || Held(in, code::kRightShift);
    const bool ctrl = Held(in, code::kLeftCtrl) || Held(in, code::kRightCtrl);
    const float move = shift ? kFastMove : ctrl ? kSlowMove : kMove;
    const float turn = shift ? kFastTurn : ctrl ? kSlowTurn : kTurn;
    // The chat line takes the keys; the edges still scroll.
    const bool chatting = Chatting();
    const bool keys = !chatting;
    FollowKeys(keys);

    // Translation: where several inputs act on one axis the last one wins.
    auto key = [&](int a, int b) { return keys && (Held(in, a) || Held(in, b)); };
    int mx = 0, my = 0;
    in.GetMousePosition(&mx, &my);
    const bool edges = !FociActive();
    float sideways = 0.0f, forward = 0.0f, height = 0.0f;
    if (key(code::kE, code::kHome) || (edges && mx >= kRightEdge)) sideways = s;
    if (key(code::kQ, code::kEnd) || (edges && mx <= kEdgeLow)) sideways = -s;
    if (key(code::kW, code::kUp) || (edges && my <= kEdgeLow)) forward = s;
    if (key(code::kS, code::kDown) || (edges && my >= kBottomEdge)) forward = -s;
    if (!chatting) {
        // With the middle button held the notches move instead of climbing.
        const int middle = g_mouse_wheel.middle_delta / kWheelNotch;
        const int plain = g_mouse_wheel.delta / kWheelNotch;
        if (middle != 0) forward = float(middle) * kWheelForward * s;
        else if (plain != 0) height = float(plain) * kWheelHeight * s;
        g_mouse_wheel.delta = g_mouse_wheel.middle_delta = 0;
    }
    if (key(code::kR, code::kPageUp)) height = s;
    if (key(code::kF, code::kPageDown)) height = -s;
    if (sideways != 0.0f || forward != 0.0f || height != 0.0f) follow_on_ = false;

    // Turning: the right-button drag, then the keys.
    float yaw_input = 0.0f, pitch_change = 0.0f;
    if (!chatting && in.IsMouseButtonDown(1)) {
        yaw_input = -0.125f * turn * s * in.mouse_velocity_x;
        pitch_change = -0.25f * turn * s * in.mouse_velocity_y;
        if (in.mouse_velocity_x > kDragThreshold || in.mouse_velocity_y > kDragThreshold) follow_on_ = false;
    }
    const bool left = key(code::kA, code::kLeft), right = key(code::kD, code::kRight);
    const bool up = keys && Held(in, code::kT), down = keys && Held(in, code::kG);
    if (left) yaw_input = -turn * s;
    if (right) yaw_input = turn * s;
    if (up) pitch_change = -turn * s;
    if (down) pitch_change = turn * s;
    if (left || right || up || down) follow_on_ = false;
    if (yaw_input != 0.0f) {
        angles_.x = WrapAngle(angles_.x + yaw_input * turn);
        angles_dirty_ = true;
    }
    if (pitch_change != 0.0f) {
        manual_pitch_ = true;
        float pitch = WrapAngle(angles_.y + pitch_change);
        // Never past straight down or straight up.
        if (pitch > hgm::kPiF * 0.5f && pitch <= hgm::kPiF) pitch = hgm::kPiF * 0.5f;
        else if (pitch > hgm::kPiF && pitch < hgm::kPiF * 1.5f) pitch = hgm::kPiF * 1.5f;
        angles_.y = pitch;
        angles_dirty_ = true;
    }

    if (sideways == 0.0f && forward == 0.0f && height == 0.0f) return;
    KitV3d ahead;
    if (FociActive()) {
        ahead = foci_centre_ - position_;
        const float length = kit::Length(ahead);
        ahead = length > 0.0f ? ahead * (1.0f / length) : KitV3d{};
    } else {
        const KitV3d north{0.0f, 0.0f, -1.0f};
        RotateVectorY(&ahead, &north, angles_.x);
    }
    ahead.y = 0.0f;
    KitV3d side;
    RotateVectorY(&side, &ahead, hgm::kPiF * 0.5f);
    const KitV3d to = position_ + ahead * (forward * move) + side * (sideways * move) + KitV3d{0.0f, height * move, 0.0f};
    SetPosition(to.x, to.y, to.z);
}

// The follow keys act on the tick they go down (while the keys count),
// a tap that came and went between two polls too; holding ] beyond that
// tick lets the eye go.
void CameraClass::FollowKeys(bool act) {
    const DirectInputClass& in = *g_direct_input;
    const bool backslash = Held(in, code::kBackslash);
    const bool next_unit = Held(in, code::kRightBracket);
    const bool next_group = Held(in, code::kLeftBracket);
    auto went_down = [&in](int key, bool held, bool was_held) {
        return in.CountKeyPresses(key) > 0 || (held && !was_held);
    };
    const bool backslash_pressed = went_down(code::kBackslash, backslash, backslash_down_);
    const bool next_unit_pressed = went_down(code::kRightBracket, next_unit, next_unit_down_);
    const bool next_group_pressed = went_down(code::kLeftBracket, next_group, next_group_down_);
    backslash_down_ = backslash;
    next_unit_down_ = next_unit;
    next_group_down_ = next_group;
    if (!act) return;
    if (backslash_pressed && (Held(in, code::kLeftShift) || Held(in, code::kRightShift))) {
        const soldier* acting = g_input_controller ? g_input_controller->GetSelectedUnit() : nullptr;
        if (acting) {
            Follow(acting);
        } else {
            followed_ = nullptr;
            followed_group_ = -1;
        }
    }
    if (next_unit_pressed) NextUnitOfGroup();
    else if (next_unit) follow_on_ = false;
    if (next_group_pressed) NextGroup();
}

// The next unit of the followed unit's group that is not riding and not
// dead; the followed unit stays when no other qualifies.
void CameraClass::NextUnitOfGroup() {
    if (!followed_) {
        Follow(FirstUnit());
        return;
    }
    const int group = followed_->group;
    const full_group* g = battle_view().Group(group);
    if (g && g->out_state == kEliminated) return;
    const soldier* u = followed_;
    for (int steps = 0; steps <= kBattleRecords; ++steps) {
        u = u->next(kGroupLink);
        if (!u) {
            u = FirstUnit();
            while (u && u->group != group) u = u->next(kScenarioLink);
        }
        if (!u || u == followed_) break;
        if (u->rider || u->state == kDead) continue;
        followed_ = u;
        break;
    }
    Follow(followed_);
}

// The first unit of the next group of the local side down the scenario's
// list; groups led by a rider and eliminated groups are passed over. Nothing
// changes when no other group qualifies.
void CameraClass::NextGroup() {
    const soldier* const first = FirstUnit();
    if (!first) return;
    const soldier* u = followed_;
    bool have_group = followed_ != nullptr;
    int group = followed_ ? followed_->group : 0;
    const soldier* found = nullptr;
    for (int steps = 0; steps <= kBattleRecords; ++steps) {
        u = u ? NextInScenario(u) : first;
        if (u == followed_ || (!followed_ && steps > 0 && u == first)) break;
        if (have_group && u->group == group) continue;
        have_group = true;
        group = u->group;
        const full_group* g = battle_view().Group(group);
        if (u->rider || (g && g->out_state == kEliminated) || u->side != this_machine_side()) continue;
        found = u;
        break;
    }
    if (!found) return;
    Follow(found);
    SelectOnBattleScreen(found->index);
}

// A course's first look: from behind and above the local side's men,
// across them toward the middle of the field, so that the player sees whom he
// commands and where they are to go. One man's eye view shows his back and
// whatever he faces (at a corner of the training ground, the bank beyond the
// map's edge). The look keeps to the men, who are set in their places after
// it is first taken, as a followed man's eye view does, until the player
// moves the camera or follows a man. False when the side has nobody
// standing.
bool CameraClass::ViewOverOwnMen() {
    KitV3d centre{};
    int count = 0;
    for (const soldier* u = FirstUnit(); u; u = u->next(kScenarioLink)) {
        if (u->side != this_machine_side() || u->rider || !u->fit_or_wounded() || u->out_of_play) continue;
        centre = centre + KitV3d{u->position[0], u->position[1], u->position[2]};
        ++count;
    }
    if (count == 0) return false;
    centre = centre * (1.0f / float(count));
    const BattleExtents& field = battle_view().Extents();
    KitV3d ahead{field.extent_x * 0.5f - centre.x, 0.0f, field.extent_z * 0.5f - centre.z};
    const float length = kit::Length(ahead);
    ahead = length > 1.0f ? ahead * (1.0f / length) : KitV3d{0.0f, 0.0f, -1.0f};
    KitV3d eye = centre - ahead * kOverMenBehind;
    eye.y = centre.y + kOverMenUp;
    const KitV3d look = centre + ahead * kOverMenAhead - eye;
    SetPosition(eye.x, eye.y, eye.z);
    SetOrientation(GetHeading(&look), GetPitch(&look), angles_.z);
    followed_ = nullptr;
    followed_group_ = -1;
    follow_on_ = true;
    over_men_ = true;
    over_men_eye_ = position_;
    return true;
}

// While the look over the men holds: a camera key or drag turns follow off,
// a jump or a followed man puts the eye elsewhere.
void CameraClass::KeepOverOwnMen() {
    if (!over_men_) return;
    const bool moved = position_.x != over_men_eye_.x || position_.z != over_men_eye_.z;
    if (!follow_on_ || followed_ || moved || !ViewOverOwnMen()) over_men_ = false;
}

void CameraClass::JumpToNextUnit() {
    const scenario* s = battle_view().Scenario();
    if (s && s->training && ViewOverOwnMen()) return;
    const soldier* u = followed_;
    const soldier* found = nullptr;
    for (int steps = 0; steps <= kBattleRecords && FirstUnit(); ++steps) {
        u = u ? NextInScenario(u) : FirstUnit();
        if (u->side == this_machine_side()) {
            found = u;
            break;
        }
    }
    if (!found) return;
    const KitV3d at{found->position[0], found->position[1], found->position[2]};
    KitV3d eye = at + KitV3d{0.0f, kEyeUpProne, 0.0f};
    if (found->anim.stance != 0) {
        const KitV3d ahead = UnitModelForward(*found);
        eye = at - ahead * kEyeBehind;
        eye.y = at.y + kEyeUp;
    }
    if (found->kind != 0) eye.y += kEyeUpCrew;
    SetPosition(eye.x, eye.y, eye.z);
    // Level: the pitch of the eye point seen from the world's corner would
    // look up near that corner and nowhere else.
    SetOrientation(found->heading, 0.0f, angles_.z);
    Follow(found);
}
