// bitmap.cpp -- tiles, their geometry and the draw.
#include "util/bitmap.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/surface.h"
#include "platform/kit/engine.h"
#include "util/screen_quad.h"

namespace HG_Util {

// Cuts a picture into tiles with power-of-two textures, maps the image rectangle onto dest as one
// quad per tile, and hands the quads to the engine's device. The constructor fixes the grid and
// each tile's source rectangle; Rebuild turns these into texture coordinates and screen corners,
// and runs only from Draw and DrawMany while dirty is set. Draw may replace a tile's own texture
// by a layer of SharedLayers, one object that serves all bitmaps. Covers works from the rectangles
// themselves, so it needs no Rebuild first.
HG_DEFINE_CLASS(Bitmap, Object, "Bitmap")

namespace {

// The texture arrays small pictures share, one per pixel format. A layer is
// kSide x kSide and holds its picture's texture repeated across it: both
// sides are powers of two, so the layer wraps exactly as the texture does,
// and the texture coordinates are the texture's own scaled by a power of
// two, which a float keeps exactly. Filtering then weighs the same texels
// alike. Pictures are known by their texture's name (file and region); the
// arrays grow by doubling and keep their layers while the program runs.
// Every picture goes through Find at each draw, so that one written since
// is taken in again.
class SharedLayers {
public:
    static constexpr int kSide = 64;

    // The array and layer holding the texture's picture; false when the
    // texture is too large or has mip levels or layers of its own.
    bool Find(const Texture& texture, gfx::Surface** array, int* layer) {
        const gfx::Surface* s = texture.GetSurface();
        if (!s || s->MipCount() != 1 || s->Layers() != 1 || s->Width() > kSide || s->Height() > kSide) return false;
        Array* a = nullptr;
        for (Array& each : arrays_)
            if (each.format == s->Format()) a = &each;
        // A new entry has no surface yet, so its first picture goes through Grow below. The
        // pointer into arrays_ is used only within this call, as a later emplace_back may move the
        // entries.
        if (!a) a = &arrays_.emplace_back(Array{s->Format()});
        const std::string& name = texture.GetName().str();
        if (auto it = a->layers.find(name); it != a->layers.end()) {
            // A picture written since it was taken in is taken in again.
            if (it->second.generation != s->Generation()) {
                Fill(a->surface.get(), it->second.layer, *s);
                it->second.generation = s->Generation();
            }
            *array = a->surface.get();
            *layer = it->second.layer;
            return true;
        }
        // Layers are handed out in order and never given back, so the map's size is the next free
        // layer. When the array is full, new pictures get false and draw from their own textures,
        // while those already in are still found above.
        const int used = int(a->layers.size());
        if (used == gfx::Surface::kMaxLayers) return false;
        if ((!a->surface || used == a->surface->Layers()) && !Grow(a)) return false;
        Fill(a->surface.get(), used, *s);
        // Entered only after Grow has succeeded; an earlier entry would use up a layer number that
        // has no storage.
        a->layers.emplace(name, Layer{used, s->Generation()});
        *array = a->surface.get();
        *layer = used;
        return true;
    }

private:
    struct Layer {
        int layer;
        // Compared for equality only: any difference makes Find copy the pixels again into the
        // same layer.
        uint32_t generation;  // the picture's surface when it was taken in
    };
    struct Array {
        gfx::SurfaceFormat format;
        std::unique_ptr<gfx::Surface> surface;
        std::unordered_map<std::string, Layer> layers;
    };

    static bool Grow(Array* a) {
        gfx::SurfaceDesc d;
        d.width = d.height = kSide;
        d.format = a->format;
        // The sizes run 16, 32, 64 and so on up to kMaxLayers. Find turns away a picture at that
        // limit before it calls Grow.
        d.layers = a->surface ? std::min(a->surface->Layers() * 2, gfx::Surface::kMaxLayers) : 16;
        std::unique_ptr<gfx::Surface> grown = gfx::Surface::Create(d);
        if (!grown) return false;
        if (a->surface) {
            gfx::Surface::Locked lk = grown->Lock(0);
            if (!lk.bits) return false;
            // Old layers are copied as one block to the start, so the layer numbers in the map
            // stay valid. This relies on both surfaces having the same pitch; they differ only in
            // layer count.
            std::memcpy(lk.bits, a->surface->Bits(0), size_t(a->surface->Pitch(0)) * kSide * a->surface->Layers());
            grown->Unlock(0);
        }
        // Replaced only once the copy is done, so a failed creation or lock leaves the old array
        // in use. The old surface is released here, which is why Draw asks Find for the pointer
        // each time.
        a->surface = std::move(grown);
        return true;
    }

    // Repeats the picture over the layer: a 16 x 32 picture has each row copied four times across
    // and its 32 rows used twice. The width must divide kSide, or the last copy would run past the
    // row. Layers lie below one another, so row 5 of layer 3 is row 3 * 64 + 5 = 197 of the
    // surface.
    static void Fill(gfx::Surface* array, int layer, const gfx::Surface& s) {
        const size_t bpp = size_t(gfx::BytesPerPixel(s.Format()));
        gfx::Surface::Locked lk = array->Lock(0);
        if (!lk.bits) return;
        for (int y = 0; y < kSide; ++y) {
            uint8_t* row = static_cast<uint8_t*>(lk.bits) + (size_t(layer) * kSide + size_t(y)) * size_t(lk.pitch);
            const uint8_t* from = s.Bits(0) + size_t(y % s.Height()) * size_t(s.Pitch(0));
            for (int x = 0; x < kSide; x += s.Width()) std::memcpy(row + size_t(x) * bpp, from, size_t(s.Width()) * bpp);
        }
        array->Unlock(0);
    }

    std::vector<Array> arrays_;
};

SharedLayers& Layers() {
    static SharedLayers layers;
    return layers;
}
bool g_shared_layers = true;

}  // namespace

void Bitmap::SetSharedLayers(bool on) { g_shared_layers = on; }

uint32_t PackQuadColor(int alpha, int red, int green, int blue) {
    auto c = [](int v) { return uint32_t(std::clamp(v, 0, 255)); };
    return c(alpha) << 24 | c(red) << 16 | c(green) << 8 | c(blue);
}

// An alpha of 0.5 gives 127, and only 1.0 or more reaches 255. The argument's type picks the
// overload: an int 1 means 1 of 255, a float 1 means full strength.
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
    // Rounded up, so a partly filled tile counts: 1024 x 768 gives 4 x 3 = 12 tiles, just within
    // kMaxTiles, while 1025 x 768 needs 15 and is refused with loaded still 0.
    const int cols = (w + kTileSize - 1) / kTileSize;
    const int rws = (h + kTileSize - 1) / kTileSize;
    if (cols * rws > kMaxTiles) return;
    loaded = 1;
    columns = cols;
    rows = rws;
    tile_count = cols * rws;
    dest = image = Rect{0, 0, w, h};
    // An exact multiple leaves remainder 0 and means a full last tile. A width of 600 gives three
    // columns, the last using 88 pixels of a texture 128 wide.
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

// Clamps the image rectangle to each tile and maps the part left over. With image 100 .. 400
// across and dest 0 .. 600, tile 0 shows 100 .. 256, so u0 is 100 / 256 and x runs 0 .. 312; tile
// 1 shows 256 .. 400 and x runs 312 .. 600. Neighbours compute their common edge from the same
// numbers, so no gap opens between them.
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
    // Sharing needs a wrapping sampler: with clamping, a filtered sample at the picture's edge
    // would repeat the edge texel in its own texture but take the next copy's texel in the layer.
    const bool shared = g_shared_layers && StageZeroWraps(*dev);
    for (int i = 0; i < tile_count; ++i) {
        const Tile& t = tiles[i];
        if (!t.visible || !t.texture) continue;
        gfx::Surface* surface = t.texture->GetSurface();
        const bool opaque = full_strength && surface && gfx::DescribeFormat(surface->Format()).a_mask == 0;
        // Set for each tile, since the tiles of one picture may differ in format and the previous
        // tile's setting would otherwise remain.
        dev->SetRenderState(gfx::RenderState::AlphaBlendEnable, opaque ? 0u : 1u);
        gfx::Surface* array = nullptr;
        int layer = 0;
        if (shared && Layers().Find(*t.texture, &array, &layer)) {
            // For a texture 16 wide the factor is 0.25, so a u of 11 / 16 becomes 11 / 64, the
            // same texel in the layer's first copy.
            const float su = float(t.texture_width) / float(SharedLayers::kSide);
            const float sv = float(t.texture_height) / float(SharedLayers::kSide);
            dev->SetTexture(0, array);
            // The half-pixel shift puts texel centres on pixel centres, so a picture drawn at its
            // own size is not blurred by linear filtering.
            DrawScreenQuad(dev, t.x0 - 0.5f, t.y0 - 0.5f, t.x1 - 0.5f, t.y1 - 0.5f, t.u0 * su, t.v0 * sv, t.u1 * su,
                           t.v1 * sv, colour, layer);
            continue;
        }
        dev->SetTexture(0, surface);
        DrawScreenQuad(dev, t.x0 - 0.5f, t.y0 - 0.5f, t.x1 - 0.5f, t.y1 - 0.5f, t.u0, t.v0, t.u1, t.v1, colour);
    }
    return true;
}

bool Bitmap::Covers(const Rect& area) const {
    // Tested on the packed colour, as in Draw: an alpha of 0.999 packs to 254 and does not count
    // as full.
    if (!loaded || PackQuadColor(alpha, red, green, blue) >> 24 != 255u) return false;
    if (area.left < dest.left || area.top < dest.top || area.right > dest.right || area.bottom > dest.bottom)
        return false;
    if (image.right <= image.left || image.bottom <= image.top) return false;
    for (int i = 0; i < tile_count; ++i) {
        const Tile& t = tiles[i];
        // The same overlap that Rebuild stores in visible, worked out afresh because that field
        // may be out of date while dirty is set.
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
    // The field order must match kFvf below: position with rhw, diffuse colour, then one pair of
    // texture coordinates.
    struct Vertex {
        float x, y, z, rhw;
        uint32_t color;
        float u, v;
    };
    // 16-bit indices: at most 16384 quads a draw.
    constexpr int kBatch = 16384;
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    // 20000 placements go out as 16384 and then 3616; a count of 0 draws nothing and still returns
    // true.
    for (int first = 0; first < count; first += kBatch) {
        const int n = std::min(kBatch, count - first);
        vertices.clear();
        indices.clear();
        for (int i = 0; i < n; ++i) {
            const Placement& p = placements[first + i];
            const float x0 = float(p.dest.left) - 0.5f, y0 = float(p.dest.top) - 0.5f;
            const float x1 = float(p.dest.right) - 0.5f, y1 = float(p.dest.bottom) - 0.5f;
            // The last quad of a full batch starts at 65532 and its highest index is 65535, the
            // largest a uint16_t holds.
            const uint16_t base = uint16_t(vertices.size());
            vertices.push_back({x0, y0, 0.0f, 2.0f, p.colour, t.u0, t.v0});
            vertices.push_back({x1, y0, 0.0f, 2.0f, p.colour, t.u1, t.v0});
            vertices.push_back({x0, y1, 0.0f, 2.0f, p.colour, t.u0, t.v1});
            vertices.push_back({x1, y1, 0.0f, 2.0f, p.colour, t.u1, t.v1});
            // Corners are numbered upper left, upper right, lower left, lower right; both
            // triangles run clockwise on the screen, so culling treats them alike.
            for (uint16_t k : {0, 3, 2, 0, 1, 3}) indices.push_back(uint16_t(base + k));
        }
        constexpr uint32_t kFvf = gfx::fvf::kXyzRhw | gfx::fvf::kDiffuse | gfx::fvf::Tex(1);
        dev->DrawIndexedPrimitive(gfx::Primitive::TriangleList, kFvf, vertices.data(), int(vertices.size()),
                                  indices.data(), int(indices.size()));
    }
    return true;
}

}  // namespace HG_Util
