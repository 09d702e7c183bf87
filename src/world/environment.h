// environment.h -- the environment library's outer surface.
//
// Start-up creates the battlefield's scenery objects once; a load reads one
// world file into them; a reset empties them between battles; shutdown
// deletes them; the handle query hands their pointers to the game; and the
// battle camera's position is set each tick for the objects that face or
// cull by it. The library keeps its objects in one process-wide table.
//
// The effect controllers live from start-up to shutdown; a reset clears
// their pools but lets running bursts finish.
#pragma once
#include <cstdint>
#include <string>

#include "world/kit_types.h"

namespace gfx {
class Device;
}
namespace kit {
class Camera;
class World;
}  // namespace kit

class EnvironmentSettingsClass;
class LandSystemClass;
class SkyClass;
class TextureManager;
class LineClass;
class TerrainLogicClass;
class ProjectileController;
class MuzzleFlashController;
class SmokeController;
class DirtKickupController;
class LightSystemClass;
class GrenadeExplosionController;
class TracerControllerClass;
class SoundSystemClass;
struct WorldPlacements;

struct EnvironmentStartParams {
    uint8_t create_sky = 1;
    // 0: the effects read no textures (a headless run; they still advance).
    uint8_t effect_textures = 1;
    kit::Camera* camera = nullptr;
    kit::World* world = nullptr;
};

struct EnvironmentHandles {
    EnvironmentSettingsClass* settings = nullptr;
    LandSystemClass* land = nullptr;
    SkyClass* sky = nullptr;
    TextureManager* textures = nullptr;
    LineClass* lines = nullptr;
    TerrainLogicClass* terrain_logic = nullptr;
    ProjectileController* projectiles = nullptr;
    MuzzleFlashController* muzzle_flashes = nullptr;
    SmokeController* smoke = nullptr;
    DirtKickupController* dirt = nullptr;
    LightSystemClass* lights = nullptr;
    GrenadeExplosionController* grenade_explosions = nullptr;
    TracerControllerClass* tracers = nullptr;
    SoundSystemClass* sound = nullptr;
};

// The exact name whose world hides the world skirt (any other shows it).
inline constexpr const char* kSkirtlessWorld = "models\\world\\Pont du Hoc.wld";

// Needs the kit started with its camera and world; false (nothing created)
// when the kit refuses the camera update or has no device.
bool InitEnvironmentSystem(const EnvironmentStartParams* params);
EnvironmentHandles* GetEnvironmentHandles(EnvironmentHandles* out);
// Reads one world file (a game path inside the data folder). A file that
// does not open changes nothing. A file that opens but cannot be read whole
// is a failure that leaves no half world: the per-battle contents are
// emptied as a reset does, and the settings, the element grid and the world
// version are put back as they were before the load. On failure, the error
// (when given) says why in words for the player.
bool LoadEnvironment(const char* path, std::string* error = nullptr);
// Empties the per-battle contents: trees, the effects but the bursts, static
// world objects, dividers, placements, terrain, lights. The sky, the settings
// and the element grid
// stay until a world overwrites them.
bool ResetEnvironment();
bool ShutdownEnvironmentSystem();
void SetEnvironmentCameraPosition(float x, float y, float z);

// The library's process-wide objects, for its own parts and the game.
KitV3d EnvironmentCameraPosition();
gfx::Device* EnvironmentDevice();
kit::Camera* EnvironmentCamera();
kit::World* EnvironmentWorld();
EnvironmentSettingsClass* EnvironmentSettings();
LandSystemClass* EnvironmentLand();
TerrainLogicClass* EnvironmentTerrainLogic();
LightSystemClass* EnvironmentLights();
// Null when start-up was asked for no sky.
SkyClass* EnvironmentSky();
LineClass* EnvironmentLineClass();
TextureManager* EnvironmentTextures();
ProjectileController* EnvironmentProjectiles();
GrenadeExplosionController* EnvironmentGrenadeExplosions();
MuzzleFlashController* EnvironmentMuzzleFlashes();
TracerControllerClass* EnvironmentTracers();
SmokeController* EnvironmentSmoke();
DirtKickupController* EnvironmentDirtKickups();
// Buildings and static objects of the loaded world, for the objects that
// will stand on them.
const WorldPlacements& EnvironmentPlacements();
// Set by the last LoadEnvironment: whether the world skirt is hidden (the
// console's skirt command changes it too).
bool EnvironmentSkirtHidden();
void SetEnvironmentSkirtHidden(bool hidden);

// Sets the point's height to the terrain height under it; without a height
// field the point is unchanged.
void GetTerrainHeight(KitV3d* point);
