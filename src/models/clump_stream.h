// clump_stream.h -- model files (".dff"): a clump chunk with its frame list,
// geometry list, atomics and extensions, read into kit objects and written
// back.
//
// Reading puts each atomic at the front of the clump's list and each frame
// at the front of its parent's children, so a read followed by a write
// reverses the order of the atomics and of every frame's children; two
// round trips give the same bytes. Everything else a read builds, a write
// gives back unchanged: the generator writes nothing a read would not keep.
//
// Bad input is refused with an error record (LastStreamError) and nothing
// half built: counts that do not fit the chunk, parent, geometry, frame,
// material and vertex indices outside their lists, names over 31
// characters, structs longer than their layout, versions outside the range.
// Pre-instanced (native) geometry reads as a geometry without vertices or
// triangles (its data is another platform's), morph targets and meshes kept.
#pragma once
#include <cstdint>
#include <string>

#include "models/stream.h"

namespace kit {
class Clump;
class Frame;
}  // namespace kit

namespace models {

// The clump of the chunk whose header was just read (its payload length).
kit::Clump* clump_stream_read(Stream* stream, uint32_t length);
// Writes the whole clump chunk, header included; false when an atomic has
// no geometry or a write fails.
bool clump_stream_write(const kit::Clump* clump, Stream* stream);
// The clump chunk's payload length.
uint32_t clump_stream_size(const kit::Clump* clump);

// The first clump of a file (names resolved in `scope`); nullptr when the
// file does not open or holds no readable clump. *out_size gets the
// clump's payload length.
kit::Clump* read_dff_file(const char* path, uint32_t* out_size = nullptr,
                          platform::PathScope scope = platform::PathScope::Data);
// The first clump of a model image in memory; the block is emptied unless
// `keep` is set.
kit::Clump* read_dff_from_memory(MemoryBlock* block, bool keep);
// A whole model file, or nothing on failure (the file may be left partly written).
bool write_dff_file(const kit::Clump* clump, const char* path,
                    platform::PathScope scope = platform::PathScope::Program);
// The model file's bytes.
bool write_dff_to_memory(const kit::Clump* clump, MemoryBlock* out);

// Sets the matrix type flags of a frame and every frame below it as a read
// leaves them (orthonormal or general), so that what is written is what a
// read gives back.
void ClassifyFrameMatrices(kit::Frame* root);

// Puts back the orders a read reverses (the atomics and each frame's
// children), so that what is written next lists them as the file read did.
void ReverseReadOrders(kit::Clump* clump);

// The developer's export of a model, with its messages ("No atomic to
// export!", "Wrote model!", "Couldn't open stream!") in warning boxes.
bool ExportModel(const kit::Clump* clump, const char* path);

}  // namespace models
