// registry.cpp -- the two priority-ordered, doubly linked lists.
#include "world/registry.h"

#include <chrono>
#include <cstring>
#include <iterator>

#include "platform/gfx/device.h"
#include "platform/kit/engine.h"
#include "platform/kit/raster.h"
#include "platform/kit/texture.h"
#include "world/environment.h"
#include "world/environment_settings.h"
#include "world/lights.h"
#include "world/math_helpers.h"

namespace {

// The links live inside the registered objects, so the list owns nothing and linking allocates
// nothing. This null is set before any constructor runs, so an object registering itself during
// static initialisation of another file finds an empty list.
Updateable* g_update_head = nullptr;
int g_update_count = 0;
// Keeps the last pass number after UpdateAll returns; nothing resets it between walks.
int g_update_pass = 0;

Renderable* g_render_head = nullptr;
int g_render_count = 0;

Updateable::Timer g_update_timer = nullptr;
Renderable::Timer g_render_timer = nullptr;

// Calls work() and tells the timer, when there is one, how long it took.
template <class T, class Work>
void Timed(void (*timer)(const T&, double), const T& item, Work work) {
    // Without a timer the clock is not read at all, so the untimed path costs one test per item.
    if (!timer) return work();
    const auto t0 = std::chrono::steady_clock::now();
    work();
    timer(item, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
}

void CopyName(char (&dst)[30], const char* src) {
    std::strncpy(dst, src ? src : "", sizeof(dst) - 1);
    // strncpy writes no terminator when the source has 29 characters or more, so the last byte is
    // set by hand. A null name becomes an empty one.
    dst[sizeof(dst) - 1] = '\0';
}

// Inserts item after every element whose priority is <= its own.
template <class T>
void LinkSorted(T*& head, T* item, int priority, T* T::*next, T* T::*prev) {
    T* before = nullptr;
    T* at = head;
    // The <= carries the walk past equal priorities, which is what keeps construction order among
    // them. With 10, 20, 20, 30 linked, a new 20 stops at 30 and goes in after the second 20.
    while (at && at->GetPriority() <= priority) {
        before = at;
        at = at->*next;
    }
    // Here before and at are the two sides of the gap. Either may be null: before at the front, at
    // at the end, both in an empty list.
    item->*prev = before;
    item->*next = at;
    if (at) at->*prev = item;
    if (before) before->*next = item;
    else head = item;
}

template <class T>
void UnlinkItem(T*& head, T* item, T* T::*next, T* T::*prev) {
    // An item with no predecessor moves the head only when it really is the head, so unlinking an
    // item that is not linked leaves the list as it was.
    if (item->*prev) (item->*prev)->*next = item->*next;
    else if (head == item) head = item->*next;
    if (item->*next) (item->*next)->*prev = item->*prev;
    // Cleared links make a second unlink harmless to the neighbours and leave the item ready to be
    // linked again.
    item->*next = item->*prev = nullptr;
}

}  // namespace

// The object is on the list before the derived class's constructor has run, so no UpdateAll may
// run while an item is being built: its Update override is not in place yet.
Updateable::Updateable(int priority, const char* name) : priority_(priority) {
    CopyName(name_, name);
    LinkSorted(g_update_head, this, priority, &Updateable::next_, &Updateable::prev_);
    first_pass_ = 0;
    ++g_update_count;
}

Updateable::~Updateable() {
    --g_update_count;
    priority_ = 0;
    enabled_ = 0;
    UnlinkItem(g_update_head, this, &Updateable::next_, &Updateable::prev_);
}

void Updateable::UpdateAll(float seconds, int pass) {
    g_update_pass = pass;
    // Since next_ is read after the call, an item that an Update creates is reached in the same
    // walk if it sorts behind the current one: created from priority 5, a new 7 is called now, a
    // new 3 only in the next walk.
    for (Updateable* u = g_update_head; u; u = u->next_) {
        if (!u->enabled_) continue;
        // An item with the flag set is called in pass 0 and again in the other passes, so one that
        // must act once per tick has to check CurrentPass.
        if (pass == 0 && !u->first_pass_) continue;
        Timed(g_update_timer, *u, [&] { u->Update(seconds); });
    }
}

void Updateable::SetTimer(Timer timer) { g_update_timer = timer; }

int Updateable::CurrentPass() { return g_update_pass; }
int Updateable::Count() { return g_update_count; }

Renderable::Renderable(int priority, const char* name) : priority_(priority) {
    CopyName(name_, name);
    // Link sorts by priority_, so the initialiser list must have set it by now.
    Link();
    ++g_render_count;
}

Renderable::~Renderable() {
    --g_render_count;
    priority_ = 0;
    enabled_ = 0;
    Unlink();
}

void Renderable::Link() { LinkSorted(g_render_head, this, priority_, &Renderable::next_, &Renderable::prev_); }
void Renderable::Unlink() { UnlinkItem(g_render_head, this, &Renderable::next_, &Renderable::prev_); }

// The item must leave the list before it is linked again, or its neighbours would keep stale links
// to it. Setting the same priority still moves it behind its equals. Called from the item's own
// Render, the walk goes on from the new place: raising 5 to 10 skips the items between, lowering
// 10 to 5 draws them again.
void Renderable::SetPriority(int priority) {
    Unlink();
    priority_ = priority;
    Link();
}

void Renderable::RenderAllBeforeWorld() {
    BeginRenderPass();
    for (Renderable* r = g_render_head; r; r = r->next_)
        if (r->enabled_ == 1 && r->priority_ < 0) Timed(g_render_timer, *r, [r] { r->Render(); });
    EndRenderPass();
}

// A caller's from above 0 leaves a gap that neither pass draws: with 10, items of priority 0 to 9
// are left out. One below 0 draws some items of the first pass again.
void Renderable::RenderAllAfterWorld(int from) {
    BeginRenderPass();
    for (Renderable* r = g_render_head; r; r = r->next_)
        if (r->enabled_ == 1 && r->priority_ >= from) Timed(g_render_timer, *r, [r] { r->Render(); });
    EndRenderPass();
}

void Renderable::SetTimer(Timer timer) { g_render_timer = timer; }

int Renderable::Count() { return g_render_count; }

namespace {

// The device states a render pass may change, saved by its begin step and
// put back, in this order, by its end step.
constexpr gfx::RenderState kPassRenderStates[] = {
    gfx::RenderState::SrcBlend, gfx::RenderState::DestBlend, gfx::RenderState::AlphaBlendEnable,
    gfx::RenderState::Ambient,  gfx::RenderState::Lighting,  gfx::RenderState::ZWriteEnable,
    gfx::RenderState::ZEnable};
// Saving and restoring both index by these tables, and the arrays in SavedPass take their size
// from them, so a state added here is covered everywhere. A state not listed, such as the cull
// mode or the mip filter, must be put back by the item that changes it.
constexpr gfx::StageState kPassStageStates[] = {
    gfx::StageState::AlphaArg1, gfx::StageState::AlphaArg2, gfx::StageState::AlphaOp,
    gfx::StageState::ColorArg1, gfx::StageState::ColorArg2, gfx::StageState::ColorOp,
    gfx::StageState::MinFilter, gfx::StageState::MagFilter};

struct SavedPass {
    gfx::Material material;
    gfx::Matrix4 world;
    uint32_t render[std::size(kPassRenderStates)] = {};
    uint32_t stage[std::size(kPassStageStates)] = {};
};
// One slot serves both passes, so passes must not nest: a second begin would overwrite the values
// the first one saved.
SavedPass g_saved_pass;

}  // namespace

void BeginRenderPass() {
    gfx::Device* dev = kit::EngineDevice();
    if (!dev) return;
    if (LightSystemClass* lights = EnvironmentLights()) lights->BeginLights();
    if (const EnvironmentSettingsClass* settings = EnvironmentSettings()) settings->SetFog(dev);
    SavedPass& saved = g_saved_pass;
    // The snapshot is taken after the light and fog calls, so a listed state that they change is
    // put back to their value, not to the one before the pass.
    saved.material = dev->GetMaterial();
    saved.world = dev->GetTransform(gfx::TransformType::World);
    for (size_t i = 0; i < std::size(kPassRenderStates); ++i) saved.render[i] = dev->GetRenderState(kPassRenderStates[i]);
    for (size_t i = 0; i < std::size(kPassStageStates); ++i)
        saved.stage[i] = dev->GetTextureStageState(0, kPassStageStates[i]);

    // From here on the common defaults are set. The world matrix, Ambient and Lighting are saved
    // but get no default, so an item that depends on them must set them itself.
    SetWhiteMaterial(dev);
    using gfx::RenderState;
    using gfx::StageState;
    dev->SetTextureStageState(0, StageState::MinFilter, gfx::Filter::Linear);
    dev->SetTextureStageState(0, StageState::MagFilter, gfx::Filter::Linear);
    dev->SetRenderState(RenderState::ZWriteEnable, 1u);
    dev->SetRenderState(RenderState::ZEnable, 1u);
    dev->SetTextureStageState(0, StageState::ColorArg1, gfx::TextureArg::Diffuse);
    dev->SetTextureStageState(0, StageState::ColorArg2, gfx::TextureArg::Texture);
    dev->SetTextureStageState(0, StageState::ColorOp, gfx::TextureOp::Modulate);
    // The factors are set although blending is off, so a translucent item need only switch
    // AlphaBlendEnable on. At alpha 0.25 the result is a quarter of the source and three quarters
    // of what was already drawn.
    dev->SetRenderState(RenderState::SrcBlend, gfx::Blend::SrcAlpha);
    dev->SetRenderState(RenderState::DestBlend, gfx::Blend::InvSrcAlpha);
    dev->SetRenderState(RenderState::AlphaBlendEnable, 0u);
    dev->SetTextureStageState(0, StageState::AlphaArg1, gfx::TextureArg::Diffuse);
    dev->SetTextureStageState(0, StageState::AlphaArg2, gfx::TextureArg::Texture);
    dev->SetTextureStageState(0, StageState::AlphaOp, gfx::TextureOp::Modulate);
}

void EndRenderPass() {
    gfx::Device* dev = kit::EngineDevice();
    if (!dev) return;
    if (LightSystemClass* lights = EnvironmentLights()) lights->EndLights();
    const SavedPass& saved = g_saved_pass;
    dev->SetMaterial(saved.material);
    for (size_t i = 0; i < std::size(kPassRenderStates); ++i) dev->SetRenderState(kPassRenderStates[i], saved.render[i]);
    for (size_t i = 0; i < std::size(kPassStageStates); ++i)
        dev->SetTextureStageState(0, kPassStageStates[i], saved.stage[i]);
    dev->SetTransform(gfx::TransformType::World, saved.world);
}

void SetWhiteMaterial(gfx::Device* dev) {
    gfx::Material white;
    white.diffuse = white.ambient = white.specular = {1, 1, 1, 1};
    dev->SetMaterial(white);
}

void SetWorldMatrix(gfx::Device* dev, const DeviceMatrix& m) {
    gfx::Matrix4 world;
    // The matrix is copied as raw bytes, so the two types must agree in size, checked here, and
    // also in element order, which is not checked.
    static_assert(sizeof(world.m) == sizeof(DeviceMatrix));
    std::memcpy(world.m, &m, sizeof m);
    dev->SetTransform(gfx::TransformType::World, world);
}

void SetIdentityWorld(gfx::Device* dev) { dev->SetTransform(gfx::TransformType::World, gfx::Matrix4::Identity()); }

void SetDeviceTexture(gfx::Device* dev, kit::Texture* texture) {
    dev->SetTexture(0, texture && texture->GetRaster() ? texture->GetRaster()->GetSurface() : nullptr);
}
