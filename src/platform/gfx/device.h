// device.h -- the render device: a fixed-function pipeline in the manner of
// the Direct3D 7 device the game was written against, on OpenGL 3.3 core.
//
// The device keeps a full copy of its state (render states, two texture
// stages, material, transforms, 16 lights, viewport), so every Get answers
// from memory and never asks GL. Draw calls take vertices and 16-bit indices
// from the caller's memory; the GL back end streams them and emulates the
// fixed-function rules in one shader program whose inputs come from that copy.
//
// A null device has the same state and answers the same questions (the
// sphere test included) but draws nothing: the headless battle links it and
// never needs a window or a GL context. Its draws, clears and presents return
// false.
//
// All calls belong to the main thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "platform/gfx/surface.h"
#include "platform/gfx/types.h"

namespace platform {
class Window;
}

namespace gfx {

// Everything a draw depends on. The device owns it; back ends read it.
struct DeviceState {
    uint32_t render[static_cast<int>(RenderState::Count)] = {};
    uint32_t stage[kMaxTextureStages][static_cast<int>(StageState::Count)] = {};
    Surface* texture[kMaxTextureStages] = {};
    Material material;
    Matrix4 world, view, projection;
    Light lights[kMaxLights];
    bool light_set[kMaxLights] = {};
    bool light_enabled[kMaxLights] = {};
    Viewport viewport;

    uint32_t R(RenderState s) const { return render[static_cast<int>(s)]; }
    uint32_t S(int st, StageState s) const { return stage[st][static_cast<int>(s)]; }
};

// What changed since the back end last drew (bits of DeviceState).
namespace dirty {
inline constexpr uint32_t kPipeline = 1u << 0;   // blend, depth, cull: GL switches
inline constexpr uint32_t kShading = 1u << 1;    // anything the shader reads
inline constexpr uint32_t kLights = 1u << 2;
inline constexpr uint32_t kTransforms = 1u << 3;
inline constexpr uint32_t kSamplers = 1u << 4;
inline constexpr uint32_t kTextures = 1u << 5;
inline constexpr uint32_t kViewport = 1u << 6;
inline constexpr uint32_t kAll = 0x7Fu;
}  // namespace dirty

struct DeviceStats {
    uint64_t draws = 0;           // draw calls taken
    uint64_t renderer_draws = 0;  // draws handed to the renderer (triangle lists go grouped by state)
    uint64_t primitives = 0;
    uint64_t vertices_streamed = 0;
    uint64_t texture_uploads = 0;
    uint64_t pipeline_changes = 0;  // GL switches actually made: capabilities, blend, depth, cull, samplers, texture binds
    uint64_t uniform_uploads = 0;
    uint64_t stream_reallocations = 0;  // a streaming buffer given fresh storage (a frame outgrew it)
    uint64_t renderer_slices = 0;       // times the draws so far were handed to the renderer mid-frame
    uint64_t frames_reused = 0;         // presents that kept the picture already shown (SetFrameReuse)
    uint64_t frames_in_window = 0;      // presents of a frame drawn straight into the window, shown as it was
};

class Backend;
class DrawBatch;
struct DrawCall;
struct FrameRecord;

class Device {
public:
    // A device on the window's current GL 3.3 context, rendering a logical
    // picture of width x height that Present scales into the window. When
    // the window is the picture's size and the gamma ramp changes no pixel,
    // a frame is drawn into the window's own buffer instead, which Present
    // only shows: a full-screen copy less a frame. The pixels are the
    // picture's to a level of rounding (the window's rows run the other way
    // for the rasteriser), and the window keeps no alpha.
    static std::unique_ptr<Device> CreateGL(platform::Window* window, int width, int height,
                                            std::string* error);
    // The headless device.
    static std::unique_ptr<Device> CreateNull(int width, int height);

    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // "OpenGL 3.3: <renderer> (<version>)" or "Null device".
    const std::string& Description() const { return description_; }
    bool IsNull() const { return null_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Render states. Float states travel as their bits (see the helpers).
    void SetRenderState(RenderState s, uint32_t value);
    uint32_t GetRenderState(RenderState s) const { return state_.R(s); }
    template <class E, class = std::enable_if_t<std::is_enum_v<E>>>
    void SetRenderState(RenderState s, E value) {
        SetRenderState(s, static_cast<uint32_t>(value));
    }
    void SetRenderStateFloat(RenderState s, float value);
    float GetRenderStateFloat(RenderState s) const;

    void SetTextureStageState(int stage, StageState s, uint32_t value);
    uint32_t GetTextureStageState(int stage, StageState s) const;
    template <class E, class = std::enable_if_t<std::is_enum_v<E>>>
    void SetTextureStageState(int stage, StageState s, E value) {
        SetTextureStageState(stage, s, static_cast<uint32_t>(value));
    }
    // A plain (non-texture) surface cannot be bound; false, and the stage
    // keeps its texture. nullptr unbinds (the stage then reads opaque white).
    bool SetTexture(int stage, Surface* surface);
    Surface* GetTexture(int stage) const;

    void SetMaterial(const Material& m);
    const Material& GetMaterial() const { return state_.material; }
    void SetTransform(TransformType t, const Matrix4& m);
    const Matrix4& GetTransform(TransformType t) const;

    // Light slots 0..15. GetLight fails for a slot never set.
    bool SetLight(int index, const Light& light);
    bool GetLight(int index, Light* out) const;
    bool LightEnable(int index, bool on);
    bool GetLightEnable(int index, bool* on) const;

    void SetViewport(const Viewport& vp);
    const Viewport& GetViewport() const { return state_.viewport; }

    // Clears the viewport's part of the render target and/or depth buffer.
    bool Clear(uint32_t flags, uint32_t argb, float z);
    // Vertices in the fvf layout; indices must lie below vertex_count (a
    // draw with an index out of range, an unknown layout or no vertices is
    // refused with false).
    bool DrawPrimitive(Primitive type, uint32_t fvf, const void* vertices, uint32_t vertex_count);
    bool DrawIndexedPrimitive(Primitive type, uint32_t fvf, const void* vertices,
                              uint32_t vertex_count, const uint16_t* indices, uint32_t index_count);

    // Tests spheres (in the space of the current world transform) against
    // the view volume of world x view x projection; results per clip:: bits.
    bool ComputeSphereVisibility(const Vec3* centres, const float* radii, uint32_t count,
                                 uint32_t* results) const;

    // The formats textures can be made in, in a fixed order.
    std::vector<PixelFormat> EnumTextureFormats() const;
    // Drops the device copies of managed surfaces (they upload again on
    // use) and the spare memory of the draws held back.
    void EvictManagedTextures();
    // Called by a surface that is going away.
    void ForgetSurface(Surface* surface);
    // Called by a surface about to be written: draws still waiting with it
    // are drawn first.
    void SurfaceChanging(Surface* surface);

    // Triangle lists wait and go to the renderer grouped by state, in an
    // order that gives every pixel the same picture: screen draws that leave
    // the depth buffer alone gather by state past draws they share no pixel
    // with, any other joins a run of draws in its whole state (on by
    // default; off for comparisons). Anything else that draws, clears,
    // shows or reads the picture hands them over first.
    void SetBatching(bool on);
    // Hands over whatever waits.
    void FlushDraws();

    // The draws given to the renderer go to work in slices: once the
    // submitting thread has spent this much processor time since the last
    // slice, what it has handed over starts to be drawn (a software
    // rasteriser then draws one slice while the next is prepared). The
    // picture is the same either way. Negative: only at Present; 0: after
    // every draw.
    static constexpr int64_t kDefaultSliceNs = 2'000'000;
    void SetRendererSlice(int64_t ns);

    // Frame reuse (off by default; nothing on the null device): the clears
    // and draws of a frame wait in a record until Present. A record equal,
    // call for call and state for state, to the one last shown, none of
    // whose textures was written or dropped since, is neither drawn nor
    // shown again: the window keeps its picture, and an unchanged screen
    // costs the rasteriser nothing. Whatever needs the picture before
    // Present (reading it, Finish, writing a texture a waiting draw reads, a
    // record past kMaxReuseBytes) draws the record at once, and that frame
    // goes on as it would without reuse. The first Present after turning it
    // on shows in full.
    static constexpr size_t kMaxReuseBytes = 4u << 20;
    void SetFrameReuse(bool on);
    bool FrameReuse() const { return reuse_; }
    // The window lost the picture it showed (uncovered, resized, restored):
    // the next Present draws and shows in full.
    void ForgetShownFrame() { shown_valid_ = false; }

    // The display gamma ramp, applied to every pixel that Present shows.
    bool HasGammaControl() const;
    bool SetGammaRamp(const GammaRamp& ramp);
    bool GetGammaRamp(GammaRamp* out) const;

    // Shows the picture drawn since the last Present.
    bool Present();
    // Waits until the renderer has drawn everything handed to it so far
    // (false on the null device, which draws nothing).
    bool Finish();
    // Reads pixels of the render target (after_gamma false) or of the render
    // target as Present shows it, through the gamma ramp (true); rows top to
    // bottom, 0xAARRGGBB. Of a frame drawn into the window, what is read
    // after its Present is what the driver left in the window's buffer.
    bool ReadPixels(bool after_gamma, int x, int y, int w, int h, std::vector<uint32_t>* out) const;

    const DeviceStats& Stats() const { return stats_; }
    void ResetStats() { stats_ = DeviceStats{}; }

    // The state copy, for back ends and tests.
    const DeviceState& State() const { return state_; }
    // Every state back to its default.
    void ResetState();
    // Puts back a state taken earlier with State(); the textures it names
    // must still be alive.
    void RestoreState(const DeviceState& saved);

private:
    Device(std::unique_ptr<Backend> backend, int width, int height, bool null);
    bool Draw(Primitive type, uint32_t fvf, const void* vertices, uint32_t vertex_count,
              const uint16_t* indices, uint32_t index_count);
    // A clear and a draw handed on now, past any record.
    bool ClearNow(uint32_t flags, uint32_t argb, float z);
    bool DrawNow(const DrawCall& call);
    // Draws a record in its own states; the device's state is left as it was.
    void Replay(const FrameRecord& record);
    // Ends the holding of this frame: what waits is drawn now.
    void StopHolding();
    void Adopt(Surface* surface);

    std::unique_ptr<Backend> backend_;
    std::unique_ptr<DrawBatch> batch_;  // null when batching is off
    DeviceState state_;
    uint32_t dirty_ = dirty::kAll;
    int width_ = 0;
    int height_ = 0;
    bool null_ = false;
    std::string description_;
    GammaRamp gamma_;
    DeviceStats stats_;
    std::unordered_set<Surface*> surfaces_;  // membership only; never iterated for an order
    // Frame reuse: this frame's record while it is held, and the last frame
    // shown in full from a record.
    bool reuse_ = false;
    bool holding_ = false;
    bool shown_valid_ = false;
    std::unique_ptr<FrameRecord> record_, shown_;
};

// Bits of a float for the float render states.
uint32_t FloatBits(float f);
float BitsFloat(uint32_t bits);

// World-space planes of a view volume (left, right, top, bottom, near, far)
// with normals pointing inwards; and the sphere test against them.
struct Frustum {
    float plane[6][4];  // a x + b y + c z + d >= 0 inside, (a, b, c) unit length
};
Frustum FrustumFromMatrix(const Matrix4& world_view_projection);
uint32_t TestSphere(const Frustum& f, const Vec3& centre, float radius);

}  // namespace gfx
