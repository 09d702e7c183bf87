// models_gen.cpp -- the soldiers, their clips, the defaults and the attached
// model; and the whole of the models generator.
#include "hgcontent/models_gen.h"

#include <cstdio>
#include <memory>

#include "hgcontent/clip_list.h"
#include "hgcontent/game_data.h"
#include "hgcontent/skeleton.h"
#include "hgcontent/soldier.h"
#include "hgcontent/texture_gen.h"
#include "models/plugins.h"
#include "platform/kit/clump.h"
#include "platform/kit/engine.h"
#include "platform/mathf.h"
#include "hgcontent/clump_deleter.h"

namespace models_gen {

using meshgen::Euler;
using meshgen::MeshBuilder;
using meshgen::OutPath;
using meshgen::Weights;
using meshgen::Xf;

namespace {

struct AnimDeleter {
    void operator()(kit::Animation* a) const { a->Destroy(); }
};

bool Model(kit::Clump* clump, const std::string& out, const std::string& game_path) {
    std::unique_ptr<kit::Clump, ClumpDeleter> hold(clump);
    return meshgen::WriteModel(clump, OutPath(out, game_path));
}

bool ClipOf(kit::Animation* anim, const std::string& out, const std::string& game_path) {
    std::unique_ptr<kit::Animation, AnimDeleter> hold(anim);
    return meshgen::WriteClip(anim, OutPath(out, game_path));
}

// ---------------------------------------------------------------------------
// The attached model: a machine gun on its tripod, four nodes.

const meshgen::Skeleton& PropSkeleton() {
    static const meshgen::Skeleton s({
        {"tripod", -1, {0.35f, 0, 0.45f}},
        {"cradle", 0, {0, 0.36f, 0}},
        {"gun", 1, {0, 0.06f, 0}},
        {"muzzle", 2, {0, 0.03f, 0.85f}},
    });
    return s;
}

kit::Clump* BuildProp() {
    const meshgen::Skeleton& sk = PropSkeleton();
    MeshBuilder m;
    // Both sides' skins and the face: whoever sets it up, the skin rewrite
    // finds its names in the file.
    const int us = m.Material(soldier::SkinTexture(0));
    const int ge = m.Material(soldier::SkinTexture(1));
    const int face = m.Material(soldier::kFaceTexture);
    m.Use(us);
    m.SetUv(soldier::atlas::kMetal);
    // Three legs from the cradle down and out to the ground.
    const meshgen::V3d top = sk.BindWorld(1).t;
    for (int leg = 0; leg < 3; ++leg) {
        const float a = 120.0f * float(leg) + 60.0f;
        m.Place({meshgen::QuatConcat(Euler(180, 0, 33), kit::QuatFromAxisAngle({0, 1, 0}, a)), top});
        m.Prism(5, 0.0f, 0.015f, 0.015f, 0.43f, 0.012f, 0.012f, true, Weights::One(0), Weights::One(0));
    }
    m.SetWeights(Weights::One(1));
    m.Place(Xf::At(sk.BindWorld(1).t));
    m.Box({-0.04f, -0.03f, -0.08f}, {0.04f, 0.05f, 0.08f});
    m.Use(ge);
    m.SetWeights(Weights::One(2));
    m.Place(Xf::At(sk.BindWorld(2).t));
    m.Box({-0.035f, -0.02f, -0.3f}, {0.035f, 0.07f, 0.25f});
    m.Place(meshgen::Then(Xf::Turn({1, 0, 0}, 90, {0, 0.03f, 0}), Xf::At(sk.BindWorld(2).t)));
    m.Prism(6, 0.25f, 0.024f, 0.024f, 0.85f, 0.016f, 0.016f, true, Weights::One(2), Weights::One(2));
    m.SetUv(soldier::atlas::kWebbing);
    m.Place(Xf::At(sk.BindWorld(2).t));
    m.Box({-0.16f, -0.1f, -0.05f}, {-0.04f, 0.03f, 0.1f});  // ammunition box
    m.Use(face);
    m.SetUv({0.45f, 0.05f, 0.55f, 0.1f});
    m.Box({-0.008f, 0.07f, 0.1f}, {0.008f, 0.1f, 0.12f});  // the sight post
    return meshgen::SkinnedClump(sk, m, 1.2f);
}

// The attached model's pose: the gun traverses slowly and recoils at the event.
std::vector<Xf> PropPose(int frames, int event_frame, int frame) {
    const float u = frames > 1 ? float(frame) / float(frames - 1) : 0.0f;
    std::vector<Xf> l = PropSkeleton().BindLocal();
    l[1].q = Euler(0, 6.0f * hgm::sin(2.0f * hgm::kPiF * u), 0);
    if (event_frame > 0 && frame >= event_frame) {
        const float kick = hgm::exp(-0.9f * float(frame - event_frame));
        l[2].t.z -= 0.05f * kick;
        l[2].q = Euler(-3.0f * kick, 0, 0);
    }
    return l;
}

// The soldier of a model id that no unit class names: an American rifleman.
soldier::Look DefaultLook() {
    soldier::Look look;
    look.weapon_class = 10;
    look.gun = soldier::Gun::Rifle;
    return look;
}

}  // namespace

std::vector<std::string> InfantryModelFiles() {
    std::vector<std::string> files;
    for (const gamedata::InfantryModel& im : gamedata::InfantryModels())
        for (const char* suffix : kDetailSuffixes)
            files.push_back("models\\unit_dff\\" + std::to_string(im.model) + suffix + ".dff");
    files.push_back(kDefaultModel);
    files.push_back(kDefaultAttached);
    files.push_back("models\\unit_dff\\" + std::to_string(kAttachedModel) + ".dff");
    return files;
}

bool WriteInfantry(const std::string& out) {
    bool ok = texgen::WriteSoldierTextures(out);
    for (const gamedata::InfantryModel& im : gamedata::InfantryModels()) {
        soldier::Look look;
        look.side = im.side;
        look.weapon_class = im.weapon_class;
        look.gun = soldier::GunOf(im.weapon_class, im.weapon);
        look.rank = im.rank;
        look.crew = im.crew;
        for (int d = 0; d < 4; ++d) {
            look.detail = d;
            ok = Model(soldier::BuildSoldier(look), out,
                       "models\\unit_dff\\" + std::to_string(im.model) + kDetailSuffixes[d] + ".dff") &&
                 ok;
        }
    }
    ok = Model(soldier::BuildSoldier(DefaultLook()), out, kDefaultModel) && ok;
    ok = Model(BuildProp(), out, kDefaultAttached) && ok;
    ok = Model(BuildProp(), out, "models\\unit_dff\\" + std::to_string(kAttachedModel) + ".dff") && ok;
    return ok;
}

bool WriteInfantryClips(const std::string& out) {
    bool ok = true;
    for (const clips::Clip& c : clips::AllClips()) {
        if (c.vehicle) continue;
        const int set = c.id / 500;
        const soldier::ClipSpec spec{c.number, c.frames, c.event_frame, c.stride};
        ok = ClipOf(meshgen::SampleClip(c.frames, soldier::kNodes,
                                      [&](int k) { return soldier::ClipPose(set, spec, k); }),
                  out, clips::ClipFile(c)) &&
             ok;
        // A clip that brings the attached model along has its own for it.
        if (c.model == 2) {
            std::string file = clips::ClipFile(c);
            file.insert(file.size() - 4, "b");
            ok = ClipOf(meshgen::SampleClip(c.frames, PropSkeleton().Count(),
                                          [&](int k) { return PropPose(c.frames, c.event_frame, k); }),
                      out, file) &&
                 ok;
        }
    }
    // The defaults: a rifleman standing at rest, the attached model idle.
    const soldier::ClipSpec rest{41, 30, 0, 0.0f};
    ok = ClipOf(meshgen::SampleClip(rest.frames, soldier::kNodes, [&](int k) { return soldier::ClipPose(0, rest, k); }),
              out, kDefaultClip) &&
         ok;
    ok = ClipOf(meshgen::SampleClip(30, PropSkeleton().Count(), [&](int k) { return PropPose(30, 0, k); }), out,
              kDefaultAttachedClip) &&
         ok;
    return ok;
}

bool WriteModels(const std::string& out) {
    // The kit's plug-ins decide what the files carry; a headless kit is enough.
    const bool started = kit::EngineInit();
    if (!models::AttachModelPlugins()) {
        std::fprintf(stderr, "hgcontent: the kit's plug-ins did not attach\n");
        if (started) kit::EngineTerm();
        return false;
    }
    const bool ok = WriteInfantry(out) && WriteInfantryClips(out) && WriteVehicles(out) && WriteScenery(out);
    if (started) kit::EngineTerm();
    return ok;
}

}  // namespace models_gen
