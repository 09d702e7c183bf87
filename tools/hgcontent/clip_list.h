// clip_list.h -- every animation clip of the game, with its table record.
//
// One list serves the animation table ("animdatabase.azz") and the clip
// files the models generator writes, so each clip file has its record and
// each record its file. Infantry clips come in sets of 500 ids, one set per
// weapon class that has its own clips (the other classes borrow a set
// through the clip map); vehicle clips sit in blocks of 30 ids from 8000,
// one block per vehicle class.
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
};

// The infantry sets with clips of their own and their folders.
struct ClipSet {
    int weapon_class;
    const char* folder;  // below "models\"
};
const std::vector<ClipSet>& InfantrySets();

// The clip-id base of the vehicle block b (0-based): 8000 + 30 b. A vehicle
// class row holds base + 1 as its clip base.
int VehicleClipBase(int block);
// How many vehicle blocks the list holds (one per vehicle class).
int VehicleBlocks();

// Every clip, ordered by clip id.
const std::vector<Clip>& AllClips();

// The clip's file below the data folder ("models\rifle\031.anm").
std::string ClipFile(const Clip& clip);

// Writes "Data/Base/animdatabase.azz".
bool WriteAnimationTable(const std::string& data_folder);

}  // namespace clips
