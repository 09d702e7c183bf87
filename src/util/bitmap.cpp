// bitmap.cpp -- tiles, their geometry and the draw.
#include "util/bitmap.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/surface.h"
#include "platform/kit/engine.h"
#include "util/screen_quad.h"

namespace HG_Util {

HG_DEFINE_CLASS(Bitmap, Object, "Bitmap")

uint32_t PackQuadColor(int alpha, int red, int green, int blue) {
    auto c = [](int v) { return uint32_t(std::clamp(v, 0, 255)); };
    return c(alpha) << 24 | c(red) << 16 | c(green) << 8 | c(blue);
}

uint32_t PackQuadColor(float alpha, int red, int green, int blue) {
    // NaN and out-of-range levels become 0 or 1 before the truncation.
    const float a = alpha >= 0.0f ? std::min(alpha, 1.0f) : 0.0f;
    return PackQuadColor(int(a * 255.0f), red, green, blue);
}

Bitmap::Bitmap(const char* file_name, int load_flags) {
    int w = 0, h = 0;
    std::string located;
    if (!file_name || !Texture::LocateFile(file_name, false, &located) ||
        !Texture::GetLocatedImageSize(located, &w, &h) || w <= 0 || h <= 0)
        return;
    const int cols = (w + kTileSize - 1) / kTileSize;
    const int rws = (h + kTileSize - 1) / kTileSize;
    if (cols * rws > kMaxTiles) return;
    loaded = 1;
    columns = cols;
    rows = rws;
    tile_count = cols * rws;
    dest = image = Rect{0, 0, w, h};
    const int last_w = w % kTileSize ? w % kTileSize : kTileSize;
    const int last_h = h % kTileSize ? h % kTileSize : kTileSize;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            Tile& t = tiles[c + columns * r];
            const int used_w = c == columns - 1 ? last_w : kTileSize;
            const int used_h = r == rows - 1 ? last_h : kTileSize;
            t.texture_width = c == columns - 1 ? PowerOfTwoAtLeast(last_w) : kTileSize;
            t.texture_height = r == rows - 1 ? PowerOfTwoAtLeast(last_h) : kTileSize;
            t.source = Rect{c * kTileSize, r * kTileSize, c * kTileSize + used_w, r * kTileSize + used_h};
            const Texture::Rect region{t.source.left, t.source.top, t.source.right, t.source.bottom};
            t.texture = Texture::LoadLocatedRegion(located, t.texture_width, t.texture_height, region,
                                                   unsigned(load_flags) | Texture::kStored);
        }
    }
}

Bitmap::~Bitmap() = default;

void Bitmap::Rebuild() {
    const float iw = float(image.right - image.left), ih = float(image.bottom - image.top);
    const float dw = float(dest.right - dest.left), dh = float(dest.bottom - dest.top);
    for (int i = 0; i < tile_count; ++i) {
        Tile& t = tiles[i];
        const int a = std::clamp(image.left, t.source.left, t.source.right);
        const int b = std::clamp(image.right, t.source.left, t.source.right);
        const int c = std::clamp(image.top, t.source.top, t.source.bottom);
        const int d = std::clamp(image.bottom, t.source.top, t.source.bottom);
        t.visible = b - a > 0 && d - c > 0;
        if (!t.visible) continue;
        t.u0 = float(a - t.source.left) / float(t.texture_width);
        t.u1 = float(b - t.source.left) / float(t.texture_width);
        t.v0 = float(c - t.source.top) / float(t.texture_height);
        t.v1 = float(d - t.source.top) / float(t.texture_height);
        if (iw == 0.0f || ih == 0.0f) {
            t.x0 = t.y0 = t.x1 = t.y1 = 0.0f;
            continue;
        }
        t.x0 = float(dest.left) + float(a - image.left) / iw * dw;
        t.x1 = float(dest.left) + float(b - image.left) / iw * dw;
        t.y0 = float(dest.top) + float(c - image.top) / ih * dh;
        t.y1 = float(dest.top) + float(d - image.top) / ih * dh;
    }
    dirty = 0;
}

bool Bitmap::Draw(int filter) {
    if (!loaded) return false;
    gfx::Device* dev = kit::EngineDevice();
    if (!dev) return false;
    ScreenQuadStates states(dev, ScreenQuadStates::kBitmap, filter);
    const uint32_t colour = PackQuadColor(alpha, red, green, blue);
    if (dirty) Rebuild();
    // A tile without alpha drawn at full strength gives every pixel its own
    // colour whether blended or not; unblended, the software rasteriser
    // need not read what lies under it (a full-screen picture is 786,432
    // pixels).
    const bool full_strength = colour >> 24 == 255u;
    for (int i = 0; i < tile_count; ++i) {
        const Tile& t = tiles[i];
        if (!t.visible || !t.texture) continue;
        gfx::Surface* surface = t.texture->GetSurface();
        const bool opaque = full_strength && surface && gfx::DescribeFormat(surface->Format()).a_mask == 0;
        dev->SetRenderState(gfx::RenderState::AlphaBlendEnable, opaque ? 0u : 1u);
        dev->SetTexture(0, surface);
        DrawScreenQuad(dev, t.x0 - 0.5f, t.y0 - 0.5f, t.x1 - 0.5f, t.y1 - 0.5f, t.u0, t.v0, t.u1, t.v1, colour);
    }
    return true;
}

bool Bitmap::Covers(const Rect& area) const {
    if (!loaded || PackQuadColor(alpha, red, green, blue) >> 24 != 255u) return false;
    if (area.left < dest.left || area.top < dest.top || area.right > dest.right || area.bottom > dest.bottom)
        return false;
    if (image.right <= image.left || image.bottom <= image.top) return false;
    for (int i = 0; i < tile_count; ++i) {
        const Tile& t = tiles[i];
        const bool shown = image.left < t.source.right && t.source.left < image.right &&
                           image.top < t.source.bottom && t.source.top < image.bottom;
        if (!shown) continue;
        const gfx::Surface* surface = t.texture ? t.texture->GetSurface() : nullptr;
        if (!surface || gfx::DescribeFormat(surface->Format()).a_mask != 0) return false;
    }
    return true;
}

bool Bitmap::DrawMany(const Placement* placements, int count, int filter) {
    if (!loaded || tile_count != 1) return false;
    gfx::Device* dev = kit::EngineDevice();
    if (!dev) return false;
    if (dirty) Rebuild();
    const Tile& t = tiles[0];
    if (!t.texture) return false;
    ScreenQuadStates states(dev, ScreenQuadStates::kBitmap, filter);
    dev->SetTexture(0, t.texture->GetSurface());
    struct Vertex {
        float x, y, z, rhw;
        uint32_t color;
        float u, v;
    };
    // 16-bit indices: at most 16384 quads a draw.
    constexpr int kBatch = 16384;
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    for (int first = 0; first < count; first += kBatch) {
        const int n = std::min(kBatch, count - first);
        vertices.clear();
        indices.clear();
        for (int i = 0; i < n; ++i) {
            const Placement& p = placements[first + i];
            const float x0 = float(p.dest.left) - 0.5f, y0 = float(p.dest.top) - 0.5f;
            const float x1 = float(p.dest.right) - 0.5f, y1 = float(p.dest.bottom) - 0.5f;
            const uint16_t base = uint16_t(vertices.size());
            vertices.push_back({x0, y0, 0.0f, 2.0f, p.colour, t.u0, t.v0});
            vertices.push_back({x1, y0, 0.0f, 2.0f, p.colour, t.u1, t.v0});
            vertices.push_back({x0, y1, 0.0f, 2.0f, p.colour, t.u0, t.v1});
            vertices.push_back({x1, y1, 0.0f, 2.0f, p.colour, t.u1, t.v1});
            for (uint16_t k : {0, 3, 2, 0, 1, 3}) indices.push_back(uint16_t(base + k));
        }
        constexpr uint32_t kFvf = gfx::fvf::kXyzRhw | gfx::fvf::kDiffuse | gfx::fvf::Tex(1);
        dev->DrawIndexedPrimitive(gfx::Primitive::TriangleList, kFvf, vertices.data(), int(vertices.size()),
                                  indices.data(), int(indices.size()));
    }
    return true;
}

}  // namespace HG_Util
