// math_helpers.cpp
#include "world/math_helpers.h"

#include <cstring>

#include "platform/mathf.h"

namespace {

// Builds device matrices, converts between directions and angles, tests ground-plane segments,
// cuts file names and computes gamma ramps. The angle functions build on one another: PitchVector
// tilts a vector along heading 0 and turns it with RotateVectorY, and MakeFacingMatrix gets its
// right axis through the same turn. The only state that changes is the registered gamma link and
// the last brightness handed to it.
constexpr float kHalfPi = 1.57079632679489661923f;

using kit::Cross;
using kit::Length;
KitV3d Normalised(const KitV3d& v) { return kit::Normalize(v); }

GammaLink* g_gamma_link = nullptr;
float g_brightness = 0.5f;

}  // namespace

const DeviceMatrix g_identity_matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

void SetIdentityMatrix(DeviceMatrix* out) { *out = g_identity_matrix; }

void MakeTranslationMatrix(DeviceMatrix* out, const KitV3d* t) {
    *out = g_identity_matrix;
    out->_41 = t->x;
    out->_42 = t->y;
    out->_43 = t->z;
}

void MakeScaleMatrix(DeviceMatrix* out, const KitV3d* s) {
    *out = g_identity_matrix;
    out->_11 = s->x;
    out->_22 = s->y;
    out->_33 = s->z;
}

void MakeRotationYMatrix(DeviceMatrix* out, float a) {
    *out = g_identity_matrix;
    // The signs follow the heading convention for row vectors: (0, 0, -1) becomes (sin a, 0, -cos
    // a), the forward vector of heading a.
    float c = hgm::cos(a), s = hgm::sin(a);
    out->_11 = c;
    out->_13 = s;
    out->_31 = -s;
    out->_33 = c;
}

void MakeRotationXMatrix(DeviceMatrix* out, float a) {
    *out = g_identity_matrix;
    // A positive angle tips -z downward, to (0, -sin a, -cos a), in line with pitch being negative
    // upward.
    float c = hgm::cos(a), s = hgm::sin(a);
    out->_22 = c;
    out->_23 = -s;
    out->_32 = s;
    out->_33 = c;
}

void MultiplyMatrices(DeviceMatrix* out, const DeviceMatrix* a, const DeviceMatrix* b) {
    float m[4][4], x[4][4], y[4][4];
    // Both inputs are copied first and the product is built aside, so out may overlap either.
    std::memcpy(x, a, sizeof(x));
    std::memcpy(y, b, sizeof(y));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = x[i][0] * y[0][j] + x[i][1] * y[1][j] + x[i][2] * y[2][j] + x[i][3] * y[3][j];
    std::memcpy(out, m, sizeof(m));
}

void KitMatrixToDeviceMatrix(const KitMatrix* in, DeviceMatrix* out) {
    *out = {in->right.x, in->right.y, in->right.z, 0, in->up.x,  in->up.y,  in->up.z,  0,
            in->at.x,    in->at.y,    in->at.z,    0, in->pos.x, in->pos.y, in->pos.z, 1};
}

float GetHeading(const KitV3d* v) {
    if (v->x == 0.0f && v->z == 0.0f) return 0.0f;
    KitV3d n = Normalised(*v);
    // +x gives pi/2 directly; -x gives -pi/2, which the next line lifts to 3 pi/2.
    float h = hgm::atan2(n.x, -n.z);
    if (h < 0.0f) h += hgm::kTwoPiF;
    // A hair below zero lands on the float nearest 2 pi, which lies above
    // 2 pi: that direction is heading 0.
    if (h >= hgm::kTwoPiF) h = 0.0f;
    return h;
}

void RotateVectorY(KitV3d* out, const KitV3d* in, float a) {
    // Without y the length is the ground length alone, so the height neither stretches the turned
    // vector nor changes.
    KitV3d flat = {in->x, 0.0f, in->z};
    float l = Length(flat);
    float h = GetHeading(&flat) + a;
    float y = in->y;
    *out = {l * hgm::sin(h), y, -l * hgm::cos(h)};
}

float GetPitch(const KitV3d* v) {
    float e = hgm::sqrt(v->x * v->x + v->z * v->z);
    // A vertical vector has no ground length to divide by, so the sign of y decides.
    if (e == 0.0f) return v->y > 0.0f ? -kHalfPi : v->y < 0.0f ? kHalfPi : 0.0f;
    return -hgm::atan(v->y / e);
}

void PitchVector(KitV3d* out, const KitV3d* in, float a) {
    float p = GetPitch(in) + a;
    while (p > hgm::kPiF) p -= hgm::kTwoPiF;
    while (p < -hgm::kPiF) p += hgm::kTwoPiF;
    float l = Length(*in);
    float heading = GetHeading(in);
    // Past the vertical, cos p turns negative: a pitch of 80 degrees plus 20 gives a positive z
    // here, and the vector comes out facing backward.
    KitV3d v = {0.0f, -l * hgm::sin(p), -l * hgm::cos(p)};
    RotateVectorY(out, &v, heading);
}

void MakeFacingMatrix(KitMatrix* out, const KitV3d* direction) {
    KitV3d at = Normalised(*direction);
    // For direction -z the right axis is -x, and the cross product below then gives +y as up. The
    // heading ignores y, so right stays level and the axes never roll.
    KitV3d left = {-1.0f, 0.0f, 0.0f};
    KitV3d right;
    RotateVectorY(&right, &left, GetHeading(&at));
    right = Normalised(right);
    KitV3d up = Normalised(Cross(at, right));
    out->right = right;
    out->up = up;
    out->at = at;
}

bool SegmentsCrossXZ(const KitV3d* a1, const KitV3d* a2, const KitV3d* b1, const KitV3d* b2,
                     KitV3d* out) {
    float dax = a2->x - a1->x, daz = a2->z - a1->z;
    float dbx = b2->x - b1->x, dbz = b2->z - b1->z;
    if ((dax == 0.0f && daz == 0.0f) || (dbx == 0.0f && dbz == 0.0f)) return false;
    // Solves a1 + s da = b1 + t db. For a from (0, 0) to (4, 0) and b from (1, -1) to (1, 3),
    // denom is 16, s and t are both 0.25, and the crossing is (1, 0).
    float denom = dax * dbz - daz * dbx;
    if (denom == 0.0f) return false;
    float wx = b1->x - a1->x, wz = b1->z - a1->z;
    float s = (wx * dbz - wz * dbx) / denom;
    float t = (wx * daz - wz * dax) / denom;
    // The half-open ranges give a joint of two chained segments to the one that starts there.
    // Written negated, the test also rejects NaN.
    if (!(s >= 0.0f && s < 1.0f && t >= 0.0f && t < 1.0f)) return false;
    out->x = b1->x + t * dbx;
    out->y = b1->y + t * (b2->y - b1->y);
    out->z = b1->z + t * dbz;
    return true;
}

std::string StripPath(const char* src) {
    if (!src) return {};
    const char* start = src;
    for (const char* p = src; *p; ++p)
        if (*p == '\\' || *p == '/') start = p + 1;
    return start;
}

int StripExtension(const char* src, std::string* dst) {
    if (!src || !*src) {
        dst->clear();
        return 0;
    }
    *dst = src;
    size_t dot = dst->rfind('.');
    if (dot == std::string::npos) return -1;
    dst->resize(dot);
    // tree01.dff gives tree01 and 6; a name whose only dot comes first gives an empty string and
    // 0.
    return static_cast<int>(dot);
}

GammaRamp ComputeGammaRamp(float b) {
    // Above 0.5 the low end rises, below it the high end sinks: 0.75 runs from 32767 to about
    // 65535, 0.25 from 0 to about 32767.
    float lo = b >= 0.5f ? (b - 0.5f) * 131070.0f : 0.0f;
    float hi = b >= 0.5f ? 65535.0f : b * 131070.0f;
    GammaRamp ramp;
    for (int i = 0; i < 256; ++i) {
        float v = lo + float(i) * (1.0f / 255.0f) * (hi - lo);
        ramp[i] = static_cast<uint16_t>(v);
    }
    return ramp;
}

void SetGammaBrightness(float b) {
    if (b >= 0.999f) b = 0.999f;
    // The negated comparison also sends NaN to 0.
    if (!(b > 0.0f)) b = 0.0f;
    // Without a link the brightness is not recorded either, so GetGammaBrightness keeps its
    // earlier value.
    if (!g_gamma_link) return;
    g_gamma_link->ApplyGammaRamp(ComputeGammaRamp(b));
    g_brightness = b;
}

float GetGammaBrightness() { return g_brightness; }
void SetGammaLink(GammaLink* link) { g_gamma_link = link; }
GammaLink* GetGammaLink() { return g_gamma_link; }
