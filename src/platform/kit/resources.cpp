// resources.cpp -- instanced copies kept within the arena, least recently
// drawn first out.
#include "platform/kit/resources.h"

#include <list>
#include <unordered_map>

#include "platform/kit/engine.h"
#include "platform/kit/geometry.h"

namespace kit {
namespace {

// Keeps the built vertex copies of geometries within a byte limit. InstanceVertices moves a
// geometry to the recent end of the list, rebuilds its copy if the generation or layout differs,
// and then trims from the other end. The bytes live in the geometries' render caches while the
// arena holds pointers and the total, so a geometry must be forgotten before it is destroyed.
struct Arena {
    size_t size = 0;
    size_t used = 0;
    std::list<Geometry*> order;  // least recently drawn first
    // Looked up by geometry only; the list above decides every order.
    std::unordered_map<Geometry*, std::list<Geometry*>::iterator> where;
};

Arena& A() {
    static Arena a;
    return a;
}

void Drop(Geometry* g) {
    Arena& a = A();
    auto it = a.where.find(g);
    if (it == a.where.end()) return;
    Geometry::RenderCache& c = g->GetRenderCache();
    // The size has to come off the total before the vector is cleared, when it is still known.
    a.used -= c.vertices.size();
    c.vertices.clear();
    c.vertices.shrink_to_fit();
    c.generation = ~0u;
    a.order.erase(it->second);
    a.where.erase(it);
}

// `keep` was just moved to the back, so finding it at the front means nothing else is left to
// drop. A single copy larger than the arena therefore survives its own trim.
void TrimArena(Geometry* keep) {
    Arena& a = A();
    while (a.size != 0 && a.used > a.size && !a.order.empty() && a.order.front() != keep) Drop(a.order.front());
}

}  // namespace

bool ResourcesSetArenaSize(size_t bytes) {
    A().size = bytes;
    TrimArena(nullptr);
    return true;
}

size_t ResourcesGetArenaSize() { return A().size; }
size_t ResourcesBytesInUse() { return A().used; }

const std::vector<uint8_t>& InstanceVertices(Geometry* g, uint32_t fvf,
                                             const std::function<void(std::vector<uint8_t>*)>& build) {
    Arena& a = A();
    Geometry::RenderCache& c = g->GetRenderCache();
    auto it = a.where.find(g);
    if (it != a.where.end()) {
        a.order.splice(a.order.end(), a.order, it->second);  // now the most recent
    } else {
        a.order.push_back(g);
        a.where.emplace(g, std::prev(a.order.end()));
    }
    if (c.generation != g->Generation() || c.fvf != fvf) {
        // Old size out, new size in: a rebuild from 320 to 480 bytes raises the total by 160.
        a.used -= c.vertices.size();
        build(&c.vertices);
        a.used += c.vertices.size();
        c.generation = g->Generation();
        c.fvf = fvf;
        TrimArena(g);
    }
    return c.vertices;
}

void ForgetInstance(Geometry* g) { Drop(g); }

}  // namespace kit
