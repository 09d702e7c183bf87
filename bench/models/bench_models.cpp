// Models and clips: reading a soldier's model and a clip, and the tick of
// 280 soldiers' animation (advancing, blending, matrix updates; no drawing).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "models/anim_file.h"
#include "models/clump_stream.h"
#include "models/plugins.h"
#include "platform/kit/anim.h"
#include "platform/kit/clump.h"
#include "platform/kit/engine.h"
#include "platform/kit/image.h"
#include "platform/kit/texture.h"
#include "platform/msgbox.h"
#include "platform/paths.h"

namespace {

// The generated data folder, a headless kit and its textures, once.
bool Ready() {
    // The static runs the setup on the first call only and keeps its result, a failure included,
    // so every benchmark can start with this check and a failed setup is not tried again.
    static const bool ok = [] {
        platform::SetDebugHook([](const char*) {});
        const char* env = std::getenv("HEDGEROW_DATA_DIR");
        // A variable that is set but empty counts as unset and falls back to the built-in folder.
        platform::SetDataFolder(env && *env ? env : HG_DATA_DIR);
        kit::RegisterImageFormat("bmp", kit::ReadBmp);
        kit::Texture::SetImagePath("textures\\Models\\");
        // The plugins are attached only once the engine has started; either step failing makes
        // each benchmark skip.
        return kit::EngineInit() && models::AttachModelPlugins();
    }();
    return ok;
}

// A file that cannot be read gives an empty block rather than an error, so callers check the bytes
// or the object parsed from them.
models::MemoryBlock Image(const char* path) {
    models::MemoryBlock b;
    std::string bytes;
    if (platform::ReadWholeFile(path, &bytes, platform::PathScope::Data)) b.bytes.assign(bytes.begin(), bytes.end());
    return b;
}

// Parses from a copy of the block, so the same image can be read again and again. The result is
// null when the stream holds no chunk 0x1B; otherwise the caller must Destroy it. The stream is
// closed on both paths.
kit::Animation* ReadClip(const models::MemoryBlock& image) {
    models::MemoryBlock view{image.bytes};
    models::Stream* s = models::stream_open(models::StreamKind::Memory, models::StreamAccess::Read, &view);
    uint32_t length = 0;
    kit::Animation* a = models::stream_find_chunk(s, 0x1B, &length, nullptr) ? models::anim_stream_read(s, length) : nullptr;
    models::stream_close(s);
    return a;
}

void BM_ReadSoldierModel(benchmark::State& state) {
    if (!Ready()) return state.SkipWithError("no kit");
    const models::MemoryBlock image = Image("models\\unit_dff\\1001.dff");
    models::MemoryBlock first{image.bytes};
    kit::Clump* keep = models::read_dff_from_memory(&first, true);  // its textures stay loaded
    if (!keep) return state.SkipWithError("no soldier model (make data)");
    for (auto _ : state) {
        // The copy of the bytes is inside the timed loop, so the figure covers copying, parsing
        // and destroying, but not the disk read.
        models::MemoryBlock block{image.bytes};
        kit::Clump* c = models::read_dff_from_memory(&block, true);
        benchmark::DoNotOptimize(c);
        c->Destroy();
    }
    keep->Destroy();
    // Counts the file's size once per iteration, which turns the time into bytes of model file per
    // second.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.bytes.size()));
}
BENCHMARK(BM_ReadSoldierModel)->Unit(benchmark::kMillisecond);

void BM_ReadClip(benchmark::State& state) {
    if (!Ready()) return state.SkipWithError("no kit");
    const models::MemoryBlock image = Image("models\\rifle\\041.anm");
    if (image.bytes.empty()) return state.SkipWithError("no clip (make data)");
    for (auto _ : state) {
        kit::Animation* a = ReadClip(image);
        benchmark::DoNotOptimize(a);
        a->Destroy();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.bytes.size()));
}
BENCHMARK(BM_ReadClip)->Unit(benchmark::kMillisecond);

// One soldier's animation as the unit tick runs it: the slot's hierarchy on
// the model's frames, two blend hierarchies, and a clip change now and then
// that blends for 0.56 s.
struct Soldier {
    kit::Clump* clump = nullptr;
    // Found on the clump's frame, not created here, so it gets no Destroy of its own at the end.
    kit::AnimHierarchy* slot = nullptr;
    // Takes the mix of source and slot while a change is running, and drives the same frame as
    // slot.
    kit::AnimHierarchy* blend = nullptr;
    // Holds the clip being left, only as an input to the blend; its own matrices are never
    // updated.
    kit::AnimHierarchy* source = nullptr;
    // Points into the shared list of clips and is not owned.
    const kit::Animation* previous = nullptr;
    // Seconds of blending still to run; above zero it selects the blending branch of the tick.
    float blend_left = 0.0f;
};

void BM_Tick280Soldiers(benchmark::State& state) {
    if (!Ready()) return state.SkipWithError("no kit");
    const char* clip_files[] = {"models\\rifle\\041.anm", "models\\rifle\\019.anm", "models\\rifle\\015.anm",
                                "models\\rifle\\001.anm", "models\\rifle\\044.anm", "models\\rifle\\103.anm",
                                "models\\rifle\\022.anm", "models\\rifle\\025.anm", "models\\rifle\\047.anm",
                                "models\\rifle\\128.anm"};
    std::vector<kit::Animation*> clips;
    for (const char* f : clip_files)
        if (kit::Animation* a = ReadClip(Image(f))) clips.push_back(a);
    const models::MemoryBlock image = Image("models\\unit_dff\\1001.dff");
    // Clips that failed to load were left out of the list, so the count shows whether all ten are
    // there. It also keeps the modulo by clips.size() from dividing by zero.
    if (clips.size() != 10 || image.bytes.empty()) return state.SkipWithError("no data (make data)");
    std::vector<Soldier> men(280);
    for (size_t i = 0; i < men.size(); ++i) {
        Soldier& s = men[i];
        models::MemoryBlock block{image.bytes};
        s.clump = models::read_dff_from_memory(&block, true);
        s.slot = kit::FindAnimHierarchy(s.clump->GetFrame());
        // Must come before blend is created, since blend is given the slot's flags as they stand
        // then.
        s.slot->SetFlags(s.slot->Flags() | kit::AnimHierarchy::kUpdateModelling | kit::AnimHierarchy::kUpdateLtms);
        s.blend = kit::AnimHierarchy::CreateFromHierarchy(*s.slot, s.slot->Flags(), 36);
        s.blend->SetFrame(s.slot->GetFrame());
        s.source = kit::AnimHierarchy::CreateFromHierarchy(*s.slot, 0, 36);
        s.slot->SetCurrentAnim(clips[i % clips.size()]);
        // Staggers the men by 0.01 s each. Those sharing a clip are ten apart, so they stand 0.1 s
        // apart in it.
        s.slot->AddTime(0.01f * float(i));
    }
    const float dt = 0.067f;
    uint64_t tick = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < men.size(); ++i) {
            Soldier& s = men[i];
            // Each man changes clip every 60 ticks (4 s), at his own tick.
            if ((tick + i) % 60 == 0) {
                // Taken before the next line replaces the slot's clip; otherwise the blend would
                // run from the new clip to itself.
                s.previous = s.slot->CurrentAnim();
                // Man 5 first comes here at tick 55 and gets clip (0 + 5) % 10 = 5, the one he
                // started with; at tick 115 he gets (1 + 5) % 10 = 6. Each later change moves him
                // on by one.
                s.slot->SetCurrentAnim(clips[(tick / 60 + i) % clips.size()]);
                s.blend_left = 0.56f;
            }
            if (s.blend_left > 0.0f) {
                s.source->SetCurrentAnim(s.previous);
                // The weight starts at 0 and grows by 0.067 / 0.56, about 0.12, a tick. A change
                // takes nine blended ticks, the last at about 0.96 with 0.024 s left, and then the
                // slot plays alone.
                s.blend->Blend(*s.source, *s.slot, 1.0f - s.blend_left / 0.56f);
                s.blend_left -= dt;
                s.blend->UpdateMatrices();
                s.blend->ScaleNode(13, {0, 0, 0});
            } else {
                s.slot->AddTime(dt);
                s.slot->UpdateMatrices();
                s.slot->ScaleNode(13, {0, 0, 0});
            }
        }
        ++tick;
    }
    // The two hierarchies made from the slot go before the clump it was found on, and the clips go
    // last because the hierarchies were pointed at them.
    for (Soldier& s : men) {
        s.blend->Destroy();
        s.source->Destroy();
        s.clump->Destroy();
    }
    for (kit::Animation* a : clips) a->Destroy();
}
BENCHMARK(BM_Tick280Soldiers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
