// environment.cpp -- the environment's objects, its start-up, load, reset
// and shutdown.
#include "world/environment.h"

#include <cstring>
#include <memory>

#include "platform/kit/camera.h"
#include "platform/kit/engine.h"
#include "platform/msgbox.h"
#include "world/dividers.h"
#include "world/effects/dirt_kickup.h"
#include "world/effects/grenade_explosions.h"
#include "world/effects/muzzle_flashes.h"
#include "world/effects/projectiles.h"
#include "world/effects/smoke.h"
#include "world/effects/tracers.h"
#include "world/env_stream.h"
#include "world/environment_settings.h"
#include "world/land_system.h"
#include "world/lights.h"
#include "world/lines.h"
#include "world/model_link.h"
#include "world/sky.h"
#include "world/sound_system.h"
#include "world/terrain_logic.h"
#include "world/texture_manager.h"
#include "world/trees.h"
#include "world/world_file.h"

namespace {

// Holds the scenery objects, the effect controllers and the kit pointers in one static table, and
// takes them through start-up, load, reset and shutdown. InitEnvironmentSystem must succeed before
// LoadEnvironment can work, because the world reader fills objects that start-up created. A load
// that fails part way runs ResetEnvironment and then puts back the values it saved beforehand. The
// accessors at the end read the same table, so they follow its state: null until start-up creates
// an object and null again after shutdown.
struct Environment {
    kit::World* world = nullptr;
    kit::Camera* camera = nullptr;
    gfx::Device* device = nullptr;
    std::unique_ptr<TextureManager> textures;
    std::unique_ptr<EnvironmentSettingsClass> settings;
    std::unique_ptr<SkyClass> sky;
    std::unique_ptr<LightSystemClass> lights;
    std::unique_ptr<LandSystemClass> land;
    std::unique_ptr<LineClass> lines;
    std::unique_ptr<TerrainLogicClass> terrain_logic;
    std::unique_ptr<ProjectileController> projectiles;
    std::unique_ptr<GrenadeExplosionController> grenade_explosions;
    std::unique_ptr<MuzzleFlashController> muzzle_flashes;
    std::unique_ptr<TracerControllerClass> tracers;
    std::unique_ptr<SmokeController> smoke;
    std::unique_ptr<DirtKickupController> dirt;
    std::unique_ptr<SoundSystemClass> sound;
    WorldPlacements placements;
    KitV3d camera_position;
    bool skirt_hidden = false;
};

// The table is built on the first call and lasts until the process ends, so callers need no set-up
// to reach it.
Environment& Env() {
    static Environment env;
    return env;
}

}  // namespace

bool InitEnvironmentSystem(const EnvironmentStartParams* params) {
    Environment& e = Env();
    // The texture manager doubles as the started flag. A second call succeeds without looking at
    // its params, so a new camera or world takes effect only after a shutdown.
    if (e.textures) return true;
    e.camera = params ? params->camera : nullptr;
    e.world = params ? params->world : nullptr;
    platform::DebugOutput("------------------------------------------\nInitEnvironmentSystem() - Starting up system!\n");
    platform::DebugPrintf("Environment System, built %s at %s\n", __DATE__, __TIME__);
    // Null params give a null camera, so they leave here and the later params-> reads are never
    // reached with null.
    if (!e.camera || !e.camera->BeginUpdate()) return false;
    gfx::Device* device = kit::EngineDevice();
    // The update is ended before the device is tested, so that the begin above is paired on the
    // failure path too.
    e.camera->EndUpdate();
    if (!device) {
        platform::DebugOutput("InitEnvironmentSystem(): Failed to get Direct 3d Device!\n");
        return false;
    }
    e.device = device;
    // First of the objects, because the land system below is handed its pointer. It is created
    // only once a device is in hand, so a failed start leaves the flag unset and can be tried
    // again.
    e.textures = std::make_unique<TextureManager>();
    e.textures->SetDevice(device);
    e.settings = std::make_unique<EnvironmentSettingsClass>();
    // Equal priorities run in creation order, so this order is kept.
    if (params->create_sky) e.sky = std::make_unique<SkyClass>();
    e.lights = std::make_unique<LightSystemClass>(device, e.world);
    e.land = std::make_unique<LandSystemClass>(e.textures.get());
    e.lines = std::make_unique<LineClass>();
    e.terrain_logic = std::make_unique<TerrainLogicClass>();
    // One switch for the six effect controllers below; each is created either way, so their
    // accessors are not null in a run without textures.
    const bool textures = params->effect_textures != 0;
    e.projectiles = std::make_unique<ProjectileController>(textures);
    e.grenade_explosions = std::make_unique<GrenadeExplosionController>(textures);
    e.muzzle_flashes = std::make_unique<MuzzleFlashController>(textures);
    e.tracers = std::make_unique<TracerControllerClass>(textures);
    e.smoke = std::make_unique<SmokeController>(textures);
    e.dirt = std::make_unique<DirtKickupController>(textures);
    e.sound = std::make_unique<SoundSystemClass>();
    return true;
}

// The struct is emptied first and filled from whatever exists, so before start-up the caller gets
// all nulls. The pointers are borrowed: the table still owns the objects, and shutdown leaves the
// caller's copies dangling.
EnvironmentHandles* GetEnvironmentHandles(EnvironmentHandles* out) {
    const Environment& e = Env();
    *out = EnvironmentHandles{};
    out->settings = e.settings.get();
    out->land = e.land.get();
    out->sky = e.sky.get();
    out->textures = e.textures.get();
    out->lines = e.lines.get();
    out->terrain_logic = e.terrain_logic.get();
    out->projectiles = e.projectiles.get();
    out->muzzle_flashes = e.muzzle_flashes.get();
    out->smoke = e.smoke.get();
    out->dirt = e.dirt.get();
    out->lights = e.lights.get();
    out->grenade_explosions = e.grenade_explosions.get();
    out->tracers = e.tracers.get();
    out->sound = e.sound.get();
    return out;
}

bool LoadEnvironment(const char* path, std::string* error) {
    Environment& e = Env();
    // SkirtClass::Hide or Show, before the file is opened.
    e.skirt_hidden = path && std::strcmp(path, kSkirtlessWorld) == 0;
    platform::DebugOutput("LoadEnvironment: Enter\n");
    // The land system is created by every successful start-up, so its absence means the system is
    // not running, and nothing below may use the other objects.
    if (!e.land) {
        platform::DebugOutput(
            "LoadEnvironment(): EnvLib_LandSystem was NULL. Make sure you initialized the environment system.\n");
        if (error) *error = "the environment system is not started";
        return false;
    }
    platform::DebugPrintf("LoadEnvironment() - Loading file: %s\n", path ? path : "");
    EnvFileStream stream;
    if (!path || !stream.Open(path, "rb", platform::PathScope::Data)) {
        platform::DebugOutput("LoadEnvironment() - Error opening file.\n");
        if (error) *error = "the file cannot be opened";
        return false;
    }
    platform::DebugOutput("LoadEnvironment() - Ready to parse World file.\n");
    // What a failed load puts back.
    const EnvironmentSettingsClass settings = *e.settings;
    // Saved before the reader runs, since the reader is given the live grid and settings to write
    // into.
    TerrainLogicClass::Grid grid = e.terrain_logic->Data();
    const int version = WorldVersion();
    // Without a camera the 0 is only a filler: the restore below tests the camera again and skips
    // it.
    const float fog_distance = e.camera ? e.camera->FogDistance() : 0.0f;

    WorldFileReader::Targets targets;
    targets.settings = e.settings.get();
    targets.land = e.land.get();
    targets.grid = e.terrain_logic.get();
    targets.lights = e.lights.get();
    targets.placements = &e.placements;
    targets.camera = e.camera;
    targets.sky = e.sky.get();
    targets.scenery = true;
    // The targets point at the live objects, so a read that stops half way may already have
    // altered some of them. That is why failure needs both the reset and the saved values.
    WorldFileReader reader(&stream, targets);
    const bool ok = reader.Read();
    stream.Close();
    if (!ok) {
        if (error) *error = reader.Error();
        platform::DebugOutput("LoadEnvironment() - The world file could not be read; the environment is reset.\n");
        // The reset comes first and the saved values after it. Terrain, lights and placements are
        // emptied, not restored, so the previous world does not come back; only its settings,
        // grid, version and fog distance do.
        ResetEnvironment();
        *e.settings = settings;
        e.terrain_logic->Restore(std::move(grid));
        SetWorldVersion(version);
        if (e.camera) e.camera->SetFogDistance(fog_distance);
    }
    return ok;
}

// The controllers are tested for null, so the calls on them are skipped when the system is not
// started. The failure path of LoadEnvironment relies on this leaving the settings and the element
// grid alone.
bool ResetEnvironment() {
    Environment& e = Env();
    ClearTrees();
    // Running bursts are kept: they finish on their own.
    if (e.projectiles) e.projectiles->Clear();
    if (e.muzzle_flashes) e.muzzle_flashes->Clear();
    if (e.tracers) e.tracers->Clear();
    if (e.dirt) e.dirt->Clear();
    WorldModels().ClearStaticWorldObjects();
    ClearDividers();
    // The buildings go with their records.
    e.placements.Clear();
    if (e.land) e.land->Reset();
    if (e.lights) e.lights->ClearLights();
    return true;
}

// Contents that stand on the land are cleared while the land still exists, then the owners are
// deleted. The camera position and the skirt flag are not touched and carry over to the next
// start-up.
bool ShutdownEnvironmentSystem() {
    Environment& e = Env();
    ClearDividers();
    // No tree outlives the land it stands on; the kinds stay for ShutdownTrees.
    ClearTrees();
    WorldModels().ClearStaticWorldObjects();
    e.placements.Clear();
    e.projectiles.reset();
    e.muzzle_flashes.reset();
    e.tracers.reset();
    e.smoke.reset();
    e.dirt.reset();
    e.grenade_explosions.reset();
    e.lines.reset();
    // Deleted before the texture manager, whose raw pointer it was given at start-up.
    e.land.reset();
    e.settings.reset();
    e.lights.reset();
    e.sky.reset();
    e.terrain_logic.reset();
    // This also clears the started flag, so InitEnvironmentSystem can build everything anew.
    e.textures.reset();
    e.sound.reset();
    // These three are borrowed from the kit, so they are forgotten here, not deleted.
    e.device = nullptr;
    e.camera = nullptr;
    e.world = nullptr;
    return true;
}

void SetEnvironmentCameraPosition(float x, float y, float z) { Env().camera_position = {x, y, z}; }

KitV3d EnvironmentCameraPosition() { return Env().camera_position; }
gfx::Device* EnvironmentDevice() { return Env().device; }
kit::Camera* EnvironmentCamera() { return Env().camera; }
kit::World* EnvironmentWorld() { return Env().world; }
EnvironmentSettingsClass* EnvironmentSettings() { return Env().settings.get(); }
LandSystemClass* EnvironmentLand() { return Env().land.get(); }
TerrainLogicClass* EnvironmentTerrainLogic() { return Env().terrain_logic.get(); }
LightSystemClass* EnvironmentLights() { return Env().lights.get(); }
SkyClass* EnvironmentSky() { return Env().sky.get(); }
LineClass* EnvironmentLineClass() { return Env().lines.get(); }
TextureManager* EnvironmentTextures() { return Env().textures.get(); }
ProjectileController* EnvironmentProjectiles() { return Env().projectiles.get(); }
GrenadeExplosionController* EnvironmentGrenadeExplosions() { return Env().grenade_explosions.get(); }
MuzzleFlashController* EnvironmentMuzzleFlashes() { return Env().muzzle_flashes.get(); }
TracerControllerClass* EnvironmentTracers() { return Env().tracers.get(); }
SmokeController* EnvironmentSmoke() { return Env().smoke.get(); }
DirtKickupController* EnvironmentDirtKickups() { return Env().dirt.get(); }
// The placements are a member of the static table, so this reference stays valid for the whole
// process, but a load or reset changes what it holds.
const WorldPlacements& EnvironmentPlacements() { return Env().placements; }
bool EnvironmentSkirtHidden() { return Env().skirt_hidden; }
void SetEnvironmentSkirtHidden(bool hidden) { Env().skirt_hidden = hidden; }

void GetTerrainHeight(KitV3d* point) {
    LandSystemClass* land = Env().land.get();
    if (!land || land->HeightField().Count() == 0) return;
    float y;
    // Grid points lie 10 units apart: x 25, z 12 falls in cell (2, 1) at fractions 0.5 and 0.2,
    // and the height is interpolated on one of that cell's two triangles. The result is ignored:
    // off the grid, the point gets the height of the nearest edge cell's plane carried outward.
    // GetHeight sets y on every path.
    land->HeightField().GetHeight(point->x, point->z, &y);
    point->y = y;
}
