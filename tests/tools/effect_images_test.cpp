// The effect images of the data set: every name the effects read resolves in
// both detail sets with a mask of its size that is clear on the border;
// animations change a little from frame to frame and much over ten, loops
// close, a burst's cover rises and falls, no picture is flat and the two
// variants of a burst differ; the set stays small; and a contact sheet of
// every image over a checkerboard is kept in build/test-output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "picture_output.h"
#include "platform/kit/image.h"
#include "platform/paths.h"
#include "world/effects/effect_names.h"
#include "world/effects/smoke.h"

namespace {

namespace fs = std::filesystem;

// An unset or empty variable falls back to the build tree's data folder. Nothing here looks
// whether the folder exists, so a missing set shows up later as images that fail to read.
std::string MadeDataDir() {
    const char* env = std::getenv("HEDGEROW_DATA_DIR");
    return env && *env ? env : std::string(HG_BINARY_DIR) + "/data";
}

// An effect image as colour and alpha, read from a detail set.
struct Frame {
    kit::Image colour, mask;
    // Alpha is the mask's red channel, bits 16 to 23, scaled to 0..1: a mask byte of 128 gives
    // about 0.502 and 127 about 0.498. The mask's other channels are ignored, and x and y must lie
    // inside the mask.
    float At(int x, int y) const { return float(mask.At(x, y) >> 16 & 255u) / 255.0f; }
};

// Names come with or without the extension, so ".bmp" is added only where it is lacking:
// "Tracer0Mask_tank" becomes "textures\effects\Tracer0Mask_tank.bmp". The mask is read only once
// the colour has been read, so after a false return *out may be half filled.
bool ReadFrame(const std::string& set, const std::string& name, const std::string& mask, Frame* out) {
    auto path = [&](std::string n) {
        std::string p = set + "\\effects\\" + n;
        if (p.size() < 4 || p.compare(p.size() - 4, 4, ".bmp") != 0) p += ".bmp";
        return p;
    };
    std::string error;
    return kit::ReadImageFile(path(name), &out->colour, &error) && kit::ReadImageFile(path(mask), &out->mask, &error);
}

class EffectImages : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The data folder is shared by the whole program, so the old one is kept before it is
        // replaced and put back when the suite ends. Otherwise later suites would read from this
        // one's folder.
        old_ = platform::DataFolder();
        platform::SetDataFolder(MadeDataDir());
        kit::RegisterImageFormat("bmp", kit::ReadBmp);
    }
    static void TearDownTestSuite() { platform::SetDataFolder(old_); }

    // Reads the full-size set only. A failed read is recorded without stopping the test, so the
    // caller goes on with whatever was loaded, perhaps an empty frame.
    static Frame Read(const std::string& name, const std::string& mask) {
        Frame f;
        EXPECT_TRUE(ReadFrame("textures", name, mask, &f)) << name;
        return f;
    }
    // The mean difference of two frames' colours as they show: colour times
    // alpha, per channel, 0..1.
    static float Difference(const Frame& a, const Frame& b) {
        // Weighting by alpha makes colour under a clear mask count for nothing. An opaque white
        // picture against an opaque black one gives 1, and two fully clear ones give 0 whatever
        // their colours. Both frames must have the same size, since the loops run over the first
        // one's mask.
        double sum = 0.0;
        for (int y = 0; y < a.mask.height; ++y)
            for (int x = 0; x < a.mask.width; ++x) {
                const uint32_t ca = a.colour.At(x, y), cb = b.colour.At(x, y);
                for (int s = 0; s < 24; s += 8)
                    sum += std::fabs(float(ca >> s & 255u) * a.At(x, y) - float(cb >> s & 255u) * b.At(x, y)) / 255.0f;
            }
        return float(sum / (3.0 * a.mask.width * a.mask.height));
    }
    // The mean alpha over the whole picture: 0 is fully clear, 1 fully opaque, and a picture half
    // opaque and half clear gives 0.5.
    static float Cover(const Frame& f) {
        double sum = 0.0;
        for (int y = 0; y < f.mask.height; ++y)
            for (int x = 0; x < f.mask.width; ++x) sum += f.At(x, y);
        return float(sum / (f.mask.width * f.mask.height));
    }

    static std::string old_;
};
std::string EffectImages::old_;

// The animations by their frame names.
struct Animation {
    // Used in failure messages only. The frames are in playing order, and a set loops flag asks
    // for the step from last to first to be checked as well.
    std::string what;
    std::vector<effects::EffectImage> frames;
    bool loops;
};

// Each list needs more than ten frames, because the test that walks them compares every frame with
// the one ten later. With ten or fewer its sums stay 0 and its strict comparison fails.
std::vector<Animation> Animations() {
    using namespace effects;
    std::vector<Animation> list;
    Animation dirt{"dirt", {}, false};
    for (int j = 0; j < 15; ++j) dirt.frames.push_back({DirtFrameName(j, false), DirtFrameName(j, true)});
    list.push_back(dirt);
    for (int k = 0; k < kExplosionKinds; ++k) {
        for (int v = 0; v < 2; ++v) {
            Animation a{"burst " + std::to_string(k) + "/" + std::to_string(v), {}, false};
            for (int j = 0; j < kExplosionFrames; ++j)
                a.frames.push_back({ExplosionFrameName(k, v, j, false), ExplosionFrameName(k, v, j, true)});
            list.push_back(a);
        }
        Animation smoke{"burst smoke " + std::to_string(k), {}, true};
        for (int j = 0; j < kExplosionSmokeFrames; ++j)
            smoke.frames.push_back({ExplosionSmokeName(k, j, false), ExplosionSmokeName(k, j, true)});
        list.push_back(smoke);
    }
    Animation fire{"fire", {}, true}, white{"white smoke", {}, false};
    for (int j = 0; j < kFireFrames; ++j) fire.frames.push_back({PuffName(PuffLook::Fire, j, false), PuffName(PuffLook::Fire, j, true)});
    for (int j = 0; j < kWhitePuffFrames; ++j)
        white.frames.push_back({PuffName(PuffLook::White, j, false), PuffName(PuffLook::White, j, true)});
    list.push_back(fire);
    list.push_back(white);
    return list;
}

TEST_F(EffectImages, EveryNameTheEffectsReadResolvesInBothSetsWithAMaskClearOnItsBorder) {
    using namespace effects;
    std::vector<EffectImage> names = AllEffectImages();
    // The count is pinned, so adding or dropping an image means changing this number too. It is
    // taken before the tracers are appended below.
    ASSERT_EQ(names.size(), 491u);
    // The names the controllers ask for beyond the list's: every tracer type,
    // the brown smoke with the grey masks.
    for (int t = 0; t < kTracerTypes; ++t) names.push_back({TracerName(t, false), TracerName(t, true)});
    // The file checks below take names as the functions return them, so these literals are what
    // holds the spelling: four-digit frame numbers, and variants counted from 1 in the name, as
    // variant 1 gives "exp_he2".
    EXPECT_EQ(TracerName(9, true), "Tracer0Mask_tank");
    EXPECT_EQ(DirtFrameName(7, false), "DirtKick\\Dirt_a_0007");
    EXPECT_EQ(ExplosionFrameName(1, 1, 31, false), "HE_exp\\exp_he2_0031");
    EXPECT_EQ(ExplosionSmokeName(2, 3, true), "fire_exp\\smk_fe2_0003Mask");
    EXPECT_EQ(PuffName(PuffLook::Brown, 5, true), "hg_us_greysmokenew_qz0005mask");
    for (const std::string set : {"textures", "textureslr"}) {
        // The second set has half the width and height: a burst of 128 x 128 becomes 64 x 64, a
        // tracer of 32 x 128 becomes 16 x 64.
        const int scale = set == "textures" ? 1 : 2;
        for (const EffectImage& n : names) {
            Frame f;
            ASSERT_TRUE(ReadFrame(set, n.name, n.mask, &f)) << set << " " << n.name;
            // The folder part decides, so a burst's smoke, as in "fire_exp\smk_fe2_0003", is held
            // to the burst size too. Dirt and puffs fall through to 64 x 64.
            const bool burst = n.name.find("_exp\\") != std::string::npos;
            const bool streak = n.name.rfind("Tracer", 0) == 0;
            EXPECT_EQ(f.colour.width, (burst ? 128 : streak ? 32 : 64) / scale) << n.name;
            EXPECT_EQ(f.colour.height, (burst || streak ? 128 : 64) / scale) << n.name;
            EXPECT_EQ(f.mask.width, f.colour.width) << n.mask;
            EXPECT_EQ(f.mask.height, f.colour.height) << n.mask;
            // Gathered into one flag so that a bad mask is reported once and not for each pixel.
            // The test is exact: a border byte of 1 already fails.
            bool clear = true;
            for (int x = 0; x < f.mask.width; ++x) clear = clear && f.At(x, 0) == 0 && f.At(x, f.mask.height - 1) == 0;
            for (int y = 0; y < f.mask.height; ++y) clear = clear && f.At(0, y) == 0 && f.At(f.mask.width - 1, y) == 0;
            EXPECT_TRUE(clear) << set << " " << n.mask;
        }
    }
}

// At 300 units a small-arms tracer is all the player sees of a shot: its
// head glows over at least two fifths of the streak's width, so the streak
// shows a few pixels wide and points back at the firer.
TEST_F(EffectImages, SmallArmsTracersGlowWideEnoughToLeadBackToTheFirer) {
    for (int type : {1, 3, 7, 11, 13}) {  // rifle, sub-machine gun, machine gun, pistol, light machine gun
        const Frame f = Read(effects::TracerName(type, false), effects::TracerName(type, true));
        int widest = 0;
        for (int y = 0; y < f.mask.height; ++y) {
            int n = 0;
            // Counts the pixels of one row whose mask byte is 128 or more. They need not touch
            // each other.
            for (int x = 0; x < f.mask.width; ++x) n += f.At(x, y) >= 0.5f;
            widest = std::max(widest, n);
        }
        // Two fifths in whole numbers, without rounding: at a width of 32, 13 pixels pass (65
        // against 64) and 12 fail (60).
        EXPECT_GE(widest * 5, f.mask.width * 2) << effects::TracerName(type, false) << ": " << widest << " of "
                                                << f.mask.width;
    }
}

TEST_F(EffectImages, FramesChangeALittleAtATimeAndLoopsClose) {
    for (const Animation& a : Animations()) {
        std::vector<Frame> frames;
        for (const effects::EffectImage& f : a.frames) frames.push_back(Read(f.name, f.mask));
        const int n = int(frames.size());
        double near = 0.0, far = 0.0, worst_near = 0.0;
        int count = 0;
        // Both distances start from the same frames, so the two sums have equally many terms and
        // compare like their means. Fifteen dirt frames give j from 0 to 4.
        for (int j = 0; j + 10 < n; ++j) {
            const float d1 = Difference(frames[size_t(j)], frames[size_t(j + 1)]);
            near += d1;
            worst_near = std::max(worst_near, double(d1));
            far += Difference(frames[size_t(j)], frames[size_t(j + 10)]);
            ++count;
        }
        // On average one step must change the picture by less than half of what ten steps do.
        // Frames that are all alike fail, as 0 is not below 0, and so do frames that jump about at
        // random.
        EXPECT_LT(near, 0.5 * far) << a.what;
        if (a.loops) {
            // The last frame leads into the first as any frame into the next.
            EXPECT_LE(Difference(frames.back(), frames.front()), 1.5 * worst_near) << a.what;
        }
        (void)count;
    }
}

TEST_F(EffectImages, ABurstsCoverRisesThenFallsAndItsVariantsDiffer) {
    for (int k = 0; k < effects::kExplosionKinds; ++k) {
        std::vector<float> cover[2];
        for (int v = 0; v < 2; ++v)
            for (int j = 0; j < effects::kExplosionFrames; ++j)
                cover[v].push_back(Cover(Read(effects::ExplosionFrameName(k, v, j, false), effects::ExplosionFrameName(k, v, j, true))));
        for (int v = 0; v < 2; ++v) {
            const auto peak = std::max_element(cover[v].begin(), cover[v].end());
            // The first of equal peaks counts. It must fall in frames 4 to 39, which leaves room
            // for a rise before it and a fall after it.
            const int at = int(peak - cover[v].begin());
            EXPECT_GT(at, 3) << k << "/" << v;
            EXPECT_LT(at, 40) << k << "/" << v;
            EXPECT_LT(cover[v].front(), 0.3f * *peak) << k << "/" << v;
            EXPECT_LT(cover[v].back(), 0.4f * *peak) << k << "/" << v;
        }
        for (int j : {10, 25}) {
            const Frame a = Read(effects::ExplosionFrameName(k, 0, j, false), effects::ExplosionFrameName(k, 0, j, true));
            const Frame b = Read(effects::ExplosionFrameName(k, 1, j, false), effects::ExplosionFrameName(k, 1, j, true));
            // The threshold is a mean of about 2 levels in 255 per channel over the whole picture,
            // clear parts included.
            EXPECT_GT(Difference(a, b), 0.008f) << k << " frame " << j;
        }
    }
}

TEST_F(EffectImages, NoPictureIsFlat) {
    for (const effects::EffectImage& n : effects::AllEffectImages()) {
        const Frame f = Read(n.name, n.mask);
        // The limits start crossed over, so the first pixel that counts sets both.
        float lo = 1.0f, hi = 0.0f;
        int lit_lo = 255, lit_hi = 0;
        for (int y = 0; y < f.mask.height; ++y)
            for (int x = 0; x < f.mask.width; ++x) {
                const float a = f.At(x, y);
                lo = std::min(lo, a);
                hi = std::max(hi, a);
                // Brightness is judged only where the picture shows; colour under a faint mask
                // would let a flat picture pass.
                if (a < 0.3f) continue;
                const uint32_t c = f.colour.At(x, y);
                const int lum = int((c >> 16 & 255u) + (c >> 8 & 255u) + (c & 255u)) / 3;
                lit_lo = std::min(lit_lo, lum);
                lit_hi = std::max(lit_hi, lum);
            }
        // The last frames of a burst have faded to a wisp.
        const bool fading = n.name.find("_exp\\exp_") != std::string::npos && n.name.compare(n.name.size() - 2, 1, "4") == 0;
        // Fading frames are told by the tens digit of their number: "0041" has a 4 there, so
        // frames 40 to 49 need a spread of only 0.02.
        EXPECT_GT(hi - lo, fading ? 0.02f : 0.2f) << n.mask;
        // With no pixel at 0.3 or above the brightness limits are still crossed, and their
        // difference of -255 would fail a picture that is merely faint.
        if (hi >= 0.3f) {
            EXPECT_GT(lit_hi - lit_lo, 8) << n.name;
        }
    }
}

TEST_F(EffectImages, BothSetsTogetherStayUnderFortyMegabytes) {
    uint64_t bytes = 0;
    for (const char* set : {"textures/effects", "textureslr/effects"})
        for (const auto& e : fs::recursive_directory_iterator(MadeDataDir() + "/" + set))
            if (e.is_regular_file()) bytes += e.file_size();
    // Decimal megabytes, summed from file sizes and not from the space taken on disk.
    EXPECT_LT(bytes, 40u * 1000u * 1000u);
}

TEST_F(EffectImages, AContactSheetOfEveryImageOverACheckerboard) {
    const std::vector<effects::EffectImage> names = effects::AllEffectImages();
    // A cell holds the largest picture, 128 pixels, with 2 spare on each side. The row count
    // rounds up: 491 images in 24 columns take 21 rows, the last holding 11.
    constexpr int kCell = 132, kColumns = 24;
    const int rows = (int(names.size()) + kColumns - 1) / kColumns;
    const int w = kColumns * kCell, h = rows * kCell;
    std::vector<uint32_t> sheet(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) sheet[size_t(y) * size_t(w) + size_t(x)] = ((x / 8 + y / 8) & 1) ? 0xFF5A5A5Au : 0xFF969696u;
    for (size_t i = 0; i < names.size(); ++i) {
        const Frame f = Read(names[i].name, names[i].mask);
        const int ox = int(i % kColumns) * kCell + 2, oy = int(i / kColumns) * kCell + 2;
        for (int y = 0; y < f.mask.height; ++y)
            for (int x = 0; x < f.mask.width; ++x) {
                // The reference still holds the checkerboard while the three channels are mixed,
                // so it is written only after the loop. For example, colour 200 at alpha 0.25 over
                // 90 gives 50 + 67.5 + 0.5 = 118, the last half being for rounding.
                uint32_t& out = sheet[size_t(oy + y) * size_t(w) + size_t(ox + x)];
                const float a = f.At(x, y);
                const uint32_t c = f.colour.At(x, y);
                uint32_t mixed = 0xFF000000u;
                for (int s = 0; s < 24; s += 8)
                    mixed |= uint32_t(float(c >> s & 255u) * a + float(out >> s & 255u) * (1.0f - a) + 0.5f) << s;
                out = mixed;
            }
    }
    // Only the saving is checked; how the images look on the sheet is left to the eye.
    EXPECT_TRUE(hgtest::SaveTestPicture(sheet, w, h, "effect_images_sheet"));
}

}  // namespace
