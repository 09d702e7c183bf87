// world_file.cpp -- the world file's reading loop and the payloads that have
// no other owner.
#include "world/world_file.h"

#include <cstdio>
#include <memory>

#include "platform/msgbox.h"
#include "platform/paths.h"
#include "world/dividers.h"
#include "world/env_stream.h"
#include "world/environment_settings.h"
#include "world/land_system.h"
#include "world/lights.h"
#include "world/model_link.h"
#include "world/terrain_logic.h"
#include "world/trees.h"

namespace {

// Walks a world file chunk by chunk and passes each payload to its target object, or steps over it
// by the stored size when that target is not set. Buildings and static objects are read here
// instead: their records are collected first, then turned into placements with new model paths and
// shifted heights. Payload readers go by their own counts, so the loop relies on each one stopping
// exactly at the end marker, which Marker then consumes. The first failure ends the walk, and
// nothing here undoes what earlier chunks set.
int g_world_version = -1;

constexpr int kFolderPrefix = 7;  // the stored names' "models\" part

// The model path of a stored name: the folder and the name from its eighth
// character on. Empty when the name is too short or the path would leave
// the data folder.
std::string ModelPath(const char* folder, const char (&name)[80]) {
    const std::string stored = wld::FieldText(name);
    // The prefix is cut off without being compared: "models\barn.dff" with the folder
    // "models\Buildings\" gives "models\Buildings\barn.dff". This test also keeps substr from
    // throwing on a shorter name.
    if (stored.size() <= size_t(kFolderPrefix)) return {};
    std::string path = folder + stored.substr(kFolderPrefix);
    // The resolved path serves only as a check; the caller gets the unresolved one.
    if (!platform::ResolvePath(path, platform::PathScope::Data).ok) return {};
    return path;
}

}  // namespace

int WorldVersion() { return g_world_version; }
void SetWorldVersion(int version) { g_world_version = version; }

bool WorldFileReader::Fail(const char* why, int32_t type) {
    platform::DebugPrintf("WorldFileReader::Read() - %s (chunk %d).\n", why, type);
    error_ = why;
    return false;
}

// Every handler ends with exactly 4 bytes, whatever they hold.
bool WorldFileReader::Marker() {
    int32_t marker;
    return stream_->Read(&marker, 4);
}

bool WorldFileReader::Read() {
    for (;;) {
        int32_t head[2];
        if (!stream_->Read(head, sizeof head)) return Fail("the file ends before its end chunk", -1);
        const int32_t type = head[0], size = head[1];
        // The only successful way out. It comes before the size check, so the end chunk's size is
        // not looked at.
        if (type == wld::kEndChunk) return true;
        // Checked before any case runs, so the skipping seeks below can move neither backwards nor
        // past the end of the file.
        if (size < 0 || size > stream_->Remaining()) return Fail("the chunk size does not fit the file", type);
        bool ok = true;
        switch (type) {
            case wld::kOldHeaderChunk:
                ok = ReadOldHeader();
                break;
            case wld::kHeaderChunk: {
                wld::HeaderRecord h;
                // The record holds its own marker field and the 2048 skipped bytes (4 + 4 + 2048 =
                // 2056), so calling Marker here would eat into the next chunk.
                if ((ok = wld::ReadRecord(stream_, &h))) {
                    platform::DebugPrintf("Read Header from WLD file. Version %d found.\n", h.version);
                    SetWorldVersion(h.version);
                }
                break;
            }
            case wld::kSkippedChunk:
            case wld::kStoredTextureChunk:
                ok = stream_->Seek(size, SEEK_CUR);
                break;
            case wld::kSettingsChunk:
                if (!t_.settings) ok = stream_->Seek(size, SEEK_CUR);
                else if ((ok = t_.settings->Read(stream_) && Marker())) t_.settings->Apply(t_.camera, t_.sky);
                break;
            case wld::kDividerChunk:
                ok = t_.scenery ? ReadDivider() && Marker() : stream_->Seek(size, SEEK_CUR);
                break;
            case wld::kElementGridChunk:
                ok = t_.grid ? t_.grid->Read(stream_) && Marker() : stream_->Seek(size, SEEK_CUR);
                break;
            case wld::kTreesChunk:
                ok = t_.scenery ? ::ReadTrees(stream_) && Marker() : stream_->Seek(size, SEEK_CUR);
                break;
            case wld::kBuildingsChunk:
                // Parsed even when no placements are wanted, so a bad count still fails the load.
                ok = ReadBuildings() && Marker();
                break;
            case wld::kLightsChunk:
                ok = t_.lights ? t_.lights->Read(stream_) && Marker() : stream_->Seek(size, SEEK_CUR);
                break;
            case wld::kLandChunk:
                ok = t_.land ? t_.land->Read(stream_) && Marker() : stream_->Seek(size, SEEK_CUR);
                break;
            case wld::kStaticObjectsChunk:
                ok = ReadStaticObjects() && Marker();
                break;
            default:
                platform::DebugPrintf("Got Unknown chunk: Type %d, size %d\n", type, size);
                ok = stream_->Seek(size, SEEK_CUR);
                break;
        }
        if (!ok) return Fail("the chunk does not fit the file", type);
    }
}

bool WorldFileReader::ReadOldHeader() {
    int32_t v[2];
    if (!stream_->Read(v, sizeof v)) return false;
    // Two more words follow unless the second is 1, so the payload is 2056 or 2064 bytes. The
    // version is only printed; WorldVersion keeps its value.
    if (v[1] != 1) {
        int32_t more[2];
        if (!stream_->Read(more, sizeof more)) return false;
    }
    platform::DebugPrintf("Read OLD Header from WLD file. Version %d found.\n", v[0]);
    return stream_->Seek(wld::kHeaderSkip, SEEK_CUR);
}

bool WorldFileReader::ReadDivider() {
    // Owned here until it proves built: a failed read or an unbuilt wall deletes it on return,
    // while a built one is released and lives on.
    auto divider = std::make_unique<DividerClass>();
    if (!divider->Read(stream_)) return false;
    // A wall that cannot be built is left out; the rest of the world loads.
    if (divider->Built()) divider.release();
    return true;
}

bool WorldFileReader::ReadPlaced(int32_t max_count, std::vector<wld::PlacedObjectRecord>* out) {
    int32_t n = 0;
    // Tested before the resize, so a bad count cannot ask for a huge buffer. At 117 bytes a
    // record, 50 buildings need 5850 bytes; the product is 64-bit because a large count would
    // overflow 32 bits.
    if (!stream_->Read(&n, 4) || n < 0 || n > max_count ||
        int64_t(n) * wld::RecordSize<wld::PlacedObjectRecord>() > stream_->Remaining())
        return false;
    out->resize(size_t(n));
    for (wld::PlacedObjectRecord& r : *out)
        if (!wld::ReadRecord(stream_, &r)) return false;
    return true;
}

bool WorldFileReader::ReadBuildings() {
    std::vector<wld::PlacedObjectRecord> records;
    if (!ReadPlaced(wld::kMaxBuildings, &records)) return false;
    if (!t_.placements) return true;
    std::vector<BuildingPlacement>& out = t_.placements->buildings;
    // A second buildings chunk replaces the first, whereas static objects add up.
    out.clear();
    for (size_t i = 0; i < records.size(); ++i) {
        const wld::PlacedObjectRecord& r = records[i];
        BuildingPlacement b;
        b.index = int(i);
        b.model = ModelPath("models\\Buildings\\", r.name);
        // A default model rather than a dropped record keeps each index equal to the record's
        // place in the file.
        if (b.model.empty()) b.model = kDefaultBuilding;
        b.heading = r.heading;
        b.position = {r.position[0], r.position[1] + 0.36f, r.position[2]};
        // Built on the raised y: a stored 10 gives a position of 10.36 and a height of 10.56.
        b.height = b.position.y + 0.2f;
        out.push_back(std::move(b));
    }
    return true;
}

bool WorldFileReader::ReadStaticObjects() {
    std::vector<wld::PlacedObjectRecord> records;
    // No table limits them: the bytes present do.
    if (!ReadPlaced(INT32_MAX, &records)) return false;
    if (!t_.placements) return true;
    for (const wld::PlacedObjectRecord& r : records) {
        StaticPlacement s;
        s.model = ModelPath("models\\wrenns_objects\\", r.name);
        if (s.model.empty()) continue;  // a model that cannot load is dropped
        s.heading = r.heading;
        s.position = {r.position[0], r.position[1] - 0.1f, r.position[2]};
        // Must come before the move below, which gives away the model string.
        WorldModels().AddStaticWorldObject(s.model.c_str(), s.position, s.heading);
        t_.placements->static_objects.push_back(std::move(s));
    }
    return true;
}
