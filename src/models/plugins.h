// plugins.h -- the extension chunks that close every frame, geometry,
// material, texture, atomic and clump of a model file, and the plug-ins that
// fill them.
//
// Each plug-in attached to the kit (kit::PluginAttach, in start-up order)
// brings its stream operations for the object kinds it extends; the
// operations of one kind are kept in attach order, which is the order of the
// sub-chunks in every written object: geometry: bin mesh, collision tree,
// skin, user data; atomic: right-to-render, level of detail, atomic name;
// frame: keyframe sequences, hierarchy node, user data; material:
// right-to-render; clump: keyframe sequences. Reading hands each sub-chunk to
// the plug-in of its identifier and skips the ones no plug-in reads; then the
// always-operations of that kind run.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/chunk_io.h"

namespace kit {
class Atomic;
class Clump;
class Frame;
class Geometry;
class Material;
class Texture;
}  // namespace kit

namespace models {

// A plug-in's operations on one kind of object.
template <class T>
struct ExtensionOps {
    uint32_t id = 0;
    bool (*read)(ChunkIn& in, T& object) = nullptr;         // the sub-chunk's payload
    bool (*write)(ChunkOut& out, const T& object) = nullptr;
    int32_t (*size)(const T& object) = nullptr;             // 0 or less: no sub-chunk
    bool (*always)(T& object) = nullptr;                    // after every extension read
    bool (*right_to_render)(T& object, int32_t data) = nullptr;
};

// The operations of one object kind, in attach order.
template <class T>
const std::vector<ExtensionOps<T>>& Extensions();

// The extension chunk of an object: its payload length, writing it (header
// included), reading it (found within `parent`) and skipping it.
template <class T>
uint32_t ExtensionSize(const T& object);
template <class T>
bool WriteExtension(ChunkOut& out, const T& object);
template <class T>
bool ReadExtension(ChunkIn& parent, T& object);
bool SkipExtension(ChunkIn& parent);

// Calls the right-to-render operation of the atomic plug-in the atomic's
// extension named, if any.
bool ApplyRenderPlugin(kit::Atomic& atomic);

// Attaches the kit's plug-ins in the program's start-up order, the atomic
// name last: the one list the program, the runner, tools and tests attach.
// False before kit::EngineInit.
bool AttachModelPlugins();

}  // namespace models

// The program's own atomic plug-in: a name per atomic (sub-chunk 0x1FF).
// Returns 0, the place of its data, or -1 when the kit is not initialised.
int AttachAtomicNamePlugin();
// Stores a copy of the name and returns it; nothing when the plug-in is not
// attached or the name is empty (the old name then stays).
std::optional<std::string> SetAtomicName(kit::Atomic* atomic, const std::string& name);
std::optional<std::string> GetAtomicName(const kit::Atomic* atomic);
