// backend.h -- what a device's back end does with the state the device keeps.
// Private to the device: the GL back end and the null one implement it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/device.h"

namespace gfx {

struct DrawCall {
    Primitive type;
    uint32_t fvf;
    uint32_t stride;
    const void* vertices;
    uint32_t vertex_count;
    const uint16_t* indices;  // nullptr for an unindexed draw
    uint32_t index_count;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual std::string Description() const = 0;
    // `dirty` says which parts of the state changed since the last call.
    virtual bool Clear(const DeviceState& s, uint32_t dirty, uint32_t flags, uint32_t argb, float z) = 0;
    virtual bool Draw(const DeviceState& s, uint32_t dirty, const DrawCall& call, DeviceStats* stats) = 0;
    virtual void ForgetSurface(Surface* surface) = 0;
    virtual void EvictManaged(const std::vector<Surface*>& managed) = 0;
    virtual bool HasGamma() const = 0;
    virtual void SetGamma(const GammaRamp& ramp) = 0;
    virtual bool Present(DeviceStats* stats) = 0;
    virtual bool Finish() = 0;
    virtual void SetSlice(int64_t ns) = 0;
    virtual bool ReadPixels(bool after_gamma, int x, int y, int w, int h,
                            std::vector<uint32_t>* out) const = 0;
};

// Which dirty bit a change of the state sets.
uint32_t DirtyOf(RenderState s);
uint32_t DirtyOf(StageState s);

std::unique_ptr<Backend> CreateGLBackend(platform::Window* window, int width, int height,
                                         std::string* error);

}  // namespace gfx
