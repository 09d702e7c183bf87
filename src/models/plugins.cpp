// plugins.cpp -- the extension registry and every plug-in's sub-chunk.
#include "models/plugins.h"

#include <algorithm>
#include <cstring>

#include "models/model_chunks.h"
#include "platform/kit/anim.h"
#include "platform/kit/clump.h"
#include "platform/kit/engine.h"
#include "platform/kit/frame.h"
#include "platform/kit/geometry.h"
#include "platform/kit/texture.h"
#include "models/chunk_io.h"

namespace models {

namespace {


// ---------------------------------------------------------------------------
// User data (geometries and frames)

int32_t UserDataSize(const std::vector<kit::UserDataArray>& arrays) {
    int32_t n = 4;
    for (const kit::UserDataArray& a : arrays) {
        n += 4 + (a.name.empty() ? 0 : int32_t(a.name.size()) + 1) + 8;
        switch (a.format) {
            case kit::UserDataArray::Format::Int: n += 4 * int32_t(a.ints.size()); break;
            case kit::UserDataArray::Format::Real: n += 4 * int32_t(a.reals.size()); break;
            case kit::UserDataArray::Format::String:
                for (const auto& s : a.strings) n += 4 + (s ? int32_t(s->size()) + 1 : 0);
                break;
        }
    }
    return n;
}

void WriteCString(ChunkOut& out, const std::string& s) {
    out.I32(int32_t(s.size()) + 1);
    out.Bytes(s.c_str(), s.size() + 1);
}

void WriteUserData(ChunkOut& out, const std::vector<kit::UserDataArray>& arrays) {
    out.I32(int32_t(arrays.size()));
    for (const kit::UserDataArray& a : arrays) {
        if (a.name.empty()) out.I32(0);
        else WriteCString(out, a.name);
        out.I32(int32_t(a.format));
        out.I32(a.Count());
        switch (a.format) {
            case kit::UserDataArray::Format::Int:
                for (int32_t v : a.ints) out.I32(v);
                break;
            case kit::UserDataArray::Format::Real:
                for (float v : a.reals) out.F32(v);
                break;
            case kit::UserDataArray::Format::String:
                for (const auto& s : a.strings) {
                    if (s) WriteCString(out, *s);
                    else out.I32(0);
                }
                break;
        }
    }
}

// A counted string with its NUL: length 0 is none.
bool ReadCString(ChunkIn& in, std::optional<std::string>* out, const char* what) {
    int32_t len = 0;
    if (!in.I32(&len)) return false;
    if (len < 0 || !in.Fits(uint64_t(len), 1, what)) return Bad(std::string(what) + ": bad length");
    if (len == 0) {
        out->reset();
        return true;
    }
    std::string s(size_t(len), '\0');
    if (!in.Read(s.data(), s.size())) return false;
    s.resize(std::strlen(s.c_str()));
    *out = std::move(s);
    return true;
}

bool ReadUserData(ChunkIn& in, std::vector<kit::UserDataArray>* arrays) {
    int32_t count = 0;
    if (!in.I32(&count)) return false;
    if (count < 0 || !in.Fits(uint64_t(count), 12, "user data arrays")) return Bad("user data: bad array count");
    std::vector<kit::UserDataArray> list(static_cast<size_t>(count));
    for (kit::UserDataArray& a : list) {
        std::optional<std::string> name;
        int32_t format = 0, elements = 0;
        if (!ReadCString(in, &name, "user data name") || !in.I32(&format) || !in.I32(&elements)) return false;
        a.name = name.value_or(std::string());
        if (format < 1 || format > 3) return Bad("user data: unknown format");
        if (elements < 0 || !in.Fits(uint64_t(elements), 4, "user data elements")) return Bad("user data: bad count");
        a.format = kit::UserDataArray::Format(format);
        for (int32_t e = 0; e < elements; ++e) {
            switch (a.format) {
                case kit::UserDataArray::Format::Int: {
                    int32_t v = 0;
                    if (!in.I32(&v)) return false;
                    a.ints.push_back(v);
                    break;
                }
                case kit::UserDataArray::Format::Real: {
                    float v = 0;
                    if (!in.F32(&v)) return false;
                    a.reals.push_back(v);
                    break;
                }
                case kit::UserDataArray::Format::String: {
                    std::optional<std::string> s;
                    if (!ReadCString(in, &s, "user data string")) return false;
                    a.strings.push_back(std::move(s));
                    break;
                }
            }
        }
    }
    *arrays = std::move(list);
    return true;
}

bool FrameUserDataRead(ChunkIn& in, kit::Frame& f) { return ReadUserData(in, &f.UserData()); }
bool FrameUserDataWrite(ChunkOut& out, const kit::Frame& f) {
    WriteUserData(out, f.UserData());
    return out.ok();
}
int32_t FrameUserDataSize(const kit::Frame& f) { return UserDataSize(f.UserData()); }

bool GeometryUserDataRead(ChunkIn& in, kit::Geometry& g) { return ReadUserData(in, &g.UserData()); }
bool GeometryUserDataWrite(ChunkOut& out, const kit::Geometry& g) {
    WriteUserData(out, g.UserData());
    return out.ok();
}
int32_t GeometryUserDataSize(const kit::Geometry& g) {
    return UserDataSize(g.UserData());
}

// ---------------------------------------------------------------------------
// Animation hierarchy node (frames)

constexpr int32_t kNodeVersion = 0x100;

bool NodeRead(ChunkIn& in, kit::Frame& f) {
    int32_t version = 0, id = 0, n = 0;
    if (!in.I32(&version) || !in.I32(&id) || !in.I32(&n)) return false;
    if (version != kNodeVersion) return Bad("hierarchy node: version " + std::to_string(version));
    f.SetNodeId(id);
    if (n == 0) return true;
    int32_t flags = 0, key_size = 0;
    if (!in.I32(&flags) || !in.I32(&key_size)) return false;
    if (n < 0 || n > kit::AnimHierarchy::kMaxNodes || !in.Fits(uint64_t(n), 12, "hierarchy nodes"))
        return Bad("hierarchy node: bad node count");
    std::vector<kit::AnimHierarchy::Node> nodes(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        int32_t index = 0;
        if (!in.I32(&nodes[size_t(i)].id) || !in.I32(&index) || !in.I32(&nodes[size_t(i)].flags)) return false;
        if (index != i) return Bad("hierarchy node: node index out of place");
    }
    kit::AnimHierarchy* h = kit::AnimHierarchy::Create(nodes, flags, key_size);
    if (!h) return StreamFail(StreamError::OutOfMemory, "hierarchy not made");
    f.SetHierarchy(h);
    return true;
}

const kit::AnimHierarchy* WrittenHierarchy(const kit::Frame& f) {
    const kit::AnimHierarchy* h = f.Hierarchy();
    return h && !(h->Flags() & kit::AnimHierarchy::kSubHierarchy) ? h : nullptr;
}

int32_t NodeSize(const kit::Frame& f) {
    const kit::AnimHierarchy* h = WrittenHierarchy(f);
    return h ? 20 + 12 * h->NumNodes() : 12;
}

bool NodeWrite(ChunkOut& out, const kit::Frame& f) {
    const kit::AnimHierarchy* h = WrittenHierarchy(f);
    out.I32(kNodeVersion);
    out.I32(f.NodeId());
    out.I32(h ? h->NumNodes() : 0);
    if (h) {
        out.I32(h->Flags());
        out.I32(h->KeyframeSize());
        for (int i = 0; i < h->NumNodes(); ++i) {
            out.I32(h->GetNode(i).id);
            out.I32(i);
            out.I32(h->GetNode(i).flags);
        }
    }
    return out.ok();
}

// ---------------------------------------------------------------------------
// Keyframe sequences (frames and clumps): carried through, never played

constexpr int32_t kMaxSequenceName = 63;

bool SequencesRead(ChunkIn& in, kit::Frame& f) {
    kit::FrameSequences s;
    int32_t has = 0;
    if (!in.I32(&s.value) || !in.I32(&has)) return false;
    if (has != 0 && has != 1) return Bad("keyframe sequences: bad flag");
    if (has == 1) {
        int32_t a = 0, b = 0;
        if (!in.I32(&s.second_value) || !in.I32(&a) || !in.I32(&b)) return false;
        if (a < 0 || b < 0 || !in.Fits(uint64_t(a) + uint64_t(b), 17, "keyframe sequences"))
            return Bad("keyframe sequences: bad counts");
        s.present = true;
        s.first_count = a;
        for (int32_t i = 0; i < a + b; ++i) {
            kit::FrameSequence q;
            std::optional<std::string> name;
            if (!ReadCString(in, &name, "sequence name")) return false;
            if (!name || int32_t(name->size()) > kMaxSequenceName) return Bad("keyframe sequences: bad name");
            q.name = *name;
            int32_t keys = 0, interps = 0;
            if (!in.I32(&q.key_type) || !in.I32(&keys) || !in.I32(&interps)) return false;
            if (q.key_type != 1 && q.key_type != 2) return Bad("keyframe sequences: unknown key type");
            const int width = q.KeyWidth();
            if (keys < 0 || !in.Fits(uint64_t(keys), uint64_t(4 * width), "sequence keys"))
                return Bad("keyframe sequences: bad key count");
            q.keys.resize(size_t(keys) * size_t(width));
            if (!in.Read(q.keys.data(), q.keys.size() * 4)) return false;
            if (interps < 0 || !in.Fits(uint64_t(interps), 12, "sequence interpolators"))
                return Bad("keyframe sequences: bad interpolator count");
            q.interpolators.resize(size_t(interps));
            for (auto& it : q.interpolators) {
                if (!in.I32(&it.start_key) || !in.I32(&it.end_key) || !in.F32(&it.time)) return false;
                if (it.start_key < 0 || it.start_key >= keys || it.end_key < 0 || it.end_key >= keys)
                    return Bad("keyframe sequences: interpolator outside its keys");
            }
            s.list.push_back(std::move(q));
        }
    }
    f.Sequences() = std::move(s);
    return true;
}

int32_t SequencesSize(const kit::Frame& f) {
    const kit::FrameSequences& s = f.Sequences();
    if (!s.present) return 8;
    int32_t n = 20;
    for (const kit::FrameSequence& q : s.list)
        n += int32_t(q.name.size()) + 17 + 4 * int32_t(q.keys.size()) + 12 * int32_t(q.interpolators.size());
    return n;
}

bool SequencesWrite(ChunkOut& out, const kit::Frame& f) {
    const kit::FrameSequences& s = f.Sequences();
    out.I32(s.value);
    out.I32(s.present ? 1 : 0);
    if (s.present) {
        out.I32(s.second_value);
        out.I32(s.first_count);
        out.I32(int32_t(s.list.size()) - s.first_count);
        for (const kit::FrameSequence& q : s.list) {
            WriteCString(out, q.name);
            out.I32(q.key_type);
            out.I32(int32_t(q.keys.size()) / q.KeyWidth());
            out.I32(int32_t(q.interpolators.size()));
            out.Bytes(q.keys.data(), q.keys.size() * 4);
            for (const auto& it : q.interpolators) {
                out.I32(it.start_key);
                out.I32(it.end_key);
                out.F32(it.time);
            }
        }
    }
    return out.ok();
}

bool ClumpHasSequences(const kit::Clump& c) {
    bool any = false;
    if (kit::Frame* root = c.GetFrame()) root->ForHierarchy([&](kit::Frame* f) { any = any || f->Sequences().present; });
    return any;
}

bool ClumpSequencesRead(ChunkIn& in, kit::Clump&) {
    int32_t flag = 0;
    return in.I32(&flag);
}
int32_t ClumpSequencesSize(const kit::Clump& c) { return ClumpHasSequences(c) ? 4 : 0; }
bool ClumpSequencesWrite(ChunkOut& out, const kit::Clump&) {
    out.I32(1);
    return out.ok();
}

// ---------------------------------------------------------------------------
// Right-to-render (atomics and materials)

template <class T>
bool RenderRead(ChunkIn& in, T& object) {
    kit::RenderPlugin r;
    if (in.Left() != 4 && in.Left() != 8) return Bad("right-to-render: bad length");
    if (!in.I32(&r.id)) return false;
    if (in.Left() == 4 && !in.I32(&r.data)) return false;
    object.SetRenderer(r);
    return true;
}
template <class T>
int32_t RenderSize(const T& object) {
    return object.Renderer() ? 8 : 0;
}
template <class T>
bool RenderWrite(ChunkOut& out, const T& object) {
    out.I32(object.Renderer()->id);
    out.I32(object.Renderer()->data);
    return out.ok();
}

// The skin's rendering: the drawing skins any geometry that carries a skin,
// so naming it needs nothing more.
bool SkinRenders(kit::Atomic&, int32_t) { return true; }

// ---------------------------------------------------------------------------
// Bin mesh (geometries)

constexpr uint32_t kNativeGeometry = 0x1000000;

bool BinMeshRead(ChunkIn& in, kit::Geometry& g) {
    uint32_t flags = 0, count = 0, total = 0;
    if (!in.U32(&flags) || !in.U32(&count) || !in.U32(&total)) return false;
    if (!in.Fits(count, 8, "meshes")) return Bad("bin mesh: bad mesh count");
    kit::BinMesh bm;
    bm.flags = flags;
    bm.meshes.resize(count);
    uint64_t sum = 0;
    for (kit::Mesh& m : bm.meshes) {
        uint32_t n = 0, material = 0;
        if (!in.U32(&n) || !in.U32(&material)) return false;
        if (g.NumMaterials() ? material >= uint32_t(g.NumMaterials()) : material != 0)
            return Bad("bin mesh: material outside the list");
        m.material = int(material);
        // A pre-instanced geometry's meshes carry counts but no indices.
        if (g.Flags() & kNativeGeometry) {
            sum += n;
            continue;
        }
        if (!in.Fits(n, 4, "mesh indices")) return Bad("bin mesh: bad index count");
        m.indices.resize(n);
        for (uint16_t& idx : m.indices) {
            uint32_t v = 0;
            if (!in.U32(&v)) return false;
            if (v >= uint32_t(g.NumVertices())) return Bad("bin mesh: vertex index outside the geometry");
            idx = uint16_t(v);
        }
        sum += n;
    }
    if (sum != total) return Bad("bin mesh: index total does not add up");
    g.SetFileMeshes(std::move(bm));
    return true;
}

// The meshes written: the file's when kept, else the geometry's triangle lists.
kit::BinMesh MeshesToWrite(const kit::Geometry& g) {
    if (g.FileMeshes()) return *g.FileMeshes();
    kit::BinMesh bm;
    bm.meshes = const_cast<kit::Geometry&>(g).Meshes();
    return bm;
}

int32_t BinMeshSize(const kit::Geometry& g) {
    const kit::BinMesh bm = MeshesToWrite(g);
    int32_t n = 12;
    for (const kit::Mesh& m : bm.meshes) n += 8 + 4 * int32_t(m.indices.size());
    return n;
}

bool BinMeshWrite(ChunkOut& out, const kit::Geometry& g) {
    const kit::BinMesh bm = MeshesToWrite(g);
    uint32_t total = 0;
    for (const kit::Mesh& m : bm.meshes) total += uint32_t(m.indices.size());
    out.U32(bm.flags);
    out.U32(uint32_t(bm.meshes.size()));
    out.U32(total);
    for (const kit::Mesh& m : bm.meshes) {
        out.U32(uint32_t(m.indices.size()));
        out.U32(uint32_t(m.material));
        for (uint16_t i : m.indices) out.U32(i);
    }
    return out.ok();
}

// Without a bin mesh the meshes come from the triangles, made now rather
// than at the first drawing.
bool BuildMeshes(kit::Geometry& g) {
    if (!g.FileMeshes()) g.Meshes();
    return true;
}

// ---------------------------------------------------------------------------
// Collision tree (geometries): kept with the geometry, checked on the way in

bool CollisionRead(ChunkIn& in, kit::Geometry& g) {
    int32_t leaves = 0, map = 0;
    if (!in.I32(&leaves) || !in.I32(&map)) return false;
    if (leaves < 1) return Bad("collision tree: no leaves");
    if (map < 0 || !in.Fits(uint64_t(leaves) * 20 - 16 + uint64_t(map) * 4, 1, "collision tree"))
        return Bad("collision tree: bad counts");
    auto tree = std::make_unique<kit::CollisionTree>();
    tree->splits.resize(size_t(leaves - 1));
    for (auto& s : tree->splits) {
        if (!in.U32(&s.kinds) || !in.U32(&s.children) || !in.F32(&s.first_bound) || !in.F32(&s.second_bound))
            return false;
        const uint32_t axis = s.kinds >> 16;
        if (axis != 0 && axis != 4 && axis != 8) return Bad("collision tree: bad split axis");
        if ((s.children >> 16) >= uint32_t(leaves) || (s.children & 0xFFFF) >= uint32_t(leaves))
            return Bad("collision tree: child outside the tree");
    }
    tree->leaves.resize(size_t(leaves));
    for (uint32_t& l : tree->leaves) {
        if (!in.U32(&l)) return false;
        if ((l >> 16) + (l & 0xFFFF) > uint32_t(map)) return Bad("collision tree: leaf outside the map");
    }
    tree->map.resize(size_t(map));
    for (uint16_t& t : tree->map) {
        int32_t v = 0;
        if (!in.I32(&v)) return false;
        if (v < 0 || v >= g.NumTriangles() || v > 0xFFFF) return Bad("collision tree: triangle outside the geometry");
        t = uint16_t(v);
    }
    g.SetCollisionTree(std::move(tree));
    return true;
}

int32_t CollisionSize(const kit::Geometry& g) {
    const kit::CollisionTree* t = g.GetCollisionTree();
    return t ? 8 + 20 * int32_t(t->leaves.size()) - 16 + 4 * int32_t(t->map.size()) : 0;
}

bool CollisionWrite(ChunkOut& out, const kit::Geometry& g) {
    const kit::CollisionTree* t = g.GetCollisionTree();
    out.I32(int32_t(t->leaves.size()));
    out.I32(int32_t(t->map.size()));
    for (const auto& s : t->splits) {
        out.U32(s.kinds);
        out.U32(s.children);
        out.F32(s.first_bound);
        out.F32(s.second_bound);
    }
    for (uint32_t l : t->leaves) out.U32(l);
    for (uint16_t m : t->map) out.I32(m);
    return out.ok();
}

// ---------------------------------------------------------------------------
// Skin (geometries; an older read-only form on atomics)

constexpr int kMaxBones = 256;  // a vertex names its bones in bytes

bool ReadSkinBody(ChunkIn& in, int vertices, int32_t bones, bool old_form, kit::Skin* skin) {
    if (bones < 0 || bones > kMaxBones) return Bad("skin: bad bone count");
    const uint64_t per_bone = old_form ? 76 : 68;
    if (!in.Fits(uint64_t(vertices) * 20 + uint64_t(bones) * per_bone + (old_form ? 4 : 0), 1, "skin"))
        return Bad("skin: arrays beyond the chunk");
    if (old_form && !in.Skip(4)) return false;
    skin->bone_count = bones;
    skin->bone_indices.resize(size_t(vertices) * 4);
    skin->weights.resize(size_t(vertices) * 4);
    if (!in.Read(skin->bone_indices.data(), skin->bone_indices.size())) return false;
    if (!in.Read(skin->weights.data(), skin->weights.size() * 4)) return false;
    for (size_t i = 0; i < skin->bone_indices.size(); ++i)
        if (skin->weights[i] != 0.0f && skin->bone_indices[i] >= bones) return Bad("skin: bone index outside the skin");
    skin->bone_nodes.resize(size_t(bones));
    skin->inverse_bind.resize(size_t(bones));
    for (int32_t b = 0; b < bones; ++b) {
        if (!in.I32(&skin->bone_nodes[size_t(b)])) return false;
        if (skin->bone_nodes[size_t(b)] < 0) return Bad("skin: negative bone node");
        if (old_form && !in.Skip(8)) return false;
        if (!ReadMatrix(in, &skin->inverse_bind[size_t(b)])) return false;
    }
    return true;
}

bool SkinRead(ChunkIn& in, kit::Geometry& g) {
    int32_t bones = 0;
    if (!in.I32(&bones)) return false;
    auto skin = std::make_unique<kit::Skin>();
    if (!ReadSkinBody(in, g.NumVertices(), bones, false, skin.get())) return false;
    g.SetSkin(std::move(skin));
    return true;
}

int32_t SkinSize(const kit::Geometry& g) {
    const kit::Skin* s = g.GetSkin();
    return s ? 4 + 20 * g.NumVertices() + 68 * s->bone_count : 0;
}

bool SkinWrite(ChunkOut& out, const kit::Geometry& g) {
    const kit::Skin* s = g.GetSkin();
    const size_t n = size_t(g.NumVertices()) * 4;
    if (s->bone_indices.size() != n || s->weights.size() != n || s->inverse_bind.size() != size_t(s->bone_count)) {
        out.Fail();
        return Bad("skin: arrays do not match the geometry");
    }
    out.I32(s->bone_count);
    out.Bytes(s->bone_indices.data(), n);
    out.Bytes(s->weights.data(), n * 4);
    for (int32_t b = 0; b < s->bone_count; ++b) {
        out.I32(b < int32_t(s->bone_nodes.size()) ? s->bone_nodes[size_t(b)] : b);
        WriteMatrix(out, s->inverse_bind[size_t(b)]);
    }
    return out.ok();
}

bool OldSkinRead(ChunkIn& in, kit::Atomic& a) {
    kit::Geometry* g = a.GetGeometry();
    if (!g || g->GetSkin()) return in.SkipRest();
    int32_t bones = 0;
    if (!in.I32(&bones)) return false;
    auto skin = std::make_unique<kit::Skin>();
    if (!ReadSkinBody(in, g->NumVertices(), bones, true, skin.get())) return false;
    g->SetSkin(std::move(skin));
    return true;
}
int32_t OldSkinSize(const kit::Atomic&) { return 0; }

// ---------------------------------------------------------------------------
// Level of detail (atomics)

constexpr int kLodSlots = 16;
constexpr int kLodScaleSlot = 4, kLodCurrentSlot = 5, kLodFirstLevelSlot = 6;

bool LodRead(ChunkIn& in, kit::Atomic& a) {
    ChunkIn st(in.stream(), 0);
    if (!in.FindChild(chunk::kStruct, &st)) return false;
    int32_t slot[kLodSlots];
    if (!st.Read(slot, sizeof slot) || !st.ExpectEnd("level-of-detail struct")) return false;
    const int32_t current = slot[kLodCurrentSlot];
    if (current < 0 || current >= kit::Atomic::kLodLevels) return Bad("level of detail: bad current level");
    kit::Geometry* own = a.GetGeometry();
    // The table starts with only the atomic's own geometry, on its level.
    for (int l = 0; l < kit::Atomic::kLodLevels; ++l) a.SetLodGeometry(l, nullptr);
    kit::LevelOfDetail* lod = a.Lod();
    std::memcpy(&lod->scale, &slot[kLodScaleSlot], 4);
    lod->current = current;
    lod->reserved = slot[3];
    a.SetLodGeometry(current, own);
    for (int l = 0; l < kit::Atomic::kLodLevels; ++l) {
        if (!slot[kLodFirstLevelSlot + l] || l == current) continue;
        ChunkIn gc(in.stream(), 0);
        if (!in.FindChild(chunk::kGeometry, &gc)) return false;
        kit::Geometry* g = ReadGeometryChunk(gc);
        if (!g) return false;
        a.SetLodGeometry(l, g);
        g->Release();
    }
    return true;
}

int32_t LodSize(const kit::Atomic& a) {
    const kit::LevelOfDetail* lod = a.Lod();
    if (!lod) return 0;
    int32_t n = 12 + 64;
    for (int l = 0; l < kit::Atomic::kLodLevels; ++l)
        if (lod->geometry[size_t(l)] && l != lod->current) n += int32_t(GeometryChunkSize(*lod->geometry[size_t(l)])) + 12;
    return n;
}

bool LodWrite(ChunkOut& out, const kit::Atomic& a) {
    const kit::LevelOfDetail* lod = a.Lod();
    int32_t slot[kLodSlots] = {};
    slot[3] = lod->reserved;
    std::memcpy(&slot[kLodScaleSlot], &lod->scale, 4);
    slot[kLodCurrentSlot] = lod->current;
    for (int l = 0; l < kit::Atomic::kLodLevels; ++l) slot[kLodFirstLevelSlot + l] = lod->geometry[size_t(l)] ? 1 : 0;
    out.Header(chunk::kStruct, sizeof slot);
    out.Bytes(slot, sizeof slot);
    for (int l = 0; l < kit::Atomic::kLodLevels; ++l)
        if (lod->geometry[size_t(l)] && l != lod->current && !WriteGeometryChunk(out, *lod->geometry[size_t(l)]))
            return false;
    return out.ok();
}

// ---------------------------------------------------------------------------
// Atomic name (the program's own)

constexpr uint32_t kMaxAtomicName = 4096;

bool NameRead(ChunkIn& in, kit::Atomic& a) {
    const uint32_t len = in.Left();
    if (len == 0 || len > kMaxAtomicName) return Bad("atomic name: bad length");
    std::string s(len, '\0');
    if (!in.Read(s.data(), len)) return false;
    s.resize(std::strlen(s.c_str()));
    a.SetName(std::move(s));
    return true;
}
int32_t NameSize(const kit::Atomic& a) { return a.Name() ? int32_t(a.Name()->size()) + 1 : 0; }
bool NameWrite(ChunkOut& out, const kit::Atomic& a) {
    out.Bytes(a.Name()->c_str(), a.Name()->size() + 1);
    return out.ok();
}

// ---------------------------------------------------------------------------
// The registry

template <class T>
struct Table {
    std::vector<kit::Plugin> attached;  // what the table was built from
    std::vector<ExtensionOps<T>> ops;
};

template <class T>
void Add(std::vector<ExtensionOps<T>>& ops, const ExtensionOps<T>& op) {
    for (const auto& o : ops)
        if (o.id == op.id) return;  // a plug-in attached twice brings nothing new
    ops.push_back(op);
}

void AddOps(kit::Plugin p, std::vector<ExtensionOps<kit::Frame>>& v) {
    using P = kit::Plugin;
    if (p == P::FrameAnim) Add(v, {chunk::kFrameSequences, SequencesRead, SequencesWrite, SequencesSize});
    if (p == P::HierarchicalAnim) Add(v, {chunk::kHierarchyNode, NodeRead, NodeWrite, NodeSize});
    if (p == P::UserData) Add(v, {chunk::kUserData, FrameUserDataRead, FrameUserDataWrite, FrameUserDataSize});
}
void AddOps(kit::Plugin p, std::vector<ExtensionOps<kit::Geometry>>& v) {
    using P = kit::Plugin;
    if (p == P::World) Add(v, {chunk::kBinMesh, BinMeshRead, BinMeshWrite, BinMeshSize, BuildMeshes});
    if (p == P::Collision) Add(v, {chunk::kCollisionTree, CollisionRead, CollisionWrite, CollisionSize});
    if (p == P::Skin) Add(v, {chunk::kSkin, SkinRead, SkinWrite, SkinSize});
    if (p == P::UserData)
        Add(v, {chunk::kUserData, GeometryUserDataRead, GeometryUserDataWrite, GeometryUserDataSize});
}
void AddOps(kit::Plugin p, std::vector<ExtensionOps<kit::Material>>& v) {
    if (p == kit::Plugin::World)
        Add(v, {chunk::kRightToRender, RenderRead<kit::Material>, RenderWrite<kit::Material>,
                RenderSize<kit::Material>});
}
void AddOps(kit::Plugin, std::vector<ExtensionOps<kit::Texture>>&) {}
void AddOps(kit::Plugin p, std::vector<ExtensionOps<kit::Atomic>>& v) {
    using P = kit::Plugin;
    if (p == P::World)
        Add(v, {chunk::kRightToRender, RenderRead<kit::Atomic>, RenderWrite<kit::Atomic>, RenderSize<kit::Atomic>});
    if (p == P::Skin) Add(v, {chunk::kSkin, OldSkinRead, nullptr, OldSkinSize, nullptr, SkinRenders});
    if (p == P::LevelOfDetail) Add(v, {chunk::kLevelOfDetail, LodRead, LodWrite, LodSize});
    if (p == P::AtomicName) Add(v, {chunk::kAtomicName, NameRead, NameWrite, NameSize});
}
void AddOps(kit::Plugin p, std::vector<ExtensionOps<kit::Clump>>& v) {
    if (p == kit::Plugin::FrameAnim)
        Add(v, {chunk::kFrameSequences, ClumpSequencesRead, ClumpSequencesWrite, ClumpSequencesSize});
}

}  // namespace

template <class T>
const std::vector<ExtensionOps<T>>& Extensions() {
    static Table<T> table;
    const std::vector<kit::Plugin>& now = kit::AttachedPlugins();
    if (table.attached != now) {
        table.attached = now;
        table.ops.clear();
        for (kit::Plugin p : now) AddOps(p, table.ops);
    }
    return table.ops;
}

template <class T>
uint32_t ExtensionSize(const T& object) {
    uint32_t n = 0;
    for (const ExtensionOps<T>& op : Extensions<T>()) {
        if (!op.write || !op.size) continue;
        const int32_t s = op.size(object);
        if (s > 0) n += uint32_t(s) + kChunkHeaderSize;
    }
    return n;
}

template <class T>
bool WriteExtension(ChunkOut& out, const T& object) {
    out.Header(chunk::kExtension, ExtensionSize(object));
    for (const ExtensionOps<T>& op : Extensions<T>()) {
        if (!op.write || !op.size) continue;
        const int32_t s = op.size(object);
        if (s <= 0) continue;
        out.Header(op.id, uint32_t(s));
        const size_t before = out.stream()->Position();
        if (!op.write(out, object)) return false;
        const size_t after = out.stream()->Position();
        if (out.stream()->Kind() != StreamKind::Custom && after - before != size_t(s)) {
            out.Fail();
            return StreamFail(StreamError::WriteError, "a plug-in wrote other than its size");
        }
    }
    return out.ok();
}

template <class T>
bool ReadExtension(ChunkIn& parent, T& object) {
    ChunkIn ext(parent.stream(), 0);
    if (!parent.FindChild(chunk::kExtension, &ext)) return false;
    const auto& ops = Extensions<T>();
    while (ext.Left() > 0) {
        ChunkHeader h;
        ChunkIn sub(ext.stream(), 0);
        if (!ext.Next(&h, &sub)) return false;
        const ExtensionOps<T>* op = nullptr;
        for (const auto& o : ops)
            if (o.id == h.type && o.read) op = &o;
        if (op && !op->read(sub, object)) return false;
        if (!sub.SkipRest()) return false;
    }
    for (const auto& o : ops)
        if (o.always && !o.always(object)) return false;
    return true;
}

bool SkipExtension(ChunkIn& parent) {
    ChunkIn ext(parent.stream(), 0);
    return parent.FindChild(chunk::kExtension, &ext) && ext.SkipRest();
}

bool ApplyRenderPlugin(kit::Atomic& atomic) {
    if (!atomic.Renderer()) return true;
    for (const auto& o : Extensions<kit::Atomic>())
        if (o.id == uint32_t(atomic.Renderer()->id) && o.right_to_render)
            return o.right_to_render(atomic, atomic.Renderer()->data);
    return true;
}

#define HG_EXTENSION_KIND(T)                                          \
    template const std::vector<ExtensionOps<T>>& Extensions<T>();     \
    template uint32_t ExtensionSize<T>(const T&);                     \
    template bool WriteExtension<T>(ChunkOut&, const T&);             \
    template bool ReadExtension<T>(ChunkIn&, T&);
HG_EXTENSION_KIND(kit::Frame)
HG_EXTENSION_KIND(kit::Geometry)
HG_EXTENSION_KIND(kit::Material)
HG_EXTENSION_KIND(kit::Texture)
HG_EXTENSION_KIND(kit::Atomic)
HG_EXTENSION_KIND(kit::Clump)
#undef HG_EXTENSION_KIND

bool AttachModelPlugins() {
    using P = kit::Plugin;
    // The hierarchical animation twice, as the kit's users always asked for it.
    for (P p : {P::Random, P::World, P::Spline, P::Collision, P::FrameAnim, P::HierarchicalAnim, P::Skin,
                P::HierarchicalAnim, P::LevelOfDetail, P::UserData})
        if (!kit::PluginAttach(p)) return false;
    return AttachAtomicNamePlugin() >= 0;
}

}  // namespace models

namespace {

bool NamePluginAttached() {
    const auto& v = kit::AttachedPlugins();
    return std::find(v.begin(), v.end(), kit::Plugin::AtomicName) != v.end();
}

}  // namespace

int AttachAtomicNamePlugin() { return kit::PluginAttach(kit::Plugin::AtomicName) ? 0 : -1; }

std::optional<std::string> SetAtomicName(kit::Atomic* atomic, const std::string& name) {
    if (!atomic || name.empty() || !NamePluginAttached()) return std::nullopt;
    atomic->SetName(name);
    return atomic->Name();
}

std::optional<std::string> GetAtomicName(const kit::Atomic* atomic) {
    if (!atomic || !NamePluginAttached()) return std::nullopt;
    return atomic->Name();
}
