// immediate.cpp -- immediate-mode drawing through the device.
#include "platform/kit/immediate.h"

#include <vector>

#include "platform/gfx/device.h"
#include "platform/kit/camera.h"
#include "platform/kit/engine.h"
#include "platform/kit/raster.h"
#include "platform/kit/texture.h"

namespace kit {
namespace {

// Sets stage 0 from the kit's texture states for one draw and puts the
// device's stage and transform states back afterwards.
class ImmediateScope {
public:
    // Every Im2D and Im3D draw builds one of these on the stack just before drawing. All reads of
    // the old state come first, because the writes below overwrite the same slots.
    explicit ImmediateScope(gfx::Device* dev) : dev_(dev) {
        using gfx::StageState;
        for (int i = 0; i < kSaved; ++i) saved_[i] = dev_->GetTextureStageState(0, kStates[i]);
        saved_stage1_ = dev_->GetTextureStageState(1, StageState::ColorOp);
        saved_texture_ = dev_->GetTexture(0);
        saved_lighting_ = dev_->GetRenderState(gfx::RenderState::Lighting);
        saved_world_ = dev_->GetTransform(gfx::TransformType::World);

        Raster* r = GetTextureRaster();
        gfx::Surface* surf = r ? r->GetSurface() : nullptr;
        dev_->SetTexture(0, surf);
        // Modulate multiplies texel by vertex colour. Without a surface, SelectArg2 passes the
        // second argument, the diffuse colour, through alone, so untextured draws keep their
        // vertex colours and alpha.
        const gfx::TextureOp op = surf ? gfx::TextureOp::Modulate : gfx::TextureOp::SelectArg2;
        dev_->SetTextureStageState(0, StageState::ColorOp, op);
        dev_->SetTextureStageState(0, StageState::ColorArg1, gfx::TextureArg::Texture);
        dev_->SetTextureStageState(0, StageState::ColorArg2, gfx::TextureArg::Diffuse);
        dev_->SetTextureStageState(0, StageState::AlphaOp, op);
        dev_->SetTextureStageState(0, StageState::AlphaArg1, gfx::TextureArg::Texture);
        dev_->SetTextureStageState(0, StageState::AlphaArg2, gfx::TextureArg::Diffuse);
        dev_->SetTextureStageState(0, StageState::TexCoordIndex, 0u);
        uint32_t filter = 2, au = 1, av = 1;
        RenderStateGet(RenderState::TextureFilter, &filter);
        RenderStateGet(RenderState::TextureAddressU, &au);
        RenderStateGet(RenderState::TextureAddressV, &av);
        // One kit filter value is split into a texel filter and a mip filter: 2 gives linear
        // without mips, 3 point with point mips, 4 point with linear mips, 5 linear with point
        // mips, 6 linear with linear mips. Any other value below 5 gives point sampling without
        // mips.
        const bool linear = filter == 2 || filter >= 5;
        const gfx::MipFilter mip = filter == 3 || filter == 5   ? gfx::MipFilter::Point
                                   : filter == 4 || filter == 6 ? gfx::MipFilter::Linear
                                                                : gfx::MipFilter::None;
        const gfx::Filter f = linear ? gfx::Filter::Linear : gfx::Filter::Point;
        dev_->SetTextureStageState(0, StageState::MagFilter, f);
        dev_->SetTextureStageState(0, StageState::MinFilter, f);
        dev_->SetTextureStageState(0, StageState::MipFilter, mip);
        dev_->SetTextureStageState(0, StageState::AddressU, au);
        dev_->SetTextureStageState(0, StageState::AddressV, av);
        // Disabling stage 1 ends the texture cascade there, so a stage left on by earlier drawing
        // cannot alter the result of stage 0.
        dev_->SetTextureStageState(1, StageState::ColorOp, gfx::TextureOp::Disable);
        // Neither vertex layout has a normal; with lighting off the device takes the vertex colour
        // as it is.
        dev_->SetRenderState(gfx::RenderState::Lighting, 0u);
    }
    // Runs when the drawing function returns, after the draw call has given its result, so the old
    // states come back whether or not the draw succeeded.
    ~ImmediateScope() {
        for (int i = 0; i < kSaved; ++i) dev_->SetTextureStageState(0, kStates[i], saved_[i]);
        dev_->SetTextureStageState(1, gfx::StageState::ColorOp, saved_stage1_);
        dev_->SetTexture(0, saved_texture_);
        dev_->SetRenderState(gfx::RenderState::Lighting, saved_lighting_);
        dev_->SetTransform(gfx::TransformType::World, saved_world_);
    }

private:
    // Must equal the number of entries in kStates, since it sizes saved_ and bounds both the save
    // and the restore loop. A further stage 0 state set in the constructor needs an entry here, or
    // it would leak into later drawing.
    static constexpr int kSaved = 12;
    static constexpr gfx::StageState kStates[kSaved] = {
        gfx::StageState::ColorOp,   gfx::StageState::ColorArg1,     gfx::StageState::ColorArg2,
        gfx::StageState::AlphaOp,   gfx::StageState::AlphaArg1,     gfx::StageState::AlphaArg2,
        gfx::StageState::MagFilter, gfx::StageState::MinFilter,     gfx::StageState::MipFilter,
        gfx::StageState::AddressU,  gfx::StageState::AddressV,      gfx::StageState::TexCoordIndex};
    gfx::Device* dev_;
    uint32_t saved_[kSaved];
    uint32_t saved_stage1_;
    gfx::Surface* saved_texture_;
    uint32_t saved_lighting_;
    // Saved even for 2D draws, which leave it alone; the 3D draws replace the world matrix after
    // the scope is built and rely on this copy.
    gfx::Matrix4 saved_world_;
};

// The format codes must describe the vertex structs field by field. 2D: four floats, colour, two
// floats, 16 + 4 + 8 = 28 bytes. 3D: three floats, colour, two floats, 12 + 4 + 8 = 24 bytes.
constexpr uint32_t kIm2DFvf = gfx::fvf::kXyzRhw | gfx::fvf::kDiffuse | gfx::fvf::Tex(1);
constexpr uint32_t kIm3DFvf = gfx::fvf::kXyz | gfx::fvf::kDiffuse | gfx::fvf::Tex(1);
static_assert(sizeof(Im2DVertex) == 28, "screen vertex layout");
static_assert(sizeof(Im3DVertex) == 24, "world vertex layout");

// The one batch shared by the Im3D functions: Im3DTransform fills it, the render calls read it and
// Im3DEnd empties it. It is a single static without a lock, so batches cannot be nested or built
// on two threads at once.
std::vector<Im3DVertex>& Transformed() {
    static std::vector<Im3DVertex> v;
    return v;
}

// Folds a missing device and one that reports itself null into a single nullptr test for the
// callers.
gfx::Device* DrawingDevice() {
    gfx::Device* dev = EngineDevice();
    return dev && !dev->IsNull() ? dev : nullptr;
}

}  // namespace

bool Im2DRenderPrimitive(gfx::Primitive type, const Im2DVertex* vertices, int count) {
    gfx::Device* dev = DrawingDevice();
    // Refused before the scope exists, so a bad call touches no device state.
    if (!dev || !vertices || count <= 0) return false;
    ImmediateScope scope(dev);
    // The count passed on is of vertices, not of primitives.
    return dev->DrawPrimitive(type, kIm2DFvf, vertices, uint32_t(count));
}

bool Im2DRenderIndexedPrimitive(gfx::Primitive type, const Im2DVertex* vertices, int count,
                                const uint16_t* indices, int index_count) {
    gfx::Device* dev = DrawingDevice();
    if (!dev || !vertices || count <= 0 || !indices || index_count <= 0) return false;
    ImmediateScope scope(dev);
    return dev->DrawIndexedPrimitive(type, kIm2DFvf, vertices, uint32_t(count), indices,
                                     uint32_t(index_count));
}

bool Im3DTransform(const Im3DVertex* vertices, int count, const Matrix* ltm) {
    auto& out = Transformed();
    out.clear();
    // The limit is what 16-bit indices can address, 0 to 65535. The old batch is already cleared
    // by now, so after a refusal the render calls fail instead of drawing stale vertices.
    if (!vertices || count <= 0 || count > 65536) return false;
    out.assign(vertices, vertices + count);
    if (ltm)
        for (Im3DVertex& v : out) v.pos = TransformPoint(v.pos, *ltm);
    return true;
}

// Leaves the batch in place, so several render calls may follow one Im3DTransform.
bool Im3DRenderPrimitive(gfx::Primitive type) {
    gfx::Device* dev = DrawingDevice();
    auto& v = Transformed();
    if (!dev || v.empty() || !Camera::Current()) return false;
    ImmediateScope scope(dev);
    // The matrix was already applied to the positions in Im3DTransform; any other world matrix
    // here would move them a second time.
    dev->SetTransform(gfx::TransformType::World, gfx::Matrix4::Identity());
    return dev->DrawPrimitive(type, kIm3DFvf, v.data(), uint32_t(v.size()));
}

bool Im3DRenderIndexedPrimitive(gfx::Primitive type, const uint16_t* indices, int index_count) {
    gfx::Device* dev = DrawingDevice();
    auto& v = Transformed();
    if (!dev || v.empty() || !indices || index_count <= 0 || !Camera::Current()) return false;
    ImmediateScope scope(dev);
    dev->SetTransform(gfx::TransformType::World, gfx::Matrix4::Identity());
    return dev->DrawIndexedPrimitive(type, kIm3DFvf, v.data(), uint32_t(v.size()), indices,
                                     uint32_t(index_count));
}

// Clearing keeps the vector's capacity for the next batch, and calling it with nothing held does
// no harm.
bool Im3DEnd() {
    Transformed().clear();
    return true;
}

}  // namespace kit
