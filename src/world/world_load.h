// world_load.h -- a battle's world: loading it into the environment and
// letting it go.
//
// The battle loaders call these. A world counts as loaded only when its file
// was read whole; a failed load leaves no world loaded and the environment
// reset (see LoadEnvironment).
#pragma once
#include <string>

#include "world/environment.h"

// Set by a successful LoadWorldFile, cleared by UnloadWorldFile.
extern bool g_world_loaded;
// The loaded world's path without its extension (the cover maps add ".cov").
extern std::string g_world_base_path;
// The environment's objects as the game keeps them while a world is loaded.
extern EnvironmentHandles g_world_handles;

// False, with the reason in words for the player when asked, when the file
// does not open or cannot be read whole.
bool LoadWorldFile(const char* path, std::string* error = nullptr);
void UnloadWorldFile();
