// soldier_poses.cpp -- the soldiers' poses and the motion of every infantry
// clip: a few poses per stance (standing, kneeling, prone) and the weapon's
// place in them, blended and moved parametrically (walking, running,
// crawling, firing, reloading, throwing, falling, surrendering, idling).
// Arms that hold the weapon reach it by two-bone inverse kinematics, so the
// hands stay on the weapon through every blend.
#include <algorithm>

#include "hgcontent/soldier.h"
#include "platform/mathf.h"
#include "hgcontent/curves.h"

namespace soldier {

using meshgen::Euler;
using meshgen::Quat;
using meshgen::V3d;
using meshgen::Xf;

namespace {

// Reach solves the arm's triangle from these two lengths and does not read the skeleton for them,
// so they have to agree with the forearm and hand offsets there. If only one side changes, the
// hands drift off the weapon.
constexpr float kUpperArm = 0.28f, kForearm = 0.25f;

// A pose: the nodes' turns (degrees where a single angle does), the
// pelvis's place, and the held weapon in the chest's space.
struct Pose {
    // The default is the standing height. Kneel lowers the pelvis to 0.55 and Prone to 0.16, and
    // ChestWorld needs this place to set a weapon in the model's space.
    V3d root{0, 0.95f, 0};
    Quat root_q;
    Quat spine, chest, neck, head;
    Quat l_thigh, r_thigh;
    // Plain degrees about the joint's x axis; a positive knee angle folds the shin back.
    float l_knee = 0, r_knee = 0, l_ankle = 0, r_ankle = 0;
    Quat l_arm, r_arm;  // free arms
    // Kept positive for a bent elbow. Resolve negates it, because the forearm folds forward about
    // x.
    float l_elbow = 10, r_elbow = 10;
    // Resolve copies this straight into the weapon node as its local transform, so it turns and
    // moves with the chest. A place meant in the model's space has to go through GunFromModel
    // first.
    Xf gun;              // the held weapon, chest space
    // 0 leaves the arm on its free turns, 1 takes the solved reach, and values between blend the
    // two. A hand at 0.4 is therefore only on its way to the weapon.
    float l_grip = 1, r_grip = 1;  // how far each hand holds the weapon
    Xf slung;            // the other weapon, chest space
};

float Lerp(float a, float b, float f) { return a + (b - a) * f; }
V3d LerpV(V3d a, V3d b, float f) { return a + (b - a) * f; }
// Turn and place are blended apart, so the weapon moves along a straight line in chest space while
// it turns.
Xf MixXf(const Xf& a, const Xf& b, float f) { return {meshgen::Slerp(a.q, b.q, f), LerpV(a.t, b.t, f)}; }

// The blend works on the pose's parameters, and the arms are solved afterwards in Resolve. That is
// why a hand gripping in both poses stays on the weapon halfway between them. A field added to
// Pose must be blended here too, or it falls back to its default in every mixed pose.
Pose MixPose(const Pose& a, const Pose& b, float f) {
    Pose p;
    p.root = LerpV(a.root, b.root, f);
    p.root_q = meshgen::Slerp(a.root_q, b.root_q, f);
    p.spine = meshgen::Slerp(a.spine, b.spine, f);
    p.chest = meshgen::Slerp(a.chest, b.chest, f);
    p.neck = meshgen::Slerp(a.neck, b.neck, f);
    p.head = meshgen::Slerp(a.head, b.head, f);
    p.l_thigh = meshgen::Slerp(a.l_thigh, b.l_thigh, f);
    p.r_thigh = meshgen::Slerp(a.r_thigh, b.r_thigh, f);
    p.l_knee = Lerp(a.l_knee, b.l_knee, f);
    p.r_knee = Lerp(a.r_knee, b.r_knee, f);
    p.l_ankle = Lerp(a.l_ankle, b.l_ankle, f);
    p.r_ankle = Lerp(a.r_ankle, b.r_ankle, f);
    p.l_arm = meshgen::Slerp(a.l_arm, b.l_arm, f);
    p.r_arm = meshgen::Slerp(a.r_arm, b.r_arm, f);
    p.l_elbow = Lerp(a.l_elbow, b.l_elbow, f);
    p.r_elbow = Lerp(a.r_elbow, b.r_elbow, f);
    p.gun = MixXf(a.gun, b.gun, f);
    p.l_grip = Lerp(a.l_grip, b.l_grip, f);
    p.r_grip = Lerp(a.r_grip, b.r_grip, f);
    p.slung = MixXf(a.slung, b.slung, f);
    return p;
}

// Adds a turn to a joint (in the joint's own space).
Quat Add(const Quat& q, float x, float y, float z) { return meshgen::QuatConcat(Euler(x, y, z), q); }

using curves::Ease;
using curves::Wave;
// 0 outside [a, b], rising to 1 in the middle and back.
using curves::Bump;

// ---------------------------------------------------------------------------
// Weapons per clip set

struct Style {
    // Also decides which weapon node gets the pose's gun in Resolve and which one goes on the
    // back.
    bool weapon_a;      // rifle clips: weapon A in the hands
    bool one_hand;      // pistols
    float fore;         // the left hand's place along the barrel
};

// Only set 0 holds weapon A. For set 3 the left hand's place is not used, since Resolve drops the
// left grip of one-handed styles.
Style StyleOf(int set) {
    switch (set) {
        case 0: return {true, false, 0.28f};
        case 3: return {false, true, 0.0f};
        case 8: return {false, false, 0.16f};
        default: return {false, false, 0.22f};
    }
}

// Chest space, where forward is +z, so the negative z puts the weapon behind the back.
const Xf kSlungA = {Euler(-70, 180, -35), {0.05f, 0.05f, -0.2f}};   // on the back, muzzle up
const Xf kSlungB = {Euler(-110, 180, 30), {-0.04f, -0.02f, -0.19f}};

// Chains chest, spine and pelvis, child first, into the chest's place in the model's space. The
// result depends on the pose's root, spine and chest, so these must be final before a weapon is
// placed with it.
Xf ChestWorld(const Pose& p) {
    const Xf pelvis{p.root_q, p.root};
    const Xf spine{p.spine, Skeleton().At(kSpine).offset};
    const Xf chest{p.chest, Skeleton().At(kChest).offset};
    return meshgen::Then(chest, meshgen::Then(spine, pelvis));
}

// The weapon placed in the model's space, given in the chest's.
Xf GunFromModel(const Pose& p, const Xf& model) { return meshgen::Then(model, meshgen::Inverse(ChestWorld(p))); }

// Two-bone reach from the shoulder (chest space) towards a wrist target,
// the elbow towards `pole`: the upper arm's and forearm's local turns.
void Reach(V3d shoulder, V3d target, V3d pole, Quat* upper, Quat* fore) {
    const V3d dir = target - shoulder;
    const float len = kit::Length(dir);
    // A target right at the shoulder gives no direction; the arm then hangs straight down and
    // nothing is divided by zero.
    const V3d n = len > 1e-5f ? dir * (1.0f / len) : V3d{0, -1, 0};
    // Reach is held between 0.08 and 0.28 + 0.25 - 0.002 = 0.528. A target further away gets an
    // arm stretched towards it with the hand falling short, and the 0.002 keeps a trace of a bend.
    const float d = std::clamp(len, 0.08f, kUpperArm + kForearm - 0.002f);
    // Law of cosines for the angle at the shoulder. With d = 0.4, ca = (0.0784 + 0.16 - 0.0625) /
    // 0.224 = 0.785 and sa = 0.619, so the elbow lies 0.22 along the line to the wrist and 0.17 to
    // its side.
    float ca = (kUpperArm * kUpperArm + d * d - kForearm * kForearm) / (2.0f * kUpperArm * d);
    // With the present lengths and limits of d, ca stays between about 0.45 and 0.997. The clamp
    // keeps the square root below valid if the bone lengths are changed.
    ca = std::clamp(ca, -1.0f, 1.0f);
    const float sa = hgm::sqrt(1.0f - ca * ca);
    // The part of the pole at right angles to the arm's line picks the side the elbow bends to. It
    // vanishes when the pole runs along that line, hence the fixed direction below.
    V3d side = pole - n * kit::Dot(pole, n);
    side = kit::Length(side) > 1e-4f ? kit::Normalize(side) : V3d{0, -1, 0};
    const V3d elbow = shoulder + (n * ca + side * sa) * kUpperArm;
    const V3d wrist = shoulder + n * d;
    *upper = meshgen::FromTo({0, -1, 0}, elbow - shoulder);
    // The forearm is a child of the upper arm, so its direction is first brought into the upper
    // arm's space. Negating x, y and z inverts a unit quaternion. Both bones point down -y at
    // rest.
    const Quat inv{-upper->x, -upper->y, -upper->z, upper->w};
    *fore = meshgen::FromTo({0, -1, 0}, meshgen::Rotate(inv, wrist - elbow));
}

// Turns a pose into local transforms, one for each node. It starts from the bind pose, so nodes
// not set here, such as the hands and the muzzles, keep their bind transform. Most joints change
// only their turn and keep the skeleton's offset; the pelvis and both weapon nodes are replaced
// whole.
std::vector<Xf> Resolve(const Pose& p, const Style& st) {
    const meshgen::Skeleton& sk = Skeleton();
    std::vector<Xf> l = sk.BindLocal();
    l[kPelvis] = {p.root_q, p.root};
    l[kLThigh].q = p.l_thigh;
    l[kRThigh].q = p.r_thigh;
    l[kLShin].q = Euler(p.l_knee, 0, 0);
    l[kRShin].q = Euler(p.r_knee, 0, 0);
    l[kLFoot].q = Euler(p.l_ankle, 0, 0);
    l[kRFoot].q = Euler(p.r_ankle, 0, 0);
    l[kSpine].q = p.spine;
    l[kChest].q = p.chest;
    l[kNeck].q = p.neck;
    l[kHead].q = p.head;
    // Both weapon nodes are written for each frame whatever the model shows, so the same clip
    // serves a model with either weapon.
    const int held = st.weapon_a ? kWeaponA : kWeaponB, other = st.weapon_a ? kWeaponB : kWeaponA;
    l[size_t(held)] = p.gun;
    l[size_t(other)] = st.weapon_a ? kSlungB : kSlungA;

    // Arms: free turns, moved towards the weapon as far as the hands hold it.
    const Xf chest_world = ChestWorld(p);
    // The inverse of the chest's turn, used to bring directions from the model's space into the
    // chest's. Only directions go through it, so the chest's place is not needed.
    const Quat to_chest{-chest_world.q.x, -chest_world.q.y, -chest_world.q.z, chest_world.q.w};
    for (int side = 0; side < 2; ++side) {
        const bool left = side == 0;
        const int upper_node = left ? kLUpperArm : kRUpperArm, fore_node = left ? kLForearm : kRForearm;
        const Quat fk_upper = left ? p.l_arm : p.r_arm;
        const Quat fk_fore = Euler(-(left ? p.l_elbow : p.r_elbow), 0, 0);
        float grip = left ? p.l_grip : p.r_grip;
        // The left arm of a one-handed style stays free even where a pose leaves l_grip at 1, so
        // poses need not clear it themselves.
        if (left && st.one_hand) grip = 0.0f;
        Quat upper = fk_upper, fore = fk_fore;
        if (grip > 0.0f) {
            // Points in the weapon's own space, with z along the barrel: the left hand at the
            // style's fore place, the right just behind the weapon's origin.
            const V3d hold = left ? V3d{0, 0.03f, st.fore} : V3d{0, 0.045f, -0.04f};
            const V3d target = meshgen::Apply(p.gun, hold);
            // The pole is fixed in the model's space: outwards, down and a little back, with +x to
            // the soldier's left. Turned into chest space, it keeps the elbows pointing at the
            // ground when the chest leans or lies flat.
            const V3d pole = meshgen::Rotate(to_chest, {left ? 0.5f : -0.5f, -0.6f, -0.2f});
            Quat iu, ifo;
            // The shoulder is the upper arm's offset from its parent, the chest, so shoulder,
            // target and pole are all in chest space, as Reach needs.
            Reach(sk.At(upper_node).offset, target, pole, &iu, &ifo);
            upper = meshgen::Slerp(fk_upper, iu, grip);
            fore = meshgen::Slerp(fk_fore, ifo, grip);
        }
        l[size_t(upper_node)].q = upper;
        l[size_t(fore_node)].q = fore;
    }
    return l;
}

// ---------------------------------------------------------------------------
// Stances

Pose Stand() {
    // The knee's 4 and the ankle's -4 cancel, which keeps the soles level. A change to one needs
    // the opposite change to the other.
    Pose p;
    p.l_thigh = Euler(0, 0, 4);
    p.r_thigh = Euler(0, 0, -4);
    p.l_knee = p.r_knee = 4;
    p.l_ankle = p.r_ankle = -4;
    p.l_arm = Euler(0, 0, 8);
    p.r_arm = Euler(0, 0, -8);
    return p;
}

Pose Kneel() {
    Pose p;
    p.root = {0, 0.55f, -0.05f};
    // Negative x swings a thigh forward. Here -82 + 88 - 6 = 0, so the left foot stands flat in
    // front, while the right knee folds under the body and its foot is turned down behind.
    p.l_thigh = Euler(-82, 0, 6);
    p.l_knee = 88;
    p.l_ankle = -6;
    p.r_thigh = Euler(-4, 0, -6);
    p.r_knee = 98;
    p.r_ankle = 45;
    p.spine = Euler(10, 0, 0);
    p.chest = Euler(4, 0, 0);
    p.neck = Euler(-6, 0, 0);
    p.l_arm = Euler(-20, 0, 10);
    p.r_arm = Euler(-10, 0, -10);
    return p;
}

Pose Prone() {
    Pose p;
    p.root = {0, 0.16f, -0.2f};
    // The pelvis is tipped forward so that the body lies along +z. The negative turns of spine,
    // chest, neck and head add up to -74 against these 88 degrees, which leaves the face only 14
    // degrees below level, looking ahead.
    p.root_q = Euler(88, 0, 0);
    p.l_thigh = Euler(0, 0, 9);
    p.r_thigh = Euler(0, 0, -9);
    p.l_knee = p.r_knee = 6;
    p.l_ankle = p.r_ankle = 50;
    p.spine = Euler(-8, 0, 0);
    p.chest = Euler(-16, 0, 0);
    p.neck = Euler(-28, 0, 0);
    p.head = Euler(-22, 0, 0);
    p.l_arm = Euler(-150, 0, 10);
    p.r_arm = Euler(-150, 0, -10);
    p.l_elbow = p.r_elbow = 40;
    return p;
}

// The stance code used by all the motions below: 0 prone, 1 kneeling, anything else standing.
Pose Base(int stance) { return stance == 0 ? Prone() : stance == 1 ? Kneel() : Stand(); }

// The weapon held ready or aimed, for a stance.
Pose Ready(int stance, const Style& st) {
    Pose p = Base(stance);
    if (stance == 0) {
        // The prone chest is tipped far over, so the weapon is given in the model's space, where y
        // is simply its height. This reads the root, spine and chest, which Base has already set.
        p.gun = GunFromModel(p, {Euler(-4, -12, 0), {-0.12f, 0.14f, 0.72f}});
        if (st.one_hand) p.gun = GunFromModel(p, {Euler(8, -10, 0), {-0.2f, 0.12f, 0.62f}});
        return p;
    }
    if (st.one_hand) {
        // Given in chest space: low at the right side with the muzzle down, as -x is the soldier's
        // right.
        p.gun = {Euler(55, 0, 0), {-0.21f, -0.36f, 0.1f}};
        p.l_arm = Euler(-6, 0, 10);
        return p;
    }
    // Across the body, muzzle up and to the left.
    p.gun = {Euler(-40, 38, -20), {-0.11f, -0.13f, 0.22f}};
    if (stance == 1) p.gun = {Euler(-25, 30, -15), {-0.1f, -0.12f, 0.26f}};
    return p;
}

Pose Aim(int stance, const Style& st) {
    Pose p = Base(stance);
    if (stance == 0) {
        // Turned before the weapon is placed. A change to the chest after GunFromModel would swing
        // the weapon off its aim.
        p.chest = Add(p.chest, 0, -6, 0);
        p.head = Add(p.head, 6, -8, -6);
        p.gun = GunFromModel(p, {Euler(-3, 0, 0), {-0.09f, 0.31f, 0.56f}});
        if (st.one_hand) p.gun = GunFromModel(p, {Euler(-3, 0, 0), {-0.1f, 0.3f, 0.68f}});
        return p;
    }
    // Bladed to the right, the weapon turned back to point ahead.
    p.spine = Add(p.spine, 0, -14, 0);
    // The yaws nearly cancel: spine -14, chest -10, neck 14 and head 8 leave -2, so the body is
    // turned to the right while the face still looks ahead.
    p.chest = Add(p.chest, 0, -10, 0);
    p.neck = Add(p.neck, 0, 14, 0);
    p.head = Add(p.head, 8, 8, -10);
    if (st.one_hand) {
        // A pistol is fired with the body square to the target, so the two turns are taken back.
        // This has to come before GunFromModel, which reads them.
        p.spine = Base(stance).spine;
        p.chest = Base(stance).chest;
        p.gun = GunFromModel(p, {Euler(-2, 0, 0), {-0.14f, p.root.y + 0.52f, 0.46f}});
        p.l_arm = Euler(-10, 0, 12);
        return p;
    }
    // Height of the weapon above the pelvis, making 0.95 + 0.54 = 1.49 when standing and 0.55 +
    // 0.6 = 1.15 when kneeling.
    const float y = stance == 1 ? 0.6f : 0.54f;
    p.gun = GunFromModel(p, {Euler(-2, 0, 0), {-0.12f, p.root.y + y, 0.24f}});
    return p;
}

// Recoil: the weapon and shoulders kick back at the event frame and settle.
Pose Recoil(Pose p, float kick) {
    // The push is along the weapon's own axes, back along the barrel and slightly up, so it is
    // turned by gun.q first. Done before the muzzle climbs on the next line, it follows the aimed
    // direction. The kick scales all four changes, and 0 leaves the pose as it was.
    p.gun.t = p.gun.t + meshgen::Rotate(p.gun.q, {0, 0.015f, -0.07f}) * kick;
    p.gun.q = meshgen::QuatConcat(Euler(-9 * kick, 0, 0), p.gun.q);
    p.chest = Add(p.chest, -4 * kick, 0, 0);
    p.head = Add(p.head, -3 * kick, 0, 0);
    return p;
}

// 0 before the event frame, 1 on it, then about 0.41, 0.17 and 0.07 on the next three. It counts
// frames, not the clip's fraction, so the recoil settles at the same rate in a short or a long
// clip.
float KickAt(int frame, int event) {
    const float d = float(frame - event);
    if (d < 0) return 0.0f;
    return hgm::exp(-d * 0.9f);
}

// Lying still: on the back or on the front.
Pose Fallen(bool on_back, float twist) {
    Pose p = Prone();
    p.root = {0.05f, 0.14f, on_back ? -0.55f : 0.35f};
    p.root_q = on_back ? Euler(-92, twist, 0) : Euler(90, twist, 0);
    p.spine = Euler(on_back ? 4 : -4, 4, 0);
    p.chest = Euler(on_back ? 6 : -2, 6, 0);
    p.neck = Euler(on_back ? -10 : 5, on_back ? 30 : -40, 0);
    p.head = Euler(0, on_back ? 20 : -30, 0);
    p.l_thigh = Euler(-12, 0, 14);
    p.r_thigh = Euler(6, 0, -6);
    p.l_knee = 22;
    p.r_knee = 6;
    p.l_ankle = p.r_ankle = on_back ? -40 : 50;
    p.l_arm = on_back ? Euler(-20, 0, 70) : Euler(-170, 0, 40);
    p.r_arm = on_back ? Euler(-30, 0, -50) : Euler(-20, 0, -25);
    p.l_elbow = 40;
    p.r_elbow = 20;
    // Without this the arms would reach for the weapon on the ground.
    p.l_grip = p.r_grip = 0;
    // The weapon dropped beside him.
    p.gun = GunFromModel(p, {Euler(0, 70 + twist, 90), {-0.5f, 0.04f, 0.2f}});
    return p;
}

Pose HandsUp(int stance) {
    Pose p = Base(stance);
    // Both hands let go. Blended from Ready, the grips fade from 1 to 0 while the weapon sinks to
    // the side.
    p.l_grip = p.r_grip = 0;
    if (stance == 0) {
        p.chest = Add(p.chest, -10, 0, 0);
        p.l_arm = Euler(-170, 0, 30);
        p.r_arm = Euler(-170, 0, -30);
        p.l_elbow = p.r_elbow = 20;
    } else {
        p.l_arm = Euler(-165, 0, 25);
        p.r_arm = Euler(-165, 0, -25);
        p.l_elbow = p.r_elbow = 35;
        p.head = Add(p.head, 10, 0, 0);
    }
    p.gun = {Euler(80, 0, 0), {-0.2f, -0.5f, 0.1f}};
    return p;
}

Pose Cower(int stance) {
    // There is no standing form: stance 2 starts from the kneeling pose, and everything but prone
    // takes the crouched branch below.
    Pose p = Base(stance == 2 ? 1 : stance);
    p.l_grip = p.r_grip = 0;
    if (stance == 0) {
        p.neck = Euler(20, 0, 0);
        p.head = Euler(25, 0, 0);
        p.l_arm = Euler(-175, 0, 40);
        p.r_arm = Euler(-175, 0, -40);
        p.l_elbow = p.r_elbow = 130;
    } else {
        p.spine = Euler(35, 0, 0);
        p.chest = Euler(20, 0, 0);
        p.neck = Euler(25, 0, 0);
        p.l_arm = Euler(-150, 0, 35);
        p.r_arm = Euler(-150, 0, -35);
        p.l_elbow = p.r_elbow = 135;
    }
    p.gun = {Euler(-80, 20, 0), {-0.15f, -0.3f, 0.18f}};
    return p;
}

// ---------------------------------------------------------------------------
// Motions

// Breathing, a look round and a shift of weight; whole cycles, so it loops.
Pose Idle(Pose p, float u, int variant, float duration) {
    // About one breath in 2.6 seconds, rounded to a whole number and at least one, so that the
    // last frame meets the first. A clip of 10 seconds gives floor(3.85 + 0.5) = 4 breaths, one of
    // 1 second gives 1.
    const float breaths = std::max(1.0f, hgm::floor(duration / 2.6f + 0.5f));
    p.chest = Add(p.chest, 1.6f * Wave(u, breaths), 0, 0);
    p.root.y += 0.004f * Wave(u, breaths, 0.25f);
    // 12, 19 or 26 degrees in all, shared equally between neck and head. The variant also shifts
    // the phase, so clips of the same stance don't look round in step.
    const float look = 12.0f + 7.0f * float(variant % 3);
    p.neck = Add(p.neck, 0, look * 0.5f * Wave(u, 1, float(variant) * 0.13f), 0);
    p.head = Add(p.head, 3.0f * Wave(u, 2, 0.1f), look * 0.5f * Wave(u, 1, float(variant) * 0.13f), 0);
    switch (variant % 6) {
        case 1:  // shifting weight
            p.root.x += 0.02f * Wave(u, 1);
            p.spine = Add(p.spine, 0, 0, 2.0f * Wave(u, 1));
            break;
        case 2:  // adjusting the helmet
            // The grip is released by the same bump that lifts the arm. At full grip the reach
            // would hold the hand on the weapon and the lift would not show.
            p.l_grip = 1.0f - Bump(u, 0.2f, 0.6f);
            p.l_arm = Add(p.l_arm, -150 * Bump(u, 0.2f, 0.6f), 0, 0);
            p.l_elbow += 120 * Bump(u, 0.2f, 0.6f);
            break;
        case 3:  // checking the weapon
            // A roll about the barrel. The hands need no turns of their own, as they are solved
            // from the weapon's place.
            p.gun.q = meshgen::QuatConcat(Euler(0, 0, 25 * Bump(u, 0.3f, 0.8f)), p.gun.q);
            p.head = Add(p.head, 15 * Bump(u, 0.3f, 0.8f), 0, 0);
            break;
        case 4:  // a stretch of the back
            p.spine = Add(p.spine, -6 * Bump(u, 0.1f, 0.5f), 0, 0);
            p.chest = Add(p.chest, -4 * Bump(u, 0.1f, 0.5f), 0, 0);
            break;
        case 5:  // looking behind
            p.spine = Add(p.spine, 0, 25 * Bump(u, 0.35f, 0.85f), 0);
            p.neck = Add(p.neck, 0, 30 * Bump(u, 0.35f, 0.85f), 0);
            break;
        default: break;
    }
    return p;
}

// A walking or running cycle: one stride of both legs per clip.
Pose Gait(int stance, const Style& st, float u, float stride_len, float speed) {
    const bool run = speed > 2.0f;
    // Also the base of the bent-low gait, which then replaces the height and the turns of the
    // upper body. Those must be set before the bob and the lean are added further down.
    Pose p = Ready(2, st);
    // Degrees of leg swing from the length of a step: 0.5 gives 24. Steps under about 0.29 stay at
    // 14 and steps over 0.875 at 42, so slow clips still move the legs and fast ones don't split
    // them.
    const float swing = std::clamp(stride_len * 48.0f, 14.0f, 42.0f);
    const float s = Wave(u, 1), c = Wave(u, 1, 0.25f);
    if (stance == 1) {  // bent low
        p.root.y = 0.8f;
        p.spine = Euler(22, 0, 0);
        p.chest = Euler(10, 0, 0);
        p.neck = Euler(-18, 0, 0);
    }
    p.l_thigh = Add(Stand().l_thigh, -swing * s - (stance == 1 ? 25 : 0), 0, 0);
    p.r_thigh = Add(Stand().r_thigh, swing * s - (stance == 1 ? 25 : 0), 0, 0);
    const float lift = run ? 80.0f : 38.0f;
    // This knee lifts for negative c and the other for positive c, so the legs take turns and at
    // most one is lifted at a time.
    p.l_knee = 8 + (stance == 1 ? 30 : 0) + lift * std::max(0.0f, -c);
    p.r_knee = 8 + (stance == 1 ? 30 : 0) + lift * std::max(0.0f, c);
    p.l_ankle = -8 * s;
    p.r_ankle = 8 * s;
    // Two bobs a cycle, one for each step. The constant part sinks the body a little, more when
    // running, to suit the bent knees.
    p.root.y += (run ? 0.05f : 0.025f) * Wave(u, 2, 0.25f) - (run ? 0.06f : 0.01f);
    p.root.x += 0.015f * s;
    p.root_q = Euler(run ? 8.0f : 2.0f, 5 * s, 0);
    if (run) {
        // The chest leans in and the neck takes the same 10 degrees back, which keeps the face up.
        p.chest = Add(p.chest, 10, 0, 0);
        p.neck = Add(p.neck, -10, 0, 0);
        p.gun.t.y += 0.05f;
    }
    p.gun.t.y += 0.01f * Wave(u, 2);
    if (st.one_hand) {
        // The free left arm swings back as the left leg goes forward: its x turn has the opposite
        // sign to the left thigh's.
        p.l_arm = Euler(22 * s, 0, 10);
        p.l_elbow = 25 + (run ? 50 : 0);
    }
    return p;
}

// Crawling on the elbows: legs and arms pulling in turn.
Pose Crawl(const Style& st, float u, int variant) {
    Pose p = Ready(0, st);
    const float s = Wave(u, 1), c = Wave(u, 1, 0.25f);
    const float reach = variant == 2 ? 14.0f : 10.0f;
    // The legs draw up in turn, left for positive s and right for negative s, each opening from 21
    // to 39 degrees with the 9 degrees of the prone pose.
    p.l_thigh = Add(p.l_thigh, 0, 0, 12 + 18 * std::max(0.0f, s));
    p.r_thigh = Add(p.r_thigh, 0, 0, -12 - 18 * std::max(0.0f, -s));
    p.l_knee = 10 + 60 * std::max(0.0f, s);
    p.r_knee = 10 + 60 * std::max(0.0f, -s);
    p.spine = Add(p.spine, 0, reach * 0.4f * s, 4 * c);
    p.chest = Add(p.chest, 0, reach * 0.5f * s, 0);
    // Slides the weapon to and fro along its barrel. The gripping arms follow it through the
    // reach, which is what makes the elbows pull, so no arm turns are set here.
    p.gun.t = p.gun.t + meshgen::Rotate(p.gun.q, {0, 0, 0.06f * c});
    p.root.y += 0.01f * Wave(u, 2);
    return p;
}

// A transition from a to b, eased.
Pose Move(const Pose& a, const Pose& b, float u) { return MixPose(a, b, Ease(u)); }
// Through a middle pose.
Pose Move3(const Pose& a, const Pose& m, const Pose& b, float u) {
    // The middle pose is reached at u = 0.5. Each half is eased by itself, so the motion slows
    // down there.
    return u < 0.5f ? MixPose(a, m, Ease(u * 2.0f)) : MixPose(m, b, Ease(u * 2.0f - 1.0f));
}

// The stance going down or up on one hand: the middle of kneel <-> prone.
Pose Hands(const Style& st) {
    Pose p = Kneel();
    p.root = {0, 0.45f, 0.05f};
    p.spine = Euler(55, 0, 0);
    p.chest = Euler(20, 0, 0);
    p.neck = Euler(-30, 0, 0);
    // Frees the left arm to prop the body, so its turns below take effect; the right hand keeps
    // the weapon.
    p.l_grip = 0;
    p.l_arm = Euler(-60, 0, 12);
    p.l_elbow = 5;
    // The kneeling carry is given in chest space, so it stays within the right hand's reach
    // although this chest leans much further.
    p.gun = Ready(1, st).gun;
    return p;
}

// A wound: the hit jerks him, he clutches it, then settles back.
Pose Wound(int stance, const Style& st, int variant, float u) {
    const Pose base = Ready(stance, st);
    Pose hit = base;
    // The side follows variant % 2 and the place variant % 3, so six hits differ and variants 6 to
    // 9 repeat 0 to 3. Variant 5 is a leg hit to the positive side.
    const float dir = (variant % 2) ? 1.0f : -1.0f;
    const int where = variant % 3;  // arm, body, leg
    if (stance == 0) {
        hit.chest = Add(hit.chest, -20, 10 * dir, 0);
        hit.neck = Add(hit.neck, -15, 0, 0);
        hit.l_knee += where == 2 ? 60 : 15;
        hit.root_q = meshgen::QuatConcat(Euler(0, 0, 10 * dir), hit.root_q);
    } else {
        hit.spine = Add(hit.spine, where == 1 ? 25 : -12, 15 * dir, 0);
        hit.chest = Add(hit.chest, where == 1 ? 15 : -10, 0, 8 * dir);
        hit.head = Add(hit.head, -12, 0, 10 * dir);
        if (where == 2) {
            hit.r_knee += 30;
            hit.root.y -= 0.1f;
        }
    }
    // The left hand leaves the weapon to clutch the wound; the right keeps its grip throughout.
    hit.l_grip = 0;
    hit.l_arm = where == 0 ? Euler(-50, 0, -40) : where == 1 ? Euler(-40, 0, -15) : Euler(20, 0, -20);
    hit.l_elbow = where == 2 ? 20 : 95;
    // The jerk takes a fifth of the clip, the hurt pose trembles until 0.6, and the rest brings
    // him back to the ready pose.
    if (u < 0.2f) return MixPose(base, hit, Ease(u / 0.2f));
    if (u < 0.6f) {
        Pose held = hit;
        held.chest = Add(held.chest, 2 * Wave(u, 6), 0, 0);
        return held;
    }
    return MixPose(hit, base, Ease((u - 0.6f) / 0.4f));
}

// Hand to hand: butt strokes, a bayonet thrust, a block.
Pose Melee(const Style& st, int number, float u) {
    const Pose base = Ready(2, st);
    Pose strike = base;
    Pose wind = base;
    switch (number) {
        case 36:  // butt stroke upwards
            // The strokes are given as places of the weapon in chest space, and the arms follow by
            // the reach. Turning the spine therefore carries the weapon and both hands along.
            wind.gun = {Euler(-60, 60, -70), {-0.2f, -0.1f, 0.05f}};
            wind.spine = Add(wind.spine, 0, -25, 0);
            strike.gun = {Euler(-120, 20, -80), {0.0f, 0.15f, 0.3f}};
            strike.spine = Add(strike.spine, 5, 20, 0);
            break;
        case 37:  // bayonet thrust
            wind.gun = {Euler(-5, 0, 0), {-0.12f, 0.0f, 0.0f}};
            strike.gun = {Euler(-5, 0, 0), {-0.08f, 0.05f, 0.45f}};
            strike.spine = Add(strike.spine, 15, 0, 0);
            strike.l_thigh = Add(strike.l_thigh, -35, 0, 0);
            strike.l_knee = 30;
            break;
        case 38:  // block, the weapon held level and high
            wind.gun = {Euler(0, 90, 0), {0.0f, 0.25f, 0.3f}};
            strike.gun = {Euler(0, 90, 0), {0.0f, 0.35f, 0.32f}};
            strike.spine = Add(strike.spine, -8, 0, 0);
            break;
        default:  // 66: a blow down with the butt
            wind.gun = {Euler(-150, 30, 0), {-0.05f, 0.35f, 0.1f}};
            strike.gun = {Euler(-100, 20, 0), {0.0f, -0.05f, 0.4f}};
            strike.spine = Add(strike.spine, 25, 0, 0);
            break;
    }
    // Winding up takes 0.35 of the clip and the blow only 0.15, which gives it its speed. The
    // strike is then held to 0.7 before the return.
    if (u < 0.35f) return MixPose(base, wind, Ease(u / 0.35f));
    if (u < 0.5f) return MixPose(wind, strike, Ease((u - 0.35f) / 0.15f));
    if (u < 0.7f) return strike;
    return MixPose(strike, base, Ease((u - 0.7f) / 0.3f));
}

// A grenade: the weapon to the left hand, the right arm winds back and throws.
Pose Throw(int stance, const Style& st, float u, float release) {
    const Pose base = Ready(stance, st);
    Pose hold = base;
    // Only the right hand lets go, so a two-handed weapon stays in the left. The later poses are
    // copied from this one and keep the free right arm.
    hold.r_grip = 0;
    hold.r_arm = stance == 0 ? Euler(-120, 0, -20) : Euler(-20, 0, -20);
    hold.r_elbow = 100;
    Pose back = hold;
    back.r_arm = stance == 0 ? Euler(-200, 0, -30) : Euler(-170, 30, -50);
    back.r_elbow = 80;
    back.spine = Add(back.spine, stance == 0 ? -10 : -8, -20, 0);
    Pose thrown = hold;
    thrown.r_arm = stance == 0 ? Euler(-110, 0, -10) : Euler(-100, 0, -10);
    thrown.r_elbow = 5;
    thrown.spine = Add(thrown.spine, stance == 0 ? 0 : 15, 15, 0);
    if (u < 0.2f) return MixPose(base, hold, Ease(u / 0.2f));
    // Needs release above 0.3, or the divisor is zero or negative. ClipPose clamps it to at least
    // 0.35, which leaves the backswing 0.05 of the clip.
    if (u < release - 0.1f) return MixPose(hold, back, Ease((u - 0.2f) / (release - 0.3f)));
    // The throw runs from 0.1 before the release to 0.08 after it, so at the release itself the
    // arm is 0.1 / 0.18 = 0.56 of the way through, before easing.
    if (u < release + 0.08f) return MixPose(back, thrown, Ease((u - release + 0.1f) / 0.18f));
    if (u < 0.8f) return thrown;
    return MixPose(thrown, base, Ease((u - 0.8f) / 0.2f));
}

// A reload: the weapon tipped, the left hand to the pouches and back.
Pose Reload(int stance, const Style& st, float u) {
    const Pose base = Ready(stance, st);
    Pose tipped = base;
    tipped.gun.q = meshgen::QuatConcat(Euler(20, -20, 40), tipped.gun.q);
    tipped.head = Add(tipped.head, 20, 0, 0);
    // Copied from the tipped pose, so only the left arm moves between the two, and the way back
    // passes through the same tipped weapon.
    Pose pouch = tipped;
    pouch.l_grip = 0;
    pouch.l_arm = stance == 0 ? Euler(-90, 0, 30) : Euler(-15, 0, -10);
    pouch.l_elbow = 70;
    if (u < 0.2f) return MixPose(base, tipped, Ease(u / 0.2f));
    if (u < 0.45f) return MixPose(tipped, pouch, Ease((u - 0.2f) / 0.25f));
    if (u < 0.7f) return MixPose(pouch, tipped, Ease((u - 0.45f) / 0.25f));
    return MixPose(tipped, base, Ease((u - 0.7f) / 0.3f));
}

// Turning on the spot: small steps, the body leading.
Pose Turn(int stance, const Style& st, float u, bool left) {
    Pose p = Ready(stance, st);
    const float sgn = left ? 1.0f : -1.0f;
    // The bumps are back at 0 at both ends, so the clip starts and ends in the ready pose. The
    // root is not turned: the clip shows only the steps and the lead of the body.
    p.spine = Add(p.spine, 0, 12 * sgn * Bump(u, 0, 1), 0);
    p.neck = Add(p.neck, 0, 15 * sgn * Bump(u, 0, 1), 0);
    if (stance == 0) {
        p.l_thigh = Add(p.l_thigh, 0, 0, 15 * Bump(u, 0, 0.5f));
        p.r_thigh = Add(p.r_thigh, 0, 0, -15 * Bump(u, 0.5f, 1));
        return p;
    }
    // The left leg steps in the first half and the right in the second, whichever way the turn
    // goes.
    p.l_thigh = Add(p.l_thigh, -20 * Bump(u, 0, 0.5f), 0, 0);
    p.l_knee += 35 * Bump(u, 0, 0.5f);
    p.r_thigh = Add(p.r_thigh, -20 * Bump(u, 0.5f, 1), 0, 0);
    p.r_knee += 35 * Bump(u, 0.5f, 1);
    return p;
}

// Getting over or into things, moving through.
Pose Obstacle(const Style& st, int number, float u) {
    const Pose stand = Ready(2, st), kneel = Ready(1, st);
    switch (number) {
        case 53: {  // over a wall: a hop with the legs tucked
            Pose p = Gait(2, st, u, 0.8f, 1.2f);
            const float h = Bump(u, 0.15f, 0.85f);
            // The hop is added on top of a walking cycle and fades out at 0.15 and 0.85, so the
            // clip begins and ends in plain walking.
            p.root.y += 0.55f * h;
            p.l_knee += 70 * h;
            p.r_knee += 70 * h;
            p.l_thigh = Add(p.l_thigh, -50 * h, 0, 0);
            p.r_thigh = Add(p.r_thigh, -50 * h, 0, 0);
            p.spine = Add(p.spine, 20 * h, 0, 0);
            return p;
        }
        case 54: {  // through a window: climbing, hands on the sill
            Pose p = Gait(2, st, u, 0.6f, 0.8f);
            const float h = Bump(u, 0.1f, 0.9f);
            p.root.y += 0.6f * h;
            p.spine = Add(p.spine, 45 * h, 0, 0);
            // The left hand gives up the weapon as the body rises and takes it again on the far
            // side.
            p.l_grip = 1.0f - h;
            p.l_arm = Add(p.l_arm, -60 * h, 0, 0);
            p.l_thigh = Add(p.l_thigh, -70 * h, 0, 0);
            p.l_knee += 90 * h;
            return p;
        }
        case 55: {  // into a doorway, low and quick
            Pose p = Gait(1, st, u, 0.9f, 1.0f);
            return p;
        }
        case 56:
        case 58: {  // into a trench: a drop, landing low
            // 58 starts prone and 56 standing. Both drop to a kneel with the pelvis at 0.55 - 0.25
            // = 0.3, then rise into the start of the bent-low gait.
            Pose from = number == 58 ? Ready(0, st) : stand;
            Pose down = kneel;
            down.root.y -= 0.25f;
            if (u < 0.5f) return MixPose(from, down, Ease(u * 2.0f));
            Pose end = Gait(1, st, 0.0f, 0.8f, 1.0f);
            return MixPose(down, end, Ease(u * 2.0f - 1.0f));
        }
        default: {  // out of a trench: climbing up and on
            Pose from = number == 59 ? Ready(0, st) : kneel;
            // 57 starts from a kneel sunk by 0.3, 59 from the unchanged prone pose.
            from.root.y -= number == 59 ? 0.0f : 0.3f;
            Pose climb = Hands(st);
            climb.root.y += 0.2f;
            const Pose end = Gait(1, st, 0.0f, 0.8f, 1.0f);
            return Move3(from, climb, end, u);
        }
    }
}

// Only for the resting clips listed in ClipPose. What is not named here counts as kneeling: 1, 17
// and 124 to 127.
int StanceOfRest(int number) {
    if (number == 22 || (number >= 133 && number <= 137)) return 0;
    if (number == 41 || (number >= 128 && number <= 132)) return 2;
    return 1;
}

}  // namespace

// Picks the motion by clip number, builds one pose and resolves it with the set's style. It keeps
// nothing between calls, so frames can be asked for in any order.
std::vector<Xf> ClipPose(int set, const ClipSpec& c, int frame) {
    const Style st = StyleOf(set);
    // Runs from 0 on the first frame to 1 on the last: frame 15 of 31 gives 0.5. A clip of one
    // frame stays at 0 and avoids a division by zero. The frame is expected in 0 to frames - 1, as
    // it is not clamped.
    const float u = c.frames > 1 ? float(frame) / float(c.frames - 1) : 0.0f;
    const float duration = meshgen::ClipDuration(c.frames);
    const int n = c.number;
    auto out = [&](const Pose& p) { return Resolve(p, st); };
    // How far a looping move travels in one cycle, by its stride.
    const float cycle = c.stride * duration;
    switch (n) {
        case 1: case 17: case 22: case 41:
        case 124: case 125: case 126: case 127: case 128: case 129: case 130: case 131: case 132:
        case 133: case 134: case 135: case 136: case 137: {
            const int stance = StanceOfRest(n);
            // 1, 22 and 41 are the plain idles. The others spread over the six variants: 124 gives
            // 2, 127 gives 5, 128 starts again at 0.
            const int variant = n == 1 || n == 22 || n == 41 ? 0 : n == 17 ? 1 : (n - 122) % 6;
            return out(Idle(Ready(stance, st), u, variant, duration));
        }
        case 100: case 103: case 106:
            return out(Idle(Aim(n == 100 ? 0 : n == 103 ? 1 : 2, st), u, 0, duration));
        case 2: case 138: case 139:
            // A cycle holds two steps, so Gait gets half its travel. At a stride of 1.2 over 1
            // second that is 0.6, a swing of 28.8 degrees.
            return out(Gait(1, st, u, cycle * 0.5f, c.stride));
        case 19: case 15: case 140: case 141:
            return out(Gait(2, st, u, cycle * 0.5f, c.stride));
        case 25: case 142: case 143:
            return out(Crawl(st, u, n == 25 ? 0 : n - 141));
        case 14: case 18:  // heavy weapons on the move: carried on the shoulder
        case 24: {
            if (n == 24) return out(Crawl(st, u, 0));
            Pose p = Gait(n == 14 ? 1 : 2, st, u, cycle * 0.5f, c.stride);
            // Set after Gait, so it replaces the carried weapon and its sway. The partial left
            // grip only draws that arm towards the weapon.
            p.gun = {Euler(-10, 10, 90), {-0.12f, 0.2f, 0.0f}};
            p.l_grip = 0.4f;
            return out(p);
        }
        case 3: return out(Move(Gait(1, st, 0, 0.4f, 1.0f), Ready(1, st), u));
        // A gait or crawl at u = 0 stands for the moving clip in the stops here, so they start
        // from the first pose of a cycle.
        case 20: return out(Move(Gait(2, st, 0, 0.5f, 1.5f), Ready(1, st), u));
        case 26: return out(Move(Crawl(st, 0, 0), Ready(0, st), u));
        case 9: return out(Move(Ready(1, st), Aim(1, st), u));
        case 27: return out(Move(Ready(0, st), Aim(0, st), u));
        case 43: return out(Move(Ready(2, st), Aim(2, st), u));
        case 11: return out(Move(Aim(1, st), Ready(1, st), u));
        case 29: return out(Move(Aim(0, st), Ready(0, st), u));
        case 45: return out(Move(Aim(2, st), Ready(2, st), u));
        case 10: case 28: case 44: {
            const int stance = n == 28 ? 0 : n == 10 ? 1 : 2;
            return out(Recoil(Aim(stance, st), KickAt(frame, c.event_frame)));
        }
        case 121: case 122: case 123: {
            const int stance = n == 122 ? 0 : n == 121 ? 1 : 2;
            // The raise takes the first half of the clip, and later frames need Ease to hold at 1
            // for arguments up to 2. An event frame before the middle would kick a weapon still on
            // its way up.
            Pose p = Move(Ready(stance, st), Aim(stance, st), u * 2.0f);
            p = Recoil(p, 1.8f * KickAt(frame, c.event_frame));
            if (u > 0.7f) p = MixPose(p, Ready(stance, st), Ease((u - 0.7f) / 0.3f));
            return out(p);
        }
        case 21: return out(Move3(Ready(1, st), Hands(st), Ready(0, st), u));
        case 23: return out(Move3(Ready(0, st), Hands(st), Ready(1, st), u));
        case 40: return out(Move(Ready(1, st), Ready(2, st), u));
        case 42: return out(Move(Ready(2, st), Ready(1, st), u));
        case 6: case 33: case 47: return out(Reload(n == 33 ? 0 : n == 6 ? 1 : 2, st, u));
        case 8: case 32: case 48: {
            // The event frame as a fraction of the clip, so that the arm lets go when the event
            // fires. Frame 12 of 31 gives 0.4: the backswing ends at 0.3 and the throw at 0.48.
            const float release = c.frames > 1 ? float(c.event_frame) / float(c.frames - 1) : 0.6f;
            return out(Throw(n == 32 ? 0 : n == 8 ? 1 : 2, st, u, std::clamp(release, 0.35f, 0.8f)));
        }
        case 4: case 5: case 30: case 31: case 50: case 51: {
            const int stance = n == 30 || n == 31 ? 0 : n <= 5 ? 1 : 2;
            const bool left = n == 4 || n == 31 || n == 51;
            return out(Turn(stance, st, u, left));
        }
        case 12: case 13: case 35: case 39: case 46: {
            const int stance = n == 35 || n == 39 ? 0 : n == 46 ? 2 : 1;
            const bool back = n == 12 || n == 39;
            const Pose from = Ready(stance, st);
            Pose mid = from;
            mid.spine = Add(mid.spine, back ? -25 : 30, 0, 0);
            // The pelvis sinks to 0.95 * 0.6 = 0.57 from standing and 0.33 from kneeling.
            mid.root.y = std::max(0.2f, from.root.y * 0.6f);
            if (stance == 2) {
                mid.l_knee = mid.r_knee = 70;
                mid.l_thigh = Add(mid.l_thigh, -40, 0, 0);
                mid.r_thigh = Add(mid.r_thigh, -40, 0, 0);
            }
            mid.l_grip = mid.r_grip = 0.3f;
            const Pose end = Fallen(back, n == 13 ? 25.0f : n == 46 ? -15.0f : 8.0f);
            // Falls accelerate; the end holds still.
            const float f = std::min(1.0f, u / 0.8f);
            // Someone already prone has no height to lose, so the middle pose is left out.
            // Squaring f starts the movement slowly and ends it fast.
            if (stance == 0) return out(MixPose(from, end, f * f));
            return out(f < 0.5f ? MixPose(from, mid, Ease(f * 2.0f)) : MixPose(mid, end, (f * 2.0f - 1.0f) * (f * 2.0f - 1.0f)));
        }
        case 36: case 37: case 38: case 66: return out(Melee(st, n, u));
        case 53: case 54: case 55: case 56: case 57: case 58: case 59: return out(Obstacle(st, n, u));
        case 60: return out(Move(Ready(1, st), Cower(1), u));
        case 63: return out(Move(Ready(0, st), Cower(0), u));
        case 61: case 64: {
            Pose p = Cower(n == 64 ? 0 : 1);
            // Whole numbers of waves, 7, 5 and 3, let the trembling loop; being different, they
            // keep it from looking like a single sway.
            p.chest = Add(p.chest, 1.5f * Wave(u, 7), 0, 1.0f * Wave(u, 5));
            p.head = Add(p.head, 0, 2.0f * Wave(u, 3), 0);
            return out(p);
        }
        case 109: case 111: case 113: {
            const int stance = n == 111 ? 0 : n == 109 ? 1 : 2;
            return out(Move(Ready(stance, st), HandsUp(stance), u));
        }
        case 110: case 112: case 114: {
            Pose p = HandsUp(n == 112 ? 0 : n == 110 ? 1 : 2);
            p.l_arm = Add(p.l_arm, 4 * Wave(u, 2), 0, 0);
            p.r_arm = Add(p.r_arm, 4 * Wave(u, 2, 0.5f), 0, 0);
            p.head = Add(p.head, 0, 10 * Wave(u, 1), 0);
            return out(p);
        }
        default:
            if (n >= 67 && n <= 96) {
                // Ten wounds for each stance: 67 to 76 kneeling, 77 to 86 standing, 87 to 96
                // prone. 72 is thus the kneeling variant 5.
                const int stance = n >= 87 ? 0 : n >= 77 ? 2 : 1;
                return out(Wound(stance, st, (n - 67) % 10, u));
            }
            // A number with no motion of its own gets the still, standing ready pose on all its
            // frames, not an error.
            return out(Ready(2, st));
    }
}

}  // namespace soldier
