// world_file.h -- reading a world file into the environment.
//
// The reader walks the file chunk by chunk and hands each payload to the
// object that owns it: settings (and through them the sky), land (heights,
// patches, land textures), element grid, lights, dividers and trees here;
// destructible buildings and static objects are kept as placement records
// for the objects that stand on them, and each static object also becomes a
// static world object through the world's model link (model_link.h)
// when they are set. Every size and count is checked against the bytes in
// the file, and a file that ends before its end chunk fails the load.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "world/kit_types.h"
#include "world/world_format.h"

namespace kit {
class Camera;
}
class EnvFileStream;
class EnvironmentSettingsClass;
class LandSystemClass;
class LightSystemClass;
class SkyClass;
class TerrainLogicClass;

// The world version of the last header chunk read: -1 until one is read,
// and not reset between files. Version 1 worlds have their land textures
// loaded at once, any other version on demand.
int WorldVersion();
void SetWorldVersion(int version);

struct BuildingPlacement {
    int index = 0;
    std::string model;      // "models\Buildings\" and the stored name from its eighth character
    float heading = 0.0f;   // radians
    KitV3d position;        // raised 0.36 above the stored position
    float height = 0.0f;    // the raised y + 0.2
};

struct StaticPlacement {
    std::string model;  // "models\wrenns_objects\" and the stored name from its eighth character
    float heading = 0.0f;
    KitV3d position;    // lowered 0.1 below the stored position
};

// What the world put on the ground, kept until the environment is reset.
struct WorldPlacements {
    std::vector<BuildingPlacement> buildings;
    std::vector<StaticPlacement> static_objects;

    void Clear() { *this = WorldPlacements{}; }
};

class WorldFileReader {
public:
    static constexpr const char* kDefaultBuilding = "models\\buildings\\house01.dff";

    struct Targets {
        EnvironmentSettingsClass* settings = nullptr;
        LandSystemClass* land = nullptr;
        TerrainLogicClass* grid = nullptr;
        LightSystemClass* lights = nullptr;
        WorldPlacements* placements = nullptr;
        kit::Camera* camera = nullptr;  // the settings set its fog distance
        SkyClass* sky = nullptr;        // and the sky's textures
        bool scenery = false;           // build the walls and trees the world gives
    };

    WorldFileReader(EnvFileStream* stream, const Targets& targets) : stream_(stream), t_(targets) {}
    // True when the end chunk was reached; false, with a line on the debug
    // output, for anything that does not fit.
    bool Read();
    // Why the last Read failed, in words for the player.
    const std::string& Error() const { return error_; }

private:
    bool Fail(const char* why, int32_t type);
    bool Marker();
    bool ReadOldHeader();
    bool ReadDivider();
    bool ReadBuildings();
    bool ReadStaticObjects();
    bool ReadPlaced(int32_t max_count, std::vector<wld::PlacedObjectRecord>* out);

    EnvFileStream* stream_;
    Targets t_;
    std::string error_;
};
