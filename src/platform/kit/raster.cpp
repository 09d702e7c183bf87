// raster.cpp -- rasters and the raster context stack.
#include "platform/kit/raster.h"

#include <algorithm>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/surface.h"
#include "platform/kit/engine.h"

namespace kit {
namespace {

// Creates rasters of two kinds: those that own a device surface, and those that stand for the
// device's camera or depth buffer and carry just a size. A sub-raster keeps its corner in the
// topmost parent's coordinates, which Lock passes to the device when it reads a camera picture
// back. Lock and Unlock share locked_level_, so a raster has one level locked at a time. The
// context stack holds plain pointers, and the destructor clears those that point to the dying
// raster.
std::vector<Raster*>& ContextStack() {
    static std::vector<Raster*> stack;
    return stack;
}

// Halves both sides, rounding down and stopping at 1, until both are 1: 8 x 2 goes to 4 x 1, 2 x 1
// and 1 x 1, which makes 4 levels.
int FullChain(int w, int h) {
    int n = 1;
    while (w > 1 || h > 1) {
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        ++n;
    }
    return n;
}

}  // namespace

Raster* Raster::Create(int width, int height, RasterType type, bool alpha, int mip_levels) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return nullptr;
    Raster* r = new Raster;
    r->width_ = width;
    r->height_ = height;
    r->type_ = type;
    r->alpha_ = alpha;
    if (type == RasterType::Texture || type == RasterType::Normal) {
        gfx::SurfaceDesc d;
        d.width = width;
        d.height = height;
        d.format = alpha ? gfx::SurfaceFormat::A8R8G8B8 : gfx::SurfaceFormat::X8R8G8B8;
        d.texture = true;
        d.managed = true;
        const int chain = FullChain(width, height);
        // Zero or less asks for the full chain, and a request beyond the chain is cut to it: 10
        // levels for a 4 x 4 raster become 3.
        d.mip_count = mip_levels <= 0 ? chain : std::min(mip_levels, chain);
        r->surface_ = gfx::Surface::Create(d);
        if (!r->surface_) {
            delete r;
            return nullptr;
        }
    } else {
        r->alpha_ = false;
    }
    return r;
}

Raster* Raster::CreateSub(Raster* parent, int x, int y, int width, int height) {
    if (!parent || parent->surface_) return nullptr;  // windows onto camera and z rasters only
    Raster* r = new Raster;
    r->type_ = parent->type_;
    r->parent_ = parent;
    if (!r->SetSubRect(x, y, width, height)) {
        delete r;
        return nullptr;
    }
    return r;
}

bool Raster::SetSubRect(int x, int y, int width, int height) {
    if (!parent_) return false;
    if (x < 0 || y < 0 || width < 1 || height < 1 || x + width > parent_->width_ ||
        y + height > parent_->height_)
        return false;
    width_ = width;
    height_ = height;
    // Adding the parent's own offset makes nested windows add up: a window at 10 inside one at 100
    // stores 110.
    x_ = parent_->x_ + x;
    y_ = parent_->y_ + y;
    return true;
}

Raster::~Raster() {
    if (GetTextureRaster() == this) SetTextureRaster(nullptr);
    auto& stack = ContextStack();
    // Entries are nulled, not erased, so that a later PopContext still pairs with its PushContext.
    // CurrentContext returns null while such an entry is on top.
    for (Raster*& r : stack)
        if (r == this) r = nullptr;
}

void Raster::Destroy() { delete this; }

int Raster::MipLevels() const { return surface_ ? surface_->MipCount() : 1; }
int Raster::LevelWidth(int level) const { return surface_ ? surface_->LevelWidth(level) : width_; }
int Raster::LevelHeight(int level) const { return surface_ ? surface_->LevelHeight(level) : height_; }

uint8_t* Raster::Lock(int level) {
    // A second Lock fails until Unlock has run. The failing paths below leave locked_level_ at -1,
    // so a failed Lock needs no Unlock.
    if (locked_level_ >= 0) return nullptr;
    if (surface_) {
        gfx::Surface::Locked l = surface_->Lock(level);
        if (!l.bits) return nullptr;
        locked_level_ = level;
        lock_stride_ = l.pitch;
        return static_cast<uint8_t*>(l.bits);
    }
    if (type_ != RasterType::Camera || level != 0) return nullptr;
    gfx::Device* dev = EngineDevice();
    if (!dev || !dev->ReadPixels(false, x_, y_, width_, height_, &readback_)) return nullptr;
    locked_level_ = 0;
    lock_stride_ = width_ * 4;
    return reinterpret_cast<uint8_t*>(readback_.data());
}

void Raster::Unlock() {
    if (locked_level_ < 0) return;
    if (surface_) surface_->Unlock(locked_level_);
    // For a camera raster this ends the life of the pointer Lock returned; whatever was written
    // through it stayed in the copy and does not reach the device.
    readback_.clear();
    locked_level_ = -1;
    lock_stride_ = 0;
}

bool Raster::PushContext(Raster* raster) {
    if (!raster || raster->type_ != RasterType::Camera) return false;
    ContextStack().push_back(raster);
    return true;
}

bool Raster::PopContext() {
    auto& stack = ContextStack();
    if (stack.empty()) return false;
    stack.pop_back();
    return true;
}

Raster* Raster::CurrentContext() {
    auto& stack = ContextStack();
    return stack.empty() ? nullptr : stack.back();
}

}  // namespace kit
