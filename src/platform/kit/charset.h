// charset.h -- the kit's character set: a built-in 8 x 14 pixel font in
// two colours, printed into the picture with the immediate-mode primitives.
#pragma once
#include <string_view>

#include "platform/kit/math.h"

namespace kit {

class Raster;

class Charset {
public:
    struct Desc {
        int width = 8;    // cell width in pixels
        int height = 14;  // cell height
        int count = 95;   // printable characters, ' ' to '~'
    };

    // Glyphs in the foreground colour on cells of the background colour
    // (a transparent background lets the picture show through).
    static Charset* Create(const Rgba& foreground, const Rgba& background);
    void Destroy();
    bool SetColors(const Rgba& foreground, const Rgba& background);
    Desc GetDesc() const { return Desc{}; }

    // Prints one line with its top-left corner at pixel (x, y) of the
    // current raster context (the device picture when there is none).
    // Characters outside ' '..'~' print as '?'. False without a device
    // that draws.
    bool Print(std::string_view text, int x, int y);

    Raster* GetRaster() const { return raster_; }

private:
    Charset() = default;
    ~Charset();
    Raster* raster_ = nullptr;
};

}  // namespace kit
