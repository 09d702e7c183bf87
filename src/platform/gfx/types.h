// types.h -- the plain values the render device speaks: matrices, colours,
// lights, materials and the numbered states of its fixed-function pipeline.
//
// Matrices are row-vector style: a point is a row multiplied on the left,
// rows 0-2 are the axes and row 3 the translation. Colours in vertices and
// in packed states are 0xAARRGGBB.
#pragma once
#include <cstdint>

namespace gfx {

struct Vec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct Matrix4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Matrix4 Identity() { return Matrix4{}; }
    bool operator==(const Matrix4& o) const;
};

// a x b: first a, then b.
Matrix4 Multiply(const Matrix4& a, const Matrix4& b);
Vec3 TransformPoint(const Vec3& p, const Matrix4& m);
// The general inverse; false (and identity) for a singular matrix.
bool Invert(const Matrix4& m, Matrix4* out);

struct ColorValue {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
    bool operator==(const ColorValue& o) const {
        return r == o.r && g == o.g && b == o.b && a == o.a;
    }
};

inline uint32_t PackArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a & 255u) << 24 | (r & 255u) << 16 | (g & 255u) << 8 | (b & 255u);
}

struct Material {
    ColorValue diffuse, ambient, specular, emissive;
    float power = 0.0f;
    bool operator==(const Material& o) const {
        return diffuse == o.diffuse && ambient == o.ambient && specular == o.specular &&
               emissive == o.emissive && power == o.power;
    }
};

enum class LightType : uint32_t { Point = 1, Spot = 2, Directional = 3 };

// A device light in world space. Range limits point and spot lights; the
// attenuation is 1 / (a0 + a1 d + a2 d^2); theta and phi are the full opening
// angles of a spot's inner and outer cone, falloff the exponent between them.
struct Light {
    LightType type = LightType::Directional;
    ColorValue diffuse{1, 1, 1, 0}, specular, ambient;
    Vec3 position;
    Vec3 direction{0, 0, 1};
    float range = 0.0f;
    float falloff = 0.0f;
    float attenuation0 = 0.0f, attenuation1 = 0.0f, attenuation2 = 0.0f;
    float theta = 0.0f, phi = 0.0f;
};

enum class RenderState : uint32_t {
    ZEnable,            // 0 off, 1 on
    ZWriteEnable,
    ZFunc,              // Cmp
    AlphaTestEnable,
    AlphaFunc,          // Cmp
    AlphaRef,           // 0..255
    AlphaBlendEnable,
    SrcBlend,           // Blend
    DestBlend,          // Blend
    CullMode,           // Cull
    Lighting,
    Ambient,            // packed colour
    SpecularEnable,
    NormalizeNormals,
    ColorVertex,        // take material colours from the vertex (see the sources)
    DiffuseMaterialSource,   // ColorSource
    AmbientMaterialSource,
    SpecularMaterialSource,
    EmissiveMaterialSource,
    FogEnable,
    FogColor,           // packed colour
    FogTableMode,       // FogMode, computed per pixel from the eye depth
    FogStart,           // float bits, world units
    FogEnd,             // float bits
    FogDensity,         // float bits, for the exponential modes
    TextureFactor,      // packed colour
    Count
};

enum class Cmp : uint32_t { Never = 1, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
enum class Blend : uint32_t {
    Zero = 1, One, SrcColor, InvSrcColor, SrcAlpha, InvSrcAlpha, DestAlpha, InvDestAlpha,
    DestColor, InvDestColor, SrcAlphaSat
};
// Which triangles are culled, by their winding as seen on the screen.
enum class Cull : uint32_t { None = 1, Clockwise = 2, CounterClockwise = 3 };
enum class FogMode : uint32_t { None = 0, Exp = 1, Exp2 = 2, Linear = 3 };
enum class ColorSource : uint32_t { Material = 0, Color1 = 1, Color2 = 2 };

inline constexpr int kMaxTextureStages = 2;
inline constexpr int kMaxLights = 16;

enum class StageState : uint32_t {
    ColorOp,       // TextureOp
    ColorArg1,     // TextureArg
    ColorArg2,
    AlphaOp,
    AlphaArg1,
    AlphaArg2,
    TexCoordIndex, // which coordinate set of the vertex the stage reads
    AddressU,      // Address
    AddressV,
    BorderColor,   // packed colour
    MagFilter,     // Filter
    MinFilter,     // Filter
    MipFilter,     // MipFilter
    Count
};

enum class TextureOp : uint32_t {
    Disable = 1, SelectArg1, SelectArg2, Modulate, Modulate2X, Modulate4X, Add, AddSigned,
    AddSigned2X, Subtract, AddSmooth, BlendDiffuseAlpha, BlendTextureAlpha, BlendFactorAlpha,
    BlendCurrentAlpha
};
// An argument source, optionally with the modifier bits below.
enum class TextureArg : uint32_t { Diffuse = 0, Current = 1, Texture = 2, TFactor = 3, Specular = 4 };
inline constexpr uint32_t kArgComplement = 0x10;     // 1 - x
inline constexpr uint32_t kArgAlphaReplicate = 0x20; // the alpha in every channel
enum class Address : uint32_t { Wrap = 1, Mirror = 2, Clamp = 3, Border = 4 };
enum class Filter : uint32_t { Point = 1, Linear = 2 };
enum class MipFilter : uint32_t { None = 1, Point = 2, Linear = 3 };

enum class TransformType : uint32_t { World, View, Projection };

enum class Primitive : uint32_t { PointList = 1, LineList, LineStrip, TriangleList, TriangleStrip, TriangleFan };

// Vertex layout bits. Elements appear in this order in a vertex: position
// (three floats, or four with the reciprocal w of a pre-transformed screen
// vertex), normal, diffuse colour, specular colour, then the coordinate sets.
namespace fvf {
inline constexpr uint32_t kXyz = 0x002;
inline constexpr uint32_t kXyzRhw = 0x004;   // x, y in pixels of the render target, z 0..1, 1/w
inline constexpr uint32_t kNormal = 0x010;
inline constexpr uint32_t kDiffuse = 0x040;
inline constexpr uint32_t kSpecular = 0x080;
inline constexpr uint32_t kTexCountShift = 8;
inline constexpr uint32_t kTexCountMask = 0xF00;
inline constexpr uint32_t Tex(uint32_t sets) { return sets << kTexCountShift; }
inline constexpr uint32_t kMaxTexSets = 4;
}  // namespace fvf

// Bytes per vertex of a layout; 0 for a layout the device cannot draw.
uint32_t VertexStride(uint32_t fvf);

struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;  // pixels of the render target, y down
    float min_z = 0.0f, max_z = 1.0f;
    bool operator==(const Viewport& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height && min_z == o.min_z &&
               max_z == o.max_z;
    }
};

inline constexpr uint32_t kClearTarget = 1;
inline constexpr uint32_t kClearZBuffer = 2;

// Results of the sphere visibility test, per sphere.
namespace clip {
inline constexpr uint32_t kLeft = 1u << 0;    // the sphere crosses the plane
inline constexpr uint32_t kRight = 1u << 1;
inline constexpr uint32_t kTop = 1u << 2;
inline constexpr uint32_t kBottom = 1u << 3;
inline constexpr uint32_t kFront = 1u << 4;   // near plane
inline constexpr uint32_t kBack = 1u << 5;    // far plane
inline constexpr uint32_t kOutsideShift = 12; // the sphere lies wholly outside the plane
inline constexpr uint32_t kOutsideLeft = kLeft << kOutsideShift;
inline constexpr uint32_t kOutsideRight = kRight << kOutsideShift;
inline constexpr uint32_t kOutsideTop = kTop << kOutsideShift;
inline constexpr uint32_t kOutsideBottom = kBottom << kOutsideShift;
inline constexpr uint32_t kOutsideFront = kFront << kOutsideShift;
inline constexpr uint32_t kOutsideBack = kBack << kOutsideShift;
inline constexpr uint32_t kOutsideAny = 0x3Fu << kOutsideShift;
inline constexpr uint32_t kZNotVisible = 1u << 24;  // wholly before the near or beyond the far plane
}  // namespace clip

// 256 entries per channel, 0..65535, applied to every pixel shown.
struct GammaRamp {
    uint16_t red[256];
    uint16_t green[256];
    uint16_t blue[256];
    static GammaRamp Identity();
};

}  // namespace gfx
