// Draw calls per second through the render device, on the GL renderer that
// the run reports in its context ("renderer").
//
// Each iteration issues a batch of draws and then reads one pixel back, so
// the GPU's (or llvmpipe's) work is inside the measured time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/surface.h"
#include "platform/window.h"

namespace {

// Used for the window and the device alike. The screen quads reach at most x = 959 + 32 and y =
// 699 + 32, so they stay inside it.
constexpr int kW = 1024, kH = 768;
// One pixel is read back per this many draws, which spreads the cost of the wait; the rate
// counters multiply by the same number.
constexpr int kDrawsPerBatch = 100;

// Members are destroyed in reverse order, so the textures and then the device go before the window
// that carries the GL context. Keep the window declared first.
struct Rig {
    platform::Window window;
    std::unique_ptr<gfx::Device> device;
    std::unique_ptr<gfx::Surface> tex_a, tex_b;
    bool ok = false;

    Rig() {
        std::string error;
        // The chain stops at the first step that fails, and ok stays false, which the benchmarks
        // test before they touch the device.
        if (!platform::InitVideo(&error) || !window.Create("bench", kW, kH, &error) ||
            !window.CreateGLContext(&error)) {
            std::fprintf(stderr, "bench_render: %s\n", error.c_str());
            return;
        }
        device = gfx::Device::CreateGL(&window, kW, kH, &error);
        if (!device) {
            std::fprintf(stderr, "bench_render: %s\n", error.c_str());
            return;
        }
        gfx::SurfaceDesc d;
        d.width = d.height = 64;
        d.format = gfx::SurfaceFormat::R5G6B5;
        // A full chain for 64 x 64: 64, 32, 16, 8, 4, 2 and 1.
        d.mip_count = 7;
        tex_a = gfx::Surface::Create(d);
        tex_b = gfx::Surface::Create(d);
        ok = true;
    }
    // Reading a pixel back cannot finish until the draws before it have, so the caller waits for
    // the renderer; a single pixel keeps the copy itself small.
    void Sync() {
        std::vector<uint32_t> px;
        device->ReadPixels(false, 0, 0, 1, 1, &px);
    }
};

// Built on the first call and shared by all the benchmarks, so device state carries over from one
// to the next. The two that draw therefore begin with ResetState.
Rig& TheRig() {
    static Rig rig;
    return rig;
}

// The field order must match the position, normal and one texture coordinate pair named in the
// draw call's vertex format.
struct LitVertex {
    float x, y, z, nx, ny, nz, u, v;
};

// A lit, textured, fogged grid of 2 x n x n triangles at depth 10 through a
// perspective view, as the terrain patches are drawn.
void BM_TexturedLitTriangles(benchmark::State& state) {
    Rig& r = TheRig();
    if (!r.ok) return state.SkipWithError("no GL device");
    gfx::Device& d = *r.device;
    const int n = int(state.range(0));
    // The grid has (n + 1) x (n + 1) vertices: n = 4 gives 25 vertices and 96 indices, n = 16
    // gives 289 and 1536. The 16-bit indices hold up to n = 255.
    std::vector<LitVertex> v;
    std::vector<uint16_t> idx;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            v.push_back({-4 + 8.0f * i / n, -3 + 6.0f * j / n, 0, 0, 0, 1, float(i) / n, float(j) / n});
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // The corners of one cell, a and b on row j, c and e on the next. With n = 4, j = 1, i
            // = 2 they are 7, 8, 12 and 13, giving triangles 7 8 13 and 7 13 12, which share the
            // diagonal.
            uint16_t a = uint16_t(j * (n + 1) + i), b = uint16_t(a + 1), c = uint16_t(a + n + 1), e = uint16_t(c + 1);
            idx.insert(idx.end(), {a, b, e, a, e, c});
        }
    d.ResetState();
    gfx::Matrix4 view, proj;
    view.m[3][2] = 10;
    // Depth goes into w, which makes the view perspective. At depth 10, z comes to 1.001 * 10 -
    // 0.1 = 9.91 and, divided by w, to 0.991, just inside the far limit of 1.
    proj.m[2][3] = 1, proj.m[3][3] = 0, proj.m[2][2] = 1.001f, proj.m[3][2] = -0.1f;
    d.SetTransform(gfx::TransformType::View, view);
    d.SetTransform(gfx::TransformType::Projection, proj);
    gfx::Light l;
    l.diffuse = {1, 1, 1, 1};
    l.direction = {0, 0, 1};
    // Four identical lights, so that each vertex pays for four lighting sums.
    for (int i = 0; i < 4; ++i) {
        d.SetLight(i, l);
        d.LightEnable(i, true);
    }
    gfx::Material m;
    m.diffuse = m.ambient = {1, 1, 1, 1};
    d.SetMaterial(m);
    d.SetRenderState(gfx::RenderState::FogEnable, 1u);
    d.SetRenderState(gfx::RenderState::FogTableMode, gfx::FogMode::Linear);
    // The end lies beyond the grid's depth of 10, so the fog does not swallow it whole.
    d.SetRenderStateFloat(gfx::RenderState::FogEnd, 20.0f);
    d.SetTexture(0, r.tex_a.get());
    d.SetTextureStageState(0, gfx::StageState::MinFilter, gfx::Filter::Linear);
    d.SetTextureStageState(0, gfx::StageState::MipFilter, gfx::MipFilter::Linear);
    for (auto _ : state) {
        for (int k = 0; k < kDrawsPerBatch; ++k)
            d.DrawIndexedPrimitive(gfx::Primitive::TriangleList,
                                   gfx::fvf::kXyz | gfx::fvf::kNormal | gfx::fvf::Tex(1), v.data(),
                                   uint32_t(v.size()), idx.data(), uint32_t(idx.size()));
        r.Sync();
    }
    state.counters["draws/s"] = benchmark::Counter(double(state.iterations()) * kDrawsPerBatch,
                                                   benchmark::Counter::kIsRate);
    state.counters["triangles/s"] = benchmark::Counter(
        double(state.iterations()) * kDrawsPerBatch * double(idx.size() / 3), benchmark::Counter::kIsRate);
}
// Wall time is what counts here: the renderer may work on the GPU or on other threads, which this
// thread's processor time would miss. The per-second counters follow the same clock.
BENCHMARK(BM_TexturedLitTriangles)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

// Positions are already in pixels, with rhw 1, so the view and projection left by another
// benchmark play no part.
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t c;
    float u, v;
};

// Screen quads of 32 x 32 pixels, as the bitmaps, fonts and cursor draw
// them; with arg 1 each draw also switches blending and the texture.
void BM_ScreenQuads(benchmark::State& state) {
    Rig& r = TheRig();
    if (!r.ok) return state.SkipWithError("no GL device");
    gfx::Device& d = *r.device;
    const bool switching = state.range(0) != 0;
    d.ResetState();
    d.SetRenderState(gfx::RenderState::Lighting, 0u);
    d.SetRenderState(gfx::RenderState::ZEnable, 0u);
    d.SetRenderState(gfx::RenderState::AlphaBlendEnable, 1u);
    d.SetRenderState(gfx::RenderState::SrcBlend, gfx::Blend::SrcAlpha);
    d.SetRenderState(gfx::RenderState::DestBlend, gfx::Blend::InvSrcAlpha);
    d.SetTexture(0, r.tex_a.get());
    // Corners run top left, top right, bottom left, bottom right; the two triangles share the
    // diagonal from 0 to 3.
    const uint16_t idx[6] = {0, 3, 2, 0, 1, 3};
    // Clears the counts after the setup, so that the switches per draw reported at the end come
    // from the loop alone.
    d.ResetStats();
    for (auto _ : state) {
        for (int k = 0; k < kDrawsPerBatch; ++k) {
            const float x = float((k * 37) % 960), y = float((k * 53) % 700);
            ScreenVertex v[4] = {{x, y, 0, 1, 0x80FFFFFFu, 0, 0}, {x + 32, y, 0, 1, 0x80FFFFFFu, 1, 0},
                                 {x, y + 32, 0, 1, 0x80FFFFFFu, 0, 1}, {x + 32, y + 32, 0, 1, 0x80FFFFFFu, 1, 1}};
            if (switching) {
                // Odd draws take tex_b and One, even ones tex_a and InvSrcAlpha. A batch ends on k
                // = 99 and the next starts on 0, so the states differ from the previous draw
                // across batches too.
                d.SetTexture(0, (k & 1) ? r.tex_b.get() : r.tex_a.get());
                d.SetRenderState(gfx::RenderState::DestBlend, (k & 1) ? gfx::Blend::One : gfx::Blend::InvSrcAlpha);
            }
            d.DrawIndexedPrimitive(gfx::Primitive::TriangleList,
                                   gfx::fvf::kXyzRhw | gfx::fvf::kDiffuse | gfx::fvf::Tex(1), v, 4, idx, 6);
        }
        r.Sync();
    }
    state.counters["draws/s"] = benchmark::Counter(double(state.iterations()) * kDrawsPerBatch,
                                                   benchmark::Counter::kIsRate);
    // GL switches actually made per draw: the device skips unchanged ones.
    state.counters["gl_switches/draw"] =
        double(d.Stats().pipeline_changes) / double(std::max<uint64_t>(d.Stats().draws, 1));
}
BENCHMARK(BM_ScreenQuads)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The cost of the state copy alone: save and restore of a render pass's
// states, with no drawing (what every effect render does around its draws).
void BM_StateSaveRestore(benchmark::State& state) {
    Rig& r = TheRig();
    if (!r.ok) return state.SkipWithError("no GL device");
    gfx::Device& d = *r.device;
    for (auto _ : state) {
        // Held by value, so the three changes below leave it alone and RestoreState can undo them;
        // each iteration then starts from the same state.
        const gfx::DeviceState saved = d.State();
        d.SetRenderState(gfx::RenderState::ZWriteEnable, 0u);
        d.SetRenderState(gfx::RenderState::DestBlend, gfx::Blend::One);
        d.SetTextureStageState(0, gfx::StageState::AlphaOp, gfx::TextureOp::Modulate);
        d.RestoreState(saved);
        benchmark::DoNotOptimize(d.GetRenderState(gfx::RenderState::DestBlend));
    }
}
BENCHMARK(BM_StateSaveRestore);

}  // namespace

// A main of its own, because the renderer's name has to be added to the context before the
// benchmarks run. Without a device it reports "none", the benchmarks skip with an error, and the
// exit code is still 0.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Rig& rig = TheRig();
    benchmark::AddCustomContext("renderer", rig.ok ? rig.device->Description() : "none");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
