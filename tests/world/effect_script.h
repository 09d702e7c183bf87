// The effect-script driver: a few lines of text spawn effects on given ticks;
// every tick runs both update passes with the tick's seconds and draws one
// frame, and the driver keeps a dump of every pool, the draw counters, the
// random draws and the battle link's calls after each tick. Headless and GL
// runs of one script must give equal dumps.
//
// A script line is "<tick> <command> <arguments>"; '#' starts a comment and
// commands of one tick run in their order, before that tick's updates:
//   seconds s                    the tick length from here on (0.067 at first)
//   dirt x y z size set frame_time [count interval ox oy oz]
//   explosion source x y z size kind heading flag frame_time
//   throw kind arc x0 y0 z0 x1 y1 z1 [tumble turn]   the spins in radians a second
//   tracer x0 y0 z0 x1 y1 z1 type source dirt
//   flash forward size place [pause]   on the driver's gun, fired at once
//   mflash size place [pause]          a mounted flash on the driver's gun
//   gun x y z heading                  moves the driver's gun model
//   clear                              what the environment's reset clears
//   end                                the last tick the script runs
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace worldtest {

struct WorldRig;
class RecordingLink;

struct EffectScriptRun {
    std::vector<std::string> ticks;  // the dump after each tick
    std::string error;               // empty, or the line that would not parse
    uint64_t Hash() const;
};

// Runs on the environment the rig started (a world loaded, the camera
// placed); the link records the calls of each tick into its dump.
EffectScriptRun RunEffectScript(const std::string& script, WorldRig* rig, RecordingLink* link);

// Every active record of every pool and what the last frame drew.
std::string DumpEffects();

}  // namespace worldtest
