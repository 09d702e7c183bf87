// world_fixtures.cpp -- the reader's fixture files.
#include "hgcontent/world_fixtures.h"

#include <cstddef>
#include <cstring>

#include "hgcontent/world_gen.h"
#include "hgcontent/world_plan.h"

namespace worldgen {

namespace {

// Copies bytes because the offset need not be aligned for an int32_t. The four bytes at that
// offset must already exist.
void Put32At(std::vector<uint8_t>* b, size_t at, int32_t v) { std::memcpy(b->data() + at, &v, 4); }

// The bytes with a chunk header (type, size) inserted after the header chunk.
std::vector<uint8_t> WithChunkAfterHeader(std::vector<uint8_t> b, int32_t type, int32_t size) {
    // Skips the header chunk's own eight bytes and its record. Only a chunk header goes in, with
    // no payload behind it, so just a size of 0 tells the truth.
    const size_t at = 8 + wld::RecordSize<wld::HeaderRecord>();
    int32_t head[2] = {type, size};
    b.insert(b.begin() + std::ptrdiff_t(at), reinterpret_cast<uint8_t*>(head), reinterpret_cast<uint8_t*>(head) + 8);
    return b;
}

}  // namespace

std::vector<Fixture> WorldFixtures() {
    Plan plan = SampleFarmland(1, 8);
    Layout at;
    // The offsets in at describe these bytes, so the later cases may use them only on unchanged
    // copies of good.
    const std::vector<uint8_t> good = Encode(plan, &at);
    std::vector<Fixture> out;
    out.push_back({"one_patch", good, true});

    Plan v1 = plan;
    v1.version = 1;
    out.push_back({"version_1", Encode(v1), true});

    wld::WorldWriter bare;
    bare.BeginChunk(wld::kHeaderChunk);
    bare.Put(wld::HeaderRecord{});
    bare.EndChunk(false);
    bare.End();
    out.push_back({"header_and_end", bare.Take(), true});

    out.push_back({"unknown_chunk_size_0", WithChunkAfterHeader(good, 99, 0), true});
    out.push_back({"negative_chunk_size", WithChunkAfterHeader(good, 99, -8), false});
    out.push_back({"huge_chunk_size", WithChunkAfterHeader(good, 99, 0x7FFFFFF0), false});

    // The element grid's cells cut off, and the file with them.
    std::vector<uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(at.grid + 8 + 20 + 100));
    out.push_back({"truncated_payload", cut, false});

    // 51 building records, all there: only the count is wrong.
    Plan crowded = plan;
    wld::PlacedObjectRecord house;
    wld::SetFieldText(house.name, "models\\house01.dff");
    // One more than the limit, with every record really present.
    crowded.buildings.assign(size_t(wld::kMaxBuildings) + 1, house);
    out.push_back({"51_buildings", Encode(crowded), false});

    std::vector<uint8_t> big_patch = good;
    // Only the count in the patch head changes; the vertex data stays as it was.
    Put32At(&big_patch, at.first_patch + offsetof(wld::PatchHeadRecord, vertex_count), wld::kMaxPatchVertices + 1);
    out.push_back({"patch_362_vertices", big_patch, false});

    std::vector<uint8_t> far_texture = good;
    // The offset counts from the start of the texture block, so this value points exactly at the
    // end of the file, one byte beyond the last.
    Put32At(&far_texture, at.texture_block + 4 + offsetof(wld::LandTextureRecord, offset),
          int32_t(good.size() - at.texture_block));
    out.push_back({"texture_offset_past_end", far_texture, false});

    // Cuts just where the end chunk would begin, leaving everything before it whole.
    out.push_back({"no_end_chunk", std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(at.end)), false});
    return out;
}

}  // namespace worldgen
