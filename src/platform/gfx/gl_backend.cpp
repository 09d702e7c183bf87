// gl_backend.cpp -- the device on OpenGL 3.3 core.
//
// One shader program reproduces the fixed-function pipeline: per-vertex
// lighting with up to 16 lights, two texture stages with their colour and
// alpha operations, alpha test and per-pixel table fog. Its inputs live in one
// uniform block that is written afresh, to the next place in a ring, only
// when the device state changed. The
// per-pixel choices (stage operations, alpha test, fog mode, specular) are
// also compiled in as constants, one program per combination in use: a
// software rasteriser then runs straight-line code for each pixel instead
// of walking every branch. Vertices
// and indices are streamed through two ring buffers. A frame is drawn into
// an off-screen picture of the logical size, which Present runs through the
// gamma ramp and scales into the window; or, when the window is the
// picture's size and the ramp changes no pixel, straight into the window's
// own buffer, which Present then only shows. The GLSL lives in
// gl_shaders.cpp, the ring buffers and their fence in gl_ring.cpp.
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <unordered_map>

#include "platform/gfx/backend.h"
#include "platform/gfx/gl_ring.h"
#include "platform/gfx/gl_shaders.h"
#include "platform/window.h"

namespace gfx {
namespace {

// The uniform block as the CPU fills it (std140).
struct LightBlock {
    float diffuse[4];
    float specular[4];
    float ambient[4];
    float position[4];
    float direction[4];
    float atten[4];
    float spot[4];
};
struct FixedBlock {
    float world[16];
    float wvp[16];
    float normal[16];
    float eye[4];
    float mat_diffuse[4];
    float mat_ambient[4];
    float mat_specular[4];
    float mat_emissive[4];
    float ambient[4];
    float target[4];
    float misc[4];
    int32_t flags[4];
    int32_t sources[4];
    int32_t tex_sets[4];
    LightBlock lights[kMaxLights];
};
static_assert(sizeof(FixedBlock) == 64 * 3 + 16 * 8 + 16 * 3 + 112 * kMaxLights, "uniform block layout");

struct PixelBlock {
    float fog_color[4];
    float fog[4];
    float tfactor[4];
    float alpha_ref[4];
    int32_t alpha[4];
    int32_t stage_color[2][4];
    int32_t stage_alpha[2][4];
    int32_t flags[4];
};
static_assert(sizeof(PixelBlock) == 16 * 4 + 16 + 32 * 2 + 16, "uniform block layout");

void Unpack(uint32_t argb, float out[4]) {
    out[0] = float((argb >> 16) & 255u) / 255.0f;
    out[1] = float((argb >> 8) & 255u) / 255.0f;
    out[2] = float(argb & 255u) / 255.0f;
    out[3] = float(argb >> 24) / 255.0f;
}

void Put(const ColorValue& c, float out[4]) {
    out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
}

void PutMatrix(const Matrix4& m, float out[16]) { std::memcpy(out, m.m, 64); }

GLenum GLBlend(uint32_t b) {
    switch (static_cast<Blend>(b)) {
        case Blend::Zero: return GL_ZERO;
        case Blend::One: return GL_ONE;
        case Blend::SrcColor: return GL_SRC_COLOR;
        case Blend::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
        case Blend::SrcAlpha: return GL_SRC_ALPHA;
        case Blend::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        case Blend::DestAlpha: return GL_DST_ALPHA;
        case Blend::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
        case Blend::DestColor: return GL_DST_COLOR;
        case Blend::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
        case Blend::SrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    }
    return GL_ONE;
}

GLenum GLCompare(uint32_t c) {
    switch (static_cast<Cmp>(c)) {
        case Cmp::Never: return GL_NEVER;
        case Cmp::Less: return GL_LESS;
        case Cmp::Equal: return GL_EQUAL;
        case Cmp::LessEqual: return GL_LEQUAL;
        case Cmp::Greater: return GL_GREATER;
        case Cmp::NotEqual: return GL_NOTEQUAL;
        case Cmp::GreaterEqual: return GL_GEQUAL;
        case Cmp::Always: return GL_ALWAYS;
    }
    return GL_LEQUAL;
}

GLenum GLPrimitive(Primitive p) {
    switch (p) {
        case Primitive::PointList: return GL_POINTS;
        case Primitive::LineList: return GL_LINES;
        case Primitive::LineStrip: return GL_LINE_STRIP;
        case Primitive::TriangleList: return GL_TRIANGLES;
        case Primitive::TriangleStrip: return GL_TRIANGLE_STRIP;
        case Primitive::TriangleFan: return GL_TRIANGLE_FAN;
    }
    return GL_TRIANGLES;
}

uint32_t PrimitiveCount(Primitive p, uint32_t n) {
    switch (p) {
        case Primitive::PointList: return n;
        case Primitive::LineList: return n / 2;
        case Primitive::LineStrip: return n > 0 ? n - 1 : 0;
        case Primitive::TriangleList: return n / 3;
        case Primitive::TriangleStrip:
        case Primitive::TriangleFan: return n > 2 ? n - 2 : 0;
    }
    return 0;
}

GLint GLAddress(uint32_t a) {
    switch (static_cast<Address>(a)) {
        case Address::Mirror: return GL_MIRRORED_REPEAT;
        case Address::Clamp: return GL_CLAMP_TO_EDGE;
        case Address::Border: return GL_CLAMP_TO_BORDER;
        default: return GL_REPEAT;
    }
}

struct GLTexture {
    GLuint id = 0;
    int levels = 0;
    GLenum target = GL_TEXTURE_2D;
};

// A surface of several layers is a texture array, read by the programs
// built for one on stage 0.
bool IsArray(const Surface* s) { return s && s->Layers() > 1; }
GLenum TargetOf(const Surface* s) { return IsArray(s) ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D; }

// A linked pixel pipeline and what was last set on its own uniforms.
struct Program {
    GLuint id = 0;
    GLint layout_loc = -1;
    uint32_t layout = ~0u;
};

// The per-pixel choices a specialised program is compiled for: each stage's
// colour op and arguments, alpha op and arguments, then alpha test on and its
// comparison, fog mode, specular on, and whether stage 0 holds an array.
using PixelKey = std::array<uint8_t, 17>;

// False when a value lies outside what the specialised programs are built
// for; the general program draws those.
bool PixelKeyOf(const DeviceState& s, PixelKey* key) {
    uint32_t v[17];
    int n = 0;
    for (int st = 0; st < kMaxTextureStages; ++st) {
        v[n++] = s.S(st, StageState::ColorOp);
        v[n++] = s.S(st, StageState::ColorArg1);
        v[n++] = s.S(st, StageState::ColorArg2);
        v[n++] = s.S(st, StageState::AlphaOp);
        v[n++] = s.S(st, StageState::AlphaArg1);
        v[n++] = s.S(st, StageState::AlphaArg2);
    }
    v[n++] = s.R(RenderState::AlphaTestEnable) != 0;
    v[n++] = s.R(RenderState::AlphaFunc);
    const uint32_t mode = s.R(RenderState::FogTableMode);
    v[n++] = s.R(RenderState::FogEnable) != 0 && mode <= 3 ? mode : 0;
    v[n++] = s.R(RenderState::SpecularEnable) != 0;
    v[n++] = IsArray(s.texture[0]);
    for (int i = 0; i < n; ++i) {
        if (v[i] > 255) return false;
        (*key)[size_t(i)] = uint8_t(v[i]);
    }
    for (size_t i = size_t(n); i < key->size(); ++i) (*key)[i] = 0;
    return true;
}

std::string PixelPrelude(const PixelKey& k) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "const ivec4 f_stage_color[2] = ivec4[2](ivec4(%d, %d, %d, 0), ivec4(%d, %d, %d, 0));\n"
                  "const ivec4 f_stage_alpha[2] = ivec4[2](ivec4(%d, %d, %d, 0), ivec4(%d, %d, %d, 0));\n"
                  "const ivec2 f_alpha = ivec2(%d, %d);\n"
                  "const int f_fog_mode = %d;\n"
                  "const int f_specular = %d;\n",
                  k[0], k[1], k[2], k[6], k[7], k[8], k[3], k[4], k[5], k[9], k[10], k[11], k[12], k[13], k[14],
                  k[15]);
    return std::string(k[16] ? "#define TEX0_ARRAY\n" : "") + text;
}

class GLBackend final : public Backend {
public:
    GLBackend(platform::Window* window, int width, int height)
        : window_(window), width_(width), height_(height) {}
    ~GLBackend() override;

    bool Init(std::string* error);

    std::string Description() const override { return description_; }
    bool Clear(const DeviceState& s, uint32_t dirty, uint32_t flags, uint32_t argb, float z) override;
    bool Draw(const DeviceState& s, uint32_t dirty, const DrawCall& call, DeviceStats* stats) override;
    void ForgetSurface(Surface* surface) override;
    void EvictManaged(const std::vector<Surface*>& managed) override;
    bool HasGamma() const override { return true; }
    void SetGamma(const GammaRamp& ramp) override;
    bool Present(DeviceStats* stats) override;
    bool Finish() override {
        glFinish();
        slice_start_ = ThreadCpuNs();
        return glGetError() == GL_NO_ERROR;
    }
    void SetSlice(int64_t ns) override {
        slice_ns_ = ns;
        slice_start_ = ThreadCpuNs();
    }
    bool ReadPixels(bool after_gamma, int x, int y, int w, int h,
                    std::vector<uint32_t>* out) const override;

private:
    // What GL currently has, so that unchanged switches cost nothing.
    struct Applied {
        bool valid = false;
        bool depth_test = false, depth_write = false, blend = false, cull = false;
        GLenum depth_func = 0, blend_src = 0, blend_dst = 0, cull_face = 0;
        Viewport viewport;
        GLuint program = 0;
        GLuint vao = 0;
        GLuint fbo = ~0u;  // none yet: 0 is the window's own
        GLuint texture[kMaxTextureStages] = {};
        uint32_t sampler[kMaxTextureStages][6] = {};
        bool sampler_valid[kMaxTextureStages] = {};
    };

    void ApplyPipeline(const DeviceState& s, DeviceStats* stats);
    void ApplyViewport(const Viewport& vp);
    void ApplyUniforms(const DeviceState& s, uint32_t dirty, DeviceStats* stats);
    void ApplyTextures(const DeviceState& s, DeviceStats* stats);
    void BindTexture(int stage, GLuint id, GLenum target, DeviceStats* stats);
    GLuint Upload(Surface* surface, DeviceStats* stats);
    // Deletes a surface's GL texture and forgets it was bound.
    void DropTexture(GLTexture* rec);
    GLuint VaoFor(uint32_t fvf, uint32_t stride);
    // The framebuffer the next frame draws into: the window's own when it
    // can take the picture as Present would show it, else the picture.
    GLuint ChooseTarget() const;
    void BindRenderTarget();
    // A frame drawn into the window copied into the picture, for a pass
    // that reads it (a ramp or a size that changed while it was drawn).
    void PictureFromWindow();
    // The picture through the gamma ramp into the framebuffer's rectangle;
    // then the device's own bindings back for the next draw.
    void RampPass(GLuint target, int x, int y, int w, int h);
    void AfterOwnPasses();
    // The rings' fence, and the next frame's target bound.
    bool EndFrame();
    // What the rings wait for when they go back to their start: everything
    // handed to the renderer so far.
    void SetFrameFence();
    bool MakeProgram(const std::string& prelude, Program* out, std::string* error);
    Program* ProgramFor(const DeviceState& s, uint32_t dirty);
    static int64_t ThreadCpuNs() {
        timespec t;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    }
    // Starts the renderer on what it holds once this thread has spent a
    // slice's processor time since the last start.
    void MaybeSlice(DeviceStats* stats);

    // Combinations beyond this many draw with the general program.
    static constexpr size_t kMaxVariants = 64;

    platform::Window* window_;
    int width_, height_;
    std::string description_;
    Program general_, general_array_;
    bool current_array_ = false;  // current_ is built for an array on stage 0
    std::map<PixelKey, Program> variants_;  // id 0: failed to build, the general one draws
    Program* current_ = nullptr;
    GLuint present_program_ = 0;
    size_t ubo_align_ = 256;
    GLuint fbo_ = 0, color_tex_ = 0, depth_rb_ = 0;
    GLuint out_fbo_ = 0, out_tex_ = 0;
    GLuint target_ = 0;              // this frame's: fbo_, or 0 for the window's own
    bool window_takes_frame_ = false;  // the window's buffer draws as the picture does
    GLuint ramp_tex_ = 0;
    bool ramp_keeps_pixels_ = true;
    GLuint white_tex_ = 0;
    GLuint empty_vao_ = 0;
    GLuint samplers_[kMaxTextureStages] = {};
    FrameFence fence_;
    RingBuffer uniforms_;
    RingBuffer vertices_, indices_;
    std::unordered_map<uint32_t, GLuint> vaos_;  // looked up by layout, never iterated for an order
    FixedBlock block_{};
    bool block_valid_ = false;
    PixelBlock pixel_{};
    bool pixel_valid_ = false;
    uint32_t pixel_restarts_ = 0;
    Applied applied_;
    int64_t slice_ns_ = Device::kDefaultSliceNs;
    int64_t slice_start_ = 0;
};

GLBackend::~GLBackend() {
    if (fence_.sync) glDeleteSync(fence_.sync);
    for (auto& kv : vaos_) glDeleteVertexArrays(1, &kv.second);
    GLuint bufs[] = {vertices_.id, indices_.id, uniforms_.id};
    glDeleteBuffers(3, bufs);
    GLuint texs[] = {color_tex_, out_tex_, ramp_tex_, white_tex_};
    glDeleteTextures(4, texs);
    glDeleteRenderbuffers(1, &depth_rb_);
    GLuint fbos[] = {fbo_, out_fbo_};
    glDeleteFramebuffers(2, fbos);
    glDeleteSamplers(kMaxTextureStages, samplers_);
    glDeleteVertexArrays(1, &empty_vao_);
    for (auto& kv : variants_) glDeleteProgram(kv.second.id);
    glDeleteProgram(general_.id);
    glDeleteProgram(general_array_.id);
    glDeleteProgram(present_program_);
}

bool GLBackend::MakeProgram(const std::string& prelude, Program* out, std::string* error) {
    const GLuint id = glsl::Link(glsl::kVertexShader, glsl::kFragmentShader, true, error, prelude);
    if (!id) return false;
    for (GLuint binding : {0u, 1u}) {
        const GLuint index = glGetUniformBlockIndex(id, binding == 0 ? "FixedFunction" : "PixelStages");
        if (index != GL_INVALID_INDEX) glUniformBlockBinding(id, index, binding);
    }
    glUseProgram(id);
    glUniform1i(glGetUniformLocation(id, "u_tex0"), 0);
    glUniform1i(glGetUniformLocation(id, "u_tex1"), 1);
    *out = Program{id, glGetUniformLocation(id, "u_layout"), ~0u};
    applied_.program = id;
    return true;
}

Program* GLBackend::ProgramFor(const DeviceState& s, uint32_t dirty) {
    const bool array0 = IsArray(s.texture[0]);
    if (current_ && !(dirty & dirty::kShading) && current_array_ == array0) return current_;
    current_array_ = array0;
    PixelKey key;
    current_ = array0 ? &general_array_ : &general_;
    if (!PixelKeyOf(s, &key)) return current_;
    auto it = variants_.find(key);
    if (it == variants_.end()) {
        if (variants_.size() >= kMaxVariants) return current_;
        Program p;
        std::string error;
        if (!MakeProgram(PixelPrelude(key), &p, &error))
            std::fprintf(stderr, "gfx: specialised program: %s\n", error.c_str());
        it = variants_.emplace(key, p).first;
    }
    if (it->second.id) current_ = &it->second;
    return current_;
}

bool GLBackend::Init(std::string* error) {
    if (epoxy_gl_version() < 33) {
        if (error) *error = "OpenGL 3.3 is not available";
        return false;
    }
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    description_ = std::string("OpenGL 3.3: ") + (renderer ? renderer : "?") + " (" +
                   (version ? version : "?") + ")";
    slice_start_ = ThreadCpuNs();

    if (!MakeProgram(glsl::kFragmentFromBlock, &general_, error) ||
        !MakeProgram(std::string("#define TEX0_ARRAY\n") + glsl::kFragmentFromBlock, &general_array_, error))
        return false;
    present_program_ = glsl::Link(glsl::kPresentVertex, glsl::kPresentFragment, false, error);
    if (!present_program_) return false;
    glUseProgram(present_program_);
    glUniform1i(glGetUniformLocation(present_program_, "u_picture"), 0);
    glUniform1i(glGetUniformLocation(present_program_, "u_ramp"), 1);
    glUseProgram(0);

    // Each change of the block goes to a fresh place in a ring: rewriting a
    // block a queued draw still reads would wait for that draw.
    GLint ubo_align = 256;
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &ubo_align);
    ubo_align_ = size_t(std::max(ubo_align, 16));
    uniforms_.Create(GL_UNIFORM_BUFFER, 4u << 20, &fence_);

    glGenVertexArrays(1, &empty_vao_);
    glBindVertexArray(empty_vao_);
    vertices_.Create(GL_ARRAY_BUFFER, 8u << 20, &fence_);
    glBindVertexArray(0);

    auto make_target = [&](GLuint* fbo, GLuint* tex, bool depth) {
        glGenTextures(1, tex);
        glBindTexture(GL_TEXTURE_2D, *tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glGenFramebuffers(1, fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, *fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, *tex, 0);
        if (depth) {
            glGenRenderbuffers(1, &depth_rb_);
            glBindRenderbuffer(GL_RENDERBUFFER, depth_rb_);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      depth_rb_);
        }
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    };
    if (!make_target(&fbo_, &color_tex_, true) || !make_target(&out_fbo_, &out_tex_, false)) {
        if (error) *error = "the render target cannot be made";
        return false;
    }

    glGenTextures(1, &ramp_tex_);
    glBindTexture(GL_TEXTURE_2D, ramp_tex_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    SetGamma(GammaRamp::Identity());

    glGenTextures(1, &white_tex_);
    glBindTexture(GL_TEXTURE_2D, white_tex_);
    const uint32_t white = 0xFFFFFFFFu;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);

    glGenSamplers(kMaxTextureStages, samplers_);
    for (int i = 0; i < kMaxTextureStages; ++i) glBindSampler(i, samplers_[i]);
    indices_.target = GL_ELEMENT_ARRAY_BUFFER;
    indices_.size = 2u << 20;

    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);

    // The window's own buffer gives every pixel what the picture does when
    // it has the picture's colour and depth bits, one sample and a back
    // buffer. (Its alpha, which nothing shows, may be missing.)
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    auto bits = [](GLenum attachment, GLenum what) {
        GLint v = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, what, &v);
        return glGetError() == GL_NO_ERROR ? v : -1;
    };
    // (A window of one buffer draws to its front; GL_DOUBLEBUFFER itself is
    // not answered reliably by every driver.)
    GLint samples = -1, draw_buffer = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    glGetIntegerv(GL_DRAW_BUFFER, &draw_buffer);
    window_takes_frame_ = glGetError() == GL_NO_ERROR && draw_buffer == GL_BACK && samples == 0 &&
                          bits(GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE) == 8 &&
                          bits(GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE) == 8 &&
                          bits(GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE) == 8 &&
                          bits(GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE) == 24;
    glGetError();

    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClearStencil(0);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    target_ = ChooseTarget();
    BindRenderTarget();
    if (target_ != fbo_) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glGetError();  // start clean
    return true;
}

GLuint GLBackend::ChooseTarget() const {
    if (!window_takes_frame_ || !ramp_keeps_pixels_ || !window_ || !window_->IsOpen()) return fbo_;
    int dw = 0, dh = 0;
    window_->DrawableSize(&dw, &dh);
    return dw == width_ && dh == height_ ? 0 : fbo_;
}

void GLBackend::PictureFromWindow() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    applied_.fbo = ~0u;
}

void GLBackend::BindRenderTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
    applied_.fbo = target_;
}

void GLBackend::ApplyViewport(const Viewport& vp) {
    if (applied_.valid && applied_.viewport == vp) return;
    applied_.viewport = vp;
    glViewport(vp.x, height_ - vp.y - vp.height, vp.width, vp.height);
    glDepthRange(vp.min_z, vp.max_z);
}

void GLBackend::ApplyPipeline(const DeviceState& s, DeviceStats* stats) {
    Applied& a = applied_;
    auto toggle = [&](bool want, bool* have, GLenum cap) {
        if (a.valid && *have == want) return;
        *have = want;
        want ? glEnable(cap) : glDisable(cap);
        ++stats->pipeline_changes;
    };
    toggle(s.R(RenderState::ZEnable) != 0, &a.depth_test, GL_DEPTH_TEST);
    bool zwrite = s.R(RenderState::ZWriteEnable) != 0;
    if (!a.valid || a.depth_write != zwrite) {
        a.depth_write = zwrite;
        glDepthMask(zwrite ? GL_TRUE : GL_FALSE);
        ++stats->pipeline_changes;
    }
    GLenum zf = GLCompare(s.R(RenderState::ZFunc));
    if (!a.valid || a.depth_func != zf) {
        a.depth_func = zf;
        glDepthFunc(zf);
        ++stats->pipeline_changes;
    }
    toggle(s.R(RenderState::AlphaBlendEnable) != 0, &a.blend, GL_BLEND);
    GLenum src = GLBlend(s.R(RenderState::SrcBlend)), dst = GLBlend(s.R(RenderState::DestBlend));
    if (!a.valid || a.blend_src != src || a.blend_dst != dst) {
        a.blend_src = src;
        a.blend_dst = dst;
        glBlendFunc(src, dst);
        ++stats->pipeline_changes;
    }
    // The picture is y-up in GL and y-down on the screen, so the winding a
    // viewer sees is GL's own: clockwise culling drops GL's clockwise faces.
    const uint32_t cull = s.R(RenderState::CullMode);
    const bool culling = cull == static_cast<uint32_t>(Cull::Clockwise) ||
                         cull == static_cast<uint32_t>(Cull::CounterClockwise);
    toggle(culling, &a.cull, GL_CULL_FACE);
    if (culling) {
        GLenum face = cull == static_cast<uint32_t>(Cull::Clockwise) ? GL_BACK : GL_FRONT;
        if (!a.valid || a.cull_face != face) {
            a.cull_face = face;
            glCullFace(face);
            ++stats->pipeline_changes;
        }
    }
    if (!a.valid) glFrontFace(GL_CCW);
}

void GLBackend::ApplyUniforms(const DeviceState& s, uint32_t dirty, DeviceStats* stats) {
    FixedBlock& b = block_;
    const uint32_t any = dirty::kShading | dirty::kLights | dirty::kTransforms | dirty::kViewport;
    if (block_valid_ && !(dirty & any)) return;
    if (!block_valid_ || (dirty & dirty::kTransforms)) {
        PutMatrix(s.world, b.world);
        PutMatrix(Multiply(s.world, Multiply(s.view, s.projection)), b.wvp);
        // Normals go through the inverse transpose of the world's 3 x 3.
        Matrix4 w3 = s.world;
        w3.m[3][0] = w3.m[3][1] = w3.m[3][2] = 0.0f;
        Matrix4 inv;
        Invert(w3, &inv);
        Matrix4 nt;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) nt.m[i][j] = inv.m[j][i];
        PutMatrix(nt, b.normal);
        Matrix4 view_inv;
        Invert(s.view, &view_inv);
        b.eye[0] = view_inv.m[3][0], b.eye[1] = view_inv.m[3][1], b.eye[2] = view_inv.m[3][2];
        b.eye[3] = 1.0f;
    }
    if (!block_valid_ || (dirty & dirty::kLights)) {
        int n = 0;
        for (int i = 0; i < kMaxLights; ++i) {
            if (!s.light_enabled[i]) continue;
            const Light& l = s.lights[i];
            LightBlock& o = b.lights[n++];
            Put(l.diffuse, o.diffuse);
            Put(l.specular, o.specular);
            Put(l.ambient, o.ambient);
            o.position[0] = l.position.x, o.position[1] = l.position.y, o.position[2] = l.position.z;
            o.position[3] = float(static_cast<uint32_t>(l.type));
            float dx = l.direction.x, dy = l.direction.y, dz = l.direction.z;
            float len = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (len > 0.0f) dx /= len, dy /= len, dz /= len;
            o.direction[0] = dx, o.direction[1] = dy, o.direction[2] = dz;
            o.direction[3] = l.range;
            o.atten[0] = l.attenuation0, o.atten[1] = l.attenuation1, o.atten[2] = l.attenuation2;
            o.atten[3] = l.falloff;
            o.spot[0] = std::cos(l.theta * 0.5f);
            o.spot[1] = std::cos(l.phi * 0.5f);
            o.spot[2] = o.spot[3] = 0.0f;
        }
        b.flags[3] = n;
    }
    const bool shading = !block_valid_ || (dirty & dirty::kShading);
    if (shading || (dirty & dirty::kViewport)) {
        Put(s.material.diffuse, b.mat_diffuse);
        Put(s.material.ambient, b.mat_ambient);
        Put(s.material.specular, b.mat_specular);
        Put(s.material.emissive, b.mat_emissive);
        Unpack(s.R(RenderState::Ambient), b.ambient);
        const Viewport& vp = s.viewport;
        b.target[0] = float(vp.x), b.target[1] = float(vp.y);
        b.target[2] = float(std::max(vp.width, 1)), b.target[3] = float(std::max(vp.height, 1));
        b.misc[0] = s.material.power;
        b.flags[0] = s.R(RenderState::Lighting) != 0;
        b.flags[1] = s.R(RenderState::SpecularEnable) != 0;
        b.flags[2] = s.R(RenderState::NormalizeNormals) != 0;
        const bool cv = s.R(RenderState::ColorVertex) != 0;
        auto src = [&](RenderState k) { return cv ? int32_t(s.R(k) & 3u) : 0; };
        b.sources[0] = src(RenderState::DiffuseMaterialSource);
        b.sources[1] = src(RenderState::AmbientMaterialSource);
        b.sources[2] = src(RenderState::SpecularMaterialSource);
        b.sources[3] = src(RenderState::EmissiveMaterialSource);
        for (int st = 0; st < kMaxTextureStages; ++st)
            b.tex_sets[st] = int32_t(std::min<uint32_t>(s.S(st, StageState::TexCoordIndex), 3));
    }
    glBindBuffer(GL_UNIFORM_BUFFER, uniforms_.id);
    const size_t at = uniforms_.Write(&b, sizeof(FixedBlock), ubo_align_, stats);
    glBindBufferRange(GL_UNIFORM_BUFFER, 0, uniforms_.id, static_cast<GLintptr>(at), sizeof(FixedBlock));
    ++stats->uniform_uploads;
    block_valid_ = true;
    if (!shading && pixel_valid_ && pixel_restarts_ == uniforms_.restarts) return;
    PixelBlock p{};
    Unpack(s.R(RenderState::FogColor), p.fog_color);
    const bool fog = s.R(RenderState::FogEnable) != 0;
    p.fog[0] = BitsFloat(s.R(RenderState::FogStart));
    p.fog[1] = BitsFloat(s.R(RenderState::FogEnd));
    p.fog[2] = BitsFloat(s.R(RenderState::FogDensity));
    const uint32_t mode = s.R(RenderState::FogTableMode);
    p.fog[3] = fog && mode <= 3 ? float(mode) : 0.0f;
    Unpack(s.R(RenderState::TextureFactor), p.tfactor);
    p.alpha_ref[0] = float(s.R(RenderState::AlphaRef) & 255u);
    p.alpha[0] = s.R(RenderState::AlphaTestEnable) != 0;
    p.alpha[1] = int32_t(s.R(RenderState::AlphaFunc));
    for (int st = 0; st < kMaxTextureStages; ++st) {
        p.stage_color[st][0] = int32_t(s.S(st, StageState::ColorOp));
        p.stage_color[st][1] = int32_t(s.S(st, StageState::ColorArg1));
        p.stage_color[st][2] = int32_t(s.S(st, StageState::ColorArg2));
        p.stage_alpha[st][0] = int32_t(s.S(st, StageState::AlphaOp));
        p.stage_alpha[st][1] = int32_t(s.S(st, StageState::AlphaArg1));
        p.stage_alpha[st][2] = int32_t(s.S(st, StageState::AlphaArg2));
    }
    p.flags[0] = s.R(RenderState::SpecularEnable) != 0;
    // The block written last still serves unless the ring has gone back to
    // its start since (its place may then hold something else).
    if (pixel_valid_ && pixel_restarts_ == uniforms_.restarts && std::memcmp(&p, &pixel_, sizeof p) == 0) return;
    pixel_ = p;
    pixel_valid_ = true;
    const size_t pat = uniforms_.Write(&p, sizeof(PixelBlock), ubo_align_, stats);
    glBindBufferRange(GL_UNIFORM_BUFFER, 1, uniforms_.id, static_cast<GLintptr>(pat), sizeof(PixelBlock));
    pixel_restarts_ = uniforms_.restarts;
    ++stats->uniform_uploads;
}

GLuint GLBackend::Upload(Surface* surface, DeviceStats* stats) {
    auto* rec = static_cast<GLTexture*>(surface->device_data());
    const bool fresh = rec == nullptr || rec->id == 0;
    if (!rec) {
        rec = new GLTexture;
        // The device registered the surface already; the record rides on it.
        surface->SetDeviceData(surface->owner(), rec);
    }
    if (fresh) {
        glGenTextures(1, &rec->id);
        rec->levels = surface->MipCount();
        rec->target = TargetOf(surface);
        glBindTexture(rec->target, rec->id);
        glTexParameteri(rec->target, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(rec->target, GL_TEXTURE_MAX_LEVEL, rec->levels - 1);
        surface->MarkAllDirty();
    } else {
        glBindTexture(rec->target, rec->id);
    }
    uint32_t levels = surface->DirtyLevels();
    if (levels) {
        GLenum internal = GL_RGBA8, format = GL_BGRA, type = GL_UNSIGNED_INT_8_8_8_8_REV;
        switch (surface->Format()) {
            case SurfaceFormat::R5G6B5: internal = GL_RGB8, format = GL_RGB, type = GL_UNSIGNED_SHORT_5_6_5; break;
            case SurfaceFormat::A1R5G5B5: type = GL_UNSIGNED_SHORT_1_5_5_5_REV; break;
            case SurfaceFormat::A4R4G4B4: type = GL_UNSIGNED_SHORT_4_4_4_4_REV; break;
            case SurfaceFormat::A8R8G8B8: break;
            case SurfaceFormat::X8R8G8B8: internal = GL_RGB8; break;
        }
        for (int i = 0; i < surface->MipCount(); ++i) {
            if (!(levels & (1u << i))) continue;
            if (rec->target == GL_TEXTURE_2D_ARRAY) {
                glTexImage3D(GL_TEXTURE_2D_ARRAY, i, internal, surface->LevelWidth(i), surface->LevelHeight(i),
                             surface->Layers(), 0, format, type, surface->Bits(i));
                continue;
            }
            glTexImage2D(GL_TEXTURE_2D, i, internal, surface->LevelWidth(i), surface->LevelHeight(i), 0,
                         format, type, surface->Bits(i));
        }
        surface->ClearDirty();
        ++stats->texture_uploads;
    }
    // The texture unit now holds this texture.
    return rec->id;
}

void GLBackend::BindTexture(int stage, GLuint id, GLenum target, DeviceStats* stats) {
    if (applied_.valid && applied_.texture[stage] == id) return;
    glActiveTexture(GL_TEXTURE0 + stage);
    glBindTexture(target, id);
    applied_.texture[stage] = id;
    ++stats->pipeline_changes;
}

void GLBackend::ApplyTextures(const DeviceState& s, DeviceStats* stats) {
    for (int st = 0; st < kMaxTextureStages; ++st) {
        Surface* surf = s.texture[st];
        GLuint id = white_tex_;
        const GLenum target = TargetOf(surf);
        if (surf) {
            auto* rec = static_cast<GLTexture*>(surf->device_data());
            if (!rec || rec->id == 0 || surf->DirtyLevels()) {
                glActiveTexture(GL_TEXTURE0 + st);
                id = Upload(surf, stats);
                applied_.texture[st] = id;
            } else {
                id = rec->id;
            }
        }
        BindTexture(st, id, target, stats);
        // Sampler state of the stage.
        uint32_t want[6] = {s.S(st, StageState::AddressU), s.S(st, StageState::AddressV),
                            s.S(st, StageState::BorderColor), s.S(st, StageState::MagFilter),
                            s.S(st, StageState::MinFilter), s.S(st, StageState::MipFilter)};
        const bool mipped = surf && surf->MipCount() > 1;
        want[5] = mipped ? want[5] : static_cast<uint32_t>(MipFilter::None);
        if (applied_.valid && applied_.sampler_valid[st] &&
            std::memcmp(want, applied_.sampler[st], sizeof want) == 0)
            continue;
        std::memcpy(applied_.sampler[st], want, sizeof want);
        applied_.sampler_valid[st] = true;
        GLuint sm = samplers_[st];
        glSamplerParameteri(sm, GL_TEXTURE_WRAP_S, GLAddress(want[0]));
        glSamplerParameteri(sm, GL_TEXTURE_WRAP_T, GLAddress(want[1]));
        float border[4];
        Unpack(want[2], border);
        glSamplerParameterfv(sm, GL_TEXTURE_BORDER_COLOR, border);
        const bool mag_linear = want[3] != static_cast<uint32_t>(Filter::Point);
        const bool min_linear = want[4] != static_cast<uint32_t>(Filter::Point);
        glSamplerParameteri(sm, GL_TEXTURE_MAG_FILTER, mag_linear ? GL_LINEAR : GL_NEAREST);
        GLenum minf = min_linear ? GL_LINEAR : GL_NEAREST;
        if (want[5] == static_cast<uint32_t>(MipFilter::Point))
            minf = min_linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else if (want[5] == static_cast<uint32_t>(MipFilter::Linear))
            minf = min_linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        glSamplerParameteri(sm, GL_TEXTURE_MIN_FILTER, minf);
        ++stats->pipeline_changes;
    }
}

GLuint GLBackend::VaoFor(uint32_t fvf, uint32_t stride) {
    auto it = vaos_.find(fvf);
    if (it != vaos_.end()) return it->second;
    GLuint vao;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vertices_.id);
    if (!indices_.id) {
        indices_.Create(GL_ELEMENT_ARRAY_BUFFER, indices_.size, &fence_);
    } else {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_.id);
    }
    size_t off = 0;
    auto attr = [&](GLuint loc, GLint n, GLenum type, GLboolean norm, size_t bytes) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, n, type, norm, static_cast<GLsizei>(stride),
                              reinterpret_cast<const void*>(off));
        off += bytes;
    };
    if (fvf & fvf::kXyzRhw)
        attr(0, 4, GL_FLOAT, GL_FALSE, 16);
    else
        attr(0, 3, GL_FLOAT, GL_FALSE, 12);
    if (fvf & fvf::kNormal) attr(1, 3, GL_FLOAT, GL_FALSE, 12);
    if (fvf & fvf::kDiffuse) attr(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4);
    if (fvf & fvf::kSpecular) attr(3, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4);
    uint32_t sets = (fvf & fvf::kTexCountMask) >> fvf::kTexCountShift;
    for (uint32_t i = 0; i < sets; ++i) attr(4 + i, 2, GL_FLOAT, GL_FALSE, 8);
    vaos_.emplace(fvf, vao);
    applied_.vao = vao;
    return vao;
}

bool GLBackend::Clear(const DeviceState& s, uint32_t dirty, uint32_t flags, uint32_t argb, float z) {
    if (applied_.fbo != target_) BindRenderTarget();
    const Viewport& vp = s.viewport;
    glEnable(GL_SCISSOR_TEST);
    glScissor(vp.x, height_ - vp.y - vp.height, vp.width, vp.height);
    GLbitfield mask = 0;
    if (flags & kClearTarget) {
        float c[4];
        Unpack(argb, c);
        glClearColor(c[0], c[1], c[2], c[3]);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & kClearZBuffer) {
        glClearDepth(std::clamp(z, 0.0f, 1.0f));
        glDepthMask(GL_TRUE);
        // Nothing draws with the stencil: clearing it with the depth clears
        // a packed depth-stencil buffer whole, where the depth alone must
        // be written around the stencil bits, word by word.
        mask |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    }
    if (mask) glClear(mask);
    if ((flags & kClearZBuffer) && applied_.valid) glDepthMask(applied_.depth_write ? GL_TRUE : GL_FALSE);
    glDisable(GL_SCISSOR_TEST);
    return glGetError() == GL_NO_ERROR;
}

bool GLBackend::Draw(const DeviceState& s, uint32_t dirty, const DrawCall& call, DeviceStats* stats) {
    if (applied_.fbo != target_) BindRenderTarget();
    Program* prog = ProgramFor(s, dirty);
    if (!applied_.valid || applied_.program != prog->id) {
        glUseProgram(prog->id);
        applied_.program = prog->id;
    }
    ApplyPipeline(s, stats);
    ApplyViewport(s.viewport);
    ApplyUniforms(s, dirty, stats);
    ApplyTextures(s, stats);

    GLuint vao = VaoFor(call.fvf, call.stride);
    if (!applied_.valid || applied_.vao != vao) {
        glBindVertexArray(vao);
        applied_.vao = vao;
    }
    const uint32_t layout = ((call.fvf & fvf::kDiffuse) ? 1u : 0u) | ((call.fvf & fvf::kSpecular) ? 2u : 0u) |
                            ((call.fvf & fvf::kXyzRhw) ? 4u : 0u);
    if (prog->layout != layout) {
        glUniform4i(prog->layout_loc, layout & 1u ? 1 : 0, layout & 2u ? 1 : 0, layout & 4u ? 1 : 0, 0);
        prog->layout = layout;
    }
    applied_.valid = true;

    glBindBuffer(GL_ARRAY_BUFFER, vertices_.id);
    const size_t vbytes = size_t(call.stride) * call.vertex_count;
    const size_t voff = vertices_.Write(call.vertices, vbytes, call.stride, stats);
    const GLint base = static_cast<GLint>(voff / call.stride);
    const GLenum prim = GLPrimitive(call.type);
    if (call.indices) {
        const size_t ioff = indices_.Write(call.indices, size_t(call.index_count) * 2, 4, stats);
        glDrawElementsBaseVertex(prim, static_cast<GLsizei>(call.index_count), GL_UNSIGNED_SHORT,
                                 reinterpret_cast<const void*>(ioff), base);
        stats->primitives += PrimitiveCount(call.type, call.index_count);
    } else {
        glDrawArrays(prim, base, static_cast<GLsizei>(call.vertex_count));
        stats->primitives += PrimitiveCount(call.type, call.vertex_count);
    }
    ++stats->renderer_draws;
    stats->vertices_streamed += call.vertex_count;
    MaybeSlice(stats);
    return true;
}

void GLBackend::MaybeSlice(DeviceStats* stats) {
    if (slice_ns_ < 0) return;
    const int64_t now = ThreadCpuNs();
    if (now - slice_start_ < slice_ns_) return;
    glFlush();
    slice_start_ = now;
    ++stats->renderer_slices;
}

void GLBackend::DropTexture(GLTexture* rec) {
    if (!rec || !rec->id) return;
    for (GLuint& t : applied_.texture)
        if (t == rec->id) t = 0;
    glDeleteTextures(1, &rec->id);
    rec->id = 0;
}

void GLBackend::ForgetSurface(Surface* surface) {
    auto* rec = static_cast<GLTexture*>(surface->device_data());
    DropTexture(rec);
    delete rec;
}

void GLBackend::EvictManaged(const std::vector<Surface*>& managed) {
    for (Surface* s : managed) {
        auto* rec = static_cast<GLTexture*>(s->device_data());
        if (!rec || !rec->id) continue;
        DropTexture(rec);
        s->MarkAllDirty();
    }
}

void GLBackend::SetGamma(const GammaRamp& ramp) {
    uint16_t rgb[256 * 3];
    // Whether the ramp leaves every 8-bit value as it is once its 16-bit
    // entry is written back to 8 bits (rounded, as the ramp pass writes).
    ramp_keeps_pixels_ = true;
    for (int i = 0; i < 256; ++i) {
        rgb[i * 3 + 0] = ramp.red[i];
        rgb[i * 3 + 1] = ramp.green[i];
        rgb[i * 3 + 2] = ramp.blue[i];
        for (int c = 0; c < 3; ++c)
            ramp_keeps_pixels_ = ramp_keeps_pixels_ && (uint32_t(rgb[i * 3 + c]) * 255u + 32767u) / 65535u == uint32_t(i);
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, ramp_tex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16, 256, 1, 0, GL_RGB, GL_UNSIGNED_SHORT, rgb);
    applied_.texture[1] = ramp_tex_;
}

void GLBackend::RampPass(GLuint target, int x, int y, int w, int h) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    glViewport(x, y, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(present_program_);
    glBindVertexArray(empty_vao_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, color_tex_);
    glBindSampler(0, 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, ramp_tex_);
    glBindSampler(1, 0);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void GLBackend::SetFrameFence() {
    if (fence_.sync) glDeleteSync(fence_.sync);
    fence_.sync = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    ++fence_.frame;
}

void GLBackend::AfterOwnPasses() {
    for (int i = 0; i < kMaxTextureStages; ++i) glBindSampler(i, samplers_[i]);
    applied_ = Applied{};
    BindRenderTarget();
}

bool GLBackend::Present(DeviceStats* stats) {
    // Through the ramp, scaled into the window and letterboxed. At the
    // picture's own size the ramp pass writes the window itself, and a ramp
    // that changes no pixel is left out: each full-screen pass is a large
    // share of a frame on a software rasteriser. A frame drawn into the
    // window is shown as it is, unless the window or the ramp changed while
    // it was drawn.
    if (window_ && window_->IsOpen()) {
        if (target_ == 0 && ChooseTarget() == 0) {
            window_->SwapBuffers();
            ++stats->frames_in_window;
            return EndFrame();
        }
        if (target_ == 0) PictureFromWindow();
        int dw, dh, vx, vy, vw, vh;
        window_->DrawableSize(&dw, &dh);
        window_->LogicalViewport(&vx, &vy, &vw, &vh);
        const int bottom = dh - (vy + vh);
        const bool same_size = vw == width_ && vh == height_;
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        if (vx != 0 || bottom != 0 || vw != dw || vh != dh) {
            glViewport(0, 0, dw, dh);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        auto blit = [&](GLuint from) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, width_, height_, vx, bottom, vx + vw, bottom + vh, GL_COLOR_BUFFER_BIT,
                              same_size ? GL_NEAREST : GL_LINEAR);
        };
        if (ramp_keeps_pixels_) {
            blit(fbo_);
        } else if (same_size) {
            RampPass(0, vx, bottom, vw, vh);
        } else {
            RampPass(out_fbo_, 0, 0, width_, height_);
            blit(out_fbo_);
        }
        window_->SwapBuffers();
    }
    return EndFrame();
}

bool GLBackend::EndFrame() {
    SetFrameFence();
    slice_start_ = ThreadCpuNs();
    target_ = ChooseTarget();
    AfterOwnPasses();
    return glGetError() == GL_NO_ERROR;
}

bool GLBackend::ReadPixels(bool after_gamma, int x, int y, int w, int h,
                           std::vector<uint32_t>* out) const {
    // Read straight into the caller's buffer (kept between calls by the
    // callers that read every frame), then turned top to bottom in place.
    out->resize(size_t(w) * size_t(h));
    auto* self = const_cast<GLBackend*>(this);
    // A frame drawn into the window is read there: the ramp changes none of
    // its pixels, and the window holds no alpha, as the ramp pass writes none.
    GLuint from = target_;
    if (after_gamma && !(target_ == 0 && ramp_keeps_pixels_)) {
        // The picture as Present shows it, put through the ramp now.
        if (target_ == 0) self->PictureFromWindow();
        self->RampPass(out_fbo_, 0, 0, width_, height_);
        self->AfterOwnPasses();
        from = out_fbo_;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glReadPixels(x, height_ - y - h, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out->data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, applied_.fbo);
    // A read ends a frame for the rings as a present does: a program that
    // reads its pictures back and never presents them (a test, a benchmark,
    // a screenshot loop) would otherwise orphan a ring at every lap.
    const_cast<GLBackend*>(this)->SetFrameFence();
    for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(out->begin() + std::ptrdiff_t(size_t(top) * size_t(w)),
                         out->begin() + std::ptrdiff_t(size_t(top + 1) * size_t(w)),
                         out->begin() + std::ptrdiff_t(size_t(bottom) * size_t(w)));
    return glGetError() == GL_NO_ERROR;
}

}  // namespace

std::unique_ptr<Backend> CreateGLBackend(platform::Window* window, int width, int height,
                                         std::string* error) {
    if (width < 1 || height < 1 || width > Surface::kMaxSide || height > Surface::kMaxSide) {
        if (error) *error = "bad render target size";
        return nullptr;
    }
    if (!window || !window->HasGLContext()) {
        if (error) *error = "no GL context";
        return nullptr;
    }
    auto b = std::make_unique<GLBackend>(window, width, height);
    if (!b->Init(error)) return nullptr;
    return b;
}

}  // namespace gfx
