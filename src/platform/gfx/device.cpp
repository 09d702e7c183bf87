// device.cpp -- the device's state copy, its checks, the sphere test, and the
// null back end.
#include "platform/gfx/device.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "platform/gfx/backend.h"
#include "platform/gfx/draw_batch.h"

namespace gfx {

// ---------------------------------------------------------------------------
// Matrices and small values

bool Matrix4::operator==(const Matrix4& o) const {
    // Compares bits, not values: 0.0 and -0.0 count as different. For SetTransform that costs no
    // more than a needless dirty bit.
    return std::memcmp(m, o.m, sizeof m) == 0;
}

// Points are row vectors here (see TransformPoint), so the product applies a first and b second:
// world times view times projection is written in that order.
Matrix4 Multiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                        a.m[i][3] * b.m[3][j];
    return r;
}

// The point is taken as a row with w = 1, which is why row 3 of the matrix is added whole as the
// translation. The fourth column is ignored and nothing is divided by w, so a projection does not
// come out right through this.
Vec3 TransformPoint(const Vec3& p, const Matrix4& m) {
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
            p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
            p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

// Row operations that turn the left half of a 4 by 8 table into the identity turn the right half,
// which starts as the identity, into the inverse. The input is copied first, so out may point at
// the input itself. A singular matrix gives false and leaves the identity in out.
bool Invert(const Matrix4& in, Matrix4* out) {
    // Gauss-Jordan with partial pivoting, in double for a steady result.
    double a[4][8];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            a[i][j] = in.m[i][j];
            a[i][j + 4] = i == j ? 1.0 : 0.0;
        }
    }
    for (int c = 0; c < 4; ++c) {
        int p = c;
        // The row with the largest value in this column becomes the pivot, so a zero on the
        // diagonal does not stop a matrix that has an inverse, and rounding errors stay small.
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
        // The limit is absolute, not relative to the matrix: a uniform scale of 1e-13 counts as
        // singular although it could be inverted.
        if (std::fabs(a[p][c]) < 1e-12) {
            *out = Matrix4::Identity();
            return false;
        }
        if (p != c)
            for (int j = 0; j < 8; ++j) std::swap(a[p][j], a[c][j]);
        // Taken before the loop, which overwrites a[c][c] with 1 on its way along the row.
        double inv = 1.0 / a[c][c];
        for (int j = 0; j < 8; ++j) a[c][j] *= inv;
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            // A copy is needed because the loop below changes a[r][c] itself, while the columns
            // after it still need the old factor.
            double f = a[r][c];
            if (f == 0.0) continue;
            for (int j = 0; j < 8; ++j) a[r][j] -= f * a[c][j];
        }
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out->m[i][j] = static_cast<float>(a[i][j + 4]);
    return true;
}

// Adds up the bytes of one vertex from its format bits, or gives 0 for a layout the device does
// not take; Draw refuses a draw on that 0. A lit position (12) with a diffuse colour (4) and one
// texture set (8) makes 24 bytes; a screen position (16) with both colours (8) and two sets (16)
// makes 40.
uint32_t VertexStride(uint32_t fvf) {
    uint32_t size = 0;
    const bool xyz = fvf & fvf::kXyz, rhw = fvf & fvf::kXyzRhw;
    if (xyz == rhw) return 0;  // exactly one position kind
    size += xyz ? 12 : 16;
    if (fvf & fvf::kNormal) {
        if (rhw) return 0;  // screen vertices are never lit
        size += 12;
    }
    if (fvf & fvf::kDiffuse) size += 4;
    if (fvf & fvf::kSpecular) size += 4;
    uint32_t sets = (fvf & fvf::kTexCountMask) >> fvf::kTexCountShift;
    if (sets > fvf::kMaxTexSets) return 0;
    size += sets * 8;
    const uint32_t known = fvf::kXyz | fvf::kXyzRhw | fvf::kNormal | fvf::kDiffuse | fvf::kSpecular |
                           fvf::kTexCountMask;
    // An unknown bit might stand for data in the vertex that was not counted, and each vertex
    // after the first would then be read from the wrong place.
    if (fvf & ~known) return 0;
    return size;
}

GammaRamp GammaRamp::Identity() {
    GammaRamp g;
    // The factor 257 spreads 8 bits over the full 16: 0 stays 0, 128 becomes 32896 and 255 becomes
    // 65535.
    for (int i = 0; i < 256; ++i) g.red[i] = g.green[i] = g.blue[i] = static_cast<uint16_t>(i * 257);
    return g;
}

// Render states are all stored as 32-bit integers, so fog distances and density travel as the bits
// of the float: 1.0f is 0x3F800000. The copy through memcpy avoids reading a float through an
// integer pointer, which the language does not allow.
uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

float BitsFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// ---------------------------------------------------------------------------
// The view volume

Frustum FrustumFromMatrix(const Matrix4& m) {
    // Clip coordinates are the columns of the matrix: inside when
    // -w <= x <= w, -w <= y <= w and 0 <= z <= w.
    auto col = [&](int j, float out[4]) {
        // With row vectors, a clip coordinate of a point is its product with one column: column 0
        // gives x, column 3 gives w.
        for (int i = 0; i < 4; ++i) out[i] = m.m[i][j];
    };
    float cx[4], cy[4], cz[4], cw[4];
    col(0, cx);
    col(1, cy);
    col(2, cz);
    col(3, cw);
    Frustum f;
    for (int i = 0; i < 4; ++i) {
        // The condition -w <= x rewritten as w + x >= 0 gives the plane's four coefficients at
        // once. All six planes follow this pattern, so a positive distance means the inner side.
        f.plane[0][i] = cw[i] + cx[i];  // left
        f.plane[1][i] = cw[i] - cx[i];  // right
        f.plane[2][i] = cw[i] - cy[i];  // top
        f.plane[3][i] = cw[i] + cy[i];  // bottom
        // The near limit is 0 <= z, not -w <= z, so the z column stands alone without w.
        f.plane[4][i] = cz[i];          // near
        f.plane[5][i] = cw[i] - cz[i];  // far
    }
    for (auto& p : f.plane) {
        // Dividing by the length of the normal makes the plane equation yield a true distance,
        // which TestSphere compares with a radius. A plane without a normal is left as it is,
        // since dividing by 0 would spoil it.
        float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (len > 0.0f)
            for (float& v : p) v /= len;
    }
    return f;
}

// Gives up to one bit for each plane: the outside bit when the sphere lies wholly beyond it, the
// plain bit when it touches or crosses it, none when it is wholly inside. With radius 2, a
// distance of -3 is outside, 1 crosses and 2 sets nothing. A result of 0 means the sphere is
// entirely in view.
uint32_t TestSphere(const Frustum& f, const Vec3& c, float radius) {
    static const uint32_t kBits[6] = {clip::kLeft, clip::kRight, clip::kTop,
                                      clip::kBottom, clip::kFront, clip::kBack};
    uint32_t result = 0;
    for (int i = 0; i < 6; ++i) {
        const float* p = f.plane[i];
        float d = p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3];
        if (d < -radius)
            result |= kBits[i] << clip::kOutsideShift;
        else if (d < radius)
            result |= kBits[i];
    }
    if (result & (clip::kOutsideFront | clip::kOutsideBack)) result |= clip::kZNotVisible;
    return result;
}

// ---------------------------------------------------------------------------
// The null back end: the state without the drawing.

namespace {

// Refuses whatever would need a picture, so a null device still keeps and answers its state while
// clears, draws and Present report false.
class NullBackend final : public Backend {
public:
    std::string Description() const override { return "Null device"; }
    bool Clear(const DeviceState&, uint32_t, uint32_t, uint32_t, float) override { return false; }
    bool Draw(const DeviceState&, uint32_t, const DrawCall&, DeviceStats*) override { return false; }
    void ForgetSurface(Surface*) override {}
    void EvictManaged(const std::vector<Surface*>&) override {}
    bool HasGamma() const override { return false; }
    void SetGamma(const GammaRamp&) override {}
    bool Present(DeviceStats*) override { return false; }
    bool Finish() override { return false; }
    void SetSlice(int64_t) override {}
    bool ReadPixels(bool, int, int, int, int, std::vector<uint32_t>*) const override { return false; }
};

}  // namespace

// The bits tell the back end which part of the state to look at again. States not listed, such as
// alpha test, lighting and fog, fall under shading, and so does a newly added one until it is
// given a case here.
uint32_t DirtyOf(RenderState s) {
    switch (s) {
        case RenderState::ZEnable:
        case RenderState::ZWriteEnable:
        case RenderState::ZFunc:
        case RenderState::AlphaBlendEnable:
        case RenderState::SrcBlend:
        case RenderState::DestBlend:
        case RenderState::CullMode:
            return dirty::kPipeline;
        default:
            return dirty::kShading;
    }
}

// Addressing, border and filters belong to the sampler; the colour and alpha operations, their
// arguments and the coordinate index count as shading.
uint32_t DirtyOf(StageState s) {
    switch (s) {
        case StageState::AddressU:
        case StageState::AddressV:
        case StageState::BorderColor:
        case StageState::MagFilter:
        case StageState::MinFilter:
        case StageState::MipFilter:
            return dirty::kSamplers;
        default:
            return dirty::kShading;
    }
}

// ---------------------------------------------------------------------------
// A frame's clears and draws, held for reuse

struct FrameRecord {
    // One recorded call. Its data is found by offsets, not pointers, because the vectors move
    // their contents as the frame grows.
    struct Op {
        uint32_t state = 0;  // index into states
        bool clear = false;
        uint32_t flags = 0, argb = 0;  // a clear
        float z = 0.0f;
        Primitive type = Primitive::TriangleList;  // a draw
        uint32_t fvf = 0, stride = 0, vertex_count = 0, index_count = 0;
        // vertex_at counts bytes into vertices, index_at counts elements into indices.
        size_t vertex_at = 0, index_at = 0;
        bool indexed = false;

        // Only the fields that matter to the kind of call are compared. The stride is left out for
        // draws because Draw derives it from the fvf, so equal formats have equal strides.
        bool operator==(const Op& o) const {
            if (state != o.state || clear != o.clear) return false;
            if (clear) return flags == o.flags && argb == o.argb && std::memcmp(&z, &o.z, sizeof z) == 0;
            return type == o.type && fvf == o.fvf && vertex_count == o.vertex_count && indexed == o.indexed &&
                   index_count == o.index_count && vertex_at == o.vertex_at && index_at == o.index_at;
        }
    };
    // Each state a run of calls drew in; equal neighbours are kept once.
    std::vector<DeviceState> states;
    // Kept in the order of the calls; Replay depends on it.
    std::vector<Op> ops;
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;

    // Clearing a vector keeps its memory, so the next frame of similar size is recorded with few
    // or no allocations.
    void Reset() {
        states.clear();
        ops.clear();
        vertices.clear();
        indices.clear();
    }
    size_t Bytes() const {
        return states.size() * sizeof(DeviceState) + ops.size() * sizeof(Op) + vertices.size() +
               indices.size() * sizeof(uint16_t);
    }
    // States are compared byte for byte: equal bytes draw the same pixels.
    uint32_t StateOf(const DeviceState& s) {
        // Only the latest state is looked at, so a frame that goes from A to B and back to A
        // stores three states. Padding bytes that differ merely store one more or make a frame
        // count as changed.
        if (states.empty() || std::memcmp(&states.back(), &s, sizeof s) != 0) states.push_back(s);
        return uint32_t(states.size() - 1);
    }
    void AddClear(const DeviceState& s, uint32_t flags, uint32_t argb, float z) {
        Op op;
        op.state = StateOf(s);
        op.clear = true;
        op.flags = flags;
        op.argb = argb;
        op.z = z;
        ops.push_back(op);
    }
    // Vertices and indices are copied, since the caller may reuse its buffers as soon as the draw
    // returns, long before the frame is replayed.
    void AddDraw(const DeviceState& s, const DrawCall& call) {
        Op op;
        op.state = StateOf(s);
        op.type = call.type;
        op.fvf = call.fvf;
        op.stride = call.stride;
        op.vertex_count = call.vertex_count;
        op.vertex_at = vertices.size();
        const auto* v = static_cast<const uint8_t*>(call.vertices);
        // The product is widened to size_t so that it cannot wrap at 32 bits. Four vertices of 24
        // bytes take 96 bytes, so in a fresh record the second draw starts at vertex_at 96.
        vertices.insert(vertices.end(), v, v + size_t(call.stride) * call.vertex_count);
        op.indexed = call.indices != nullptr;
        if (op.indexed) {
            op.index_count = call.index_count;
            op.index_at = indices.size();
            indices.insert(indices.end(), call.indices, call.indices + call.index_count);
        }
        ops.push_back(op);
    }
    // The pointers lead into the record's vectors and hold only until the next AddDraw or Reset.
    DrawCall CallOf(const Op& op) const {
        return DrawCall{op.type, op.fvf, op.stride, vertices.data() + op.vertex_at, op.vertex_count,
                        op.indexed ? indices.data() + op.index_at : nullptr, op.index_count};
    }
    // A texture counts as used when it is bound at any stage of a recorded state, even if that
    // stage is switched off.
    bool Uses(const Surface* surface) const {
        for (const DeviceState& s : states)
            for (const Surface* t : s.texture)
                if (t == surface) return true;
        return false;
    }
    bool operator==(const FrameRecord& o) const {
        // The short operations are compared first, so two frames that differ in their calls are
        // told apart without going through the vertex data.
        if (ops != o.ops || states.size() != o.states.size() || vertices != o.vertices || indices != o.indices)
            return false;
        for (size_t i = 0; i < states.size(); ++i)
            if (std::memcmp(&states[i], &o.states[i], sizeof(DeviceState)) != 0) return false;
        return true;
    }
};

// ---------------------------------------------------------------------------
// The device

std::unique_ptr<Device> Device::CreateGL(platform::Window* window, int width, int height,
                                         std::string* error) {
    auto backend = CreateGLBackend(window, width, height, error);
    if (!backend) return nullptr;
    return std::unique_ptr<Device>(new Device(std::move(backend), width, height, false));
}

std::unique_ptr<Device> Device::CreateNull(int width, int height) {
    return std::unique_ptr<Device>(
        new Device(std::make_unique<NullBackend>(), width, height, true));
}

Device::Device(std::unique_ptr<Backend> backend, int width, int height, bool null)
    : backend_(std::move(backend)), width_(width), height_(height), null_(null) {
    // Read through the member: the parameter of the same purpose was emptied by the move above.
    description_ = backend_->Description();
    gamma_ = GammaRamp::Identity();
    ResetState();
    // A null device never gets a batch, here or in SetBatching, so its draws reach the back end
    // directly and fail there.
    if (!null_) batch_ = std::make_unique<DrawBatch>();
    record_ = std::make_unique<FrameRecord>();
    shown_ = std::make_unique<FrameRecord>();
}

Device::~Device() {
    // Waiting draws still need their textures, so the held frame and then the batch go out before
    // any surface is forgotten.
    StopHolding();
    FlushDraws();
    // The back end is told directly, because the device's own ForgetSurface erases from the set
    // this loop walks. Clearing the device data keeps surfaces that outlive the device from
    // pointing at it.
    for (Surface* s : surfaces_) {
        backend_->ForgetSurface(s);
        s->SetDeviceData(nullptr, nullptr);
    }
    surfaces_.clear();
}

// Writes the defaults straight into the state, past the setters and their comparisons, and
// therefore marks everything dirty at the end.
void Device::ResetState() {
    DeviceState& s = state_;
    s = DeviceState{};
    auto rs = [&](RenderState k, uint32_t v) { s.render[static_cast<int>(k)] = v; };
    rs(RenderState::ZEnable, 1);
    rs(RenderState::ZWriteEnable, 1);
    rs(RenderState::ZFunc, static_cast<uint32_t>(Cmp::LessEqual));
    rs(RenderState::AlphaTestEnable, 0);
    rs(RenderState::AlphaFunc, static_cast<uint32_t>(Cmp::Always));
    rs(RenderState::AlphaRef, 0);
    rs(RenderState::AlphaBlendEnable, 0);
    rs(RenderState::SrcBlend, static_cast<uint32_t>(Blend::One));
    rs(RenderState::DestBlend, static_cast<uint32_t>(Blend::Zero));
    rs(RenderState::CullMode, static_cast<uint32_t>(Cull::CounterClockwise));
    rs(RenderState::Lighting, 1);
    rs(RenderState::Ambient, 0);
    rs(RenderState::SpecularEnable, 0);
    rs(RenderState::NormalizeNormals, 0);
    rs(RenderState::ColorVertex, 1);
    rs(RenderState::DiffuseMaterialSource, static_cast<uint32_t>(ColorSource::Color1));
    rs(RenderState::AmbientMaterialSource, static_cast<uint32_t>(ColorSource::Material));
    rs(RenderState::SpecularMaterialSource, static_cast<uint32_t>(ColorSource::Color2));
    rs(RenderState::EmissiveMaterialSource, static_cast<uint32_t>(ColorSource::Material));
    rs(RenderState::FogEnable, 0);
    rs(RenderState::FogColor, 0);
    rs(RenderState::FogTableMode, static_cast<uint32_t>(FogMode::None));
    rs(RenderState::FogStart, FloatBits(0.0f));
    rs(RenderState::FogEnd, FloatBits(1.0f));
    rs(RenderState::FogDensity, FloatBits(1.0f));
    rs(RenderState::TextureFactor, 0xFFFFFFFFu);
    for (int st = 0; st < kMaxTextureStages; ++st) {
        auto ss = [&](StageState k, uint32_t v) { s.stage[st][static_cast<int>(k)] = v; };
        // Only stage 0 starts out working, multiplying the texture with the current colour; the
        // others stay disabled until a caller sets them.
        const bool first = st == 0;
        ss(StageState::ColorOp, static_cast<uint32_t>(first ? TextureOp::Modulate : TextureOp::Disable));
        ss(StageState::ColorArg1, static_cast<uint32_t>(TextureArg::Texture));
        ss(StageState::ColorArg2, static_cast<uint32_t>(TextureArg::Current));
        ss(StageState::AlphaOp, static_cast<uint32_t>(first ? TextureOp::SelectArg1 : TextureOp::Disable));
        ss(StageState::AlphaArg1, static_cast<uint32_t>(TextureArg::Texture));
        ss(StageState::AlphaArg2, static_cast<uint32_t>(TextureArg::Current));
        ss(StageState::TexCoordIndex, static_cast<uint32_t>(st));
        ss(StageState::AddressU, static_cast<uint32_t>(Address::Wrap));
        ss(StageState::AddressV, static_cast<uint32_t>(Address::Wrap));
        ss(StageState::BorderColor, 0);
        ss(StageState::MagFilter, static_cast<uint32_t>(Filter::Point));
        ss(StageState::MinFilter, static_cast<uint32_t>(Filter::Point));
        ss(StageState::MipFilter, static_cast<uint32_t>(MipFilter::None));
    }
    s.viewport = Viewport{0, 0, width_, height_, 0.0f, 1.0f};
    dirty_ = dirty::kAll;
}

// Goes through the setters, so only values that differ from the present ones become dirty. The
// saved textures are bare pointers that SetTexture reads, so the surfaces must still exist.
void Device::RestoreState(const DeviceState& saved) {
    for (int i = 0; i < static_cast<int>(RenderState::Count); ++i)
        SetRenderState(static_cast<RenderState>(i), saved.render[i]);
    for (int st = 0; st < kMaxTextureStages; ++st) {
        for (int i = 0; i < static_cast<int>(StageState::Count); ++i)
            SetTextureStageState(st, static_cast<StageState>(i), saved.stage[st][i]);
        SetTexture(st, saved.texture[st]);
    }
    SetMaterial(saved.material);
    SetTransform(TransformType::World, saved.world);
    SetTransform(TransformType::View, saved.view);
    SetTransform(TransformType::Projection, saved.projection);
    for (int i = 0; i < kMaxLights; ++i) {
        // Lights are copied by hand because SetLight and LightEnable can only mark a slot as set,
        // never as unset. The contents of a slot unset on both sides do not matter and are not
        // compared.
        if (saved.light_set[i] == state_.light_set[i] && saved.light_enabled[i] == state_.light_enabled[i] &&
            (!saved.light_set[i] || std::memcmp(&saved.lights[i], &state_.lights[i], sizeof(Light)) == 0))
            continue;
        state_.lights[i] = saved.lights[i];
        state_.light_set[i] = saved.light_set[i];
        state_.light_enabled[i] = saved.light_enabled[i];
        dirty_ |= dirty::kLights;
    }
    SetViewport(saved.viewport);
}

void Device::SetRenderState(RenderState s, uint32_t value) {
    int i = static_cast<int>(s);
    if (i < 0 || i >= static_cast<int>(RenderState::Count)) return;
    // Setting a value again costs nothing and sets no dirty bit, so callers need not filter
    // repeats themselves.
    if (state_.render[i] == value) return;
    state_.render[i] = value;
    dirty_ |= DirtyOf(s);
}

void Device::SetRenderStateFloat(RenderState s, float value) {
    SetRenderState(s, FloatBits(value));
}

float Device::GetRenderStateFloat(RenderState s) const {
    return BitsFloat(GetRenderState(s));
}

void Device::SetTextureStageState(int stage, StageState s, uint32_t value) {
    int i = static_cast<int>(s);
    if (stage < 0 || stage >= kMaxTextureStages || i < 0 || i >= static_cast<int>(StageState::Count))
        return;
    if (state_.stage[stage][i] == value) return;
    state_.stage[stage][i] = value;
    dirty_ |= DirtyOf(s);
}

uint32_t Device::GetTextureStageState(int stage, StageState s) const {
    int i = static_cast<int>(s);
    if (stage < 0 || stage >= kMaxTextureStages || i < 0 || i >= static_cast<int>(StageState::Count))
        return 0;
    return state_.stage[stage][i];
}

void Device::Adopt(Surface* surface) {
    // A surface belongs to one device at a time. The former owner forgets it first, which also
    // issues the draws that still wait for it there; then all of it is marked dirty, as this back
    // end has none of its contents yet.
    if (surface->owner() == this) return;
    if (surface->owner()) surface->owner()->ForgetSurface(surface);
    surface->SetDeviceData(this, nullptr);
    surface->MarkAllDirty();
    surfaces_.insert(surface);
}

bool Device::SetTexture(int stage, Surface* surface) {
    if (stage < 0 || stage >= kMaxTextureStages) return false;
    // A surface not made as a texture is refused and the old binding stays; nullptr passes and
    // unbinds the stage.
    if (surface && !surface->Desc().texture) return false;
    if (surface) Adopt(surface);
    if (state_.texture[stage] != surface) {
        state_.texture[stage] = surface;
        dirty_ |= dirty::kTextures;
    }
    return true;
}

Surface* Device::GetTexture(int stage) const {
    return stage >= 0 && stage < kMaxTextureStages ? state_.texture[stage] : nullptr;
}

void Device::ForgetSurface(Surface* surface) {
    if (!surfaces_.count(surface)) return;
    // Must come before the back end forgets the surface, since draws that wait in the record or
    // the batch still need it.
    SurfaceChanging(surface);
    surfaces_.erase(surface);
    for (Surface*& t : state_.texture) {
        if (t == surface) {
            t = nullptr;
            dirty_ |= dirty::kTextures;
        }
    }
    backend_->ForgetSurface(surface);
    surface->SetDeviceData(nullptr, nullptr);
}

void Device::SurfaceChanging(Surface* surface) {
    // A waiting draw sees the texture as it was when the draw was made.
    if (holding_ && record_->Uses(surface)) StopHolding();
    // Records compare texture pointers, not pixels, so the next frame could look equal to the
    // shown one although this texture has new contents.
    if (shown_valid_ && shown_->Uses(surface)) shown_valid_ = false;
    // Checked last because ending the hold replays the record, which may put draws with this
    // texture into the batch.
    if (batch_ && batch_->Uses(surface)) FlushDraws();
}

void Device::SetFrameReuse(bool on) {
    if (null_ || on == reuse_) return;
    StopHolding();
    // Holding does not begin here but at the end of the next Present, so a record never starts in
    // the middle of a frame.
    reuse_ = on;
    shown_valid_ = false;
    shown_->Reset();
}

// Issues what was recorded so far and lets the rest of the frame go straight through. Present then
// finds nothing held and does not keep this frame for comparison; holding resumes with the next
// one.
void Device::StopHolding() {
    if (!holding_) return;
    holding_ = false;
    Replay(*record_);
    record_->Reset();
}

// Puts each recorded state in place of the live one, issues its call and finally brings the live
// state back. The results of the calls are dropped, as their callers were told true long ago.
void Device::Replay(const FrameRecord& record) {
    const DeviceState live = state_;
    for (const FrameRecord::Op& op : record.ops) {
        const DeviceState& s = record.states[op.state];
        // Added to the bits already there, because the renderer may still lack earlier changes.
        // Two calls in the same state add nothing for the second.
        dirty_ |= DirtyBetween(state_, s);
        state_ = s;
        if (op.clear) ClearNow(op.flags, op.argb, op.z);
        else DrawNow(record.CallOf(op));
    }
    dirty_ |= DirtyBetween(state_, live);
    state_ = live;
}

void Device::SetBatching(bool on) {
    // Comes first, as dropping the batch would lose the draws waiting in it.
    FlushDraws();
    if (on && !batch_ && !null_) batch_ = std::make_unique<DrawBatch>();
    if (!on) batch_.reset();
}

void Device::FlushDraws() {
    if (!batch_ || batch_->Empty()) return;
    // The renderer now holds the last group's state; what the device holds
    // differs from it by this.
    const DeviceState* last = batch_->Flush(backend_.get(), &stats_);
    // Replaces the old bits instead of adding to them, so a value changed and then set back since
    // that group causes no work.
    dirty_ = DirtyBetween(*last, state_);
}

void Device::EvictManagedTextures() {
    FlushDraws();
    // What the battle's busiest frames held back goes with its textures.
    if (batch_) batch_->ReleaseSpare();
    // Only the back end's side is dropped: the surfaces stay adopted and bound.
    std::vector<Surface*> managed;
    for (Surface* s : surfaces_)
        if (s->Desc().managed) managed.push_back(s);
    backend_->EvictManaged(managed);
}

void Device::SetMaterial(const Material& m) {
    if (state_.material == m) return;
    state_.material = m;
    dirty_ |= dirty::kShading;
}

void Device::SetTransform(TransformType t, const Matrix4& m) {
    Matrix4* target = nullptr;
    switch (t) {
        case TransformType::World: target = &state_.world; break;
        case TransformType::View: target = &state_.view; break;
        case TransformType::Projection: target = &state_.projection; break;
    }
    // An unknown transform type is ignored here, while GetTransform answers it with the world
    // matrix.
    if (!target || *target == m) return;
    *target = m;
    dirty_ |= dirty::kTransforms;
}

const Matrix4& Device::GetTransform(TransformType t) const {
    switch (t) {
        case TransformType::View: return state_.view;
        case TransformType::Projection: return state_.projection;
        default: return state_.world;
    }
}

bool Device::SetLight(int index, const Light& light) {
    if (index < 0 || index >= kMaxLights) return false;
    state_.lights[index] = light;
    state_.light_set[index] = true;
    // Marked without a comparison, so setting the same light again still counts as a change. The
    // slot is not enabled by this.
    dirty_ |= dirty::kLights;
    return true;
}

bool Device::GetLight(int index, Light* out) const {
    if (index < 0 || index >= kMaxLights || !state_.light_set[index]) return false;
    *out = state_.lights[index];
    return true;
}

bool Device::LightEnable(int index, bool on) {
    if (index < 0 || index >= kMaxLights) return false;
    if (!state_.light_set[index]) {
        // Enabling a slot never set gives it the default light.
        state_.lights[index] = Light{};
        // This happens for switching off as well, so GetLightEnable succeeds on the slot
        // afterwards. No dirty bit is needed while the light stays off.
        state_.light_set[index] = true;
    }
    if (state_.light_enabled[index] != on) {
        state_.light_enabled[index] = on;
        dirty_ |= dirty::kLights;
    }
    return true;
}

bool Device::GetLightEnable(int index, bool* on) const {
    if (index < 0 || index >= kMaxLights || !state_.light_set[index]) return false;
    *on = state_.light_enabled[index];
    return true;
}

void Device::SetViewport(const Viewport& vp) {
    if (state_.viewport == vp) return;
    state_.viewport = vp;
    dirty_ |= dirty::kViewport | dirty::kShading;
}

// While a frame is held, true only means that the clear was recorded; a failure when it is
// replayed is not reported.
bool Device::Clear(uint32_t flags, uint32_t argb, float z) {
    if (holding_) {
        record_->AddClear(state_, flags, argb, z);
        return true;
    }
    return ClearNow(flags, argb, z);
}

bool Device::ClearNow(uint32_t flags, uint32_t argb, float z) {
    // Waiting draws must land before the clear, or they would appear on top of the cleared
    // picture. The flush also rewrites dirty_, which the next line reads.
    FlushDraws();
    return backend_->Clear(state_, dirty_, flags, argb, z);
}

bool Device::DrawPrimitive(Primitive type, uint32_t fvf, const void* vertices, uint32_t vertex_count) {
    return Draw(type, fvf, vertices, vertex_count, nullptr, 0);
}

bool Device::DrawIndexedPrimitive(Primitive type, uint32_t fvf, const void* vertices,
                                  uint32_t vertex_count, const uint16_t* indices,
                                  uint32_t index_count) {
    if (!indices || index_count == 0) return false;
    // Each index is checked so that no draw reads past the vertices: with 4 vertices, index 3
    // passes and 4 refuses the whole call.
    for (uint32_t i = 0; i < index_count; ++i)
        if (indices[i] >= vertex_count) return false;
    return Draw(type, fvf, vertices, vertex_count, indices, index_count);
}

bool Device::Draw(Primitive type, uint32_t fvf, const void* vertices, uint32_t vertex_count,
                  const uint16_t* indices, uint32_t index_count) {
    // All checks come before the recording, so a held draw that returned true is well formed when
    // it is replayed.
    const uint32_t stride = VertexStride(fvf);
    if (!stride || !vertices || vertex_count == 0) return false;
    // Relies on PointList being the first and TriangleFan the last of the enumeration.
    if (type < Primitive::PointList || type > Primitive::TriangleFan) return false;
    DrawCall call{type, fvf, stride, vertices, vertex_count, indices, index_count};
    if (holding_) {
        record_->AddDraw(state_, call);
        // A frame too large to keep is replayed at once, this draw included, and the remainder is
        // drawn directly.
        if (record_->Bytes() > kMaxReuseBytes) StopHolding();
        return true;
    }
    return DrawNow(call);
}

bool Device::DrawNow(const DrawCall& call) {
    if (batch_) {
        if (batch_->Full()) FlushDraws();
        if (DrawBatch::Accepts(call)) {
            batch_->Add(state_, dirty_, call);
            ++stats_.draws;
            return true;
        }
        // A draw the batch does not take goes out alone, after everything waiting, so the order of
        // drawing is kept.
        FlushDraws();
    }
    bool ok = backend_->Draw(state_, dirty_, call, &stats_);
    // The bits are cleared only on success; after a refused draw the changes are still due to the
    // back end.
    if (ok) {
        dirty_ = 0;
        ++stats_.draws;
    }
    return ok;
}

// The world matrix is part of the product, so the planes lie in the object's own space, and
// centres and radii are given in that space too. A count of 0 succeeds and writes nothing.
bool Device::ComputeSphereVisibility(const Vec3* centres, const float* radii, uint32_t count,
                                     uint32_t* results) const {
    if (!centres || !radii || !results) return false;
    Frustum f = FrustumFromMatrix(
        Multiply(state_.world, Multiply(state_.view, state_.projection)));
    for (uint32_t i = 0; i < count; ++i) results[i] = TestSphere(f, centres[i], radii[i]);
    return true;
}

// A fixed list that does not ask the back end, so the null device names the same formats.
std::vector<PixelFormat> Device::EnumTextureFormats() const {
    return {DescribeFormat(SurfaceFormat::R5G6B5), DescribeFormat(SurfaceFormat::A1R5G5B5),
            DescribeFormat(SurfaceFormat::A4R4G4B4), DescribeFormat(SurfaceFormat::A8R8G8B8),
            DescribeFormat(SurfaceFormat::X8R8G8B8)};
}

bool Device::HasGammaControl() const { return backend_->HasGamma(); }

bool Device::SetGammaRamp(const GammaRamp& ramp) {
    if (!backend_->HasGamma()) return false;
    gamma_ = ramp;
    backend_->SetGamma(ramp);
    // The same draws would now look different, so the next frame must be presented even if its
    // record equals the last.
    shown_valid_ = false;
    return true;
}

bool Device::GetGammaRamp(GammaRamp* out) const {
    if (!backend_->HasGamma()) return false;
    *out = gamma_;
    return true;
}

void Device::SetRendererSlice(int64_t ns) {
    FlushDraws();
    backend_->SetSlice(ns);
}

// Compares a held frame with the one on show and skips the renderer when they are equal. After
// reuse is switched on, the first Present only starts the holding, the second replays and keeps
// its frame, and the third can be the first to be reused.
bool Device::Present() {
    bool keep = false;
    if (holding_) {
        holding_ = false;
        if (shown_valid_ && *record_ == *shown_) {
            // The kept frame stays in shown_ for the next comparison. dirty_ is left alone too,
            // since the renderer has seen none of this frame's state changes.
            record_->Reset();
            ++stats_.frames_reused;
            holding_ = true;
            return true;
        }
        Replay(*record_);
        // The swap comes after the replay, which reads record_, and hands the frame over without
        // copying; the older one is then emptied for the next recording.
        std::swap(record_, shown_);
        record_->Reset();
        keep = true;
    }
    FlushDraws();
    const bool ok = backend_->Present(&stats_);
    // Only a frame held whole and shown may stand for the next.
    shown_valid_ = keep && ok;
    holding_ = reuse_;
    return ok;
}

bool Device::Finish() {
    // The order matters here and in ReadPixels: replaying the held frame can fill the batch, which
    // is flushed afterwards.
    StopHolding();
    FlushDraws();
    return backend_->Finish();
}

bool Device::ReadPixels(bool after_gamma, int x, int y, int w, int h,
                        std::vector<uint32_t>* out) const {
    // The rectangle must lie wholly inside the picture: at width 640, x = 600 allows w = 40 but
    // not 41. A refused call returns before the held frame is disturbed.
    if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > width_ || y + h > height_) return false;
    // The picture as drawn so far: nothing may still wait.
    const_cast<Device*>(this)->StopHolding();
    const_cast<Device*>(this)->FlushDraws();
    return backend_->ReadPixels(after_gamma, x, y, w, h, out);
}

}  // namespace gfx
