// screen_image.h -- ScreenImageClass: a picture drawn in screen pixels on
// top of everything, independent of the 3D camera.
//
// The picture is cut into tiles of at most 256 x 256, each a texture of the
// texture manager, and drawn as pre-transformed quads into a destination
// rectangle, optionally showing only a part of the picture. The mouse cursor
// owns one.
#pragma once
#include <cstdint>

class TextureManager;
struct TextureRecord;

class ScreenImageClass {
public:
    static constexpr int kTileSize = 256;
    static constexpr int kMaxTiles = 12;

    // The texture manager that screen images make their tiles with (the
    // environment's); none: images do not load.
    static void SetTextureManager(TextureManager* manager);
    static TextureManager* GetTextureManager();

    ScreenImageClass() = default;
    ~ScreenImageClass();
    ScreenImageClass(const ScreenImageClass&) = delete;
    ScreenImageClass& operator=(const ScreenImageClass&) = delete;

    // Reads a BMP found as named or through the texture search paths; false
    // when it cannot be found or read, or needs more than twelve tiles.
    bool Load(const char* file_name, int flags);
    void Unload();
    void SetScreenRect(float x, float y, float w, float h);
    void SetSourceRect(float x, float y, float w, float h);
    // An even filter samples the nearest texel, an odd one filters linearly.
    void Render(int filter);

    struct Tile {
        float x = 0, y = 0, w = 0, h = 0;  // image pixels
        int texture_width = 0, texture_height = 0;
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        float sx = 0, sy = 0, sw = 0, sh = 0;  // screen pixels
        uint8_t shown = 0;
        TextureRecord* texture = nullptr;
    };
    bool IsLoaded() const { return loaded_ != 0; }
    int TileCount() const { return tile_count_; }
    const Tile& GetTile(int i) const { return tiles_[i]; }
    float ImageWidth() const { return image_w_; }
    float ImageHeight() const { return image_h_; }

    float alpha = 1.0f;

private:
    void Rebuild();

    Tile tiles_[kMaxTiles];
    float src_x_ = 0, src_y_ = 0, src_w_ = 0, src_h_ = 0;
    float dst_x_ = 0, dst_y_ = 0, dst_w_ = 0, dst_h_ = 0;
    float image_w_ = 0, image_h_ = 0;
    int across_ = 0, down_ = 0, tile_count_ = 0;
    uint8_t loaded_ = 0;
    uint8_t rebuild_ = 0;
};
