// texture_gen.h -- painting the models' textures: a small canvas with fills,
// shapes and seeded grain, written as BMP pictures in the full-detail
// texture folders and at half size in the low-detail ones.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "hgcontent/mesh_builder.h"
#include "platform/rand.h"

namespace texgen {

struct Color {
    int r = 0, g = 0, b = 0;
};
Color Shade(Color c, float f);  // brightness times f
Color Mix(Color a, Color b, float f);

class Canvas {
public:
    Canvas(int width, int height, uint32_t seed);
    int Width() const { return w_; }
    int Height() const { return h_; }

    void Fill(Color c) { Rect(0, 0, w_, h_, c); }
    void Rect(int x0, int y0, int x1, int y1, Color c);
    // A rectangle in texture coordinates (0..1), as the meshes map them.
    void RectUv(const meshgen::UvRect& r, Color c);
    // Pixel grain of +-amount brightness over a rectangle.
    void Grain(int x0, int y0, int x1, int y1, int amount);
    void GrainUv(const meshgen::UvRect& r, int amount);
    void Ellipse(float cx, float cy, float rx, float ry, Color c);
    void Line(float x0, float y0, float x1, float y1, float width, Color c);
    // Soft blobs of a colour scattered over a rectangle (camouflage, leaves).
    void Blobs(int x0, int y0, int x1, int y1, int count, float radius, Color c);
    void Set(int x, int y, Color c);
    Color Get(int x, int y) const;
    int Rand() { return rng_.Next(); }
    float Rand01() { return float(rng_.Next()) / 32767.0f; }

    // The picture at half size (2 x 2 averages).
    Canvas Half() const;
    std::vector<uint8_t> Bmp() const;

private:
    int w_, h_;
    std::vector<Color> px_;
    platform::Lcg rng_;
};

// Courses of blocks in mortar over (0, 0)..(w, h), every other course set
// over by half a block (stone walls, a well's shaft).
void Courses(Canvas& c, int w, int h, int course, int block, Color mortar);

// Writes "textures/<folder>/<name>.bmp" and its half-size copy in
// "textureslr/<folder>/" below the output folder (folder may be empty).
bool SaveTexture(const std::string& out, const std::string& folder, const std::string& name, const Canvas& c);

// The soldiers' textures: uniforms of both sides (the base names and the
// numbered skins) and the faces.
bool WriteSoldierTextures(const std::string& out);
// How many faces exist beside the base one ("Hg_face_expor1" and on).
inline constexpr int kFaces = 9;
inline constexpr int kSkins = 10;

}  // namespace texgen
