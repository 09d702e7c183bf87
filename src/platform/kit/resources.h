// resources.h -- the resource arena: memory kept for instanced copies of
// geometries, their vertices interleaved in the device's layout so that a
// model drawn again costs no rebuilding. When the copies outgrow the arena
// (ResourcesSetArenaSize, engine.h; 0 means no limit) those of the
// geometries drawn least recently are dropped and made again when needed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace kit {

class Geometry;

// The instanced vertices of a geometry in layout `fvf`, made with `build`
// when missing or stale (the geometry changed since).
const std::vector<uint8_t>& InstanceVertices(Geometry* g, uint32_t fvf,
                                             const std::function<void(std::vector<uint8_t>*)>& build);
// Drops a geometry's copy (a geometry going away calls it).
void ForgetInstance(Geometry* g);
size_t ResourcesBytesInUse();

}  // namespace kit
