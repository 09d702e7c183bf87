// registry.cpp -- the two priority-ordered, doubly linked lists.
#include "world/registry.h"

#include <cstring>

namespace {

Updateable* g_update_head = nullptr;
int g_update_count = 0;
int g_update_pass = 0;

Renderable* g_render_head = nullptr;
int g_render_count = 0;

void CopyName(char (&dst)[30], const char* src) {
    std::strncpy(dst, src ? src : "", sizeof(dst) - 1);
    dst[sizeof(dst) - 1] = '\0';
}

// Inserts item after every element whose priority is <= its own.
template <class T>
void LinkSorted(T*& head, T* item, int priority, T* T::*next, T* T::*prev) {
    T* before = nullptr;
    T* at = head;
    while (at && at->GetPriority() <= priority) {
        before = at;
        at = at->*next;
    }
    item->*prev = before;
    item->*next = at;
    if (at) at->*prev = item;
    if (before) before->*next = item;
    else head = item;
}

template <class T>
void UnlinkItem(T*& head, T* item, T* T::*next, T* T::*prev) {
    if (item->*prev) (item->*prev)->*next = item->*next;
    else if (head == item) head = item->*next;
    if (item->*next) (item->*next)->*prev = item->*prev;
    item->*next = item->*prev = nullptr;
}

}  // namespace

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
    for (Updateable* u = g_update_head; u; u = u->next_) {
        if (!u->enabled_) continue;
        if (pass == 0 && !u->first_pass_) continue;
        u->Update(seconds);
    }
}

int Updateable::CurrentPass() { return g_update_pass; }
int Updateable::Count() { return g_update_count; }

Renderable::Renderable(int priority, const char* name) : priority_(priority) {
    CopyName(name_, name);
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

void Renderable::SetPriority(int priority) {
    Unlink();
    priority_ = priority;
    Link();
}

void Renderable::RenderAllBeforeWorld() {
    BeginRenderPass();
    for (Renderable* r = g_render_head; r; r = r->next_)
        if (r->enabled_ == 1 && r->priority_ < 0) r->Render();
    EndRenderPass();
}

void Renderable::RenderAllAfterWorld() {
    BeginRenderPass();
    for (Renderable* r = g_render_head; r; r = r->next_)
        if (r->enabled_ == 1 && r->priority_ >= 0) r->Render();
    EndRenderPass();
}

int Renderable::Count() { return g_render_count; }

void BeginRenderPass() {
    // 1. LightSystemClass::BeginLights, then the environment settings' fog
    //    states -- with the lights and the environment settings.
    // 2. Save the device's material, world transform, render states (source
    //    and destination blend, alpha blending, ambient, lighting, z-write,
    //    z-test) and stage-0 states (alpha and colour arguments and
    //    operations, min and mag filters) -- with the render device.
    // 3. The white material; 4. stage 0 to linear filtering, z on, diffuse
    //    modulating the texture for colour and alpha, source-alpha blending
    //    off -- with the render device.
}

void EndRenderPass() {
    // LightSystemClass::EndLights, then restore the saved material, render and
    // stage states in the order saved and the saved world transform -- with
    // the lights and the render device.
}
