// scenery_kit.h -- what the scenery models share: a clump of rigid parts,
// the generator's uniform numbers, the spoked wheel of the mill and the cart,
// writing a finished model or clip, and the models' file names. Each subject
// (trees, buildings, props, the skirt) writes its own textures and models;
// the scenery's writer (scenery_gen.cpp) calls them in a fixed order.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "hgcontent/mesh_builder.h"
#include "hgcontent/model_list.h"
#include "hgcontent/skeleton.h"
#include "hgcontent/texture_gen.h"
#include "platform/kit/clump.h"
#include "platform/kit/frame.h"
#include "platform/mathf.h"
#include "platform/rand.h"

namespace models_gen::scenery_kit {

using meshgen::Euler;
using meshgen::MeshBuilder;
using meshgen::Rotate;
using meshgen::Then;
using meshgen::UvRect;
using meshgen::V3d;
using meshgen::Weights;
using meshgen::Xf;
using texgen::Canvas;
using texgen::Color;

struct ClumpDeleter {
    void operator()(kit::Clump* c) const { c->Destroy(); }
};
using ClumpPtr = std::unique_ptr<kit::Clump, ClumpDeleter>;

inline float Pi() { return hgm::kPiF; }

// A clump of rigid parts, each an atomic on its own frame below the root,
// each frame carrying its token text when it has one.
struct Parts {
    ClumpPtr clump{kit::Clump::Create()};
    Parts() { clump->SetFrame(kit::Frame::Create()); }
    void Add(const MeshBuilder& m, const std::string& token = "") {
        kit::Frame* f = kit::Frame::Create();
        clump->GetFrame()->AddChild(f);
        if (!token.empty()) {
            kit::UserDataArray a;
            a.format = kit::UserDataArray::Format::String;
            a.strings = {token};
            f->UserData().push_back(a);
        }
        kit::Atomic* a = kit::Atomic::Create();
        kit::Geometry* g = m.Build();
        a->SetGeometry(g);
        g->Release();
        a->SetFrame(f);
        clump->AddAtomic(a);
    }
};

// Uniform numbers in 0..1 from the generator's own sequence.
struct Random {
    platform::Lcg lcg;
    explicit Random(uint32_t seed) : lcg(seed) {}
    float operator()() { return float(lcg.Next()) / 32767.0f; }
};

// A spoked wheel turning about the local x axis at `at`: a rim of boards,
// spokes and a hub; a water wheel has twin rims joined by paddles. Each
// board is gone with the chance `broken`.
struct Wheel {
    float r, width;
    int spokes;
    bool paddles;
    UvRect rim, wood;
    float broken;
};
void AddWheel(MeshBuilder& m, const Xf& at, const Wheel& w, Random& rnd);

// Writes a model at its game path below `out` and destroys it.
inline bool SaveModel(kit::Clump* c, const std::string& out, const std::string& game_path) {
    ClumpPtr hold(c);
    return meshgen::WriteModel(c, meshgen::OutPath(out, game_path));
}

// Writes a clip at its game path below `out` and destroys it.
inline bool SaveClip(kit::Animation* a, const std::string& out, const std::string& game_path) {
    const bool ok = meshgen::WriteClip(a, meshgen::OutPath(out, game_path));
    if (a) a->Destroy();
    return ok;
}

// The models' game paths, as the writers write them and the lists name them.
inline std::string TreeFile(int kind, int level) {
    return std::string("models\\trees\\") + scenery::kTreeKinds[kind] + "_" + std::to_string(level) + ".dff";
}
inline std::string BuildingFile(const scenery::Building& b, int stage) {
    return std::string("models\\buildings\\") + b.name + (stage ? "d" + std::to_string(stage) : "") + ".dff";
}
inline std::string StaticObjectFile(const scenery::StaticObject& o) {
    return std::string("models\\wrenns_objects\\") + o.name + ".dff";
}
inline std::string FlagFile(int holder, int major, const char* ext) {
    return "models\\vflags\\vflag_" + std::to_string(holder) + std::to_string(major) + ext;
}
inline std::string DebrisFile(int n, const char* ext) {
    return "models\\vflags\\exp_debree_0" + std::to_string(n) + ext;
}
inline std::string GrenadeFile(bool us) { return us ? "models\\hg_us_grenade_qz.dff" : "models\\hg_ge_grenade_qz.dff"; }
inline std::string SkirtFile(int piece) { return "models\\World\\world_skirt" + std::to_string(piece) + ".dff"; }

// Each subject's textures and models below `out`; false, with a message,
// when any could not be written (the rest are written all the same).
bool WriteTrees(const std::string& out);       // scenery_trees.cpp
bool WriteBuildings(const std::string& out);   // scenery_buildings.cpp
bool WriteProps(const std::string& out);       // scenery_props.cpp
bool WriteSkirt(const std::string& out);       // scenery_skirt.cpp

}  // namespace models_gen::scenery_kit
