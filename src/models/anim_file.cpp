// anim_file.cpp -- hierarchical animation chunks and keyframe types.
#include "models/anim_file.h"

#include <algorithm>
#include <vector>

#include "models/chunk_io.h"
#include "platform/kit/anim.h"
#include "platform/kit/engine.h"

namespace models {

namespace {

// The keyframe types registered; the standard one joins when the animation
// hierarchy plug-in is attached.
std::vector<KeyframeType>& Types() {
    // Whether the plug-in is attached is asked at each call, not once at start-up, so the standard
    // type appears in the first lookup after the attachment, whatever was registered before it.
    static std::vector<KeyframeType> types;
    const auto& plugins = kit::AttachedPlugins();
    const bool hierarchy = std::find(plugins.begin(), plugins.end(), kit::Plugin::HierarchicalAnim) != plugins.end();
    const bool has_standard = std::any_of(types.begin(), types.end(),
                                          [](const KeyframeType& t) { return t.id == kit::Keyframe::kTypeId; });
    // The has_standard test keeps repeated calls from adding the standard type again, and the size
    // test holds the list to kMaxKeyframeTypes.
    if (hierarchy && !has_standard && types.size() < size_t(kMaxKeyframeTypes))
        types.push_back({kit::Keyframe::kTypeId, kit::Keyframe::kSize});
    return types;
}

}  // namespace

bool RegisterKeyframeType(const KeyframeType& type) {
    std::vector<KeyframeType>& types = Types();
    if (types.size() >= size_t(kMaxKeyframeTypes) || FindKeyframeType(type.id)) return false;
    types.push_back(type);
    return true;
}

const KeyframeType* FindKeyframeType(int32_t id) {
    // The pointer returned points into the list itself. Registering another type can move the
    // list's storage, so use the result before that and do not keep it.
    for (const KeyframeType& t : Types())
        if (t.id == id) return &t;
    return nullptr;
}

kit::Animation* anim_stream_read(Stream* stream, uint32_t length) {
    ChunkIn in(stream, length);
    int32_t version = 0, type = 0, count = 0, flags = 0;
    float duration = 0.0f;
    if (!in.I32(&version) || !in.I32(&type)) return nullptr;
    if (version != kAnimationVersion) {
        StreamFail(StreamError::BadVersion, "animation version " + std::to_string(version));
        return nullptr;
    }
    const KeyframeType* kt = FindKeyframeType(type);
    // A type that is registered but is not the standard one is refused as well, because the loop
    // below reads only the layout of kit::Keyframe.
    if (!kt || kt->id != kit::Keyframe::kTypeId) {
        StreamFail(StreamError::BadData, "animation hierarchy: keyframe type " + std::to_string(type) + " not registered");
        return nullptr;
    }
    if (!in.I32(&count) || !in.I32(&flags) || !in.F32(&duration)) return nullptr;
    // The count is checked against the bytes left before the vector is sized by it: 10 keyframes
    // need 360 bytes.
    if (count < 0 || !in.Fits(uint64_t(count), uint64_t(kit::Keyframe::kSize), "keyframes")) return nullptr;
    std::vector<kit::Keyframe> keys(static_cast<size_t>(count));
    for (kit::Keyframe& k : keys) {
        int32_t link = 0;
        if (!in.F32(&k.time) || !in.F32(&k.rotation.x) || !in.F32(&k.rotation.y) || !in.F32(&k.rotation.z) ||
            !in.F32(&k.rotation.w) || !in.F32(&k.translation.x) || !in.F32(&k.translation.y) ||
            !in.F32(&k.translation.z) || !in.I32(&link))
            return nullptr;
        // Links are byte offsets in the file and indexes in memory. With 36-byte keyframes 72
        // becomes 2, and -36 becomes -1, which stands for no previous keyframe.
        if (link % kit::Keyframe::kSize != 0) {
            StreamFail(StreamError::BadData, "a keyframe link is not a keyframe's offset");
            return nullptr;
        }
        k.previous = link / kit::Keyframe::kSize;
    }
    // Bytes after the last keyframe are passed over, so the stream stands at the end of the chunk
    // before the animation is made.
    if (!in.SkipRest()) return nullptr;
    std::string error;
    kit::Animation* anim = kit::Animation::Create(std::move(keys), duration, flags, &error);
    if (!anim) StreamFail(StreamError::BadData, "animation: " + error);
    return anim;
}

kit::Animation* anim_file_read(const char* path, platform::PathScope scope) {
    Stream* s = stream_open(StreamKind::FileName, StreamAccess::Read, const_cast<char*>(path), scope);
    if (!s) return nullptr;
    uint32_t length = 0;
    kit::Animation* a = stream_find_chunk(s, chunk::kAnimation, &length, nullptr) ? anim_stream_read(s, length) : nullptr;
    stream_close(s);
    return a;
}

uint32_t anim_stream_size(const kit::Animation* anim) {
    // The 20 bytes are the five words before the keyframes: version, type, count, flags and
    // duration. Three keyframes give 20 + 108 = 128; the chunk's own header is not counted.
    return 20 + uint32_t(kit::Keyframe::kSize) * uint32_t(anim->Keys().size());
}

bool anim_stream_write(const kit::Animation* anim, Stream* stream) {
    if (!anim) return false;
    ChunkOut out(stream);
    out.Header(chunk::kAnimation, anim_stream_size(anim));
    out.I32(kAnimationVersion);
    out.I32(anim->TypeId());
    out.I32(int32_t(anim->Keys().size()));
    out.I32(anim->Flags());
    out.F32(anim->Duration());
    for (const kit::Keyframe& k : anim->Keys()) {
        // The order of these eight floats and the link after them must match the reads in
        // anim_stream_read.
        for (float v : {k.time, k.rotation.x, k.rotation.y, k.rotation.z, k.rotation.w, k.translation.x,
                        k.translation.y, k.translation.z})
            out.F32(v);
        out.I32(k.previous * kit::Keyframe::kSize);
    }
    return out.ok();
}

bool anim_file_write(const kit::Animation* anim, const char* path, platform::PathScope scope) {
    Stream* s = stream_open(StreamKind::FileName, StreamAccess::Write, const_cast<char*>(path), scope);
    if (!s) return false;
    const bool ok = anim_stream_write(anim, s);
    // The close stands first in the condition so that it runs even when the write failed; a failed
    // close also makes the result false.
    return stream_close(s) && ok;
}

}  // namespace models
