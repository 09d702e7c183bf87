// surface.cpp -- CPU surfaces and the pixel formats of the device.
#include "platform/gfx/surface.h"

#include "platform/gfx/device.h"

namespace gfx {

// Describes the device's pixel formats by their masks and keeps images in CPU memory in those
// formats. DescribeFormat is the one table behind the format queries: lookup by masks, bytes per
// pixel and the alpha test all go through it. A surface is built with its whole mip chain zeroed,
// then changed between Lock and Unlock, which mark levels dirty and raise the generation so that
// the owning device can tell its copy is stale. LayoutOf and PackPixel turn a format's masks into
// shifts for writing pixels.
PixelFormat DescribeFormat(SurfaceFormat format) {
    PixelFormat pf;
    pf.flags = PixelFormat::kRgb;
    switch (format) {
        case SurfaceFormat::R5G6B5:
            pf.bit_count = 16;
            pf.r_mask = 0xF800, pf.g_mask = 0x07E0, pf.b_mask = 0x001F;
            break;
        case SurfaceFormat::A1R5G5B5:
            pf.bit_count = 16;
            pf.flags |= PixelFormat::kAlphaPixels;
            pf.a_mask = 0x8000, pf.r_mask = 0x7C00, pf.g_mask = 0x03E0, pf.b_mask = 0x001F;
            break;
        case SurfaceFormat::A4R4G4B4:
            pf.bit_count = 16;
            pf.flags |= PixelFormat::kAlphaPixels;
            pf.a_mask = 0xF000, pf.r_mask = 0x0F00, pf.g_mask = 0x00F0, pf.b_mask = 0x000F;
            break;
        case SurfaceFormat::A8R8G8B8:
            pf.bit_count = 32;
            pf.flags |= PixelFormat::kAlphaPixels;
            pf.a_mask = 0xFF000000u, pf.r_mask = 0xFF0000, pf.g_mask = 0xFF00, pf.b_mask = 0xFF;
            break;
        case SurfaceFormat::X8R8G8B8:
            pf.bit_count = 32;
            pf.r_mask = 0xFF0000, pf.g_mask = 0xFF00, pf.b_mask = 0xFF;
            break;
    }
    return pf;
}

bool FormatFromPixelFormat(const PixelFormat& pf, SurfaceFormat* out) {
    static const SurfaceFormat kAll[] = {SurfaceFormat::R5G6B5, SurfaceFormat::A1R5G5B5,
                                         SurfaceFormat::A4R4G4B4, SurfaceFormat::A8R8G8B8,
                                         SurfaceFormat::X8R8G8B8};
    for (SurfaceFormat f : kAll) {
        PixelFormat d = DescribeFormat(f);
        // The alpha mask counts only when the flags announce alpha, so a stale a_mask on an opaque
        // format still matches. Alpha is all that tells X8R8G8B8 from A8R8G8B8.
        uint32_t a = (pf.flags & PixelFormat::kAlphaPixels) ? pf.a_mask : 0;
        if (d.bit_count == pf.bit_count && d.r_mask == pf.r_mask && d.g_mask == pf.g_mask &&
            d.b_mask == pf.b_mask && d.a_mask == a) {
            *out = f;
            return true;
        }
    }
    return false;
}

int BytesPerPixel(SurfaceFormat format) {
    return DescribeFormat(format).bit_count / 8;
}

bool FormatHasAlpha(SurfaceFormat format) {
    return DescribeFormat(format).a_mask != 0;
}

std::unique_ptr<Surface> Surface::Create(const SurfaceDesc& desc) {
    if (desc.width < 1 || desc.height < 1 || desc.width > kMaxSide || desc.height > kMaxSide)
        return nullptr;
    // 13 levels take the largest side, 4096, down to 1.
    if (desc.mip_count < 1 || desc.mip_count > 13) return nullptr;
    // Layers are allowed only for a texture with a single level, since they are stacked within
    // that level's bytes.
    if (desc.layers < 1 || desc.layers > kMaxLayers || (desc.layers > 1 && (desc.mip_count != 1 || !desc.texture)))
        return nullptr;
    std::unique_ptr<Surface> s(new Surface(desc));
    const int bpp = BytesPerPixel(desc.format);
    int w = desc.width, h = desc.height;
    for (int i = 0; i < desc.mip_count; ++i) {
        Level lv;
        lv.width = w;
        lv.height = h;
        lv.pitch = w * bpp;
        // The pitch covers one row and the layers add rows: 64 x 32 in R5G6B5 with 4 layers has a
        // pitch of 128 and takes 128 * 32 * 4 = 16384 bytes.
        lv.bytes.assign(static_cast<size_t>(lv.pitch) * h * desc.layers, 0);
        s->levels_.push_back(std::move(lv));
        // Each side stops at 1 on its own, so 8 x 2 goes on as 4 x 1, 2 x 1 and 1 x 1.
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    s->MarkAllDirty();
    return s;
}

Surface::~Surface() {
    // The owner is called here, so a device that goes away first must clear itself through
    // SetDeviceData.
    if (owner_) owner_->ForgetSurface(this);
}

int Surface::LevelWidth(int level) const {
    return level >= 0 && level < MipCount() ? levels_[level].width : 0;
}

int Surface::LevelHeight(int level) const {
    return level >= 0 && level < MipCount() ? levels_[level].height : 0;
}

Surface::Locked Surface::Lock(int level) {
    Locked out;
    if (level < 0 || level >= MipCount() || levels_[level].locked) return out;
    // The owner hears of the change before the caller gets the pointer, while the old pixels are
    // still in place.
    if (owner_) owner_->SurfaceChanging(this);
    Level& lv = levels_[level];
    lv.locked = true;
    out.bits = lv.bytes.data();
    out.pitch = lv.pitch;
    out.width = lv.width;
    out.height = lv.height * desc_.layers;
    return out;
}

void Surface::Unlock(int level) {
    // An Unlock without a Lock changes nothing, so it causes no needless upload.
    if (level < 0 || level >= MipCount() || !levels_[level].locked) return;
    levels_[level].locked = false;
    dirty_levels_ |= 1u << level;
    ++generation_;
}

bool Surface::IsLocked(int level) const {
    return level >= 0 && level < MipCount() && levels_[level].locked;
}

const uint8_t* Surface::Bits(int level) const {
    return level >= 0 && level < MipCount() ? levels_[level].bytes.data() : nullptr;
}

int Surface::Pitch(int level) const {
    return level >= 0 && level < MipCount() ? levels_[level].pitch : 0;
}

void Surface::MarkAllDirty() {
    // One bit per level: 3 levels give (1 << 3) - 1 = 7.
    dirty_levels_ = (1u << MipCount()) - 1u;
    ++generation_;
}

ChannelLayout LayoutOf(const PixelFormat& pf) {
    auto place = [](uint32_t mask, int* shift, int* bits) {
        *shift = 0;
        *bits = 0;
        // Without this return a zero mask would keep the next loop running for ever.
        if (!mask) return;
        while (!(mask & 1u)) {
            mask >>= 1;
            ++*shift;
        }
        // Counts one unbroken run of bits: 0x07E0 gives shift 5 and 6 bits.
        while (mask & 1u) {
            mask >>= 1;
            ++*bits;
        }
    };
    ChannelLayout l;
    place(pf.r_mask, &l.r_shift, &l.r_bits);
    place(pf.g_mask, &l.g_shift, &l.g_bits);
    place(pf.b_mask, &l.b_shift, &l.b_bits);
    place((pf.flags & PixelFormat::kAlphaPixels) ? pf.a_mask : 0, &l.a_shift, &l.a_bits);
    return l;
}

uint32_t PackPixel(const ChannelLayout& l, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    auto put = [](uint32_t v, int shift, int bits) -> uint32_t {
        // A channel may have at most 8 bits, or the right shift would be negative. Red 200 in
        // R5G6B5 becomes 200 >> 3 = 25, then 25 << 11 = 0xC800. An absent channel adds nothing.
        return bits ? ((v & 255u) >> (8 - bits)) << shift : 0u;
    };
    return put(r, l.r_shift, l.r_bits) | put(g, l.g_shift, l.g_bits) | put(b, l.b_shift, l.b_bits) |
           put(a, l.a_shift, l.a_bits);
}

}  // namespace gfx
