// world_format.h -- the world file's chunks and records, defined once.
//
// A world file is a run of chunks: signed 32-bit type, signed 32-bit size
// (every byte up to the next chunk), the payload and for most types an end
// marker of type + 1. All numbers are little-endian; names are fixed fields,
// NUL-terminated. Each record below lists its fields once, in file order,
// through Fields(); the reader and the writer both walk that list, so the
// two cannot drift apart.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class EnvFileStream;

namespace wld {

enum ChunkType : int32_t {
    kOldHeaderChunk = 0,
    kSkippedChunk = 2,
    kStoredTextureChunk = 4,
    kSettingsChunk = 6,
    kDividerChunk = 8,
    kEndChunk = 12,
    kElementGridChunk = 13,
    kTreesChunk = 19,
    kBuildingsChunk = 21,
    kLightsChunk = 23,
    kLandChunk = 25,
    kHeaderChunk = 27,
    kStaticObjectsChunk = 29,
};

inline constexpr int32_t kNewerLandHeader = -42;  // first word of the newer land chunk
inline constexpr int kNewerLandSkip = 524;         // bytes between it and the real patch count
inline constexpr float kPatchSize = 180.0f;        // world units a side
inline constexpr int kPatchCells = 18;             // height cells a side
inline constexpr float kCellSize = 10.0f;          // height cell, world units
inline constexpr int kMaxPatchVertices = 361;
inline constexpr int kMaxPatchIndices = 1944;
inline constexpr int kLevels = 3;
inline constexpr int kMaxBuildings = 50;
inline constexpr int kLightRecords = 64;
inline constexpr int kHeaderSkip = 2048;

// Field walkers. A record's Fields(v) calls v(field) for each field and
// v.Skip(n) for bytes that are not kept (zero when written).
struct Sizer {
    int n = 0;
    template <class T>
    constexpr void operator()(T&) { n += int(sizeof(T)); }
    constexpr void Skip(int bytes) { n += bytes; }
};

template <class R>
constexpr int RecordSize() {
    R r{};
    Sizer s;
    r.Fields(s);
    return s.n;
}

// Reads fields from a stream; any short read leaves ok false.
struct FieldReader {
    explicit FieldReader(EnvFileStream* s) : stream(s) {}
    template <class T>
    void operator()(T& field) { Bytes(&field, sizeof(T)); }
    void Skip(int bytes);
    void Bytes(void* out, int64_t n);

    EnvFileStream* stream;
    bool ok = true;
};

// Appends fields to a byte buffer.
struct FieldWriter {
    explicit FieldWriter(std::vector<uint8_t>* b) : out(b) {}
    template <class T>
    void operator()(const T& field) { Bytes(&field, sizeof(T)); }
    void Skip(int bytes) { out->insert(out->end(), size_t(bytes), uint8_t(0)); }
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out->insert(out->end(), b, b + n);
    }

    std::vector<uint8_t>* out;
};

template <class R>
bool ReadRecord(EnvFileStream* s, R* r) {
    FieldReader v(s);
    r->Fields(v);
    return v.ok;
}

template <class R>
void WriteRecord(std::vector<uint8_t>* out, R r) {
    FieldWriter v(out);
    r.Fields(v);
}

// A fixed name field as text: up to the first NUL, and never past the field.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
    size_t n = 0;
    while (n < N - 1 && field[n]) ++n;
    return std::string(field, n);
}
template <size_t N>
void SetFieldText(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::strncpy(field, text.c_str(), N - 1);
}

// Chunk 27.
struct HeaderRecord {
    int32_t version = 2;
    int32_t marker = kHeaderChunk + 1;
    template <class V>
    constexpr void Fields(V& v) { v(version), v(marker), v.Skip(kHeaderSkip); }
};

// Chunk 6: the environment settings.
struct SettingsRecord {
    float ambient[3] = {};
    float sun[3] = {};
    float sun_direction_x = 0;
    float unused = -1.0f;
    float sun_direction_z = 0;
    int32_t fog[3] = {};
    float fog_start = 0;
    char sky[80] = {};
    char background[80] = {};
    char horizon[80] = {};
    float reserved_b = -1.0f;
    float reserved_a = -1.0f;
    float fog_end = 0;
    template <class V>
    constexpr void Fields(V& v) {
        v(ambient), v(sun), v(sun_direction_x), v(unused), v(sun_direction_z), v(fog), v(fog_start);
        v(sky), v(background), v(horizon), v(reserved_b), v(reserved_a), v.Skip(16), v(fog_end), v.Skip(4);
        v.Skip(2040);
    }
};

// Chunk 23: the light table's head, then kLightRecords of LightRecord.
struct LightsHeaderRecord {
    int32_t count = 0;
    float ambient[4] = {};
    template <class V>
    constexpr void Fields(V& v) { v(count), v(ambient); }
};

struct LightRecord {
    uint8_t in_world = 0;
    uint8_t enabled = 0;
    char name[20] = {};
    int32_t kind = 0;  // 1 point, 2 spot, else directional
    int32_t priority = 0;
    float range = 0;
    float diffuse[4] = {};
    float specular[4] = {};
    float ambient[4] = {};
    float attenuation[3] = {};
    float falloff = 1.0f;
    float position[3] = {};
    float direction[3] = {0, -1, 0};
    float inner_cone = 0.2617994f;
    float outer_cone = 0.4363323f;
    uint8_t reserved[48] = {};
    int32_t reserved_int = 0;
    template <class V>
    constexpr void Fields(V& v) {
        v(in_world), v(enabled), v(name), v(kind), v(priority), v(range), v(diffuse), v(specular), v(ambient);
        v(attenuation), v(falloff), v(position), v(direction), v(inner_cone), v(outer_cone), v(reserved);
        v(reserved_int);
    }
};

// Chunk 13: the element grid's head, then width x height cells of 4 bytes.
struct ElementGridRecord {
    int32_t width = 0;
    int32_t height = 0;
    int32_t placement[3] = {};
    template <class V>
    constexpr void Fields(V& v) { v(width), v(height), v(placement); }
};

// Chunk 25, in order: the patch counts (the newer form starts with
// kNewerLandHeader and kNewerLandSkip bytes), the height field's size and
// heights, the patches, the land texture block.
struct HeightFieldRecord {
    int32_t width = 0;
    int32_t depth = 0;
    template <class V>
    constexpr void Fields(V& v) { v(width), v(depth); }
};

// A patch: this head, then per level its vertices and 16-bit indices, then
// PatchTailRecord.
struct PatchHeadRecord {
    int32_t column = 0;
    int32_t row = 0;
    float box[6] = {};  // smallest then largest corner; not used
    int32_t vertex_count[kLevels] = {};
    int32_t index_count[kLevels] = {};
    template <class V>
    constexpr void Fields(V& v) { v(column), v(row), v(box), v(vertex_count), v(index_count); }
};

struct StoredVertex {
    float position[3];
    float normal[3];
};
static_assert(sizeof(StoredVertex) == 24);

struct PatchTailRecord {
    float origin[3] = {};
    int32_t texture = -1;
    template <class V>
    constexpr void Fields(V& v) { v(origin), v(texture); }
};

// The land texture block: a count, this record per entry (offsets relative
// to the block's first byte), then the stored textures.
struct LandTextureRecord {
    int32_t index = 0;
    int32_t offset[kLevels] = {};
    template <class V>
    constexpr void Fields(V& v) { v(index), v(offset); }
};

// A stored 16-bit texture: this head, then width x height 5-6-5 pixels.
struct StoredTextureRecord {
    int32_t width = 0;
    int32_t height = 0;
    template <class V>
    constexpr void Fields(V& v) { v(width), v(height); }
};

// Chunk 8: one divider, then a signed 32-bit point count and the points.
struct DividerRecord {
    int32_t id = 0;
    float width = 0;
    float height = 0;
    char texture[256] = {};
    template <class V>
    constexpr void Fields(V& v) { v(id), v(width), v(height), v(texture); }
};

struct DividerPointRecord {
    float up[3] = {};
    float left[3] = {};
    float right[3] = {};
    float forward[3] = {};
    float position[3] = {};
    template <class V>
    constexpr void Fields(V& v) { v(up), v(left), v(right), v(forward), v(position); }
};

// Chunk 19: a signed 32-bit count, then these.
struct TreeRecord {
    float x = 0;
    float z = 0;
    int32_t kind = 0;
    int32_t reserved = 0;
    template <class V>
    constexpr void Fields(V& v) { v(x), v(z), v(kind), v(reserved); }
};

// Chunks 21 and 29: a signed 32-bit count, then these. The name's first 7
// characters are a folder prefix that the reader replaces.
struct PlacedObjectRecord {
    char name[80] = {};
    float heading = 0;
    uint8_t reserved_a[4] = {};
    int32_t reserved_b = 0;
    uint8_t reserved_c[12] = {};
    uint8_t reserved_d = 0;
    float position[3] = {};
    template <class V>
    constexpr void Fields(V& v) {
        v(name), v(heading), v(reserved_a), v(reserved_b), v(reserved_c), v(reserved_d), v(position);
    }
};

static_assert(RecordSize<HeaderRecord>() == 2056);
static_assert(RecordSize<SettingsRecord>() == 2364);
static_assert(RecordSize<LightsHeaderRecord>() == 20);
static_assert(RecordSize<LightRecord>() == 182);
static_assert(RecordSize<ElementGridRecord>() == 20);
static_assert(RecordSize<PatchHeadRecord>() == 56);
static_assert(RecordSize<PatchTailRecord>() == 16);
static_assert(RecordSize<LandTextureRecord>() == 16);
static_assert(RecordSize<DividerRecord>() == 268);
static_assert(RecordSize<DividerPointRecord>() == 60);
static_assert(RecordSize<TreeRecord>() == 16);
static_assert(RecordSize<PlacedObjectRecord>() == 117);

// Builds a world file in memory, chunk by chunk.
class WorldWriter {
public:
    // Writes the type and a size that EndChunk fills in.
    void BeginChunk(int32_t type);
    // Appends the end marker (type + 1) unless told not to, and sets the size.
    void EndChunk(bool marker = true);
    // The end chunk: its header alone, size 0.
    void End();

    template <class R>
    void Put(const R& r) { WriteRecord(&bytes_, r); }
    void PutInt(int32_t v) { PutBytes(&v, 4); }
    void PutFloat(float v) { PutBytes(&v, 4); }
    void PutBytes(const void* p, size_t n) {
        FieldWriter w(&bytes_);
        w.Bytes(p, n);
    }
    // Overwrites a signed 32-bit value written earlier.
    void PatchInt(size_t at, int32_t v) { std::memcpy(bytes_.data() + at, &v, 4); }

    size_t Position() const { return bytes_.size(); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
    size_t chunk_start_ = 0;
    int32_t chunk_type_ = 0;
};

}  // namespace wld
