// model_chunks.h -- the model chunks one by one, shared by the clump stream
// and the plug-ins that nest geometries (levels of detail).
#pragma once
#include <cstdint>

#include "models/chunk_io.h"

namespace kit {
class Geometry;
struct Matrix;
}  // namespace kit

namespace models {

// A geometry chunk's payload (the header not included), its writing with
// the header, and its reading from the payload; the geometry returned holds
// one reference for the caller.
uint32_t GeometryChunkSize(const kit::Geometry& g);
bool WriteGeometryChunk(ChunkOut& out, const kit::Geometry& g);
kit::Geometry* ReadGeometryChunk(ChunkIn& in);

// Sets a frame matrix's type flags as a reader leaves them: orthonormal
// axes keep the orthonormal flags, anything else is a general matrix.
void ClassifyFrameMatrix(kit::Matrix* m);

// Values of fixed layouts.
bool ReadMatrix(ChunkIn& in, kit::Matrix* m);  // 16 words as held in memory
void WriteMatrix(ChunkOut& out, const kit::Matrix& m);

}  // namespace models
