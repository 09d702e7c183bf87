// effect_names.h -- the names of the battlefield effects' images.
//
// Each effect frame is a colour image with a mask image beside it whose red
// channel the kit's texture reader turns into alpha. Names are game paths
// below the texture folders ("textures\effects\" and, at half size,
// "textureslr\effects\"), found through the search folders; most carry no
// extension and are read as BMP files. The controllers read their textures
// by these names and the content tool writes its images under them.
#pragma once
#include <string>
#include <vector>

namespace effects {

// Dirt kick-up frame 0..14: "DirtKick\Dirt_a_0007" and "...0007mask".
std::string DirtFrameName(int frame, bool mask);

// Explosion families by kind 0..3 (armour-piercing, high explosive,
// incendiary, smoke).
inline constexpr int kExplosionKinds = 4;
inline constexpr int kExplosionFrames = 45;
inline constexpr int kExplosionSmokeFrames = 16;
// Frame 0..44 of animation variant 0 or 1 ("HE_exp\exp_he2_0031",
// "...0031Mask").
std::string ExplosionFrameName(int kind, int variant, int frame, bool mask);
// Smoke loop frame 0..15 ("HE_exp\smk_he1_0003", "...0003Mask").
std::string ExplosionSmokeName(int kind, int frame, bool mask);

// Smoke and fire puffs: brown smoke 8 frames, white smoke 16, fire 16. The
// two smokes share the grey masks.
enum class PuffLook { Brown, White, Fire };
inline constexpr int kBrownPuffFrames = 8;
inline constexpr int kWhitePuffFrames = 16;
inline constexpr int kFireFrames = 16;
std::string PuffName(PuffLook look, int frame, bool mask);

// Tracer type 0..13 ("Tracer0_rifle", "Tracer0Mask_rifle"); any other type
// draws with "Tracer0".
inline constexpr int kTracerTypes = 14;
std::string TracerName(int type, bool mask);

// Muzzle flash texture 0 (side quads, first frame), 1 (side quads, second
// frame), 2 (front quad); names with their ".bmp".
inline constexpr int kMuzzleFlashTextures = 3;
std::string MuzzleFlashName(int index, bool mask);

// Every distinct image the effects read, each with its mask, in a fixed
// order; one entry per colour image (the shared grey masks come with the
// white smoke).
struct EffectImage {
    std::string name;
    std::string mask;
};
std::vector<EffectImage> AllEffectImages();

}  // namespace effects
