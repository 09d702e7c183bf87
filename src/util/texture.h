// texture.h -- HG_Util::Texture: the program's own texture loader.
//
// Reads BMP pictures (at most 1024 x 768) into 16-bit device surfaces: alpha
// from a companion "MASK" picture, from black as a colour key, or from the
// picture's brightness for font glyphs; mip levels from numbered "_MIP"
// companions. Every texture is cached by its located file path (or by path and
// region for the tiles of bitmaps and the glyphs of fonts), so asking twice
// gives the same object. Names are found as given, else through the nine
// texture search folders (the low-detail set when high-detail textures are off).
//
// Failures are silent: a load gives nullptr, or goes on without its optional
// part. The caller takes its own reference to what a load returns.
#pragma once
#include <memory>
#include <string>

#include "util/object.h"

namespace gfx {
class Surface;
}

namespace HG_Util {

class Texture : public Object {
    HG_DECLARE_CLASS(Texture)
public:
    enum LoadFlags : unsigned {
        kStored = 0x2,        // kept with the texture only
        kMaskFile = 0x4,      // alpha from <name>MASK.bmp (its red), many-bit alpha
        kOneBitAlpha = 0x8,   // black is transparent, one-bit alpha
        kMipFiles = 0x40,     // mip levels from <name>_MIP2.bmp, _MIP3.bmp ...
        kStage1 = 0x80,       // meant for texture stage 1
        kStage2 = 0x100,      // meant for stage 2 (when kStage1 is not set)
        kPlain = 0x400,       // a plain surface, not a texture
        kFontGlyph = 0x1000,  // white, alpha from the picture's red; many-bit alpha
    };
    static constexpr int kMaxWidth = 1024;
    static constexpr int kMaxHeight = 768;

    struct Rect {
        int left = 0, top = 0, right = -1, bottom = -1;  // right or bottom -1: to the image's edge
    };

    // The whole picture as one texture.
    static Texture* Load(const char* file_name, unsigned flags);
    // A texture of the given size holding one rectangle of the picture; the
    // part of the texture beyond the rectangle is black (and transparent).
    static Texture* LoadRegion(const char* file_name, int width, int height, const Rect& source,
                               unsigned flags);
    // The size of a picture, remembered per located path.
    static bool GetImageSize(const char* file_name, int* width, int* height);
    // The same two for a path LocateFile gave: a bitmap's tiles and a font's
    // glyphs are regions of one picture, which is then found once.
    static Texture* LoadLocatedRegion(const std::string& located, int width, int height, const Rect& source,
                                      unsigned flags);
    static bool GetLocatedImageSize(const std::string& located, int* width, int* height);
    // Lets the device drop its copies of managed textures.
    static void EvictManagedTextures();
    // Whether Load searches the normal folders (on, the default) or the
    // low-detail ones; the game options set it from high_detail_textures.
    static void SetHighDetailTextures(bool on);
    // Finds a file as given or through a search-folder list; false when it
    // does not open. Fonts use it for their glyph tables.
    static bool LocateFile(const std::string& name, bool low_detail, std::string* located);

    ~Texture() override;

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    gfx::Surface* GetSurface() const { return surface_.get(); }
    unsigned GetLoadFlags() const { return flags_; }

    // The texture list, newest first.
    static Texture* First();
    Texture* Next() const { return next_; }

private:
    Texture() = default;
    void LinkFirst();

    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<gfx::Surface> surface_;
    unsigned flags_ = 0;
    Texture* prev_ = nullptr;
    Texture* next_ = nullptr;
    std::string linked_name_;  // the name the loader's index knows it by
};

}  // namespace HG_Util
