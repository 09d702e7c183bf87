// world.cpp -- worlds, their drawing and their line queries.
#include "platform/kit/world.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/device.h"
#include "platform/kit/anim.h"
#include "platform/kit/camera.h"
#include "platform/kit/clump.h"
#include "platform/kit/engine.h"
#include "platform/kit/geometry.h"
#include "platform/kit/light.h"
#include "platform/kit/raster.h"
#include "platform/kit/resources.h"
#include "platform/kit/texture.h"

namespace kit {

// Holds lists of clumps, lights and cameras, answers line queries over the clumps' atomics, and
// draws those atomics through the engine's device. An item belongs to one world at a time, and its
// back link changes together with the lists. Render sets the lights and shared render states,
// culls atomics against the current camera, and passes the rest to DrawAtomic. There, skinned
// geometry is posed afresh for the draw while rigid geometry uses the copy kept in the resource
// arena. Device state is saved before drawing and restored after it.
World* World::Create(const BBox& box) {
    World* w = new World;
    w->box_ = box;
    return w;
}

// The members are unlinked, not deleted, so they outlive the world and can be added to another.
// Clearing the links first keeps them from pointing at freed memory.
void World::Destroy() {
    for (Clump* c : clumps_) c->world_ = nullptr;
    for (Light* l : lights_) l->world_ = nullptr;
    for (Camera* c : cameras_) c->world_ = nullptr;
    delete this;
}

namespace {

// Clumps, lights and cameras each know their world; these keep the lists
// and that link in step.
template <class T>
bool AddTo(World* w, std::vector<T*>& list, T* item, World*& link, bool (World::*remove)(T*)) {
    if (!item) return false;
    // Adding an item twice succeeds without a second list entry, which matters because RemoveFrom
    // erases just one.
    if (link == w) return true;
    // Leaving the old world comes first because its removal sets the link to null; done after the
    // assignment below, it would wipe the new link.
    if (link) (link->*remove)(item);
    list.push_back(item);
    link = w;
    return true;
}

// The link is cleared only when the item was found in this list, so asking the wrong world to
// remove an item returns false and leaves its real membership intact.
template <class T>
bool RemoveFrom(std::vector<T*>& list, T* item, World*& link) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return false;
    list.erase(it);
    link = nullptr;
    return true;
}

}  // namespace

bool World::AddClump(Clump* c) { return c && AddTo(this, clumps_, c, c->world_, &World::RemoveClump); }
bool World::RemoveClump(Clump* c) { return c && RemoveFrom(clumps_, c, c->world_); }
bool World::AddLight(Light* l) { return l && AddTo(this, lights_, l, l->world_, &World::RemoveLight); }
bool World::RemoveLight(Light* l) { return l && RemoveFrom(lights_, l, l->world_); }
bool World::AddCamera(Camera* c) { return c && AddTo(this, cameras_, c, c->world_, &World::RemoveCamera); }
bool World::RemoveCamera(Camera* c) { return c && RemoveFrom(cameras_, c, c->world_); }

// Visits atomics in list order, not by distance along the line, so a caller wanting the nearest
// hit has to compare them itself. A false from the callback ends the whole walk, not just the
// current atomic.
int World::ForAllAtomicIntersections(const Line& line, const HitCallback& fn) {
    int hits = 0;
    bool go_on = true;
    // The clump list and, below, the atomic lists are copied so that the callback may add or
    // remove entries without upsetting the loops. The clumps and atomics themselves must stay
    // alive until the walk ends.
    const std::vector<Clump*> clumps = clumps_;
    for (Clump* c : clumps) {
        for (Atomic* a : std::vector<Atomic*>(c->Atomics())) {
            if (!(a->Flags() & Atomic::kCollisionTest)) continue;
            hits += kit::ForAllAtomicIntersections(line, a, [&](const LineHit& h) {
                // The answer is kept outside the lambda because the inner query hands back just a
                // count, which does not tell whether it was stopped.
                go_on = fn(h);
                return go_on;
            });
            if (!go_on) return hits;
        }
    }
    return hits;
}

// Tests the line against bounding spheres alone, so a reported atomic may still have no triangle
// on the line. The atomic at which the callback stops is included in the count.
int World::ForAllAtomicsIntersectingSphere(const Line& line, const std::function<bool(Atomic*)>& fn) {
    int hits = 0;
    const std::vector<Clump*> clumps = clumps_;
    for (Clump* c : clumps) {
        for (Atomic* a : std::vector<Atomic*>(c->Atomics())) {
            if (!(a->Flags() & Atomic::kCollisionTest) || !a->GetGeometry()) continue;
            if (!SegmentSphere(line, a->WorldBoundingSphere())) continue;
            ++hits;
            if (!fn(a)) return hits;
        }
    }
    return hits;
}

// ---------------------------------------------------------------------------
// Skinning

bool SkinVertices(const Geometry& g, const std::vector<Matrix>& bones, std::vector<V3d>* positions,
                  std::vector<V3d>* normals) {
    const Skin* skin = g.GetSkin();
    const size_t nv = size_t(g.NumVertices());
    // The checks cover the bone tables and four indices and weights per vertex, which the loops
    // below read without further tests. On failure the outputs are untouched, and DrawAtomic falls
    // back to drawing the geometry rigidly.
    if (!skin || g.NumMorphTargets() == 0 || bones.size() < size_t(skin->bone_count) ||
        skin->inverse_bind.size() < size_t(skin->bone_count) || skin->bone_indices.size() < nv * 4 ||
        skin->weights.size() < nv * 4)
        return false;
    std::vector<Matrix> pose(size_t(skin->bone_count));
    // Joining each bone's inverse bind matrix with its current matrix once here saves repeating
    // that product for the vertices it moves.
    for (size_t b = 0; b < pose.size(); ++b) pose[b] = Multiply(skin->inverse_bind[b], bones[b]);
    const MorphTarget& mt = g.GetMorphTarget(0);
    positions->assign(nv, V3d{});
    // An empty result tells the caller that there are no skinned normals; they are made only when
    // the morph target has one for each vertex.
    normals->assign(mt.normals.size() == nv ? nv : 0, V3d{});
    for (size_t v = 0; v < nv; ++v) {
        V3d p{}, n{};
        for (int k = 0; k < 4; ++k) {
            // Weights are used as stored, without rescaling, so they are expected to sum to 1. Two
            // bones weighing 0.75 and 0.25 that put a vertex at x = 4 and x = 0 place it at x = 3.
            const float w = skin->weights[v * 4 + size_t(k)];
            const uint8_t b = skin->bone_indices[v * 4 + size_t(k)];
            if (w == 0.0f || b >= pose.size()) continue;
            p = p + TransformPoint(mt.positions[v], pose[b]) * w;
            if (!normals->empty()) n = n + TransformVector(mt.normals[v], pose[b]) * w;
        }
        (*positions)[v] = p;
        // A weighted sum of unit normals comes out shorter than 1 when the bones disagree, so it
        // is brought back to unit length for lighting.
        if (!normals->empty()) (*normals)[v] = Normalize(n);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Drawing

namespace {

// An array enters the layout only if it has one entry per vertex, because Interleave indexes it by
// vertex number. Texture coordinate sets beyond the second are left out. The caller must make sure
// that morph target 0 exists.
uint32_t VertexLayoutOf(const Geometry& g) {
    uint32_t fvf = gfx::fvf::kXyz;
    const MorphTarget& mt = g.GetMorphTarget(0);
    if (mt.normals.size() == size_t(g.NumVertices())) fvf |= gfx::fvf::kNormal;
    if ((g.Flags() & Geometry::kPrelit) && g.PrelitColors().size() == size_t(g.NumVertices()))
        fvf |= gfx::fvf::kDiffuse;
    fvf |= gfx::fvf::Tex(uint32_t(std::min(g.NumTexCoordSets(), 2)));
    return fvf;
}

// Interleaves the geometry's arrays in the device layout; positions and
// normals may come from a skinned pose instead of the morph target.
void Interleave(const Geometry& g, uint32_t fvf, const std::vector<V3d>* pos,
                const std::vector<V3d>* nrm, std::vector<uint8_t>* out) {
    // The fields written below must add up to this stride. Position, normal, colour and one
    // texture coordinate set take 12 + 12 + 4 + 8 = 36 bytes, in that order.
    const uint32_t stride = gfx::VertexStride(fvf);
    const size_t nv = size_t(g.NumVertices());
    const MorphTarget& mt = g.GetMorphTarget(0);
    const std::vector<V3d>& p = pos ? *pos : mt.positions;
    // An empty skinned array falls back to the morph target's normals; they are read only if the
    // layout has the normal bit.
    const std::vector<V3d>& n = nrm && !nrm->empty() ? *nrm : mt.normals;
    const uint32_t sets = (fvf & gfx::fvf::kTexCountMask) >> gfx::fvf::kTexCountShift;
    out->resize(nv * stride);
    uint8_t* d = out->data();
    for (size_t v = 0; v < nv; ++v) {
        uint8_t* o = d + v * stride;
        std::memcpy(o, &p[v], 12);
        o += 12;
        if (fvf & gfx::fvf::kNormal) {
            std::memcpy(o, &n[v], 12);
            o += 12;
        }
        if (fvf & gfx::fvf::kDiffuse) {
            uint32_t c = PackArgb(g.PrelitColors()[v]);
            std::memcpy(o, &c, 4);
            o += 4;
        }
        for (uint32_t s = 0; s < sets; ++s) {
            std::memcpy(o, &g.TexCoords(int(s))[v], 8);
            o += 8;
        }
    }
}

void ApplyFilter(gfx::Device* dev, const Texture* t) {
    using gfx::StageState;
    // The starting values are those of plain Linear, so the cases below name just what differs
    // from it.
    gfx::Filter f = gfx::Filter::Linear;
    gfx::MipFilter mip = gfx::MipFilter::None;
    switch (t->Filter()) {
        case TextureFilter::Nearest: f = gfx::Filter::Point; break;
        case TextureFilter::Linear: break;
        case TextureFilter::MipNearest: f = gfx::Filter::Point, mip = gfx::MipFilter::Point; break;
        case TextureFilter::MipLinear: f = gfx::Filter::Point, mip = gfx::MipFilter::Linear; break;
        case TextureFilter::LinearMipNearest: mip = gfx::MipFilter::Point; break;
        case TextureFilter::LinearMipLinear: mip = gfx::MipFilter::Linear; break;
    }
    dev->SetTextureStageState(0, StageState::MagFilter, f);
    dev->SetTextureStageState(0, StageState::MinFilter, f);
    dev->SetTextureStageState(0, StageState::MipFilter, mip);
    dev->SetTextureStageState(0, StageState::AddressU, static_cast<uint32_t>(t->AddressU()));
    dev->SetTextureStageState(0, StageState::AddressV, static_cast<uint32_t>(t->AddressV()));
}

// Ambient lights are summed into one render state and take no slot; the others fill device slots
// from 0 upwards. A light without a frame has no place or direction and is skipped, as are those
// beyond gfx::kMaxLights.
void SetupLights(gfx::Device* dev, const std::vector<Light*>& lights) {
    float amb[3] = {0, 0, 0};
    int slot = 0;
    for (Light* l : lights) {
        const RgbaReal& c = l->Color();
        if (l->GetType() == Light::Type::Ambient) {
            amb[0] += c.red, amb[1] += c.green, amb[2] += c.blue;
            continue;
        }
        Frame* f = l->GetFrame();
        if (!f || slot >= gfx::kMaxLights) continue;
        const Matrix& m = f->Ltm();
        const V3d at = Normalize(m.at);
        gfx::Light d;
        d.diffuse = {c.red, c.green, c.blue, c.alpha};
        d.position = {m.pos.x, m.pos.y, m.pos.z};
        d.direction = {at.x, at.y, at.z};
        d.range = l->Radius();
        d.attenuation0 = 1.0f;
        d.falloff = 1.0f;
        switch (l->GetType()) {
            case Light::Type::Directional: d.type = gfx::LightType::Directional; break;
            case Light::Type::Point: d.type = gfx::LightType::Point; break;
            case Light::Type::Spot:
                d.type = gfx::LightType::Spot;
                // Equal inner and outer angles give the cone a hard edge. The soft spot below sets
                // the inner angle to 0, so its light fades from the axis outwards.
                d.theta = d.phi = l->ConeAngle();
                break;
            default:  // soft spot
                d.type = gfx::LightType::Spot;
                d.theta = 0.0f;
                d.phi = l->ConeAngle();
                break;
        }
        dev->SetLight(slot, d);
        dev->LightEnable(slot, true);
        ++slot;
    }
    // Slots past the last one used may still be lit from earlier drawing, so they are switched
    // off.
    for (int i = slot; i < gfx::kMaxLights; ++i) {
        bool on = false;
        if (dev->GetLightEnable(i, &on) && on) dev->LightEnable(i, false);
    }
    // The sum can pass 1 and is clamped before scaling: two ambient lights of 0.7 give 1.4, which
    // becomes 255. The conversion truncates, so 0.5 becomes 127.
    auto to8 = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
    dev->SetRenderState(gfx::RenderState::Ambient, gfx::PackArgb(255, to8(amb[0]), to8(amb[1]), to8(amb[2])));
}

void DrawAtomic(gfx::Device* dev, Atomic* a, Geometry* g) {
    using gfx::RenderState;
    using gfx::StageState;
    if (g->NumVertices() == 0 || g->NumMorphTargets() == 0) return;
    const std::vector<Mesh>& meshes = g->Meshes();
    const uint32_t fvf = VertexLayoutOf(*g);
    const std::vector<uint8_t>* verts;
    std::vector<uint8_t> posed;
    std::vector<V3d> pos, nrm;
    const std::vector<Matrix>* bones = &a->BoneMatrices();
    std::vector<Matrix> posed_bones;
    // An atomic with a hierarchy gets its bone matrices computed from it for this draw; otherwise
    // the matrices stored on the atomic are used.
    if (g->GetSkin() && a->Hierarchy()) {
        SkinBoneMatrices(*g->GetSkin(), *a->Hierarchy(), &posed_bones);
        bones = &posed_bones;
    }
    if (g->GetSkin() && SkinVertices(*g, *bones, &pos, &nrm)) {
        Interleave(*g, fvf, &pos, &nrm, &posed);
        verts = &posed;
        // The identity transform means the bone matrices must already carry the vertices into
        // world space; applying the atomic's frame as well would move them twice.
        dev->SetTransform(gfx::TransformType::World, gfx::Matrix4::Identity());
    } else {
        // Rigid vertices stay in model space, so a moving atomic reuses the same copy and just the
        // world transform changes. The lambda runs only when that copy is missing or stale.
        // `verts` points into the geometry's cache and must not be held across another
        // InstanceVertices call, which may drop it.
        verts = &InstanceVertices(g, fvf, [&](std::vector<uint8_t>* out) {
            Interleave(*g, fvf, nullptr, nullptr, out);
        });
        Frame* f = a->GetFrame();
        dev->SetTransform(gfx::TransformType::World, ToDevice(f ? f->Ltm() : Matrix::Identity()));
    }
    // Lighting needs normals in the layout, so a geometry flagged for light but lacking them is
    // drawn unlit.
    const bool lit = (g->Flags() & Geometry::kLight) && (fvf & gfx::fvf::kNormal);
    const bool prelit = fvf & gfx::fvf::kDiffuse;
    dev->SetRenderState(RenderState::Lighting, lit ? 1u : 0u);
    dev->SetRenderState(RenderState::ColorVertex, 1u);
    dev->SetRenderState(RenderState::DiffuseMaterialSource, gfx::ColorSource::Material);
    dev->SetRenderState(RenderState::AmbientMaterialSource, gfx::ColorSource::Material);
    // On lit geometry the pre-lit colours act as emitted light, added to what the lights
    // contribute, while diffuse and ambient still come from the material.
    dev->SetRenderState(RenderState::EmissiveMaterialSource,
                        prelit ? gfx::ColorSource::Color1 : gfx::ColorSource::Material);
    const bool prelit_alpha = prelit && g->PrelitHasAlpha();

    for (const Mesh& mesh : meshes) {
        if (mesh.indices.empty()) continue;
        const Material* m = g->GetMaterial(mesh.material);
        const Rgba col = m->color;
        Texture* tex = m->GetTexture();
        gfx::Surface* surf = tex && tex->GetRaster() ? tex->GetRaster()->GetSurface() : nullptr;
        dev->SetTexture(0, surf);
        // Without a surface there is nothing to multiply by, so the stage passes the diffuse
        // colour and alpha through as its second argument.
        const gfx::TextureOp op = surf ? gfx::TextureOp::Modulate : gfx::TextureOp::SelectArg2;
        dev->SetTextureStageState(0, StageState::ColorOp, op);
        dev->SetTextureStageState(0, StageState::ColorArg1, gfx::TextureArg::Texture);
        dev->SetTextureStageState(0, StageState::ColorArg2, gfx::TextureArg::Diffuse);
        dev->SetTextureStageState(0, StageState::AlphaOp, op);
        dev->SetTextureStageState(0, StageState::AlphaArg1, gfx::TextureArg::Texture);
        dev->SetTextureStageState(0, StageState::AlphaArg2, gfx::TextureArg::Diffuse);
        dev->SetTextureStageState(0, StageState::TexCoordIndex, 0u);
        if (tex) ApplyFilter(dev, tex);

        const float r = col.red / 255.0f, gr = col.green / 255.0f, b = col.blue / 255.0f,
                    al = col.alpha / 255.0f;
        const bool white = col.red == 255 && col.green == 255 && col.blue == 255 && col.alpha == 255;
        if (lit) {
            gfx::Material dm;
            const SurfaceProperties& sp = m->surface;
            // The material colour is folded into the lighting terms here, which is why lit meshes
            // leave the second stage off. Alpha is passed on without the surface factors.
            dm.diffuse = {r * sp.diffuse, gr * sp.diffuse, b * sp.diffuse, al};
            dm.ambient = {r * sp.ambient, gr * sp.ambient, b * sp.ambient, al};
            dev->SetMaterial(dm);
        }
        // Unlit (or pre-lit) colours take the material colour in the second stage.
        if (!lit && !white) {
            dev->SetRenderState(RenderState::TextureFactor, PackArgb(col));
            dev->SetTextureStageState(1, StageState::ColorOp, gfx::TextureOp::Modulate);
            dev->SetTextureStageState(1, StageState::ColorArg1, gfx::TextureArg::Current);
            dev->SetTextureStageState(1, StageState::ColorArg2, gfx::TextureArg::TFactor);
            dev->SetTextureStageState(1, StageState::AlphaOp, gfx::TextureOp::Modulate);
            dev->SetTextureStageState(1, StageState::AlphaArg1, gfx::TextureArg::Current);
            dev->SetTextureStageState(1, StageState::AlphaArg2, gfx::TextureArg::TFactor);
        } else {
            // A white opaque material would multiply by 1, and a lit one is already coloured. The
            // stage still has to be disabled explicitly, since the mesh before may have left it
            // on.
            dev->SetTextureStageState(1, StageState::ColorOp, gfx::TextureOp::Disable);
            dev->SetTextureStageState(1, StageState::AlphaOp, gfx::TextureOp::Disable);
        }
        // Transparency can come from the material, the pre-lit colours or the texture's format;
        // one of them is enough to turn blending on.
        const bool blend = col.alpha != 255 || prelit_alpha || (surf && gfx::FormatHasAlpha(surf->Format()));
        dev->SetRenderState(RenderState::AlphaBlendEnable, blend ? 1u : 0u);
        // With the Greater comparison and reference 0 set in Render, pixels of alpha 0 are
        // rejected outright and so leave no mark in the depth buffer.
        dev->SetRenderState(RenderState::AlphaTestEnable, blend ? 1u : 0u);
        dev->DrawIndexedPrimitive(gfx::Primitive::TriangleList, fvf, verts->data(),
                                  uint32_t(g->NumVertices()), mesh.indices.data(),
                                  uint32_t(mesh.indices.size()));
    }
}

}  // namespace

bool World::Render() {
    Camera* cam = Camera::Current();
    gfx::Device* dev = EngineDevice();
    if (!cam || !dev || dev->IsNull()) return false;
    using gfx::RenderState;
    // Taken before the first change, after the early return, so that RestoreState at the end gives
    // the caller back its own settings.
    const gfx::DeviceState saved = dev->State();
    SetupLights(dev, lights_);
    dev->SetRenderState(RenderState::ZEnable, 1u);
    dev->SetRenderState(RenderState::ZWriteEnable, 1u);
    dev->SetRenderState(RenderState::CullMode, gfx::Cull::Clockwise);
    dev->SetRenderState(RenderState::SrcBlend, gfx::Blend::SrcAlpha);
    dev->SetRenderState(RenderState::DestBlend, gfx::Blend::InvSrcAlpha);
    dev->SetRenderState(RenderState::AlphaFunc, gfx::Cmp::Greater);
    dev->SetRenderState(RenderState::AlphaRef, 0u);
    dev->SetRenderState(RenderState::SpecularEnable, 0u);

    // The view and projection are combined once per call, so the camera must not change while the
    // loops run.
    const gfx::Frustum frustum =
        gfx::FrustumFromMatrix(gfx::Multiply(cam->ViewMatrix(), cam->ProjectionMatrix()));
    for (Clump* c : clumps_) {
        for (Atomic* a : c->Atomics()) {
            if (!(a->Flags() & Atomic::kRender) || !a->GetGeometry()) continue;
            const Sphere& s = a->WorldBoundingSphere();
            // A sphere of radius 0 is treated as having no known bounds and is not culled.
            // Otherwise an atomic is skipped when its sphere lies wholly outside one of the
            // frustum's planes.
            if (s.radius > 0.0f &&
                (gfx::TestSphere(frustum, {s.center.x, s.center.y, s.center.z}, s.radius) &
                 gfx::clip::kOutsideAny))
                continue;
            // The geometry is chosen by the camera's distance to the sphere's centre, and a null
            // choice means nothing is drawn at that distance.
            Geometry* g = a->GeometryForDistance(cam->ViewDistance(s.center));
            if (g) DrawAtomic(dev, a, g);
        }
    }
    dev->RestoreState(saved);
    return true;
}

}  // namespace kit
