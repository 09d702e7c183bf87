// game_start.h -- what the program and the golden runner both start before
// any battle, and the frame both draw.
//
// The program's start-up (app/startup.cpp) takes these in its order, around
// what only it has (the window's video mode, input, screens, sound); the
// runner (tools/hgbattle) takes the same, headless or on a window.
#pragma once

namespace kit {
class Camera;
class World;
}  // namespace kit
class EnvironmentSettingsClass;
struct EnvironmentHandles;

extern kit::World* g_start_world;  // the world drawn each frame; it holds the model instances
extern EnvironmentSettingsClass* g_environment_settings;

bool RegisterImageFormats();
// The start world, with the camera in it when it has a frame.
void CreateStartWorld(kit::Camera* camera);
// The world's link to the models, then the environment on the camera and
// the start world (the sky only where something draws); its handles, with
// g_environment_settings set.
bool StartEnvironment(kit::Camera* camera, bool sky, EnvironmentHandles* handles);
// Every library's streamable classes, lowest first, then the factory check:
// a class left out fails the start here, not a peer's packet much later.
bool RegisterGameClasses();
// One frame on the camera: cleared to the fog colour, the render passes
// around the start world, then the overlay (nullptr none); whether the
// picture was shown. world_hidden: a screen covers the whole picture, and
// only the screens and what is drawn over them are drawn.
bool RenderStartWorld(kit::Camera* camera, void (*overlay)(kit::Camera* camera), bool world_hidden = false);
