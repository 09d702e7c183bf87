// clip_list.cpp -- the clips and the animation table.
#include "hgcontent/clip_list.h"

#include <algorithm>

#include "hgcontent/game_data.h"
#include "hgcontent/table_writer.h"

namespace clips {

namespace {

// A clip of every set: number, name, frames, event frame, event span,
// stride, loops, follow-up number, model field.
struct ClipShape {
    // Counted within its set or block: MakeClipRecord adds the base to make the clip id, so one
    // row serves several sets. A number may stand only once in a list, or two clips would share an
    // id and a file.
    int number;
    const char* name;
    // A throw has an event frame but a span of 0, since no muzzle flash goes with it; a shot has
    // both. Rows with 0 and 0 have no event.
    int frames, event_frame, event_span;
    float stride;
    // The follow-up is a clip number of the same list, not an id; WriteAnimationTable adds the
    // base. The looping rows hold -1, as they run on until another clip is chosen.
    int loops, follow_up, model;
};

// The weapon class times 500 is the set's id base, so these four start at 0, 500, 1500 and 4000.
// FolderOf divides the id by 500 to get the class back, and a further set has to end below 8000,
// where the vehicle blocks begin.
const std::vector<ClipSet> kSets = {
    {0, "rifle"},     // rifles; also the light machine guns and semi-automatics
    {1, "sub"},       // sub-machine guns; also the assault rifles, machine guns, flame and mortars
    {3, "pistol"},
    {8, "bazooka"},   // rocket launchers
};

// One list for all sets; ForSet then alters the few clips that differ by weapon. Every follow-up
// must be the number of another row: NEU_TO_AIM leads to 103, CROUCH_AIM_REST, so dropping 103
// would leave 9 and 10 without their next clip. The order of rows is free, as BuildClips sorts by
// id.
std::vector<ClipShape> InfantryShapes() {
    std::vector<ClipShape> s = {
        {1, "REST", 30, 0, 0, 0.0f, 1, -1, 0},
        {2, "SLOW_WALK", 16, 0, 0, 1.1f, 1, -1, 0},
        {3, "SLOW_TO_NEU", 8, 0, 0, 0.0f, 0, 1, 0},
        {4, "TURN_180_LEFT", 14, 0, 0, 0.0f, 0, 1, 0},
        {5, "TURN_180_RIGHT", 14, 0, 0, 0.0f, 0, 1, 0},
        {6, "CROUCH_RELOAD", 35, 0, 0, 0.0f, 0, 1, 0},
        {8, "CROUCH_GRENADE", 30, 18, 0, 0.0f, 0, 1, 1},
        {9, "NEU_TO_AIM", 8, 0, 0, 0.0f, 0, 103, 0},
        {10, "FIRE_RIFLE", 12, 3, 2, 0.0f, 0, 103, 1},
        {11, "FIRE_TO_NEU", 8, 0, 0, 0.0f, 0, 1, 0},
        {12, "CROUCH_DEATH0", 25, 0, 0, 0.0f, 0, -1, 0},
        {13, "CROUCH_DEATH1", 25, 0, 0, 0.0f, 0, -1, 0},
        {14, "OPEN_SLOT_1", 16, 0, 0, 1.0f, 1, -1, 0},
        {15, "RUN", 11, 0, 0, 3.8f, 1, -1, 0},
        {17, "REST1", 30, 0, 0, 0.0f, 1, -1, 0},
        {18, "OPEN_SLOT_2", 16, 0, 0, 1.2f, 1, -1, 0},
        {19, "WALK", 15, 0, 0, 1.5f, 1, -1, 0},
        {20, "WALK_TO_CROUCH", 10, 0, 0, 0.0f, 0, 1, 0},
        {21, "CROUCH_TO_PRONE", 14, 0, 0, 0.0f, 0, 22, 0},
        {22, "PRONE_REST1", 30, 0, 0, 0.0f, 1, -1, 0},
        {23, "PRONE_TO_CROUCH", 14, 0, 0, 0.0f, 0, 1, 0},
        {24, "OPEN_SLOT_3", 22, 0, 0, 0.5f, 1, -1, 0},
        {25, "PRONE_CRAWL", 22, 0, 0, 0.6f, 1, -1, 0},
        {26, "PRONE_CRAWL_TO_REST", 8, 0, 0, 0.0f, 0, 22, 0},
        {27, "PRONE_AIM", 8, 0, 0, 0.0f, 0, 100, 0},
        {28, "PRONE_FIRE", 12, 3, 2, 0.0f, 0, 100, 1},
        {29, "PRONE_FIRE_REST", 8, 0, 0, 0.0f, 0, 22, 0},
        {30, "PRONE_RIGHT_TURN", 14, 0, 0, 0.0f, 0, 22, 0},
        {31, "PRONE_LEFT_TURN", 14, 0, 0, 0.0f, 0, 22, 0},
        {32, "PRONE_GRENADE", 30, 18, 0, 0.0f, 0, 22, 1},
        {33, "PRONE_RELOAD", 35, 0, 0, 0.0f, 0, 22, 0},
        {35, "PRONE_DEATH0", 25, 0, 0, 0.0f, 0, -1, 0},
        {36, "CCRIFLE_BUT", 20, 10, 0, 0.0f, 0, 1, 1},
        {37, "CCRIFLE_STAB", 20, 10, 0, 0.0f, 0, 1, 1},
        {38, "CCRIFLE_BLOCK", 16, 0, 0, 0.0f, 0, 1, 0},
        {39, "PRONE_DEATH1", 25, 0, 0, 0.0f, 0, -1, 0},
        {40, "CROUCH_TO_STAND", 10, 0, 0, 0.0f, 0, 41, 0},
        {41, "STAND_REST", 30, 0, 0, 0.0f, 1, -1, 0},
        {42, "STAND_TO_CROUCH", 10, 0, 0, 0.0f, 0, 1, 0},
        {43, "STAND_TO_AIM", 8, 0, 0, 0.0f, 0, 106, 0},
        {44, "STAND_FIRE", 12, 3, 2, 0.0f, 0, 106, 1},
        {45, "STAND_FIRE_REST", 8, 0, 0, 0.0f, 0, 41, 0},
        {46, "STAND_DEATH0", 28, 0, 0, 0.0f, 0, -1, 0},
        {47, "STAND_RELOAD", 35, 0, 0, 0.0f, 0, 41, 0},
        {48, "STAND_GRENADE", 30, 18, 0, 0.0f, 0, 41, 1},
        {50, "STAND_RIGHT_TURN", 14, 0, 0, 0.0f, 0, 41, 0},
        {51, "STAND_LEFT_TURN", 14, 0, 0, 0.0f, 0, 41, 0},
        {53, "OVER_WALL", 24, 0, 0, 1.2f, 0, -1, 0},
        {54, "INTO_WINDOW", 24, 0, 0, 0.8f, 0, -1, 0},
        {55, "INTO_DOORWAY", 20, 0, 0, 1.0f, 0, -1, 0},
        {56, "INTO_TRENCH", 18, 0, 0, 0.8f, 0, -1, 0},
        {57, "OUT_OF_TRENCH", 20, 0, 0, 0.8f, 0, -1, 0},
        {58, "PRONE_INTO_TRENCH", 18, 0, 0, 0.6f, 0, -1, 0},
        {59, "PRONE_OUT_OF_TRENCH", 20, 0, 0, 0.6f, 0, -1, 0},
        {60, "CROUCH_TO_COWER", 10, 0, 0, 0.0f, 0, 61, 0},
        {61, "COWER_CROUCH", 30, 0, 0, 0.0f, 1, -1, 0},
        {63, "PRONE_TO_COWER", 10, 0, 0, 0.0f, 0, 64, 0},
        {64, "PRONE_COWER", 30, 0, 0, 0.0f, 1, -1, 0},
        {66, "CCRIFLE_BUT2", 20, 10, 0, 0.0f, 0, 1, 1},
    };
    // Ten names each with the prefixes C, S and P, in the order the numbers below run: 67 is
    // CWOUND1, 77 is SWOUND1 and 87 is PWOUND1.
    static const char* const kWoundNames[30] = {
        "CWOUND1", "CWOUND2", "CWOUND3", "CWOUND4", "CWOUND5", "CWOUND6", "CWOUND7", "CWOUND8", "CWOUND9", "CWOUND10",
        "SWOUND1", "SWOUND2", "SWOUND3", "SWOUND4", "SWOUND5", "SWOUND6", "SWOUND7", "SWOUND8", "SWOUND9", "SWOUND10",
        "PWOUND1", "PWOUND2", "PWOUND3", "PWOUND4", "PWOUND5", "PWOUND6", "PWOUND7", "PWOUND8", "PWOUND9", "PWOUND10"};
    // Fills 67 to 96, between the last row above (66) and the first of the tail (100). Lengths
    // cycle through 20, 22 and 24 frames: i = 4 gives clip 71, CWOUND5, with 20 + 1 * 2 = 22. They
    // neither loop nor lead on to another clip.
    for (int i = 0; i < 30; ++i) s.push_back({67 + i, kWoundNames[i], 20 + (i % 3) * 2, 0, 0, 0.0f, 0, -1, 0});
    const std::vector<ClipShape> tail = {
        {100, "PRONE_AIM_REST", 20, 0, 0, 0.0f, 1, -1, 0},
        {103, "CROUCH_AIM_REST", 20, 0, 0, 0.0f, 1, -1, 0},
        {106, "STAND_AIM_REST", 20, 0, 0, 0.0f, 1, -1, 0},
        {109, "CROUCH_SURRENDER", 20, 0, 0, 0.0f, 0, 110, 0},
        {110, "CROUCH_SUR_REST", 30, 0, 0, 0.0f, 1, -1, 0},
        {111, "PRONE_SURRENDER", 20, 0, 0, 0.0f, 0, 112, 0},
        {112, "PRONE_SUR_REST", 30, 0, 0, 0.0f, 1, -1, 0},
        {113, "STAND_SURRENDER", 20, 0, 0, 0.0f, 0, 114, 0},
        {114, "STAND_SUR_REST", 30, 0, 0, 0.0f, 1, -1, 0},
        {121, "FAUST_CROUCH_FIRE", 24, 12, 2, 0.0f, 0, 1, 1},
        {122, "FAUST_PRONE_FIRE", 24, 12, 2, 0.0f, 0, 22, 1},
        {123, "FAUST_STAND_FIRE", 24, 12, 2, 0.0f, 0, 41, 1},
        {124, "CROUCH_REST_3", 30, 0, 0, 0.0f, 1, -1, 0},
        {125, "CROUCH_REST_4", 32, 0, 0, 0.0f, 1, -1, 0},
        {126, "CROUCH_REST_5", 34, 0, 0, 0.0f, 1, -1, 0},
        {127, "CROUCH_REST_6", 36, 0, 0, 0.0f, 1, -1, 0},
        {128, "STAND_REST_2", 30, 0, 0, 0.0f, 1, -1, 0},
        {129, "STAND_REST_3", 32, 0, 0, 0.0f, 1, -1, 0},
        {130, "STAND_REST_4", 34, 0, 0, 0.0f, 1, -1, 0},
        {131, "STAND_REST_5", 36, 0, 0, 0.0f, 1, -1, 0},
        {132, "STAND_REST_6", 38, 0, 0, 0.0f, 1, -1, 0},
        {133, "PRONE_REST_2", 30, 0, 0, 0.0f, 1, -1, 0},
        {134, "PRONE_REST_3", 32, 0, 0, 0.0f, 1, -1, 0},
        {135, "PRONE_REST_4", 34, 0, 0, 0.0f, 1, -1, 0},
        {136, "PRONE_REST_5", 36, 0, 0, 0.0f, 1, -1, 0},
        {137, "PRONE_REST_6", 38, 0, 0, 0.0f, 1, -1, 0},
        {138, "MARCH_2", 16, 0, 0, 1.1f, 1, -1, 0},
        {139, "MARCH_3", 16, 0, 0, 1.1f, 1, -1, 0},
        {140, "RUN_2", 11, 0, 0, 3.8f, 1, -1, 0},
        {141, "RUN_3", 11, 0, 0, 3.8f, 1, -1, 0},
        {142, "CRAWL_2", 22, 0, 0, 0.6f, 1, -1, 0},
        {143, "CRAWL_3", 22, 0, 0, 0.6f, 1, -1, 0},
    };
    s.insert(s.end(), tail.begin(), tail.end());
    return s;
}

// Sub-machine guns fire short bursts, rocket launchers take their time.
// The machine gunners, who move with the sub-machine gun set's open-slot
// clips, carry their gun on its tripod: those clips bring the attached model.
ClipShape ForSet(ClipShape c, int weapon_class) {
    // The shape comes by value, so these changes touch this set's copy alone. Model 2 on clips 14,
    // 18 and 24 adds the attached model to the clip's own.
    if (weapon_class == 1 && (c.number == 14 || c.number == 18 || c.number == 24)) c.model = 2;
    // The crouching, prone and standing shots. The FAUST clips 121 to 123 are left out and keep
    // the same timing in every set.
    bool fire = c.number == 10 || c.number == 28 || c.number == 44;
    // A shorter clip with an earlier shot: 10 frames instead of 12, the event at frame 2 instead
    // of 3. Event plus span, 2 + 3, still ends inside the clip.
    if (fire && weapon_class == 1) {
        c.frames = 10;
        c.event_frame = 2;
        c.event_span = 3;
    }
    // The shot comes halfway, at frame 14 of 28, and its flash is over by frame 17, leaving the
    // rest of the clip to settle.
    if (fire && weapon_class == 8) {
        c.frames = 28;
        c.event_frame = 14;
        c.event_span = 3;
    }
    return c;
}

// A vehicle block's clip: number, name, frames, event frame, event span,
// stride, loops, follow-up, model field and what it shows.
struct VehicleShape {
    // The fields up to the model stand in the same order as ClipShape's; BuildClips hands them
    // over by position, so a change to either struct has to be made there too.
    int number;
    const char* name;
    int frames, event_frame, event_span;
    float stride;
    int loops, follow_up, model;
    // Has no place in ClipShape, so BuildClips sets it on the finished record.
    VehiclePose pose;
};

// The driving vehicles' moving clip: the stride the movement gives them.
constexpr float kDrivingStride = 2.021f;

// Every block: what the clip choice reaches for a driving vehicle.
std::vector<VehicleShape> CommonVehicleShapes(int kind) {
    // Only the stride of MOVE depends on the kind: 1.0 for the guns, kDrivingStride for the other
    // kinds. FIRE leads to 9, the looping AIM, and the other follow-ups here lead to 1, the REST
    // clip.
    return {
        {1, "REST", 30, 0, 0, 0.0f, 1, -1, 0, kPoseRest},
        {2, "MOVE", 20, 0, 0, kind == 1 ? 1.0f : kDrivingStride, 1, -1, 0, kPoseMove},
        {3, "SLOW_TO_NEU", 10, 0, 0, 0.0f, 0, 1, 0, kPoseRest},
        {4, "TURN_LEFT", 20, 0, 0, 0.0f, 0, 1, 0, kPoseTurnLeft},
        {5, "TURN_RIGHT", 20, 0, 0, 0.0f, 0, 1, 0, kPoseTurnRight},
        {6, "RELOAD", 30, 0, 0, 0.0f, 0, 1, 0, kPoseDuck},
        {8, "HATCH_THROW", 20, 10, 0, 0.0f, 0, 1, 1, kPoseThrow},
        {9, "AIM", 10, 0, 0, 0.0f, 1, -1, 0, kPoseAim},
        {10, "FIRE", 14, 2, 3, 0.0f, 0, 9, 1, kPoseFire},
        {11, "FIRE_TO_NEU", 10, 0, 0, 0.0f, 0, 1, 0, kPoseFireToNeu},
        {12, "DEATH", 30, 0, 0, 0.0f, 0, -1, 0, kPoseKnockedOut},
        {13, "IMMOBILE", 20, 0, 0, 0.0f, 1, -1, 0, kPoseStuck},
        {20, "HALT", 10, 0, 0, 0.0f, 0, 1, 0, kPoseRest},
        {26, "HALT_LOW", 10, 0, 0, 0.0f, 0, 1, 0, kPoseRest},
        {28, "IMMOBILISED", 30, 0, 0, 0.0f, 1, -1, 0, kPoseStuck},
        {29, "DESTROYED", 30, 0, 0, 0.0f, 0, -1, 0, kPoseBailOut},
        {33, "RELOAD_LOW", 30, 0, 0, 0.0f, 0, 1, 0, kPoseDuck},
        {36, "CREW_FIGHT_1", 20, 10, 0, 0.0f, 0, 1, 1, kPoseThrow},
        {37, "CREW_FIGHT_2", 20, 10, 0, 0.0f, 0, 1, 1, kPoseThrow},
        {38, "CREW_FIGHT_3", 16, 0, 0, 0.0f, 0, 1, 0, kPoseDuck},
        {47, "RELOAD_HIGH", 30, 0, 0, 0.0f, 0, 1, 0, kPoseDuck},
        {60, "COWER", 30, 0, 0, 0.0f, 1, -1, 0, kPoseDuck},
        {63, "COWER_LOW", 30, 0, 0, 0.0f, 1, -1, 0, kPoseDuck},
        {66, "CREW_FIGHT_4", 20, 10, 0, 0.0f, 0, 1, 1, kPoseThrow},
    };
}

// The guns add their crews moving the gun by stance; the soft vehicles,
// whose units choose their clips as infantry do, every infantry number the
// choice reaches (follow-ups stay below 30: the table keeps them modulo 30).
std::vector<VehicleShape> VehicleShapes(int kind) {
    std::vector<VehicleShape> s = CommonVehicleShapes(kind);
    // The three numbers are the open-slot clips of the infantry list, here sharing one shape.
    if (kind == 1 || kind == 3)
        for (int n : {14, 18, 24}) s.push_back({n, "MOVE_CREW", 16, 0, 0, 1.0f, 1, -1, 0, kPoseMove});
    // Kinds 1 and 2 are complete here. What follows gives kind 3 the infantry meaning of its
    // numbers.
    if (kind != 3) return s;
    // Numbers 13, 28 and 29 are in the common list already, so they are replaced in place;
    // appending them would put two records on one id. Clip 28 changes from a stuck vehicle to a
    // shot, as in the infantry list, where it is PRONE_FIRE.
    for (VehicleShape& v : s) {
        if (v.number == 13) v = {13, "DEATH_2", 30, 0, 0, 0.0f, 0, -1, 0, kPoseKnockedOut};
        if (v.number == 28) v = {28, "FIRE_LOW", 14, 2, 3, 0.0f, 0, 9, 1, kPoseFire};
        if (v.number == 29) v = {29, "BAIL_OUT", 30, 0, 0, 0.0f, 0, -1, 0, kPoseBailOut};
    }
    // The rest clips differ in length by number, from 30 to 36 frames: 124 gives 30 + 2 * 0 = 30
    // and 127 gives 30 + 2 * 3 = 36.
    for (int n : {17, 22, 41, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137})
        s.push_back({n, "REST_VARIANT", 30 + 2 * (n % 4), 0, 0, 0.0f, 1, -1, 0, kPoseRest});
    for (int n : {19, 25, 138, 139, 140, 141, 142, 143})
        s.push_back({n, "MOVE_VARIANT", 20, 0, 0, kDrivingStride, 1, -1, 0, kPoseMove});
    // Right and left agree with the infantry's prone and standing turns, 30 and 50 to the right,
    // 31 and 51 to the left.
    for (int n : {30, 50}) s.push_back({n, "TURN_RIGHT", 20, 0, 0, 0.0f, 0, 1, 0, kPoseTurnRight});
    for (int n : {31, 51}) s.push_back({n, "TURN_LEFT", 20, 0, 0, 0.0f, 0, 1, 0, kPoseTurnLeft});
    for (int n : {32, 48}) s.push_back({n, "THROW", 20, 10, 0, 0.0f, 0, 1, 1, kPoseThrow});
    // No follow-up, so nothing brings the vehicle back to its rest clip after a death.
    for (int n : {35, 39, 46}) s.push_back({n, "DEATH", 30, 0, 0, 0.0f, 0, -1, 0, kPoseKnockedOut});
    s.push_back({44, "FIRE_HIGH", 14, 2, 3, 0.0f, 0, 9, 1, kPoseFire});
    // These loop by themselves. The infantry's lead on to 110, 112 and 114, but such a follow-up
    // would not survive the modulo 30: 110 would become 20, the HALT clip.
    for (int n : {109, 111, 113}) s.push_back({n, "SURRENDER", 20, 0, 0, 0.0f, 1, -1, 0, kPoseDuck});
    // The timing of the infantry's FAUST clips, with the shot at frame 12 of 24. All three return
    // to 1, where the infantry return to the rest clip of their stance.
    for (int n : {121, 122, 123}) s.push_back({n, "ROCKET", 24, 12, 2, 0.0f, 0, 1, 1, kPoseFire});
    return s;
}

// The base is a set's or a block's first id. Direction and chain are the same for every clip:
// forwards, with no next record. The pose keeps its default 0 until BuildClips sets it for a
// vehicle. The name is a bare pointer, so it must point at text that lasts as long as the list, as
// the literals here do.
Clip MakeClipRecord(const ClipShape& s, int base, bool vehicle) {
    Clip c;
    c.id = base + s.number;
    c.number = s.number;
    c.name = s.name;
    c.frames = s.frames;
    c.event_frame = s.event_frame;
    c.event_span = s.event_span;
    c.stride = s.stride;
    c.loops = s.loops;
    c.follow_up = s.follow_up;
    c.play_direction = 1;
    c.model = s.model;
    c.next = -1;
    c.vehicle = vehicle;
    return c;
}

// Each set gets a fresh copy of the infantry shapes, passed through ForSet; each vehicle model
// gets the shapes of its kind in its own block.
std::vector<Clip> BuildClips() {
    std::vector<Clip> out;
    for (const ClipSet& set : kSets)
        for (const ClipShape& s : InfantryShapes()) out.push_back(MakeClipRecord(ForSet(s, set.weapon_class), set.weapon_class * 500, false));
    for (const gamedata::VehicleModel& v : gamedata::VehicleModels())
        for (const VehicleShape& vs : VehicleShapes(VehicleKind(v.vclass))) {
            // Repacked as a ClipShape so that infantry and vehicles share MakeClipRecord.
            const ClipShape s{vs.number, vs.name, vs.frames, vs.event_frame, vs.event_span, vs.stride, vs.loops, vs.follow_up, vs.model};
            Clip c = MakeClipRecord(s, VehicleClipBase(v.clip_block), true);
            c.pose = vs.pose;
            out.push_back(c);
        }
    // The order the header promises for AllClips. It also interleaves the groups of numbers that
    // VehicleShapes appends out of order.
    std::sort(out.begin(), out.end(), [](const Clip& a, const Clip& b) { return a.id < b.id; });
    return out;
}

const char* FolderOf(const Clip& c) {
    // Works because every infantry number is below 500: id 1531 gives 1531 / 500 = 3, the "pistol"
    // folder. ClipFile answers for vehicle clips before it comes here.
    for (const ClipSet& s : kSets)
        if (c.id / 500 == s.weapon_class) return s.folder;
    return "rifle";
}

}  // namespace

const std::vector<ClipSet>& InfantrySets() { return kSets; }

// Classes 0 to 3 give 2, classes 4 and 5 give 1, and 6 upwards give 3.
int VehicleKind(int vehicle_class) { return vehicle_class < 4 ? 2 : vehicle_class <= 5 ? 1 : 3; }

// The highest number in a block is 143, so blocks don't overlap: block 3 starts at 8450 and ends
// by 8593, before block 4 at 8600.
int VehicleClipBase(int block) { return 8000 + 150 * block; }
int VehicleBlocks() { return int(gamedata::VehicleModels().size()); }

// Taken from the same shapes that BuildClips uses, so the numbers agree with the records. Kind 2
// gives just the common ones.
std::vector<int> VehicleClipNumbers(int kind) {
    std::vector<int> numbers;
    for (const VehicleShape& s : VehicleShapes(kind)) numbers.push_back(s.number);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

const std::vector<Clip>& AllClips() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::vector<Clip> clips = BuildClips();
    return clips;
}

std::string ClipFile(const Clip& clip) {
    // Padding matters only for the rifle set, whose base is 0: clip 31 becomes "031", while clip
    // 10 of the sub-machine guns is already "510".
    std::string digits = std::to_string(clip.id);
    while (digits.size() < 3) digits = "0" + digits;
    if (clip.vehicle) return "models\\vehicle\\" + digits + ".anm";
    return std::string("models\\") + FolderOf(clip) + "\\" + digits + ".anm";
}

bool WriteAnimationTable(const std::string& data_folder) {
    std::string text =
        "Hedgerow animation records\n"
        "ClipId\tEventFrame\tEventSpan\tStride\tLoops\tFollowUp\tFrames\tModel\tDirection\tNext\n";
    // Keyed by id so that the clips and the model records added below end up in one ascending
    // order. A model record stands for no motion: no event, no stride, 2 frames, looping.
    std::vector<std::pair<int, std::string>> rows;
    for (const Clip& c : AllClips()) {
        // Turns the follow-up from a clip number into an id of the same set: clip 1510 has base
        // 1500 and follow-up 103, written as 1603. The -1 is kept apart, since adding the base
        // would turn it into 1499.
        int base = c.id - c.number;
        int follow = c.follow_up < 0 ? -1 : base + c.follow_up;
        // The fields have to stay in the order of the heading above, and the model records below
        // repeat that order by hand.
        rows.push_back({c.id, Num(c.id) + "\t" + Num(c.event_frame) + "\t" + Num(c.event_span) + "\t" + Flt(c.stride) +
                                  "\t" + Num(c.loops) + "\t" + Num(follow) + "\t" + Num(c.frames) + "\t" + Num(c.model) +
                                  "\t" + Num(c.play_direction) + "\t" + Num(c.next) + "\n"});
    }
    // A record for each vehicle model id: the identifier map names the
    // vehicle classes' models through it.
    for (int model : gamedata::VehicleModelIds())
        rows.push_back({model, Num(model) + "\t0\t0\t0\t1\t-1\t2\t0\t1\t-1\n"});
    std::sort(rows.begin(), rows.end());
    for (const auto& r : rows) text += r.second;
    return WriteTextFile(data_folder + "/Data/Base/animdatabase.azz", text);
}

}  // namespace clips
