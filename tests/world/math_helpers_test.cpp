// Headings, pitches, facing, device matrices, the segment test, file names
// and the gamma ramp.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/mathf.h"
#include "world/math_helpers.h"

namespace {

// Fixes the conventions the world's maths helpers share, mostly by inputs with known answers.
// Angles are radians: heading 0 looks along -z and grows towards +x, and pitch is negative upward.
// The vector rotations and the device matrices must turn the same way, or objects and directions
// would drift apart. Several helpers are also called with their output as an input, which callers
// may rely on. The gamma tests at the end go through a link that is shared state, so they put it
// back when done.
constexpr float kPi = 3.14159265358979323846f;
// Near 2 pi neighbouring floats lie about 4.8e-7 apart, so this allows only some two steps of
// error there.
constexpr float kEps = 1e-6f;

void ExpectNear(const KitV3d& v, float x, float y, float z, float eps = 1e-5f) {
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

// The length and the y part play no role: {3, 9, -3} has the heading of {1, 0, -1}. A vector
// without extent in the plane has no direction, and gets 0.
TEST(Heading, FacesMinusZAtZeroAndTurnsTowardPlusX) {
    struct Case {
        KitV3d v;
        float heading;
    } cases[] = {
        {{0, 0, -1}, 0.0f},          {{1, 0, 0}, kPi / 2},       {{0, 0, 1}, kPi},
        {{-1, 0, 0}, 3 * kPi / 2},   {{1, 0, -1}, kPi / 4},      {{-1, 0, -1}, 7 * kPi / 4},
        {{0, 5, 0}, 0.0f},           {{0, 0, 0}, 0.0f},          {{3, 9, -3}, kPi / 4},
        {{-1e-9f, 0, -1}, 0.0f},  // a hair west of north: 0, never 2 pi
    };
    for (const Case& c : cases) {
        float h = GetHeading(&c.v);
        EXPECT_NEAR(h, c.heading, kEps) << c.v.x << " " << c.v.y << " " << c.v.z;
        EXPECT_GE(h, 0.0f);
        // The range excludes 2 pi. For x = -1e-9 the raw angle is about -1e-9, and adding 2 pi in
        // single precision rounds to 2 pi itself, so that result has to become 0.
        EXPECT_LT(h, 2 * kPi);
    }
}

TEST(Heading, TheForwardVectorOfAHeadingHasThatHeading) {
    for (int deg = 0; deg < 360; deg += 15) {
        float h = deg * kPi / 180;
        KitV3d forward = {hgm::sin(h), 0, -hgm::cos(h)};
        float back = GetHeading(&forward);
        // Sine and cosine are compared instead of the angles, since a heading near 0 may come back
        // just below 2 pi: almost the same direction, but a whole turn apart as a number.
        EXPECT_NEAR(hgm::sin(back), hgm::sin(h), 1e-6f);
        EXPECT_NEAR(hgm::cos(back), hgm::cos(h), 1e-6f);
    }
}

// Length does not matter, and the zero vector gives 0. {3, -4, 0} drops 4 over a run of 3, so its
// pitch is atan(4 / 3), about 0.927, positive because it points down.
TEST(Pitch, IsNegativeUpward) {
    struct Case {
        KitV3d v;
        float pitch;
    } cases[] = {
        {{0, 1, 0}, -kPi / 2}, {{0, -2, 0}, kPi / 2}, {{0, 0, 0}, 0},          {{1, 0, 0}, 0},
        {{0, 1, -1}, -kPi / 4}, {{3, -4, 0}, 0.9272952f},
    };
    for (const Case& c : cases) EXPECT_NEAR(GetPitch(&c.v), c.pitch, kEps);
}

TEST(RotateVectorY, TurnsClockwiseSeenFromAboveAndKeepsHeightAndLength) {
    KitV3d north = {0, 2, -3}, out;
    RotateVectorY(&out, &north, kPi / 2);
    ExpectNear(out, 3, 2, 0);
    // Source and result are the same vector, so both old x and old z must be read before either is
    // written.
    RotateVectorY(&out, &out, kPi / 2);  // in place
    ExpectNear(out, 0, 2, 3);
    KitV3d up = {0, 1, 0};
    // A vertical vector stays as it is at any angle.
    RotateVectorY(&out, &up, 1.0f);
    ExpectNear(out, 0, 1, 0);
}

TEST(PitchVector, TiltsKeepingLengthAndHeading) {
    KitV3d east = {2, 0, 0}, out;
    PitchVector(&out, &east, -kPi / 6);  // 30 degrees up
    // Length 2 raised by 30 degrees gives height 2 * 0.5 = 1, and the horizontal part shrinks to
    // about 1.73.
    ExpectNear(out, 2 * hgm::cos(kPi / 6), 1, 0);
    PitchVector(&out, &out, kPi / 6);  // and back
    ExpectNear(out, 2, 0, 0);
    KitV3d ahead = {0, 0, -1};
    PitchVector(&out, &ahead, 0.0f);  // the deactivation camera's "at"
    ExpectNear(out, 0, 0, -1);
    // Three half turns leave one half turn after wrapping, so -z becomes +z.
    PitchVector(&out, &ahead, 3 * kPi);  // wrapped into [-pi, pi]: facing back
    ExpectNear(out, 0, 0, 1, 1e-5f);
}

TEST(MakeFacingMatrix, BuildsRightUpAndAtAroundTheDirection) {
    KitMatrix m{};
    m.pos = {7, 8, 9};
    // The length of 5 must not reach the matrix: at comes out as a unit vector.
    KitV3d dir = {0, 0, -5};
    MakeFacingMatrix(&m, &dir);
    ExpectNear(m.at, 0, 0, -1);
    // right is up cross at, so facing -z it is -x, and facing +x it is -z.
    ExpectNear(m.right, -1, 0, 0);
    ExpectNear(m.up, 0, 1, 0);
    // Only the directions are filled in; the position is the caller's.
    ExpectNear(m.pos, 7, 8, 9);  // untouched
    KitV3d east = {1, 0, 0};
    MakeFacingMatrix(&m, &east);
    ExpectNear(m.at, 1, 0, 0);
    ExpectNear(m.right, 0, 0, -1);
    ExpectNear(m.up, 0, 1, 0);
}

TEST(DeviceMatrices, RotationsTakeRadiansAndProductsMayAlias) {
    DeviceMatrix y, x, m;
    MakeRotationYMatrix(&y, kPi / 2);
    EXPECT_NEAR(y._11, 0, kEps);
    // With row vectors this sends -z to +x, the same turn as RotateVectorY by a positive angle.
    EXPECT_NEAR(y._13, 1, kEps);
    EXPECT_NEAR(y._31, -1, kEps);
    EXPECT_NEAR(y._33, 0, kEps);
    EXPECT_EQ(y._22, 1.0f);
    MakeRotationXMatrix(&x, kPi / 2);
    // Here -z goes to -y, so a positive angle tilts the view down, in line with the sign of
    // GetPitch.
    EXPECT_NEAR(x._23, -1, kEps);
    EXPECT_NEAR(x._32, 1, kEps);
    KitV3d t = {1, 2, 3}, s = {2, 3, 4};
    DeviceMatrix tm, sm;
    MakeTranslationMatrix(&tm, &t);
    MakeScaleMatrix(&sm, &s);
    MultiplyMatrices(&m, &sm, &tm);  // scale, then translate (row vectors)
    EXPECT_EQ(m._11, 2.0f);
    EXPECT_EQ(m._33, 4.0f);
    // The translation stays unscaled because it comes second. In the other order _41 would be 1 *
    // 2 = 2 and _43 would be 3 * 4 = 12.
    EXPECT_EQ(m._41, 1.0f);
    EXPECT_EQ(m._43, 3.0f);
    // The product has to be finished before it is stored, or later elements would be computed from
    // overwritten ones.
    MultiplyMatrices(&sm, &sm, &tm);  // out is an input
    EXPECT_EQ(std::memcmp(&sm, &m, sizeof(m)), 0);
    MultiplyMatrices(&m, &m, &g_identity_matrix);
    EXPECT_EQ(std::memcmp(&sm, &m, sizeof(m)), 0);
    KitMatrix k = {{1, 2, 3}, 0, {4, 5, 6}, 0, {7, 8, 9}, 0, {10, 11, 12}, 0};
    KitMatrixToDeviceMatrix(&k, &m);
    // The fourth column is written by the conversion, not copied: the source has 0 after its
    // position, the result has 1, without which the translation would be lost.
    DeviceMatrix want = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1};
    EXPECT_EQ(std::memcmp(&want, &m, sizeof(m)), 0);
}

// Both segments count from their start up to, but not including, their end. Where two segments of
// a path join, a crossing at the joint is therefore found once, not twice. Only x and z decide.
TEST(SegmentsCrossXZ, CrossingsAndTheirExcludedEnds) {
    KitV3d out;
    KitV3d a1 = {0, 0, 0}, a2 = {2, 0, 0};
    KitV3d b1 = {1, 10, -1}, b2 = {1, 20, 1};
    ASSERT_TRUE(SegmentsCrossXZ(&a1, &a2, &b1, &b2, &out));
    // The crossing is halfway along b, whose height runs from 10 to 20, hence 15; the height of a
    // is ignored.
    ExpectNear(out, 1, 15, 0);  // y along b
    struct Case {
        KitV3d a1, a2, b1, b2;
        bool cross;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {1, 0, -1}, {1, 0, 1}, false},    // meets a's end
        {{0, 0, 0}, {2, 0, 0}, {1, 0, -1}, {1, 0, 0}, false},    // meets b's end
        {{0, 0, 0}, {2, 0, 0}, {0, 0, -1}, {0, 0, 1}, true},     // a's start counts
        {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 0, 1}, true},      // b's start counts
        {{0, 0, 0}, {2, 0, 0}, {0, 0, 1}, {2, 0, 1}, false},     // parallel
        {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, false},     // collinear
        {{1, 0, 1}, {1, 5, 1}, {0, 0, 0}, {2, 0, 2}, false},     // a has no extent in the plane
        {{0, 0, 0}, {2, 0, 0}, {3, 0, -1}, {3, 0, 1}, false},    // beyond a
    };
    for (const Case& c : cases)
        EXPECT_EQ(SegmentsCrossXZ(&c.a1, &c.a2, &c.b1, &c.b2, &out), c.cross)
            << c.b1.x << "," << c.b1.z << " " << c.b2.x << "," << c.b2.z;
}

// Both kinds of slash separate folders. StripExtension returns the index of the last dot, 3 in
// "a.b.c", or -1 without a dot, in which case the whole name is still copied out. Empty and null
// names return 0.
TEST(FileNames, StripPathAndStripExtension) {
    EXPECT_EQ(StripPath("battles\\Normandy\\hill.scn"), "hill.scn");
    EXPECT_EQ(StripPath("textures/Sky/clouds.bmp"), "clouds.bmp");
    EXPECT_EQ(StripPath("plain"), "plain");
    EXPECT_EQ(StripPath("folder\\"), "");
    EXPECT_EQ(StripPath(nullptr), "");
    std::string out = "old";
    EXPECT_EQ(StripExtension("a.b.c", &out), 3);
    EXPECT_EQ(out, "a.b");
    EXPECT_EQ(StripExtension("noext", &out), -1);
    EXPECT_EQ(out, "noext");
    // The index counts from the start of the whole path, which stays in the output: 8 characters
    // of folder and 4 of name make 12.
    EXPECT_EQ(StripExtension("battles\\hill.wld", &out), 12);
    EXPECT_EQ(out, "battles\\hill");
    EXPECT_EQ(StripExtension("", &out), 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(StripExtension(nullptr, &out), 0);
}

TEST(Gamma, RampsForKnownBrightnesses) {
    GammaRamp half = ComputeGammaRamp(0.5f);
    EXPECT_EQ(half[0], 0);
    EXPECT_EQ(half[255], 65535);
    for (int i = 1; i < 256; ++i) {
        EXPECT_GT(half[i], half[i - 1]);
        // 255 * 257 is 65535, so i * 257 spreads the 256 steps evenly over 16 bits; one unit is
        // left for rounding.
        EXPECT_LE(std::abs(int(half[i]) - i * 257), 1);  // the identity
    }
    GammaRamp dark = ComputeGammaRamp(0.0f);
    for (uint16_t v : dark) EXPECT_EQ(v, 0);
    GammaRamp bright = ComputeGammaRamp(0.75f);
    // Above one half the dark end is lifted, while below it the bright end is lowered: 0.75 starts
    // halfway up and 0.25 ends there.
    EXPECT_EQ(bright[0], 32767);
    EXPECT_EQ(bright[255], 65535);
    GammaRamp dim = ComputeGammaRamp(0.25f);
    EXPECT_EQ(dim[0], 0);
    EXPECT_EQ(dim[255], 32767);
}

GammaRamp g_applied;
int g_applications = 0;
// Stands in for the display: it keeps the last ramp, counts the calls and reports success.
struct GammaRecord final : GammaLink {
    bool ApplyGammaRamp(const GammaRamp& ramp) override {
        g_applied = ramp;
        ++g_applications;
        return true;
    }
} g_gamma_record;

TEST(Gamma, SetGammaBrightnessClampsAndNeedsAGammaControl) {
    SetGammaLink(nullptr);
    SetGammaBrightness(0.8f);
    // Without a link the request is dropped, not kept for later, so the value is still the initial
    // 0.5. This check needs the brightness untouched by earlier tests.
    EXPECT_EQ(GetGammaBrightness(), 0.5f);  // nothing to set it on
    SetGammaLink(&g_gamma_record);
    SetGammaBrightness(3.0f);
    // The upper limit is 0.999, not 1, and the ramp is computed from the clamped value.
    EXPECT_EQ(GetGammaBrightness(), 0.999f);
    EXPECT_EQ(g_applied, ComputeGammaRamp(0.999f));
    SetGammaBrightness(-1.0f);
    EXPECT_EQ(GetGammaBrightness(), 0.0f);
    EXPECT_EQ(g_applied, ComputeGammaRamp(0.0f));
    // The call made without a link is not among the two.
    EXPECT_EQ(g_applications, 2);
    // This must come before the link is removed, since without one the call would change nothing
    // and the brightness would stay at 0 for later tests.
    SetGammaBrightness(0.5f);
    SetGammaLink(nullptr);
}

}  // namespace
