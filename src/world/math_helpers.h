// math_helpers.h -- device matrices, the heading and pitch conventions every
// subsystem uses for facing, a ground-plane segment test, file-name helpers
// and the display gamma ramp.
//
// Headings are radians in [0, 2 pi): 0 faces -z, pi/2 faces +x, pi faces +z;
// the forward vector of heading h is (sin h, 0, -cos h). Pitch is in radians,
// negative upward. Everything stays in single precision through hgm.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "world/kit_types.h"

// 16 floats in the device's row-major layout: rows 1-3 the axes, row 4 the
// translation; points are row vectors multiplied on the left.
struct DeviceMatrix {
    float _11, _12, _13, _14;
    float _21, _22, _23, _24;
    float _31, _32, _33, _34;
    float _41, _42, _43, _44;
};

extern const DeviceMatrix g_identity_matrix;

void SetIdentityMatrix(DeviceMatrix* out);
void MakeTranslationMatrix(DeviceMatrix* out, const KitV3d* t);
void MakeScaleMatrix(DeviceMatrix* out, const KitV3d* s);
// Angles in radians.
void MakeRotationYMatrix(DeviceMatrix* out, float a);
void MakeRotationXMatrix(DeviceMatrix* out, float a);
// out = a x b; out may be a or b.
void MultiplyMatrices(DeviceMatrix* out, const DeviceMatrix* a, const DeviceMatrix* b);
// Rows (right, 0), (up, 0), (at, 0), (pos, 1).
void KitMatrixToDeviceMatrix(const KitMatrix* in, DeviceMatrix* out);

// Heading of v's ground-plane part; 0 when x and z are both 0.
float GetHeading(const KitV3d* v);
// Turns v about the vertical axis by a (radians, clockwise seen from above:
// heading + a); y is kept. out may be in.
void RotateVectorY(KitV3d* out, const KitV3d* in, float a);
// -pi/2 straight up, pi/2 straight down, else -atan(y / ground length).
float GetPitch(const KitV3d* v);
// Pitches v by a (radians) keeping its length and heading. out may be in.
void PitchVector(KitV3d* out, const KitV3d* in, float a);
// Turns the matrix's axes to face along direction (position untouched).
void MakeFacingMatrix(KitMatrix* out, const KitV3d* direction);

// Whether a1-a2 and b1-b2 cross in the x-z plane, each end excluded (0 <= s < 1
// along a, 0 <= t < 1 along b); false for a segment with no extent in the
// plane or parallel ones. On a crossing, out = the point on b (y along b).
bool SegmentsCrossXZ(const KitV3d* a1, const KitV3d* a2, const KitV3d* b1, const KitV3d* b2,
                     KitV3d* out);

// The part after the last '\' or '/' (empty for a null source).
std::string StripPath(const char* src);
// Copies src to *dst cut at its last '.'; returns that dot's position, -1
// without a dot (src whole), 0 for an empty or null source.
int StripExtension(const char* src, std::string* dst);

// Display brightness: 0.5 is the identity ramp, less darkens, more lightens.
using GammaRamp = std::array<uint16_t, 256>;
// The ramp for a brightness already clamped to [0, 0.999].
GammaRamp ComputeGammaRamp(float brightness);
// Clamps, computes the ramp and sets it for red, green and blue through the
// display's gamma control; without one, nothing happens.
void SetGammaBrightness(float brightness);
float GetGammaBrightness();
// The display's gamma control, which the program above the world registers
// once the render device runs; nullptr withdraws it.
class GammaLink {
public:
    virtual ~GammaLink() = default;
    // Sets the ramp for red, green and blue; false when the display has none.
    virtual bool ApplyGammaRamp(const GammaRamp& ramp) = 0;
};
void SetGammaLink(GammaLink* link);
GammaLink* GetGammaLink();
