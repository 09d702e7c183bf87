// effect_names.cpp
#include "world/effects/effect_names.h"

#include <cstdio>

namespace effects {

namespace {

// Builds image names from base strings and frame numbers. The tables hold the parts that differ by
// kind or type, and the name functions add variant, digits and mask ending through Format.
// AllEffectImages calls those same functions, so its list follows any change to a table or a
// format.
std::string Format(const char* format, const char* base, int a, int b, int c = -1) {
    char text[160];
    // A negative c marks a format with two numbers; three-number callers pass a last digit, which
    // is 0..9 for a valid frame.
    if (c < 0) std::snprintf(text, sizeof text, format, base, a, b);
    else std::snprintf(text, sizeof text, format, base, a, b, c);
    return text;
}

struct ExplosionFamily {
    const char* explosion;
    const char* smoke;
};
// Indexed by explosion kind, so row order matters. The smoke bases already end in an underscore,
// while the explosion bases get theirs from the format after the variant number.
constexpr ExplosionFamily kFamilies[kExplosionKinds] = {
    {"AP_exp\\exp_ap", "AP_exp\\smk_ap1_"},
    {"HE_exp\\exp_he", "HE_exp\\smk_he1_"},
    {"fire_exp\\exp_fe", "fire_exp\\smk_fe2_"},
    {"SM_exp\\exp_he", "SM_exp\\smk_he1_"},
};

struct TracerRow {
    const char* texture;
    const char* mask;
};
// Indexed by tracer type. Types 1 and 2 share the rifle images, and types 0, 6, 8, 10 and 12 share
// the plain ones.
constexpr TracerRow kTracers[kTracerTypes] = {
    {"Tracer0", "Tracer0Mask"},
    {"Tracer0_rifle", "Tracer0Mask_rifle"},
    {"Tracer0_rifle", "Tracer0Mask_rifle"},
    {"Tracer0_sub", "Tracer0Mask_sub"},
    {"Tracer0_AT", "Tracer0Mask_AT"},
    {"Tracer0_flame", "Tracer0Mask_flame"},
    {"Tracer0", "Tracer0Mask"},
    {"Tracer0_mg", "Tracer0Mask_mg"},
    {"Tracer0", "Tracer0Mask"},
    {"Tracer0_Tank", "Tracer0Mask_tank"},
    {"Tracer0", "Tracer0Mask"},
    {"Tracer0_pistol", "Tracer0Mask_pistol"},
    {"Tracer0", "Tracer0Mask"},
    {"Tracer0_light_mg", "Tracer0Mask_light_mg"},
};

constexpr const char* kMuzzleFlashes[kMuzzleFlashTextures][2] = {
    {"hg_us_muzzleflashsmall_qz.bmp", "hg_us_muzzleflashsmall_qzmask.bmp"},
    {"hg_us_muzzleflash_qz.bmp", "hg_us_muzzleflash_qzmask.bmp"},
    {"hg_us_muzzleflashfront_qz.bmp", "hg_us_muzzleflashfront_qzmask.bmp"},
};

}  // namespace

// Tens and ones are printed separately to keep a fixed width: frame 12 gives 1 and 2, hence
// "DirtKick\Dirt_a_0012".
std::string DirtFrameName(int frame, bool mask) {
    return Format(mask ? "%s%d%dmask" : "%s%d%d", "DirtKick\\Dirt_a_00", frame / 10, frame % 10);
}

// The variant counts from 0 but the names count from 1: kind 1, variant 0, frame 12 gives
// "HE_exp\exp_he1_0012". The kind is not checked and must be 0..3.
std::string ExplosionFrameName(int kind, int variant, int frame, bool mask) {
    return Format(mask ? "%s%d_00%d%dMask" : "%s%d_00%d%d", kFamilies[kind].explosion, variant + 1, frame / 10,
                  frame % 10);
}

std::string ExplosionSmokeName(int kind, int frame, bool mask) {
    return Format(mask ? "%s00%d%dMask" : "%s00%d%d", kFamilies[kind].smoke, frame / 10, frame % 10);
}

std::string PuffName(PuffLook look, int frame, bool mask) {
    // Fire is tested before the mask so that it keeps its own mask base; after that, a mask
    // request gives the grey base for both smokes.
    const char* base = look == PuffLook::Fire    ? "fire_co00"
                       : mask                    ? "hg_us_greysmokenew_qz00"
                       : look == PuffLook::Brown ? "hg_us_brownsmoke_qz00"
                                                 : "hg_us_whitesmoke_qz00";
    return Format(mask ? "%s%d%dmask" : "%s%d%d", base, frame / 10, frame % 10);
}

std::string TracerName(int type, bool mask) {
    const TracerRow& row = kTracers[type >= 0 && type < kTracerTypes ? type : 0];
    return mask ? row.mask : row.texture;
}

std::string MuzzleFlashName(int index, bool mask) { return kMuzzleFlashes[index][mask ? 1 : 0]; }

std::vector<EffectImage> AllEffectImages() {
    std::vector<EffectImage> list;
    auto add = [&](std::string name, std::string mask) { list.push_back({std::move(name), std::move(mask)}); };
    // This 15 has to match DirtKickupController::kFrames, whose header is not included here.
    for (int j = 0; j < 15; ++j) add(DirtFrameName(j, false), DirtFrameName(j, true));
    for (int k = 0; k < kExplosionKinds; ++k) {
        for (int v = 0; v < 2; ++v)
            for (int j = 0; j < kExplosionFrames; ++j)
                add(ExplosionFrameName(k, v, j, false), ExplosionFrameName(k, v, j, true));
        for (int j = 0; j < kExplosionSmokeFrames; ++j) add(ExplosionSmokeName(k, j, false), ExplosionSmokeName(k, j, true));
    }
    // Brown frame j names the same mask as white frame j, so masks repeat in the list while colour
    // names do not.
    for (int j = 0; j < kBrownPuffFrames; ++j) add(PuffName(PuffLook::Brown, j, false), PuffName(PuffLook::Brown, j, true));
    for (int j = 0; j < kWhitePuffFrames; ++j) add(PuffName(PuffLook::White, j, false), PuffName(PuffLook::White, j, true));
    for (int j = 0; j < kFireFrames; ++j) add(PuffName(PuffLook::Fire, j, false), PuffName(PuffLook::Fire, j, true));
    for (int t = 0; t < kTracerTypes; ++t) {
        bool seen = false;
        // Compares colour names with everything added so far: type 2 repeats type 1 and is
        // dropped, leaving 9 entries from the 14 types.
        for (const EffectImage& e : list) seen = seen || e.name == TracerName(t, false);
        if (!seen) add(TracerName(t, false), TracerName(t, true));
    }
    for (int i = 0; i < kMuzzleFlashTextures; ++i) add(MuzzleFlashName(i, false), MuzzleFlashName(i, true));
    return list;
}

}  // namespace effects
