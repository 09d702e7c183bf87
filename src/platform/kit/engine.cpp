// engine.cpp -- the kit's start and stop, its modes, plug-ins and render states.
#include "platform/kit/engine.h"

#include <memory>

#include "platform/gfx/device.h"
#include "platform/kit/raster.h"
#include "platform/kit/texture.h"
#include "platform/window.h"

namespace kit {
namespace {

// Runs the engine as a ladder of phases held in one shared record. EngineInit, EngineOpen and
// EngineStart climb it one step at a time, and EngineStop, EngineClose and EngineTerm go back
// down; a step called from the wrong phase returns false. Opening lists subsystems and video
// modes, one of each is chosen while open, and starting builds the device. Texture filter and
// addressing live in the record, while the other numeric render states go straight to the device
// and need a started engine. The enumerators must stay in this order because the queries compare
// phases with >=.
enum class Phase { None, Initialised, Opened, Started };

// The device is non-null exactly while the phase is Started. The window and the texture raster are
// borrowed pointers that the engine does not free.
struct Engine {
    Phase phase = Phase::None;
    platform::Window* window = nullptr;
    std::vector<SubSystemInfo> subsystems;
    int subsystem = 0;
    std::vector<VideoMode> modes;
    int mode = 0;
    std::unique_ptr<gfx::Device> device;
    std::vector<Plugin> plugins;
    Raster* texture_raster = nullptr;
    uint32_t texture_filter = static_cast<uint32_t>(TextureFilter::Linear);
    uint32_t address_u = static_cast<uint32_t>(TextureAddress::Wrap);
    uint32_t address_v = static_cast<uint32_t>(TextureAddress::Wrap);
};

// Built on first use, so a call made during static initialisation still finds a constructed
// record.
Engine& E() {
    static Engine e;
    return e;
}

}  // namespace

bool EngineInit() {
    Engine& e = E();
    if (e.phase != Phase::None) return false;
    e = Engine{};
    e.phase = Phase::Initialised;
    return true;
}

bool EngineOpen(platform::Window* window) {
    Engine& e = E();
    if (e.phase != Phase::Initialised) return false;
    e.window = window;
    // EngineClose leaves the old lists in place, so without this a second open would list its
    // modes twice.
    e.subsystems.clear();
    e.modes.clear();
    if (window) {
        // A failed open leaves the phase at Initialised, so the caller can try again.
        if (!window->IsOpen()) return false;
        e.subsystems.push_back({"OpenGL 3.3"});
        for (const platform::DisplayMode& m : platform::ListDisplayModes())
            e.modes.push_back({m.width, m.height, m.depth, m.exclusive ? VideoMode::kExclusive : 0u});
        // EngineStart indexes the list with the current mode, so an empty list must not reach the
        // Opened phase.
        if (e.modes.empty()) return false;
    } else {
        e.subsystems.push_back({"Null device"});
        // The one headless mode sets the size of the null device. It carries the exclusive flag,
        // so EngineWindowedVideoMode finds nothing here.
        e.modes.push_back({1024, 768, 32, VideoMode::kExclusive});
    }
    e.subsystem = 0;
    e.mode = 0;
    e.phase = Phase::Opened;
    return true;
}

int EngineGetNumSubSystems() {
    // After a close the vector may still hold entries, so the phase decides the count. The info
    // and set calls check their index against this result.
    return E().phase >= Phase::Opened ? static_cast<int>(E().subsystems.size()) : 0;
}

bool EngineGetSubSystemInfo(int index, SubSystemInfo* out) {
    if (index < 0 || index >= EngineGetNumSubSystems()) return false;
    *out = E().subsystems[size_t(index)];
    return true;
}

int EngineGetCurrentSubSystem() { return E().phase >= Phase::Opened ? E().subsystem : -1; }

bool EngineSetSubSystem(int index) {
    if (E().phase != Phase::Opened || index < 0 || index >= EngineGetNumSubSystems()) return false;
    E().subsystem = index;
    return true;
}

int EngineGetNumVideoModes() {
    return E().phase >= Phase::Opened ? static_cast<int>(E().modes.size()) : 0;
}

bool EngineGetVideoModeInfo(int index, VideoMode* out) {
    if (index < 0 || index >= EngineGetNumVideoModes()) return false;
    *out = E().modes[size_t(index)];
    return true;
}

int EngineGetCurrentVideoMode() { return E().phase >= Phase::Opened ? E().mode : -1; }

bool EngineSetVideoMode(int index) {
    // The choice is locked once started, because the device has already been built from it.
    if (E().phase != Phase::Opened || index < 0 || index >= EngineGetNumVideoModes()) return false;
    E().mode = index;
    return true;
}

bool EngineStart(std::string* error) {
    Engine& e = E();
    if (e.phase != Phase::Opened) {
        if (error) *error = "the engine is not open";
        return false;
    }
    const VideoMode& mode = e.modes[size_t(e.mode)];
    if (e.window) {
        // A context already on the window is used again rather than replaced.
        if (!e.window->HasGLContext() && !e.window->CreateGLContext(error)) return false;
        // The switch comes before the size is read, so the device gets the size the window reports
        // afterwards.
        if (mode.flags & VideoMode::kExclusive) e.window->SetFullScreen(true);
        e.device = gfx::Device::CreateGL(e.window, e.window->LogicalWidth(), e.window->LogicalHeight(), error);
    } else {
        // Only this branch takes its size from the mode; with a window, the window's logical size
        // counts.
        e.device = gfx::Device::CreateNull(mode.width, mode.height);
    }
    // On failure the phase stays Opened, so another mode can be set and the start tried again.
    if (!e.device) return false;
    e.phase = Phase::Started;
    return true;
}

int EngineWindowedVideoMode() {
    for (int i = 0; i < EngineGetNumVideoModes(); ++i) {
        VideoMode m;
        EngineGetVideoModeInfo(i, &m);
        // The first mode without the exclusive flag wins. An engine that is not open has a count
        // of 0 and so gives -1.
        if (!(m.flags & VideoMode::kExclusive)) return i;
    }
    return -1;
}

bool EngineOpenAndStart(platform::Window* window, std::string* error) {
    if (window) {
        // The comma expression stores the message and then returns false.
        if (!EngineOpen(window)) return *error = "the 3D kit does not open on the window", false;
        // Mode 0 is the default and may be exclusive, which would send the window to full screen
        // on start, so a windowed mode is picked first.
        const int mode = EngineWindowedVideoMode();
        if (mode < 0 || !EngineSetVideoMode(mode)) return *error = "no windowed video mode", false;
    } else if (!EngineOpen(nullptr)) {
        return *error = "the 3D kit does not open headless", false;
    }
    return EngineStart(error);
}

bool EngineStop() {
    Engine& e = E();
    if (e.phase != Phase::Started) return false;
    e.device.reset();
    // Forgotten with the device, so a raster chosen for this run does not carry over to the next
    // start. The filter and address settings are kept.
    e.texture_raster = nullptr;
    e.phase = Phase::Opened;
    return true;
}

bool EngineClose() {
    Engine& e = E();
    if (e.phase != Phase::Opened) return false;
    e.window = nullptr;
    e.phase = Phase::Initialised;
    return true;
}

bool EngineTerm() {
    Engine& e = E();
    if (e.phase != Phase::Initialised) return false;
    // Also drops the attached plug-ins and resets the texture settings, which stopping and closing
    // leave alone.
    e = Engine{};
    return true;
}

uint32_t EngineGetVersion() { return kEngineVersion; }

gfx::Device* EngineDevice() { return E().device.get(); }

bool PluginAttach(Plugin p) {
    Engine& e = E();
    if (e.phase == Phase::None) return false;
    // Attaching a plug-in twice succeeds but keeps one entry, so the list holds each plug-in once,
    // in order of first attachment.
    for (Plugin q : e.plugins)
        if (q == p) return true;
    e.plugins.push_back(p);
    return true;
}

const std::vector<Plugin>& AttachedPlugins() { return E().plugins; }

// ---------------------------------------------------------------------------
// Render states

bool RenderStateSet(RenderState s, uint32_t v) {
    Engine& e = E();
    gfx::Device* d = e.device.get();
    using R = gfx::RenderState;
    // This first switch handles the states kept in the record, which can be set without a device.
    // Whatever it does not handle falls through to the device switch.
    switch (s) {
        case RenderState::TextureRaster:
            return false;  // a pointer: SetTextureRaster
        case RenderState::TextureAddress:
        case RenderState::TextureAddressU:
        case RenderState::TextureAddressV:
            if (v < 1 || v > 4) return false;
            // TextureAddress passes both tests and sets both axes; the U state fails the second
            // test and the V state fails the first.
            if (s != RenderState::TextureAddressV) e.address_u = v;
            if (s != RenderState::TextureAddressU) e.address_v = v;
            return true;
        case RenderState::TextureFilter:
            if (v < 1 || v > 6) return false;
            e.texture_filter = v;
            return true;
        default:
            break;
    }
    // A device state set before the start is refused, not remembered, so it has to be set again
    // once the engine runs.
    if (!d) return false;
    switch (s) {
        case RenderState::ZTestEnable: d->SetRenderState(R::ZEnable, v ? 1u : 0u); return true;
        case RenderState::ZWriteEnable: d->SetRenderState(R::ZWriteEnable, v ? 1u : 0u); return true;
        case RenderState::VertexAlphaEnable: d->SetRenderState(R::AlphaBlendEnable, v ? 1u : 0u); return true;
        case RenderState::SrcBlend:
        case RenderState::DestBlend:
            if (v < 1 || v > 11) return false;
            // The blend number goes to the device unchanged, so the kit's and the device's blend
            // lists must keep the same numbering.
            d->SetRenderState(s == RenderState::SrcBlend ? R::SrcBlend : R::DestBlend, v);
            return true;
        case RenderState::FogEnable: d->SetRenderState(R::FogEnable, v ? 1u : 0u); return true;
        case RenderState::FogColor: d->SetRenderState(R::FogColor, v); return true;
        case RenderState::FogType: {
            gfx::FogMode m;
            // Fog types are matched by name because the number is not passed through. An unknown
            // value returns before the device is touched.
            switch (static_cast<FogType>(v)) {
                case FogType::Linear: m = gfx::FogMode::Linear; break;
                case FogType::Exponential: m = gfx::FogMode::Exp; break;
                case FogType::Exponential2: m = gfx::FogMode::Exp2; break;
                default: return false;
            }
            d->SetRenderState(R::FogTableMode, m);
            return true;
        }
        case RenderState::CullMode: {
            gfx::Cull c;
            // Back faces are the clockwise ones here. RenderStateGet holds the reverse mapping and
            // must change together with this one.
            switch (static_cast<CullMode>(v)) {
                case CullMode::None: c = gfx::Cull::None; break;
                case CullMode::Back: c = gfx::Cull::Clockwise; break;
                case CullMode::Front: c = gfx::Cull::CounterClockwise; break;
                default: return false;
            }
            d->SetRenderState(R::CullMode, c);
            return true;
        }
        case RenderState::AlphaTestFunction:
            if (v < 1 || v > 8) return false;
            d->SetRenderState(R::AlphaFunc, v);
            // Always lets every pixel pass, so the test is switched off for it and on for the
            // other functions.
            d->SetRenderState(R::AlphaTestEnable, v != static_cast<uint32_t>(gfx::Cmp::Always) ? 1u : 0u);
            return true;
        // Just the low byte is kept, so 300 is stored as 44.
        case RenderState::AlphaTestRef: d->SetRenderState(R::AlphaRef, v & 255u); return true;
        default: return false;
    }
}

// Reads each state from the place RenderStateSet wrote it. When it returns false, the caller's
// value is left untouched.
bool RenderStateGet(RenderState s, uint32_t* v) {
    Engine& e = E();
    gfx::Device* d = e.device.get();
    using R = gfx::RenderState;
    switch (s) {
        case RenderState::TextureRaster: return false;
        case RenderState::TextureAddress:
        // The combined state reports the U axis alone, so a caller that set the axes apart must
        // ask for V as well.
        case RenderState::TextureAddressU: *v = e.address_u; return true;
        case RenderState::TextureAddressV: *v = e.address_v; return true;
        case RenderState::TextureFilter: *v = e.texture_filter; return true;
        default: break;
    }
    if (!d) return false;
    switch (s) {
        case RenderState::ZTestEnable: *v = d->GetRenderState(R::ZEnable); return true;
        case RenderState::ZWriteEnable: *v = d->GetRenderState(R::ZWriteEnable); return true;
        case RenderState::VertexAlphaEnable: *v = d->GetRenderState(R::AlphaBlendEnable); return true;
        case RenderState::SrcBlend: *v = d->GetRenderState(R::SrcBlend); return true;
        case RenderState::DestBlend: *v = d->GetRenderState(R::DestBlend); return true;
        case RenderState::FogEnable: *v = d->GetRenderState(R::FogEnable); return true;
        case RenderState::FogColor: *v = d->GetRenderState(R::FogColor); return true;
        case RenderState::FogType:
            switch (static_cast<gfx::FogMode>(d->GetRenderState(R::FogTableMode))) {
                case gfx::FogMode::Exp: *v = uint32_t(FogType::Exponential); break;
                case gfx::FogMode::Exp2: *v = uint32_t(FogType::Exponential2); break;
                // A device fog mode without a case above reads back as Linear.
                default: *v = uint32_t(FogType::Linear); break;
            }
            return true;
        case RenderState::CullMode:
            switch (static_cast<gfx::Cull>(d->GetRenderState(R::CullMode))) {
                case gfx::Cull::Clockwise: *v = uint32_t(CullMode::Back); break;
                case gfx::Cull::CounterClockwise: *v = uint32_t(CullMode::Front); break;
                default: *v = uint32_t(CullMode::None); break;
            }
            return true;
        // With the test switched off this reports Always, whatever function the device still
        // holds, which mirrors how the setter turns it off.
        case RenderState::AlphaTestFunction:
            *v = d->GetRenderState(R::AlphaTestEnable) ? d->GetRenderState(R::AlphaFunc)
                                                       : uint32_t(gfx::Cmp::Always);
            return true;
        case RenderState::AlphaTestRef: *v = d->GetRenderState(R::AlphaRef); return true;
        default: return false;
    }
}

// A pointer does not fit the 32-bit value of RenderStateSet, hence the separate pair. No reference
// is taken, so the raster must be replaced or cleared here before it is destroyed.
void SetTextureRaster(Raster* raster) { E().texture_raster = raster; }
Raster* GetTextureRaster() { return E().texture_raster; }

}  // namespace kit
