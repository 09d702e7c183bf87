// Any bytes as a model file: a clump comes back or nothing does, and a clump
// that comes back writes out and reads in again.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "models/clump_stream.h"
#include "models/plugins.h"
#include "platform/kit/clump.h"
#include "platform/kit/engine.h"
#include "platform/msgbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        platform::SetDebugHook([](const char*) {});
        return kit::EngineInit() && models::AttachModelPlugins();
    }();
    if (!ready) std::abort();
    models::MemoryBlock block{std::vector<uint8_t>(data, data + size)};
    kit::Clump* clump = models::read_dff_from_memory(&block, false);
    if (!clump) return 0;
    models::MemoryBlock out;
    if (!models::write_dff_to_memory(clump, &out)) std::abort();
    clump->Destroy();
    kit::Clump* again = models::read_dff_from_memory(&out, false);
    if (!again) std::abort();
    again->Destroy();
    return 0;
}
