// anim_file.h -- animation files (".anm"): one hierarchical animation chunk
// (0x1B) of a header and keyframes, read into a kit::Animation and written
// back byte for byte.
//
// The keyframes keep the order kit::Animation fixes (the nodes' first
// keyframes first, in node order, each linking to no keyframe, written as
// the byte offset -36); a file in any other order is refused, as is a link
// that is not a multiple of 36 or does not point back at an earlier
// keyframe of the same node.
#pragma once
#include <cstdint>

#include "models/stream.h"

namespace kit {
class Animation;
}

namespace models {

inline constexpr int32_t kAnimationVersion = 0x100;
inline constexpr int kMaxKeyframeTypes = 16;

// A keyframe type: how its keyframes are read and written. The standard
// type (kit::Keyframe, id 1, 36 bytes) registers itself when the animation
// hierarchy plug-in is attached.
struct KeyframeType {
    int32_t id = 0;
    int32_t keyframe_size = 0;
};
// False for a 17th type or an id already registered.
bool RegisterKeyframeType(const KeyframeType& type);
const KeyframeType* FindKeyframeType(int32_t id);

// The animation of the chunk whose header was just read (its payload
// length); nullptr on a bad version, an unknown keyframe type, a short read
// or keyframes out of order.
kit::Animation* anim_stream_read(Stream* stream, uint32_t length);
// The first animation chunk of a file; nullptr when the file does not
// open, has none, or it does not read.
kit::Animation* anim_file_read(const char* path, platform::PathScope scope = platform::PathScope::Data);
// The whole chunk, header included.
bool anim_stream_write(const kit::Animation* anim, Stream* stream);
bool anim_file_write(const kit::Animation* anim, const char* path,
                     platform::PathScope scope = platform::PathScope::Program);
// The chunk's payload length: 20 + 36 a keyframe.
uint32_t anim_stream_size(const kit::Animation* anim);

}  // namespace models
