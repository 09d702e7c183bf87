// engine.h -- starting and stopping the 3D kit, its rendering sub-systems
// and video modes, its plug-ins, its resource arena and its render states.
//
// The engine goes Init -> Open (on a window, or on none for a headless run)
// -> Start, and back Stop -> Close -> Term. Opening on a window offers one
// sub-system, OpenGL 3.3, whose video modes are the display's (the desktop as
// a windowed mode, then full-screen modes; a full-screen 1024 x 768 mode is
// always among them). Opening on no window offers the null device, with one
// 1024 x 768 mode. Start makes the device: on OpenGL it creates the window's
// GL context and, for a full-screen mode, turns the window full screen.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gfx {
class Device;
}
namespace platform {
class Window;
}

namespace kit {

class Raster;

// 3.1.0, as "V%d.%d%d" of bits 8-15, 4-7 and 0-3.
inline constexpr uint32_t kEngineVersion = 0x310;

struct SubSystemInfo {
    std::string name;
};

struct VideoMode {
    static constexpr uint32_t kExclusive = 1;  // full screen
    int width = 0;
    int height = 0;
    int depth = 0;
    uint32_t flags = 0;
};

bool EngineInit();
bool EngineOpen(platform::Window* window);
int EngineGetNumSubSystems();
bool EngineGetSubSystemInfo(int index, SubSystemInfo* out);
int EngineGetCurrentSubSystem();
bool EngineSetSubSystem(int index);
int EngineGetNumVideoModes();
bool EngineGetVideoModeInfo(int index, VideoMode* out);
int EngineGetCurrentVideoMode();
bool EngineSetVideoMode(int index);
// Creates the device for the chosen sub-system and mode; the error text
// says why when it fails.
bool EngineStart(std::string* error = nullptr);
// The first video mode that keeps the window as it is (not full screen); -1
// when there is none.
int EngineWindowedVideoMode();
// After Init (and the plug-ins): opens the engine on the window in its
// windowed mode, or headless with no window, and starts it, as the tools and
// the test rigs do. False with the reason in *error.
bool EngineOpenAndStart(platform::Window* window, std::string* error);
bool EngineStop();
bool EngineClose();
bool EngineTerm();
uint32_t EngineGetVersion();

// The device, once the engine has started (nullptr before).
gfx::Device* EngineDevice();

// The kit's extensions, attached once at start-up. Their order is kept:
// the model files list extension data in it.
enum class Plugin {
    Random, World, Spline, Collision, FrameAnim, HierarchicalAnim, Skin, LevelOfDetail, UserData, AtomicName
};
// False before EngineInit. Attaching one twice succeeds and changes nothing.
bool PluginAttach(Plugin p);
const std::vector<Plugin>& AttachedPlugins();

// The memory kept for instanced model data (resources.h); 0: no limit.
bool ResourcesSetArenaSize(size_t bytes);
size_t ResourcesGetArenaSize();

// The kit's render states. The depth, blend and fog states are the device's
// own; the texture states apply to what the immediate-mode primitives draw.
enum class RenderState {
    TextureRaster,      // a Raster*, through SetTextureRaster
    TextureAddress,     // TextureAddress, both directions
    TextureAddressU,
    TextureAddressV,
    TextureFilter,      // TextureFilter
    ZTestEnable,
    ZWriteEnable,
    VertexAlphaEnable,  // alpha blending
    SrcBlend,           // gfx::Blend values
    DestBlend,
    FogEnable,
    FogColor,           // 0xAARRGGBB
    FogType,            // FogType
    CullMode,           // CullMode
    AlphaTestFunction,  // gfx::Cmp values
    AlphaTestRef,
};
enum class FogType : uint32_t { Linear = 1, Exponential = 2, Exponential2 = 3 };
enum class CullMode : uint32_t { None = 1, Back = 2, Front = 3 };

// False without a device or for a bad value.
bool RenderStateSet(RenderState s, uint32_t value);
bool RenderStateGet(RenderState s, uint32_t* value);
void SetTextureRaster(Raster* raster);
Raster* GetTextureRaster();

}  // namespace kit
