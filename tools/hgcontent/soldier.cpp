// soldier.cpp -- the soldiers' skeleton and skinned meshes.
#include "hgcontent/soldier.h"

#include <algorithm>

#include "platform/kit/clump.h"
#include "platform/mathf.h"

namespace soldier {

using meshgen::Euler;
using meshgen::MeshBuilder;
using meshgen::UvRect;
using meshgen::V3d;
using meshgen::Weights;
using meshgen::Xf;

// Builds a soldier as one skinned mesh, standing in the binding pose, from prisms, boxes and
// ellipsoids. The skeleton is made once, on the first call, and shared by later ones; its entries
// must stay in the order of the bone constants, which serve both as parent indices and as skin
// weights. BuildSoldier places each part in model space, ties it to bones, adds the gun and its
// flash at the weapon node's binding place, and hands the mesh to SkinnedClump. Material, texture
// area, weights and placement are builder state that carries over from one part to the next, so
// the order of calls matters.
const meshgen::Skeleton& Skeleton() {
    static const meshgen::Skeleton s({
        {"pelvis", -1, {0, 0.95f, 0}},
        {"l_thigh", kPelvis, {0.1f, -0.02f, 0}},
        {"l_shin", kLThigh, {0, -0.44f, 0}},
        {"l_foot", kLShin, {0, -0.42f, 0}},
        {"r_thigh", kPelvis, {-0.1f, -0.02f, 0}},
        {"r_shin", kRThigh, {0, -0.44f, 0}},
        {"r_foot", kRShin, {0, -0.42f, 0}},
        {"spine", kPelvis, {0, 0.1f, 0}},
        {"chest", kSpine, {0, 0.27f, 0}},
        {"l_upper_arm", kChest, {0.19f, 0.15f, 0}},
        {"l_forearm", kLUpperArm, {0, -0.28f, 0}},
        {"l_hand", kLForearm, {0, -0.25f, 0}},
        {"weapon_a", kChest, {-0.22f, -0.3f, 0.12f}},
        {"muzzle_a", kWeaponA, {0, 0.04f, 0.8f}},
        {"r_upper_arm", kChest, {-0.19f, 0.15f, 0}},
        {"r_forearm", kRUpperArm, {0, -0.28f, 0}},
        {"r_hand", kRForearm, {0, -0.25f, 0}},
        {"neck", kChest, {0, 0.2f, 0}},
        {"head", kNeck, {0, 0.1f, 0}},
        {"pack", kChest, {0, 0.05f, -0.17f}},
        {"weapon_b", kChest, {-0.22f, -0.3f, 0.12f}},
        {"muzzle_b", kWeaponB, {0, 0.04f, 0.5f}},
    });
    return s;
}

// GunOf gives these classes a rifle, scoped rifle or automatic, whose barrels all end at 0.8, the
// distance at which muzzle_a sits in front of weapon_a. Class 10 gets there through GunOf's
// default.
bool HoldsWeaponA(int weapon_class) { return weapon_class == 0 || weapon_class == 4 || weapon_class == 10; }

Gun GunOf(int weapon_class, int weapon_id) {
    switch (weapon_class) {
        // The last three digits of the id decide: 1013 is a plain rifle, 2014 a scoped one.
        case 0: return weapon_id % 1000 >= 14 || weapon_id == 1015 ? Gun::ScopedRifle : Gun::Rifle;
        case 1: return Gun::Smg;
        case 2: return Gun::AssaultRifle;
        case 3: return Gun::Pistol;
        case 4: return Gun::Automatic;
        case 5: case 7: case 11: case 12: return Gun::Mg;
        case 6: return Gun::Flamer;
        case 8: return Gun::Tube;
        case 9: return Gun::Mortar;
        default: return Gun::Rifle;
    }
}

const char* SkinTexture(int side) { return side == 0 ? "us_skin_export" : "ge_skin_export"; }

using namespace atlas;

namespace {

// A limb segment from joint a down to joint b (both on the y axis of the
// binding pose), weighted across its ends.
void Limb(MeshBuilder& m, int sides, V3d top, float top_r, float bottom_y, float bottom_r, const Weights& wt,
          const Weights& wb, float depth = 1.0f) {
    // Only x and z are shifted, because the heights passed in are already model heights. The prism
    // is built from the bottom up, so the bottom weights go first, the reverse of this function's
    // own parameter order.
    m.Place(Xf::At({top.x, 0, top.z}));
    m.Prism(sides, bottom_y, bottom_r, bottom_r * depth, top.y, top_r, top_r * depth, false, wb, wt);
}

// A weapon in its own space: the grip at the origin, the barrel along +z.
// Returns the barrel's end.
float BuildCarriedGun(MeshBuilder& m, Gun gun, const Xf& place, int bone, int detail) {
    const int sides = detail >= 2 ? 4 : 6;
    auto box = [&](const UvRect& uv, V3d lo, V3d hi) {
        m.SetUv(uv);
        // Set again for each box because a tube leaves its own turned placement behind.
        m.Place(place);
        m.Box(lo, hi);
    };
    // A tube along +z from z0 to z1 at height y.
    auto tube = [&](const UvRect& uv, float y, float r, float z0, float z1) {
        m.SetUv(uv);
        // The quarter turn about x lays the prism's upright axis along +z, so z0 and z1 can be
        // passed as its heights. The gun's own placement is applied after that.
        m.Place(meshgen::Then(Xf::Turn({1, 0, 0}, 90, {0, y, 0}), place));
        m.Prism(sides, z0, r, r, z1, r, r, true, Weights::One(bone), Weights::One(bone));
    };
    // Serves the boxes, which take the current weights; tubes pass theirs directly.
    m.SetWeights(Weights::One(bone));
    switch (gun) {
        case Gun::Rifle:
        case Gun::ScopedRifle:
        case Gun::Automatic:
            box(kWood, {-0.022f, -0.07f, -0.34f}, {0.022f, 0.035f, -0.02f});  // stock
            box(kMetal, {-0.02f, 0.0f, -0.03f}, {0.02f, 0.05f, 0.2f});       // receiver
            box(kWood, {-0.022f, -0.005f, 0.2f}, {0.022f, 0.04f, 0.56f});    // fore-end
            tube(kMetal, 0.035f, 0.011f, 0.5f, 0.8f);                        // barrel
            if (gun == Gun::ScopedRifle) tube(kMetal, 0.085f, 0.018f, -0.04f, 0.2f);
            if (gun == Gun::Automatic) {
                box(kMetal, {-0.018f, -0.1f, 0.05f}, {0.018f, 0.0f, 0.14f});  // magazine
                tube(kMetal, 0.035f, 0.02f, 0.56f, 0.68f);                    // flash hider
            }
            return 0.8f;
        case Gun::Smg:
        case Gun::AssaultRifle:
            box(kWood, {-0.02f, -0.06f, -0.28f}, {0.02f, 0.03f, -0.02f});
            box(kMetal, {-0.022f, -0.0f, -0.03f}, {0.022f, 0.06f, 0.26f});
            box(kMetal, {-0.016f, -0.16f, 0.1f}, {0.016f, 0.0f, 0.15f});
            tube(kMetal, 0.035f, 0.013f, 0.26f, gun == Gun::Smg ? 0.45f : 0.55f);
            return gun == Gun::Smg ? 0.45f : 0.55f;
        case Gun::Pistol:
            box(kMetal, {-0.014f, -0.09f, -0.03f}, {0.014f, 0.0f, 0.01f});
            // There is no separate barrel here, so the front face of this box gives the returned
            // 0.16.
            box(kMetal, {-0.015f, 0.0f, -0.04f}, {0.015f, 0.04f, 0.16f});
            return 0.16f;
        case Gun::Mg:
            box(kWood, {-0.025f, -0.07f, -0.32f}, {0.025f, 0.04f, -0.02f});
            box(kMetal, {-0.03f, -0.01f, -0.03f}, {0.03f, 0.07f, 0.25f});
            tube(kMetal, 0.035f, 0.024f, 0.25f, 0.72f);  // jacket
            tube(kMetal, 0.035f, 0.012f, 0.72f, 0.92f);
            box(kMetal, {-0.06f, -0.05f, 0.02f}, {-0.03f, 0.04f, 0.12f});  // belt box
            return 0.92f;
        case Gun::Tube:
            // Reaches 0.62 behind the grip as well; the returned length counts only the part in
            // front.
            tube(kMetal, 0.08f, 0.045f, -0.62f, 0.72f);
            box(kWood, {-0.018f, -0.08f, -0.03f}, {0.018f, 0.04f, 0.03f});
            box(kMetal, {-0.09f, 0.02f, 0.3f}, {0.09f, 0.2f, 0.31f});  // shield
            return 0.72f;
        case Gun::Mortar:
            tube(kMetal, 0.05f, 0.04f, -0.25f, 0.45f);
            box(kMetal, {-0.12f, -0.02f, -0.32f}, {0.12f, 0.02f, -0.22f});  // base plate
            return 0.45f;
        case Gun::Flamer:
            box(kMetal, {-0.02f, -0.07f, -0.1f}, {0.02f, 0.03f, 0.05f});
            tube(kMetal, 0.02f, 0.02f, 0.0f, 0.6f);
            return 0.6f;
    }
    // Reached only by a value without a case above: nothing is drawn, and the flash still gets a
    // distance to sit at.
    return 0.5f;
}

}  // namespace

kit::Clump* BuildSoldier(const Look& look) {
    const meshgen::Skeleton& sk = Skeleton();
    // 0 is the finest level and 3 the coarsest; values outside that range are pulled to the
    // nearest end.
    const int d = std::clamp(look.detail, 0, 3);
    const int sides = d == 0 ? 8 : d == 1 ? 6 : d == 2 ? 5 : 4;
    MeshBuilder m;
    const int uniform = m.Material(SkinTexture(look.side));
    const int face = m.Material(kFaceTexture);
    const int flash = m.Material("", {255, 220, 90, 255}, {1.0f, 0.0f, 1.0f});
    m.Use(uniform);
    const bool us = look.side == 0;

    // Legs: boots, shins, thighs; joints shared by their two bones.
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? 0.1f : -0.1f;
        // Relies on thigh, shin and foot being consecutive bones on both sides.
        const int thigh = side == 0 ? kLThigh : kRThigh, shin = thigh + 1, foot = thigh + 2;
        m.SetUv(kTrousers);
        // The knee joint lies at 0.95 - 0.02 - 0.44 = 0.49. The thigh ends there and the shin
        // starts at 0.51 with the same half-and-half weights, so the two overlap by 0.02 and bend
        // together without opening a gap.
        Limb(m, sides, {x, 0.95f, 0}, 0.09f, 0.49f, 0.068f, Weights::Two(thigh, kPelvis, 0.8f),
             Weights::Two(shin, thigh, 0.5f));
        m.SetUv(us ? kTrousers : kBoots);
        Limb(m, sides, {x, 0.51f, 0}, 0.066f, 0.12f, 0.052f, Weights::Two(shin, thigh, 0.5f), Weights::One(shin));
        m.SetUv(kBoots);
        m.SetWeights(Weights::One(foot));
        // Limb has just moved the placement and takes its own weights, so both are set afresh for
        // the box.
        m.Place(Xf::At({x, 0, 0}));
        m.Box({-0.055f, 0.0f, -0.07f}, {0.055f, 0.13f, 0.17f});
        if (d < 2 && !us) m.Box({-0.058f, 0.12f, -0.06f}, {0.058f, 0.3f, 0.06f});  // jackboot shafts
        if (d < 2 && us) {  // canvas leggings
            m.SetUv(kWebbing);
            Limb(m, sides, {x, 0.3f, 0}, 0.06f, 0.1f, 0.06f, Weights::One(shin), Weights::One(shin));
        }
    }
    // Hips, belly and chest.
    m.SetUv(kTrousers);
    // Clears the sideways shift left by the second leg.
    m.Place({});
    m.Prism(sides, 0.84f, 0.16f, 0.11f, 1.03f, 0.15f, 0.1f, true, Weights::One(kPelvis), Weights::One(kPelvis));
    m.SetUv(kTunic);
    m.Prism(sides, 0.98f, 0.155f, 0.105f, 1.22f, 0.165f, 0.11f, false, Weights::One(kPelvis),
            Weights::Two(kSpine, kChest, 0.6f));
    // Starts 0.02 below the belly's top with the same radii and weights, so the seam holds when
    // the spine bends.
    m.Prism(sides, 1.2f, 0.165f, 0.11f, 1.49f, 0.19f, 0.115f, true, Weights::Two(kSpine, kChest, 0.6f),
            Weights::One(kChest));
    // Belt and pouches.
    m.SetUv(kWebbing);
    // Slightly wider than the tunic, 0.162 against about 0.158 at this height, so that the belt
    // shows outside it.
    m.Prism(sides, 0.99f, 0.162f, 0.112f, 1.05f, 0.162f, 0.112f, false, Weights::One(kPelvis), Weights::One(kPelvis));
    if (d < 2) {
        m.SetWeights(Weights::One(kPelvis));
        for (float px : {-0.1f, 0.1f}) m.Box({px - 0.045f, 0.96f, 0.07f}, {px + 0.045f, 1.06f, 0.13f});
    }
    // Neck and head, the face on the front of the head.
    m.SetUv(kSkin);
    m.Place({});
    // The lower ring follows the chest and the upper one the head. The neck bone carries no weight
    // itself and acts through the head, its child.
    m.Prism(sides, 1.48f, 0.05f, 0.05f, 1.62f, 0.048f, 0.048f, false, Weights::One(kChest), Weights::One(kHead));
    m.Use(face);
    // The face has a texture of its own, so it uses the whole image instead of an atlas area.
    m.SetUv({0, 0, 1, 1});
    m.SetWeights(Weights::One(kHead));
    m.Ellipsoid({0, 1.71f, 0.01f}, {0.092f, 0.112f, 0.102f}, d == 0 ? 8 : 6, sides + 2, false, hgm::kPiF);
    // The helmet, arms and equipment go back to the uniform's atlas.
    m.Use(uniform);
    // Helmet or cap.
    m.SetUv(kHelmet);
    m.SetWeights(Weights::One(kHead));
    // Crew of this side must be tested first, since the next branch takes everyone else on it.
    if (look.crew && us) {  // tank crew: a padded helmet
        m.Ellipsoid({0, 1.75f, 0}, {0.112f, 0.09f, 0.122f}, 6, sides + 2, true);
    } else if (us) {  // the round M1 with its brim
        m.Ellipsoid({0, 1.735f, 0.0f}, {0.134f, 0.112f, 0.146f}, 8, sides + 4, true);
        m.Place({});
        // The brim narrows upwards to the dome's own radii, 0.134 and 0.146, so it meets the dome
        // without a step.
        m.Prism(sides + 4, 1.725f, 0.146f, 0.158f, 1.74f, 0.134f, 0.146f, true, Weights::One(kHead),
                Weights::One(kHead));
    } else if (look.crew) {  // a side cap
        m.Place({});
        m.Prism(sides, 1.76f, 0.1f, 0.12f, 1.84f, 0.04f, 0.12f, true, Weights::One(kHead), Weights::One(kHead));
    } else {  // the steel helmet with its flared skirt
        m.Ellipsoid({0, 1.75f, -0.005f}, {0.128f, 0.115f, 0.14f}, 8, sides + 4, true);
        m.Place({});
        // Flares downwards from the dome's radii, 0.128 and 0.14, to 0.155 and 0.165.
        m.Prism(sides + 4, 1.67f, 0.155f, 0.165f, 1.755f, 0.128f, 0.14f, false, Weights::One(kHead),
                Weights::One(kHead));
    }
    // Arms and hands.
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? 0.19f : -0.19f;
        // Forearm and hand must directly follow the upper arm in the bone list.
        const int upper = side == 0 ? kLUpperArm : kRUpperArm, fore = upper + 1, hand = upper + 2;
        m.SetUv(kSleeve);
        Limb(m, sides, {x, 1.49f, 0}, 0.062f, 1.19f, 0.05f, Weights::Two(upper, kChest, 0.85f),
             Weights::Two(fore, upper, 0.5f));
        Limb(m, sides, {x, 1.21f, 0}, 0.05f, 0.95f, 0.04f, Weights::Two(fore, upper, 0.5f), Weights::One(fore));
        m.SetUv(kSkin);
        m.SetWeights(Weights::One(hand));
        m.Place(Xf::At({x, 0, 0}));
        m.Box({-0.025f, 0.84f, -0.04f}, {0.025f, 0.95f, 0.04f});
    }
    // Equipment on the back: a pack for the men, a map case for leaders.
    m.SetUv(kWebbing);
    m.SetWeights(Weights::One(kPack));
    m.Place({});
    // Tested before rank and crew, so whoever carries a flamer gets the two tanks. With centres at
    // -0.07 and 0.07 and a radius of 0.065 they stand 0.01 apart.
    if (look.gun == Gun::Flamer)
        for (float px : {-0.07f, 0.07f}) {
            m.Place(Xf::At({px, 0, -0.19f}));
            m.Prism(sides, 1.05f, 0.065f, 0.065f, 1.5f, 0.065f, 0.065f, true, Weights::One(kPack), Weights::One(kPack));
        }
    else if (look.rank >= 3 || look.crew)
        m.Box({-0.19f, 1.0f, -0.02f}, {-0.16f, 1.18f, 0.1f});
    else
        m.Box({-0.12f, 1.2f, -0.25f}, {0.12f, 1.46f, -0.11f});

    // The weapon, on the nodes of its family, and its muzzle flash.
    const int weapon = HoldsWeaponA(look.weapon_class) ? kWeaponA : kWeaponB;
    // The gun is modelled round its grip, but skin vertices must be in model space, where the
    // inverse binding matrices expect them. Both weapon nodes bind at (-0.22, 1.02, 0.12), so a
    // rifle's barrel ends at z = 0.92.
    const Xf weapon_bind = sk.BindWorld(weapon);
    const float end = BuildCarriedGun(m, look.gun, weapon_bind, weapon, d);
    if (look.gun != Gun::Mortar) {
        m.Use(flash);
        // Each muzzle node comes right after its weapon node, so the flash can be moved or scaled
        // apart from the gun.
        m.SetWeights(Weights::One(weapon + 1));
        m.SetUv({0, 0, 1, 1});
        const float len = look.gun == Gun::Mg ? 0.3f : look.gun == Gun::Pistol ? 0.12f : 0.22f;
        // Flat blades crossed about the barrel's axis at 0, 60 and 120 degrees, so some of the
        // flash shows from any side; the two coarser levels leave out the third.
        for (int k = 0; k < (d >= 2 ? 2 : 3); ++k) {
            m.Place(meshgen::Then(Xf::Turn({0, 0, 1}, 60.0f * float(k), {0, 0.035f, end}), weapon_bind));
            // Each blade tapers from 0.14 wide at the muzzle to 0.04 at its tip.
            m.Quad({0, -0.07f, 0}, {0, -0.02f, len}, {0, 0.02f, len}, {0, 0.07f, 0}, true);
        }
    }
    return meshgen::SkinnedClump(sk, m, 1.4f);
}

}  // namespace soldier
