// A generated 640 x 480 video through HG_Util::Video on the GL device:
// decoding, converting, uploading and drawing each frame (goal: at least 10
// times real time, 300 frames a second). Each clip's last frame is read
// back, so the GPU's work is inside the time. Frames per second of the wall
// clock, and per second of processor time (the measure on a busy machine).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/kit/engine.h"
#include "platform/window.h"
#include "util/refptr.h"
#include "util/video.h"
#include "util/video_folder.h"

namespace {

void BM_DecodeConvertUpload640x480(benchmark::State& state) {
    std::string error;
    platform::Window window;
    if (!platform::InitVideo(&error) || !window.Create("video bench", 1024, 768, &error) || !kit::EngineInit() ||
        !kit::EngineOpen(&window)) {
        state.SkipWithError("no display");
        return;
    }
    if (!kit::EngineSetVideoMode(kit::EngineWindowedVideoMode()) || !kit::EngineStart(&error)) {
        state.SkipWithError("no device");
        return;
    }
    const char* env = std::getenv("HEDGEROW_DATA_DIR");
    SetVideoFolder(std::string(env && *env ? env : HG_DATA_DIR) + "/Videos/");
    gfx::Device* dev = kit::EngineDevice();
    int64_t frames = 0;
    const std::clock_t cpu0 = std::clock();
    for (auto _ : state) {
        RefPtr<HG_Util::Video> video = HG_Util::Video::Open("HGRIntro.avi");
        if (!video) {
            state.SkipWithError("no video: run make data");
            break;
        }
        // One frame per step, as fast as it goes.
        while (video->Advance(0.034f) && video->Update()) ++frames;
        std::vector<uint32_t> px;
        dev->ReadPixels(false, 512, 384, 1, 1, &px);
    }
    // The process's processor time: this thread and the GL driver's.
    const double cpu = double(std::clock() - cpu0) / CLOCKS_PER_SEC;
    state.counters["frames_per_second"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["frames_per_cpu_second"] = cpu > 0 ? double(frames) / cpu : 0.0;
    kit::EngineStop();
    kit::EngineClose();
    kit::EngineTerm();
    window.Destroy();
    platform::QuitVideo();
}
BENCHMARK(BM_DecodeConvertUpload640x480)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
