// soldier.h -- the soldiers: one skeleton of 22 nodes for every infantry
// model, their skinned meshes (uniform, face, helmet, equipment and the
// weapon of their carriers), and the poses their clips are made of.
//
// Node order (depth first): 0 pelvis, 1-3 left leg, 4-6 right leg, 7 spine,
// 8 chest, 9-11 left arm, 12 weapon A and 13 its muzzle, 14-16 right arm,
// 17 neck, 18 head, 19 pack, 20 weapon B and 21 its muzzle. Weapon classes
// 0, 4 and 10 (the rifle clips) hold weapon A, all others weapon B: the
// game scales nodes 12/13 or 20/21 to hide the weapon and flash the muzzle.
// A model carries the geometry of its carriers' weapon on that weapon's
// nodes; the clips of each set hold that weapon in the hands and sling the
// other on the back.
#pragma once
#include <string>
#include <vector>

#include "hgcontent/skeleton.h"

namespace kit {
class Clump;
}

namespace soldier {

enum Node {
    kPelvis, kLThigh, kLShin, kLFoot, kRThigh, kRShin, kRFoot, kSpine, kChest, kLUpperArm, kLForearm,
    kLHand, kWeaponA, kMuzzleA, kRUpperArm, kRForearm, kRHand, kNeck, kHead, kPack, kWeaponB, kMuzzleB,
    kNodes
};

const meshgen::Skeleton& Skeleton();

// The weapon a model shows.
enum class Gun { Rifle, ScopedRifle, Automatic, Smg, AssaultRifle, Pistol, Mg, Tube, Mortar, Flamer };
Gun GunOf(int weapon_class, int weapon_id);
// Weapon classes 0, 4 and 10 hold weapon A (nodes 12 and 13).
bool HoldsWeaponA(int weapon_class);

struct Look {
    int side = 0;           // 0 American, 1 German
    int weapon_class = 0;
    Gun gun = Gun::Rifle;
    int rank = 0;
    bool crew = false;      // vehicle crew: no pack, a soft cap for tank crews
    int detail = 0;         // 0 full, 1 to 3 coarser (the "n", "p" and "r" files)
};
// Regions of the uniform texture the meshes map.
namespace atlas {
inline constexpr meshgen::UvRect kHelmet{0.0f, 0.0f, 0.25f, 0.25f};
inline constexpr meshgen::UvRect kTunic{0.25f, 0.0f, 0.75f, 0.5f};
inline constexpr meshgen::UvRect kCollar{0.75f, 0.0f, 1.0f, 0.25f};
inline constexpr meshgen::UvRect kSleeve{0.75f, 0.25f, 1.0f, 0.5f};
inline constexpr meshgen::UvRect kTrousersDark{0.0f, 0.25f, 0.25f, 0.5f};
inline constexpr meshgen::UvRect kTrousers{0.0f, 0.5f, 0.5f, 0.75f};
inline constexpr meshgen::UvRect kBoots{0.5f, 0.5f, 0.75f, 0.75f};
inline constexpr meshgen::UvRect kSkin{0.75f, 0.5f, 1.0f, 0.75f};
inline constexpr meshgen::UvRect kWebbing{0.0f, 0.75f, 0.25f, 1.0f};
inline constexpr meshgen::UvRect kWood{0.25f, 0.75f, 0.5f, 1.0f};
inline constexpr meshgen::UvRect kMetal{0.5f, 0.75f, 0.75f, 1.0f};
inline constexpr meshgen::UvRect kSpare{0.75f, 0.75f, 1.0f, 1.0f};
}  // namespace atlas

// The skin and face texture names, as the skin rewrite looks for them.
const char* SkinTexture(int side);
inline constexpr const char* kFaceTexture = "Hg_face_export";

// A soldier model: one skinned atomic on the skeleton's frames.
kit::Clump* BuildSoldier(const Look& look);

// The clips of one infantry set: set = clip id / 500.
struct ClipSpec {
    int number;
    int frames;
    int event_frame;
    float stride;  // units moved per second of clip time
};
// The local transforms of the skeleton's nodes at frame k of a clip of the set.
std::vector<meshgen::Xf> ClipPose(int set, const ClipSpec& clip, int frame);

}  // namespace soldier
