// world_load.cpp -- loading and unloading a battle's world.
#include "world/world_load.h"

#include "world/math_helpers.h"

// Loads a world through the environment and mirrors the outcome in globals; a failed load empties
// the handles just as unloading does.
bool g_world_loaded = false;
std::string g_world_base_path;
EnvironmentHandles g_world_handles;

bool LoadWorldFile(const char* path, std::string* error) {
    // Set before the load, so a failed load changes it too.
    StripExtension(path, &g_world_base_path);
    const bool ok = LoadEnvironment(path, error);
    if (ok) GetEnvironmentHandles(&g_world_handles);
    else g_world_handles = EnvironmentHandles{};
    g_world_loaded = ok;
    return ok;
}

void UnloadWorldFile() {
    ResetEnvironment();
    g_world_handles = EnvironmentHandles{};
    g_world_loaded = false;
}
