// clip_list.h -- every animation clip of the game, with its table record.
//
// One list serves the animation table ("animdatabase.azz") and the clip
// files the models generator writes, so each clip file has its record and
// each record its file. Infantry clips come in sets of 500 ids, one set per
// weapon class that has its own clips (the other classes borrow a set
// through the clip map); vehicle clips sit in blocks of 150 ids from 8000,
// one block per vehicle class, holding every clip number the clip choice
// reaches for the kind of unit the class makes. Each vehicle class's model
// id has a record of its own too, so that the identifier map knows it.
#pragma once
#include <string>
#include <vector>

namespace clips {

struct Clip {
    int id;             // clip id: set base + clip number
    int number;         // the clip number within its set
    const char* name;   // what the clip shows
    int frames;         // frame count (at least 2)
    int event_frame;    // the frame that fires a shot or throws (0 none)
    int event_span;     // frames the muzzle flash shows
    float stride;       // units moved per second of clip time (moving clips)
    int loops;          // 1: the clip loops
    int follow_up;      // the clip number that follows, -1 none
    int play_direction; // 1 forwards, -1 backwards
    int model;          // 0 own model, no muzzle flash; 1 own model; 2 own model and the attached model
    int next;           // the next record of a chain, -1 none
    bool vehicle;       // a vehicle clip (folder "models\vehicle\")
    int pose = 0;       // a vehicle clip's movement (VehiclePose)
};

// What a vehicle clip shows.
enum VehiclePose { kPoseRest, kPoseMove, kPoseTurnLeft, kPoseTurnRight, kPoseThrow, kPoseAim, kPoseFire,
                   kPoseFireToNeu, kPoseKnockedOut, kPoseStuck, kPoseBailOut, kPoseDuck };

// The kind of unit a vehicle class makes: 2 drives (class below 4), 1 the
// guns (4 and 5), 3 the soft vehicles above.
int VehicleKind(int vehicle_class);

// The infantry sets with clips of their own and their folders.
struct ClipSet {
    int weapon_class;
    const char* folder;  // below "models\"
};
const std::vector<ClipSet>& InfantrySets();

// The clip-id base of the vehicle block b (0-based): 8000 + 150 b. A vehicle
// class row holds base + 1 as its clip base. The animation table keeps a
// vehicle clip's follow-up modulo 30, so a follow-up is always below 30.
int VehicleClipBase(int block);
// How many vehicle blocks the list holds (one per vehicle class).
int VehicleBlocks();
// The clip numbers of the block of a vehicle kind.
std::vector<int> VehicleClipNumbers(int kind);

// Every clip, ordered by clip id.
const std::vector<Clip>& AllClips();

// The clip's file below the data folder ("models\rifle\031.anm").
std::string ClipFile(const Clip& clip);

// Writes "Data/Base/animdatabase.azz".
bool WriteAnimationTable(const std::string& data_folder);

}  // namespace clips
