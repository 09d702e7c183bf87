// Any bytes as an animation file: an animation comes back or nothing does; one
// that comes back plays on a hierarchy of its node count and writes out again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "models/anim_file.h"
#include "models/plugins.h"
#include "models/stream.h"
#include "platform/kit/anim.h"
#include "platform/kit/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Static, so the engine starts and the plugins attach once per process, on the first input; a
    // failed engine start skips the attach.
    static const bool ready = kit::EngineInit() && models::AttachModelPlugins();
    if (!ready) std::abort();
    models::MemoryBlock block{std::vector<uint8_t>(data, data + size)};
    models::Stream* s = models::stream_open(models::StreamKind::Memory, models::StreamAccess::Read, &block);
    uint32_t length = 0;
    kit::Animation* anim = nullptr;
    // Without a matching chunk anim stays null, and the stream is still closed before the early
    // return.
    if (models::stream_find_chunk(s, 0x1B, &length, nullptr)) anim = models::anim_stream_read(s, length);
    models::stream_close(s);
    if (!anim) return 0;
    // Animations with a node count outside this range skip playback but are still written out
    // below.
    if (anim->NumNodes() > 0 && anim->NumNodes() <= kit::AnimHierarchy::kMaxNodes) {
        std::vector<kit::AnimHierarchy::Node> nodes(static_cast<size_t>(anim->NumNodes()));
        kit::AnimHierarchy* h = kit::AnimHierarchy::Create(nodes, 0, 36);
        if (!h || !h->SetCurrentAnim(anim)) std::abort();
        // For a duration of 2.0 this moves 0.74 forward, then 0.01 back; below about 0.027 the
        // step back is the larger.
        h->AddTime(anim->Duration() * 0.37f);
        h->SubTime(0.01f);
        h->UpdateMatrices();
        h->Destroy();
    }
    models::MemoryBlock empty, out;
    models::Stream* w = models::stream_open(models::StreamKind::Memory, models::StreamAccess::Write, &empty);
    if (!models::anim_stream_write(anim, w)) std::abort();
    models::stream_close(w, &out);
    anim->Destroy();
    return 0;
}
