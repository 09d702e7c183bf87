// pictures.h -- the screens' fixed pictures, and writing 24-bit BMP pictures
// with the companions the texture loader reads: "<name>MASK.bmp" (alpha in
// its red) and "<name>_MIP2.bmp", "_MIP3.bmp" ... (each level half the last).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace content::pictures {

// Where a painter put a text's ink or a control (marks.h); kept only while a
// test records them.
struct Mark {
    enum Kind : uint8_t { kText, kControl, kCovered };  // covered: painted over since
    Kind kind = kText;
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    int owner = -1;    // a control's own label: the control's index among the marks
    std::string what;  // the text, or the control's kind
};

struct Picture {
    Picture() = default;
    Picture(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h), 0) {}
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows top to bottom
    std::vector<Mark> marks;       // empty unless marks are recorded

    uint32_t& At(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

bool WriteBmp(const std::string& path, const Picture& picture);
bool WriteText(const std::string& path, const std::string& text);
// The picture at <base>.bmp, its mask at <base>MASK.bmp when one is given,
// and mip_levels - 1 halved levels (box filtered) at <base>_MIP2.bmp on.
bool WritePictureSet(const std::string& base, const Picture& picture, const Picture* mask, int mip_levels);
// Half the size (at least 1 x 1), each pixel the mean of the two by two below it.
Picture HalfSize(const Picture& picture);

// The full-screen black of the screens' fades (1024 x 768).
Picture BlackFade();
// The mouse cursor: a bayonet, point at the top left, on black (transparent).
Picture BayonetCursor();

// Writes the pictures every screen shares.
bool WritePictures(const std::string& out);

}  // namespace content::pictures
