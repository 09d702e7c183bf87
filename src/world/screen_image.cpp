// screen_image.cpp -- tiles, their geometry and the draw.
#include "world/screen_image.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/gfx/device.h"
#include "platform/kit/engine.h"
#include "platform/kit/image.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "util/bitmap.h"
#include "util/screen_quad.h"
#include "world/texture_manager.h"

namespace {

// Shared by all images and not owned here. It should outlive every loaded image, because Unload
// hands the tiles back through it; with no manager the tile pointers are only dropped.
TextureManager* g_manager = nullptr;

// Takes over the file and closes it on success and failure alike, so the caller must not. fread
// returns 0 both at the end and on an error; ferror tells the two apart.
bool ReadAll(FILE* f, std::string* out) {
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

}  // namespace

void ScreenImageClass::SetTextureManager(TextureManager* manager) { g_manager = manager; }
TextureManager* ScreenImageClass::GetTextureManager() { return g_manager; }

ScreenImageClass::~ScreenImageClass() { Unload(); }

bool ScreenImageClass::Load(const char* file_name, int flags) {
    // The old picture goes first, so any failure below leaves the image unloaded rather than
    // showing the previous one.
    Unload();
    if (!file_name || !g_manager) return false;
    FILE* f = platform::OpenFile(file_name, "rb", platform::PathScope::Data);
    if (!f) f = TextureManager::OpenOnSearchPaths(file_name);
    std::string bytes, error;
    kit::Image img;
    if (!f || !ReadAll(f, &bytes) ||
        !kit::ReadBmp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &img, &error)) {
        // The text is filled in by the BMP reader only, so a file that is missing or cannot be
        // read fails without a message.
        if (!error.empty()) platform::DebugPrintf("ScreenImageClass::Load() - %s: %s\n", file_name, error.c_str());
        return false;
    }
    const int w = img.width, h = img.height;
    // Rounds up to whole tiles: 600 x 300 gives 3 across and 2 down, six tiles. 1024 x 768 needs
    // exactly twelve and still loads, while 1025 x 768 needs fifteen and is refused.
    const int across = (w + kTileSize - 1) / kTileSize, down = (h + kTileSize - 1) / kTileSize;
    // The tile table holds twelve; a larger picture is refused, not cut.
    if (across * down > kMaxTiles || across * down == 0) {
        platform::DebugPrintf("ScreenImageClass::Load() - %s is too large (%d x %d).\n", file_name, w, h);
        return false;
    }
    // Clears the top byte of each pixel, so whatever the file held there does not reach the
    // textures.
    for (uint32_t& p : img.pixels) p &= 0x00FFFFFFu;
    image_w_ = float(w);
    image_h_ = float(h);
    // Source and destination both start as the whole picture at its own size in the top left
    // corner. Rectangles set before Load are therefore lost and must be set after it.
    src_x_ = dst_x_ = 0.0f;
    src_y_ = dst_y_ = 0.0f;
    src_w_ = dst_w_ = image_w_;
    src_h_ = dst_h_ = image_h_;
    across_ = across;
    down_ = down;
    tile_count_ = across * down;
    // Pixels used in the last column. A width of 600 leaves 88; an exact multiple such as 512
    // leaves 0, which has to count as a full 256.
    const int rw = w % kTileSize ? w % kTileSize : kTileSize;
    const int rh = h % kTileSize ? h % kTileSize : kTileSize;
    for (int r = 0; r < down; ++r) {
        for (int c = 0; c < across; ++c) {
            Tile& t = tiles_[c + across * r];
            const int used_w = c == across - 1 ? rw : kTileSize, used_h = r == down - 1 ? rh : kTileSize;
            t = Tile{};
            t.x = float(c * kTileSize);
            t.y = float(r * kTileSize);
            t.w = float(used_w);
            t.h = float(used_h);
            // Only the last column and row can be smaller than a full tile, and their textures are
            // rounded up to a power of two: 88 used pixels sit in a texture 128 wide.
            t.texture_width = c == across - 1 ? HG_Util::PowerOfTwoAtLeast(rw) : kTileSize;
            t.texture_height = r == down - 1 ? HG_Util::PowerOfTwoAtLeast(rh) : kTileSize;
            // The tile's top left pixel within the whole picture. For a width of 600, the tile at
            // row 1, column 2 starts at 256 * 600 + 512 = 154112. The width goes along with it
            // because the tile's rows lie that far apart.
            const uint32_t* first = &img.pixels[size_t(r * kTileSize) * size_t(w) + size_t(c * kTileSize)];
            t.texture = g_manager->MakeTextureFromArray(first, w, t.texture_width, t.texture_height, used_w, used_h,
                                                        flags | 2);
        }
    }
    loaded_ = 1;
    rebuild_ = 1;
    return true;
}

void ScreenImageClass::Unload() {
    if (!loaded_) return;
    for (int i = 0; i < tile_count_; ++i) {
        if (tiles_[i].texture && g_manager) g_manager->Release(tiles_[i].texture);
        tiles_[i].texture = nullptr;
    }
    // The tile count and the rectangles keep their old values; loaded_ alone says whether there is
    // a picture to draw.
    loaded_ = 0;
}

void ScreenImageClass::SetScreenRect(float x, float y, float w, float h) {
    dst_x_ = x;
    dst_y_ = y;
    dst_w_ = w;
    dst_h_ = h;
    rebuild_ = 1;
}

void ScreenImageClass::SetSourceRect(float x, float y, float w, float h) {
    src_x_ = x;
    src_y_ = y;
    src_w_ = w;
    src_h_ = h;
    rebuild_ = 1;
}

void ScreenImageClass::Rebuild() {
    // Maps picture coordinates linearly onto the screen. With a source 600 wide shown at x 100 and
    // 300 wide, 256 lands at 100 + 256 / 600 * 300 = 228. The zero tests avoid a division by an
    // empty source.
    auto map_x = [&](float x) { return src_w_ != 0.0f && dst_w_ != 0.0f ? dst_x_ + (x - src_x_) / src_w_ * dst_w_ : 0.0f; };
    auto map_y = [&](float y) { return src_h_ != 0.0f && dst_h_ != 0.0f ? dst_y_ + (y - src_y_) / src_h_ * dst_h_ : 0.0f; };
    for (int i = 0; i < tile_count_; ++i) {
        Tile& t = tiles_[i];
        // Cuts the tile to the source rectangle. A source from 200 to 300 takes 200 to 256 from
        // the first column and 256 to 300 from the second.
        const float left = std::max(t.x, src_x_), right = std::min(t.x + t.w, src_x_ + src_w_);
        const float top = std::max(t.y, src_y_), bottom = std::min(t.y + t.h, src_y_ + src_h_);
        // Slivers under a tenth of a picture pixel, and tiles wholly outside the source, whose
        // extent comes out negative, are not drawn.
        t.shown = right - left >= 0.1f && bottom - top >= 0.1f;
        if (!t.shown) continue;
        // Texture coordinates are relative to the padded texture, not to the used part: 88 pixels
        // in a 128 wide texture end at 0.6875, so the padding is not shown.
        t.u0 = (left - t.x) / t.w * (t.w / float(t.texture_width));
        t.u1 = (right - t.x) / t.w * (t.w / float(t.texture_width));
        t.v0 = (top - t.y) / t.h * (t.h / float(t.texture_height));
        t.v1 = (bottom - t.y) / t.h * (t.h / float(t.texture_height));
        t.sx = map_x(left);
        t.sy = map_y(top);
        // The size is the difference of two mapped edges, so a tile ends where its neighbour,
        // mapped from the same picture coordinate, begins.
        t.sw = map_x(right) - t.sx;
        t.sh = map_y(bottom) - t.sy;
    }
    rebuild_ = 0;
}

void ScreenImageClass::Render(int filter) {
    if (!loaded_) return;
    gfx::Device* dev = kit::EngineDevice();
    if (!dev) return;
    HG_Util::ScreenQuadStates states(dev, HG_Util::ScreenQuadStates::kImage, filter);
    const uint32_t colour = HG_Util::PackQuadColor(alpha, 255, 255, 255);
    // The rectangle setters only mark the geometry stale, so several changes between two frames
    // cost one rebuild.
    if (rebuild_) Rebuild();
    for (int i = 0; i < tile_count_; ++i) {
        const Tile& t = tiles_[i];
        if (!t.shown) continue;
        // A tile whose texture was not made is drawn untextured.
        dev->SetTexture(0, t.texture ? t.texture->surface.get() : nullptr);
        // The half pixel shift lines texels up with pixels on a device whose pixel centres lie at
        // whole coordinates; without it an unscaled picture would blur under linear filtering.
        HG_Util::DrawScreenQuad(dev, t.sx - 0.5f, t.sy - 0.5f, t.sx + t.sw - 0.5f, t.sy + t.sh - 0.5f, t.u0, t.v0, t.u1,
                                t.v1, colour);
    }
}
