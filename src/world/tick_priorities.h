// tick_priorities.h -- where every registered object stands in the tick and
// in the frame.
//
// The registries (world/registry.h) run their items in ascending priority,
// equal priorities in construction order, so these numbers are the whole
// order of a tick's and a frame's work. The battle's effects change battle
// state from their updates (through the effect link, with random draws):
// moving one of them moves what the battle computes, and the golden runs
// say so. Every library that registers an object takes its place from here.
//
// A game update (RunBattleTick) runs the battle's step first, then the early
// pass (the items that asked for it, models alone), the camera's step, and
// the full pass of every enabled item; a 0 ms tick runs the two passes alone.
#pragma once

// ---- the tick: Updateable priorities

// The keyboard and the mouse are polled (DirectInputClass): first, so that
// everything after reads this tick's keys, buttons and cursor.
inline constexpr int kTickInputDevices = -6000;
// The top screen takes the tick's input, then the battle's pick
// (InputControllerClass): after the poll and before the presses are cleared.
inline constexpr int kTickInputHandling = -5000;
// The one-tick presses and releases are cleared (InputClass), once every
// handler has read them.
inline constexpr int kTickInputClear = -4000;
// Grenade bursts, muzzle flashes and dirt kick-ups advance, in that
// (construction) order. They reach the battle here: bursts leave craters
// and debris, kick-ups draw random numbers, on every machine at this same
// point after the battle's step. The smoke and fires are the battle's own:
// its step runs them (battle/fires.h).
inline constexpr int kTickEffects = -890;
// Walls, hedges and fences: nothing to do in a tick; they hold this place.
inline constexpr int kTickDividers = -95;
// The device lights follow their frames, before anything is drawn with them.
inline constexpr int kTickLights = -50;
// The model instances (ClumpWrapper) place their models in the early pass
// only, so that the camera's step finds them where the battle put them.
inline constexpr int kTickModels = 0;
// Tracers fly on; an arriving one throws dirt, which the effects advance
// from the next tick.
inline constexpr int kTickTracers = 0;
// The screens' own updates, top screen down to the first opaque one
// (InterfaceControllerClass).
inline constexpr int kTickScreens = 0;
// The bayonet cursor follows the mouse.
inline constexpr int kTickCursor = 0;
// The terrain's patch window and detail levels follow the camera: after its
// step, in the full pass.
inline constexpr int kTickTerrain = 1;
// The clouds drift and follow the camera.
inline constexpr int kTickSky = 1;
// Thrown grenades fly (drawing only: the battle times their bursts).
inline constexpr int kTickThrown = 2;
// The debug lines rebuild their vertices when lines changed.
inline constexpr int kTickDebugLines = 2;
// The trees choose their detail levels by the camera's distance, on the
// patches the last frame saw.
inline constexpr int kTickTrees = 2;
// Rain falls round the camera (drawing only, its own random numbers).
inline constexpr int kTickRain = 2;

// ---- the frame: Renderable priorities
//
// Below 0 an item draws before the world's models (RenderAllBeforeWorld),
// from 0 up after them (RenderAllAfterWorld).

// The sky dome and its clouds, behind everything.
inline constexpr int kRenderSky = -1000;
// The terrain patches.
inline constexpr int kRenderTerrain = -900;
// Crater decals, on the ground just drawn.
inline constexpr int kRenderCraters = -891;
// The units' markers, blood and vehicle shadows, on the ground too.
inline constexpr int kRenderUnitMarkers = -890;
// Tracer streaks.
inline constexpr int kRenderTracers = -889;
// Walls, hedges and fences.
inline constexpr int kRenderDividers = -800;
// The order arrows while the camera is low: under the models (the battle
// camera moves them between this and kRenderArrowsOnTop by its height).
inline constexpr int kRenderArrowsUnder = -200;
// The grass and hills round the map.
inline constexpr int kRenderSkirt = -8;
// Thrown grenades.
inline constexpr int kRenderThrown = 0;
// Muzzle flashes and dirt kick-ups.
inline constexpr int kRenderMuzzleFlashes = 1;
inline constexpr int kRenderDirt = 1;
// The debug lines.
inline constexpr int kRenderDebugLines = 100;
// The trees, then the see-through effects over them: smoke, then bursts.
inline constexpr int kRenderTrees = 121;
inline constexpr int kRenderSmoke = 122;
inline constexpr int kRenderBursts = 123;
// Rain over the scene and its smoke, under the arrows drawn on top.
inline constexpr int kRenderRain = 123;
// The order arrows while the camera is high: over the world.
inline constexpr int kRenderArrowsOnTop = 124;
// The screens, over the 3D picture, and the cursor over them.
inline constexpr int kRenderScreens = 10000;
inline constexpr int kRenderCursor = 10001;
