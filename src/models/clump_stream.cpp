// clump_stream.cpp -- clumps, frame lists, geometries, materials, textures and
// atomics in the stream format.
#include "models/clump_stream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "models/chunk_io.h"
#include "models/model_chunks.h"
#include "models/plugins.h"
#include "platform/kit/anim.h"
#include "platform/kit/clump.h"
#include "platform/kit/frame.h"
#include "platform/kit/geometry.h"
#include "platform/kit/raster.h"
#include "platform/kit/texture.h"
#include "platform/msgbox.h"

namespace models {

namespace {


constexpr uint32_t kLayoutVersion = 0x30400;  // from here: a geometry list, 16-byte atomic structs
constexpr uint32_t kNative = 0x1000000;
// The longest texture or mask name taken from a file; ReadStringChunk refuses a longer one, and
// the texture then fails to read.
constexpr size_t kMaxName = 31;
constexpr uint32_t kNoAutoMips = 0x10000;

// Releases what it holds unless told otherwise (a read that fails half way).
struct GeometryList {
    // Each entry stands for the one reference that ReadGeometryChunk returned. It is dropped at
    // the end of a good read too; by then the atomics hold references of their own.
    std::vector<kit::Geometry*> items;
    ~GeometryList() {
        for (kit::Geometry* g : items) g->Release();
    }
};

// ---------------------------------------------------------------------------
// Textures

uint32_t TextureSize(const kit::Texture& t) {
    // Like the other size functions here, this gives the payload without the chunk's own 12-byte
    // header, and callers add 12 for it. Any change to what WriteTexture writes must be made here
    // too, or the lengths in the enclosing headers no longer match.
    return 4 + 12 + (StringChunkSize(t.Name()) + 12) + (StringChunkSize(t.MaskName()) + 12) +
           (ExtensionSize(t) + 12);
}

bool WriteTexture(ChunkOut& out, const kit::Texture& t) {
    out.Header(chunk::kTexture, TextureSize(t));
    // The filter takes bits 0 to 7, the U addressing bits 8 to 11 and the V addressing bits 12 to
    // 15. Filter 6 with both addressings 1 packs to 0x1106.
    uint32_t packed = uint32_t(t.Filter()) & 0xFFu;
    packed |= (uint32_t(t.AddressU()) & 0xFu) << 8;
    packed |= (uint32_t(t.AddressV()) & 0xFu) << 12;
    // The flag is set only for a raster that has several mip levels which were not generated
    // automatically; ReadTexture turns it back into the automatic setting.
    if (t.GetRaster() && t.GetRaster()->MipLevels() > 1 && !t.AutoMipmaps()) packed |= kNoAutoMips;
    out.Header(chunk::kStruct, 4);
    out.U32(packed);
    out.String(t.Name());
    out.String(t.MaskName());
    return out.ok() && WriteExtension(out, t);
}

bool IsMipFilter(uint32_t filter) { return filter >= 3 && filter <= 6; }

// The texture named by the chunk, or nullptr (with *ok still true) when the
// kit cannot have it: the material then goes without.
kit::Texture* ReadTexture(ChunkIn& in, bool* ok) {
    *ok = false;
    // A length of 0 makes an empty reader, which FindChild then replaces with the one for the
    // chunk it finds. The same pattern is used throughout these readers.
    ChunkIn st(in.stream(), 0);
    uint32_t packed = 0;
    if (!in.FindChild(chunk::kStruct, &st) || !st.U32(&packed) || !st.ExpectEnd("texture struct")) return nullptr;
    std::string name, mask;
    if (!ReadStringChunk(in, &name, kMaxName) || !ReadStringChunk(in, &mask, kMaxName)) return nullptr;
    const uint32_t filter = packed & 0xFFu;
    const uint32_t u = (packed >> 8) & 0xFu;
    // A V addressing of 0 means the same as U: 0x0106 gives 1 for both.
    const uint32_t v = ((packed >> 12) & 0xFu) ? (packed >> 12) & 0xFu : u;
    // This has to be asked before the read. A texture that was already there may be in use
    // elsewhere, so it keeps its own filter and addressing below.
    const bool was_there = kit::Texture::Find(name) != nullptr;
    const bool mips = kit::Texture::Mipmapping(), auto_mips = kit::Texture::AutoMipmapping();
    if (IsMipFilter(filter)) {
        // These two settings belong to the texture class, not to one texture. They are changed
        // only around the read and put back straight after it, before the result is looked at, so
        // a failed read does not leave them changed.
        kit::Texture::SetMipmapping(true);
        kit::Texture::SetAutoMipmapping(!(packed & kNoAutoMips));
    }
    kit::Texture* t = kit::Texture::Read(name, mask);
    kit::Texture::SetMipmapping(mips);
    kit::Texture::SetAutoMipmapping(auto_mips);
    // A texture that cannot be had is not a broken file. Its extension is still skipped, and ok
    // tells the caller whether the chunk itself was sound.
    if (!t) {
        *ok = SkipExtension(in);
        return nullptr;
    }
    if (!was_there) {
        t->SetFilter(kit::TextureFilter(filter));
        t->SetAddressU(kit::TextureAddress(u));
        t->SetAddressV(kit::TextureAddress(v));
    }
    if (!ReadExtension(in, *t)) {
        t->Release();
        return nullptr;
    }
    *ok = true;
    return t;
}

// ---------------------------------------------------------------------------
// Materials

uint32_t MaterialSize(const kit::Material& m) {
    // A material with no texture and no extension data comes to 28 + 12 + 0 + 12 = 52 bytes.
    uint32_t n = 28 + 12 + ExtensionSize(m) + 12;
    if (m.GetTexture()) n += TextureSize(*m.GetTexture()) + 12;
    return n;
}

bool WriteMaterial(ChunkOut& out, const kit::Material& m) {
    out.Header(chunk::kMaterial, MaterialSize(m));
    out.Header(chunk::kStruct, 28);
    out.I32(0);
    const uint8_t rgba[4] = {m.color.red, m.color.green, m.color.blue, m.color.alpha};
    out.Bytes(rgba, 4);
    out.I32(0);
    // This word tells ReadMaterial whether to look for a texture chunk, so it must agree with the
    // test that writes the texture below.
    out.I32(m.GetTexture() ? 1 : 0);
    out.F32(m.surface.ambient);
    out.F32(m.surface.specular);
    out.F32(m.surface.diffuse);
    if (m.GetTexture() && !WriteTexture(out, *m.GetTexture())) return false;
    return out.ok() && WriteExtension(out, m);
}

kit::Material* ReadMaterial(ChunkIn& in, const kit::SurfaceProperties& defaults) {
    ChunkIn st(in.stream(), 0);
    if (!in.FindChild(chunk::kStruct, &st)) return nullptr;
    // Two layouts are accepted: 16 bytes without surface values, and 28 bytes with three floats
    // more.
    if (st.Left() < 16 || (st.Left() > 16 && st.Left() != 28)) {
        Bad("material struct of an unknown length");
        return nullptr;
    }
    int32_t flags = 0, reserved = 0, textured = 0;
    uint8_t rgba[4];
    if (!st.I32(&flags) || !st.Read(rgba, 4) || !st.I32(&reserved) || !st.I32(&textured)) return nullptr;
    kit::Material* m = kit::Material::Create();
    m->color = {rgba[0], rgba[1], rgba[2], rgba[3]};
    // The defaults are the geometry's surface values. They stay in force for the 16-byte struct,
    // which brings none of its own.
    m->surface = defaults;
    // After the 16 bytes read above, 12 are left only in the longer layout.
    if (st.Left() == 12 &&
        (!st.F32(&m->surface.ambient) || !st.F32(&m->surface.specular) || !st.F32(&m->surface.diffuse))) {
        m->Release();
        return nullptr;
    }
    if (textured) {
        ChunkIn tc(in.stream(), 0);
        bool ok = false;
        kit::Texture* t = in.FindChild(chunk::kTexture, &tc) ? ReadTexture(tc, &ok) : nullptr;
        // A null texture with ok true is accepted and the material goes without one. If the
        // texture chunk is not found at all, ok stays false and the material is refused.
        if (!ok || !tc.SkipRest()) {
            m->Release();
            return nullptr;
        }
        if (t) {
            m->SetTexture(t);
            t->Release();
        }
    }
    if (!ReadExtension(in, *m)) {
        m->Release();
        return nullptr;
    }
    return m;
}

// The index of the nearest earlier entry holding the same material, -1 none.
int32_t SharedEntry(const kit::Geometry& g, int i) {
    // The search runs backwards, so it finds the nearest match and not the first. Materials A, B,
    // A, A give -1, -1, 0, 2.
    for (int k = i - 1; k >= 0; --k)
        if (g.GetMaterial(k) == g.GetMaterial(i)) return k;
    return -1;
}

uint32_t MaterialListSize(const kit::Geometry& g) {
    // The 16 is the struct's 12-byte header and its 4-byte count. Each entry then adds an index,
    // but only the first use of a material adds a material chunk: A, B, A has three indexes and
    // two chunks.
    uint32_t n = 16 + 4 * uint32_t(g.NumMaterials());
    for (int i = 0; i < g.NumMaterials(); ++i)
        if (SharedEntry(g, i) < 0) n += MaterialSize(*g.GetMaterial(i)) + 12;
    return n;
}

bool WriteMaterialList(ChunkOut& out, const kit::Geometry& g) {
    out.Header(chunk::kMaterialList, MaterialListSize(g));
    out.Header(chunk::kStruct, 4 + 4 * uint32_t(g.NumMaterials()));
    out.I32(g.NumMaterials());
    // All the indexes go out before the first material chunk, because the reader needs the whole
    // table to know which entries have a chunk of their own.
    for (int i = 0; i < g.NumMaterials(); ++i) out.I32(SharedEntry(g, i));
    for (int i = 0; i < g.NumMaterials(); ++i)
        if (SharedEntry(g, i) < 0 && !WriteMaterial(out, *g.GetMaterial(i))) return false;
    return out.ok();
}

bool ReadMaterialList(ChunkIn& in, kit::Geometry* g) {
    ChunkIn st(in.stream(), 0);
    int32_t n = 0;
    if (!in.FindChild(chunk::kStruct, &st) || !st.I32(&n)) return false;
    if (n < 0 || !st.Fits(uint64_t(n), 4, "material list")) return Bad("material list: bad count");
    std::vector<int32_t> entries(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        if (!st.I32(&entries[size_t(i)])) return false;
        // An entry is -1 for a new material or the index of an earlier one. Since it must lie
        // below its own position, made[] is already filled there when the second loop looks it up.
        if (entries[size_t(i)] < -1 || entries[size_t(i)] >= i) return Bad("material list: entry not below its own");
    }
    if (!st.ExpectEnd("material list struct")) return false;
    std::vector<kit::Material*> made(static_cast<size_t>(n), nullptr);
    for (int32_t i = 0; i < n; ++i) {
        kit::Material* m = nullptr;
        if (entries[size_t(i)] < 0) {
            ChunkIn mc(in.stream(), 0);
            if (!in.FindChild(chunk::kMaterial, &mc)) return false;
            // The geometry's surface must be set before this function runs, as it supplies the
            // material's defaults; ReadGeometryChunk does so right after making the geometry.
            m = ReadMaterial(mc, g->surface);
            if (!m || !mc.SkipRest()) {
                if (m) m->Release();
                return false;
            }
            // made[] holds plain pointers without references. They stay usable because the
            // geometry keeps each material once it has been added, even after the release below.
            made[size_t(i)] = m;
            g->AddMaterial(m);
            m->Release();
        } else {
            g->AddMaterial(made[size_t(entries[size_t(i)])]);
            // Filling this entry too lets chains work. With -1, -1, 0, 2 the last entry takes
            // made[2], which is already the material of entry 0.
            made[size_t(i)] = made[size_t(entries[size_t(i)])];
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Geometries

int TexSets(uint32_t format) {
    // Bits 16 to 23 give the number of texture coordinate sets outright, so 0x30000 means 3. When
    // they are 0 the textured flags decide between 2, 1 and none.
    const uint32_t n = (format >> 16) & 0xFFu;
    if (n) return int(n);
    return (format & kit::Geometry::kTextured2) ? 2 : (format & kit::Geometry::kTextured) ? 1 : 0;
}

uint32_t GeometryStructSize(const kit::Geometry& g) {
    // The 28 is seven words: flags, three counts and three surface values. Four prelit vertices
    // with one coordinate set and two triangles give 28 + 16 + 32 + 16 = 92, and one morph target
    // with positions and normals adds 24 + 48 + 48 = 120.
    uint32_t n = 28;
    const uint32_t v = uint32_t(g.NumVertices());
    if (v) {
        if (g.Flags() & kit::Geometry::kPrelit) n += 4 * v;
        n += 8 * v * uint32_t(g.NumTexCoordSets());
        n += 8 * uint32_t(g.NumTriangles());
    }
    for (int i = 0; i < g.NumMorphTargets(); ++i) {
        const kit::MorphTarget& mt = g.GetMorphTarget(i);
        n += 24 + 12 * uint32_t(mt.positions.size()) + 12 * uint32_t(mt.normals.size());
    }
    return n;
}

}  // namespace

uint32_t GeometryChunkSize(const kit::Geometry& g) {
    return (GeometryStructSize(g) + 12) + (MaterialListSize(g) + 12) + (ExtensionSize(g) + 12);
}

bool WriteGeometryChunk(ChunkOut& out, const kit::Geometry& g) {
    out.Header(chunk::kGeometry, GeometryChunkSize(g));
    out.Header(chunk::kStruct, GeometryStructSize(g));
    out.U32(g.Flags());
    out.I32(g.NumTriangles());
    out.I32(g.NumVertices());
    out.I32(g.NumMorphTargets());
    out.F32(g.surface.ambient);
    out.F32(g.surface.specular);
    out.F32(g.surface.diffuse);
    // The arrays are left out entirely for a geometry without vertices; GeometryStructSize makes
    // the same test.
    if (g.NumVertices()) {
        if (g.Flags() & kit::Geometry::kPrelit)
            for (const kit::Rgba& c : g.PrelitColors()) {
                const uint8_t b[4] = {c.red, c.green, c.blue, c.alpha};
                out.Bytes(b, 4);
            }
        for (int s = 0; s < g.NumTexCoordSets(); ++s)
            for (const kit::V2d& uv : g.TexCoords(s)) {
                out.F32(uv.x);
                out.F32(uv.y);
            }
        for (const kit::Triangle& t : g.Triangles()) {
            // Each word holds two 16-bit values, the first in the high half. Vertices 5, 6, 7 with
            // material 2 give 0x00050006 and 0x00070002. In little-endian bytes that is 6, 5, 2,
            // 7, the order in which ReadGeometryChunk picks them up.
            out.U32(uint32_t(t.vertex[0]) << 16 | t.vertex[1]);
            out.U32(uint32_t(t.vertex[2]) << 16 | t.material);
        }
    }
    for (int i = 0; i < g.NumMorphTargets(); ++i) {
        const kit::MorphTarget& mt = g.GetMorphTarget(i);
        out.F32(mt.bounding_sphere.center.x);
        out.F32(mt.bounding_sphere.center.y);
        out.F32(mt.bounding_sphere.center.z);
        out.F32(mt.bounding_sphere.radius);
        // The two flags tell the reader which of the arrays follow, so a morph target may leave
        // out either one.
        out.I32(mt.positions.empty() ? 0 : 1);
        out.I32(mt.normals.empty() ? 0 : 1);
        out.Bytes(mt.positions.data(), mt.positions.size() * 12);
        out.Bytes(mt.normals.data(), mt.normals.size() * 12);
    }
    return out.ok() && WriteMaterialList(out, g) && WriteExtension(out, g);
}

kit::Geometry* ReadGeometryChunk(ChunkIn& in) {
    ChunkIn st(in.stream(), 0);
    if (!in.FindChild(chunk::kStruct, &st)) return nullptr;
    uint32_t format = 0;
    int32_t tris = 0, verts = 0, morphs = 0;
    kit::SurfaceProperties surface;
    if (!st.U32(&format) || !st.I32(&tris) || !st.I32(&verts) || !st.I32(&morphs) || !st.F32(&surface.ambient) ||
        !st.F32(&surface.specular) || !st.F32(&surface.diffuse))
        return nullptr;
    // Pre-instanced geometry keeps its vertices in the platform's own data
    // (which no reader here takes): its struct has only the morph targets,
    // without arrays, and it keeps no vertex and no triangle.
    const bool native = format & kNative;
    // Negative counts are left as they are, so that the check below still refuses them.
    if (native && tris >= 0 && verts >= 0) tris = verts = 0;
    const int sets = TexSets(format);
    if (tris < 0 || verts < 0 || verts > kit::Geometry::kMaxVertices || morphs < 1 ||
        sets > kit::Geometry::kMaxTexCoordSets || (verts == 0 && tris > 0)) {
        Bad("geometry: bad counts");
        return nullptr;
    }
    // Everything the struct must still hold, before anything is made for it.
    uint64_t need = 24 * uint64_t(morphs);
    // Four prelit vertices with one coordinate set, two triangles and one morph target need 24 + 4
    // * 12 + 16 = 88 bytes. Positions and normals are not in this sum, because their flags have
    // not been read yet; each morph target checks its own.
    if (verts) need += uint64_t(verts) * ((format & kit::Geometry::kPrelit ? 4 : 0) + 8 * sets) + 8 * uint64_t(tris);
    if (!st.Fits(need, 1, "geometry")) return nullptr;
    kit::Geometry* g = kit::Geometry::Create(verts, tris, format, sets);
    if (!g) {
        StreamFail(StreamError::OutOfMemory, "geometry not made");
        return nullptr;
    }
    // From here each early return releases the geometry through this holder; only the last line
    // hands it to the caller.
    std::unique_ptr<kit::Geometry, void (*)(kit::Geometry*)> hold(g, [](kit::Geometry* x) { x->Release(); });
    g->surface = surface;
    if (verts) {
        if (format & kit::Geometry::kPrelit)
            for (kit::Rgba& c : g->PrelitColors()) {
                uint8_t b[4];
                if (!st.Read(b, 4)) return nullptr;
                c = {b[0], b[1], b[2], b[3]};
            }
        // The coordinates are read straight into the array, which relies on a pair being exactly
        // two floats, 8 bytes.
        for (int s = 0; s < sets; ++s)
            if (!st.Read(g->TexCoords(s).data(), size_t(verts) * 8)) return nullptr;
        for (kit::Triangle& t : g->Triangles()) {
            uint16_t w[4];
            if (!st.Read(w, 8)) return nullptr;
            t.vertex[1] = w[0];
            t.vertex[0] = w[1];
            t.material = w[2];
            t.vertex[2] = w[3];
            // Vertices can be checked at once, but the material index has to wait until the
            // material list has been read, further down.
            if (t.vertex[0] >= verts || t.vertex[1] >= verts || t.vertex[2] >= verts) {
                Bad("geometry: triangle vertex outside the geometry");
                return nullptr;
            }
        }
    }
    // A new geometry already has its first morph target, so only the others are added.
    if (morphs > 1) g->AddMorphTargets(morphs - 1);
    for (int i = 0; i < morphs; ++i) {
        kit::MorphTarget& mt = g->GetMorphTarget(i);
        int32_t has_pos = 0, has_nrm = 0;
        kit::Sphere& s = mt.bounding_sphere;
        if (!st.F32(&s.center.x) || !st.F32(&s.center.y) || !st.F32(&s.center.z) || !st.F32(&s.radius) ||
            !st.I32(&has_pos) || !st.I32(&has_nrm))
            return nullptr;
        // The flags must be exactly 0 or 1, as their sum serves as a multiplier below. The first
        // morph target must have positions whenever there are vertices.
        if ((has_pos != 0 && has_pos != 1) || (has_nrm != 0 && has_nrm != 1) || (i == 0 && verts && !has_pos)) {
            Bad("geometry: bad morph target flags");
            return nullptr;
        }
        mt.positions.assign(has_pos ? size_t(verts) : 0, kit::V3d{});
        mt.normals.assign(has_nrm ? size_t(verts) : 0, kit::V3d{});
        // The sum of the flags is the number of arrays to come: four vertices with both arrays
        // need 48 * 2 = 96 bytes.
        if (!st.Fits(uint64_t(verts) * 12, uint64_t(has_pos + has_nrm), "morph target")) return nullptr;
        if (!st.Read(mt.positions.data(), mt.positions.size() * 12)) return nullptr;
        if (!st.Read(mt.normals.data(), mt.normals.size() * 12)) return nullptr;
    }
    if (!st.ExpectEnd("geometry struct")) return nullptr;
    ChunkIn ml(in.stream(), 0);
    if (!in.FindChild(chunk::kMaterialList, &ml) || !ReadMaterialList(ml, g) || !ml.SkipRest()) return nullptr;
    // Triangles are tested against the number of list entries, shared ones included, since that is
    // what their material index refers to.
    for (const kit::Triangle& t : g->Triangles())
        if (t.material >= g->NumMaterials()) {
            Bad("geometry: triangle material outside the list");
            return nullptr;
        }
    g->MarkChanged();
    if (!ReadExtension(in, *g)) return nullptr;
    return hold.release();
}

// The flags are worked out from the matrix values, and whatever flags it held before are replaced.
void ClassifyFrameMatrix(kit::Matrix* m) { m->flags = kit::IsOrthonormal(*m) ? kit::Matrix::kOrthonormal : 0; }

bool ReadMatrix(ChunkIn& in, kit::Matrix* m) {
    // The matrix is copied as raw bytes, its flag word included, so its size in memory is also its
    // size in the file. WriteMatrix relies on the same layout.
    static_assert(sizeof(kit::Matrix) == 64, "a matrix is 16 words");
    return in.Read(m, sizeof *m);
}

void WriteMatrix(ChunkOut& out, const kit::Matrix& m) { out.Bytes(&m, sizeof m); }

namespace {

// ---------------------------------------------------------------------------
// Frame lists

// A frame, then everything reached from its next sibling, then everything
// reached from its first child: parents always come before their children.
std::vector<kit::Frame*> FlattenFrames(kit::Frame* root) {
    std::vector<kit::Frame*> out;
    std::vector<kit::Frame*> stack;
    if (root) stack.push_back(root);
    bool first = true;
    while (!stack.empty()) {
        // The sibling is pushed after the child and so comes off the stack first. A root R with
        // children A and B, where A has a child C, comes out as R, A, B, C.
        kit::Frame* f = stack.back();
        stack.pop_back();
        out.push_back(f);
        if (f->FirstChild()) stack.push_back(f->FirstChild());
        // The root's siblings are not the clump's.
        if (!first && f->NextSibling()) stack.push_back(f->NextSibling());
        first = false;
    }
    return out;
}

int32_t IndexIn(const std::vector<kit::Frame*>& list, const kit::Frame* f) {
    // A frame that is not in the list gives -1. For the root this is the parent index that
    // ReadFrameList demands.
    auto it = std::find(list.begin(), list.end(), f);
    return it == list.end() ? -1 : int32_t(it - list.begin());
}

uint32_t FrameListSize(const std::vector<kit::Frame*>& frames) {
    // The 16 is the struct's header and the count; each frame adds 56 bytes, made of twelve
    // floats, a parent index and the flags. Two frames without extension data give 16 + 112 + 24 =
    // 152.
    uint32_t n = 16 + 56 * uint32_t(frames.size());
    for (const kit::Frame* f : frames) n += ExtensionSize(*f) + 12;
    return n;
}

bool WriteFrameList(ChunkOut& out, const std::vector<kit::Frame*>& frames) {
    out.Header(chunk::kFrameList, FrameListSize(frames));
    out.Header(chunk::kStruct, 4 + 56 * uint32_t(frames.size()));
    out.I32(int32_t(frames.size()));
    for (const kit::Frame* f : frames) {
        const kit::Matrix& m = f->Modelling();
        for (const kit::V3d& v : {m.right, m.up, m.at, m.pos}) {
            out.F32(v.x);
            out.F32(v.y);
            out.F32(v.z);
        }
        out.I32(IndexIn(frames, f->Parent()));
        out.U32(m.flags);
    }
    // The extensions follow the whole struct in the same frame order, with nothing in them here to
    // say which frame they belong to.
    for (const kit::Frame* f : frames)
        if (!WriteExtension(out, *f)) return false;
    return out.ok();
}

// Reads the frames into `frames` (the first is the root; the others hang
// below it). On failure the caller destroys frames[0]'s tree.
bool ReadFrameList(ChunkIn& in, std::vector<kit::Frame*>* frames) {
    ChunkIn st(in.stream(), 0);
    int32_t n = 0;
    if (!in.FindChild(chunk::kStruct, &st) || !st.I32(&n)) return false;
    if (n < 0 || !st.Fits(uint64_t(n), 56, "frames")) return Bad("frame list: bad count");
    for (int32_t i = 0; i < n; ++i) {
        float v[12];
        int32_t parent = 0;
        uint32_t flags = 0;
        if (!st.Read(v, sizeof v) || !st.I32(&parent) || !st.U32(&flags)) return false;
        // The root must have parent -1 and any other frame a parent with a lower index, so the
        // parent has already been made when the child is attached.
        if (i == 0 ? parent != -1 : (parent < 0 || parent >= i))
            return Bad("frame list: parent not below the frame's own index");
        kit::Matrix m;
        m.right = {v[0], v[1], v[2]};
        m.up = {v[3], v[4], v[5]};
        m.at = {v[6], v[7], v[8]};
        m.pos = {v[9], v[10], v[11]};
        // The flags read from the file are not used; the matrix is classified afresh from its
        // values.
        ClassifyFrameMatrix(&m);
        kit::Frame* f = kit::Frame::Create();
        f->SetModelling(m);
        // A child added goes to the front of its parent's list, so siblings end up in the reverse
        // of the file's order. ReverseReadOrders turns them round.
        if (i > 0) (*frames)[size_t(parent)]->AddChild(f);
        frames->push_back(f);
    }
    if (!st.ExpectEnd("frame list struct")) return false;
    for (kit::Frame* f : *frames)
        if (!ReadExtension(in, *f)) return false;
    // Hierarchies are tied to their frames in a separate pass, once the extensions of all frames
    // have been read.
    for (kit::Frame* f : *frames)
        if (kit::AnimHierarchy* h = f->Hierarchy()) h->SetFrame(f);
    return true;
}

// ---------------------------------------------------------------------------
// Atomics

uint32_t AtomicSize(const kit::Atomic& a) { return 16 + 12 + ExtensionSize(a) + 12; }

kit::Atomic* ReadAtomic(ChunkIn& in, const std::vector<kit::Frame*>& frames,
                        const std::vector<kit::Geometry*>& geometries) {
    ChunkIn st(in.stream(), 0);
    uint32_t version = 0;
    if (!in.FindChild(chunk::kStruct, &st, &version)) return nullptr;
    int32_t frame = 0, geometry = -1, flags = 0, reserved = 0;
    // The older struct has three words and no geometry index; its geometry follows inside the
    // atomic's own chunk.
    const bool newer = version >= kLayoutVersion;
    if (!st.I32(&frame) || (newer && !st.I32(&geometry)) || !st.I32(&flags) || !st.I32(&reserved) ||
        !st.ExpectEnd("atomic struct"))
        return nullptr;
    // With an empty frame list the index is not checked, and it is not used below either.
    if (!frames.empty() && (frame < 0 || size_t(frame) >= frames.size())) {
        Bad("atomic: frame outside the frame list");
        return nullptr;
    }
    kit::Geometry* g = nullptr;
    if (newer) {
        if (geometry < 0 || size_t(geometry) >= geometries.size()) {
            Bad("atomic: geometry outside the geometry list");
            return nullptr;
        }
        g = geometries[size_t(geometry)];
        // The extra reference makes both branches alike: each leaves one reference here, which is
        // released once the atomic has been given the geometry.
        g->AddRef();
    } else {
        ChunkIn gc(in.stream(), 0);
        if (!in.FindChild(chunk::kGeometry, &gc) || !(g = ReadGeometryChunk(gc))) return nullptr;
    }
    kit::Atomic* a = kit::Atomic::Create();
    a->SetGeometry(g);
    g->Release();
    a->SetFlags(uint32_t(flags) & 0xFFu);
    if (!frames.empty()) a->SetFrame(frames[size_t(frame)]);
    // The render plug-in is applied last, to an atomic that already has its geometry, flags, frame
    // and extension data.
    if (!ReadExtension(in, *a) || !ApplyRenderPlugin(*a)) {
        a->Destroy();
        return nullptr;
    }
    return a;
}

std::vector<const kit::Geometry*> DistinctGeometries(const kit::Clump& c) {
    // Geometries are listed in order of first use. Atomics using A, B, A give the list A, B, and
    // are written with the indexes 0, 1, 0.
    std::vector<const kit::Geometry*> out;
    for (const kit::Atomic* a : c.Atomics())
        if (a->GetGeometry() && std::find(out.begin(), out.end(), a->GetGeometry()) == out.end())
            out.push_back(a->GetGeometry());
    return out;
}

uint32_t GeometryListSize(const std::vector<const kit::Geometry*>& list) {
    uint32_t n = 16;
    for (const kit::Geometry* g : list) n += GeometryChunkSize(*g) + 12;
    return n;
}

}  // namespace

// ---------------------------------------------------------------------------
// Clumps

uint32_t clump_stream_size(const kit::Clump* c) {
    const std::vector<kit::Frame*> frames = FlattenFrames(c->GetFrame());
    // The first 16 bytes are the header and the atomic count of the clump's struct. The frame list
    // and geometry list are built the same way as in clump_stream_write, so that the length
    // matches what is written.
    uint32_t n = 16 + FrameListSize(frames) + 12 + GeometryListSize(DistinctGeometries(*c)) + 12;
    for (const kit::Atomic* a : c->Atomics()) n += AtomicSize(*a) + 12;
    return n + ExtensionSize(*c) + 12;
}

bool clump_stream_write(const kit::Clump* c, Stream* stream) {
    if (!c) return false;
    // This is checked before the first byte goes out, so such a clump writes nothing. It also
    // ensures that the geometry lookup below finds an entry.
    for (const kit::Atomic* a : c->Atomics())
        if (!a->GetGeometry()) return StreamFail(StreamError::WriteError, "an atomic without geometry");
    const std::vector<kit::Frame*> frames = FlattenFrames(c->GetFrame());
    const std::vector<const kit::Geometry*> geometries = DistinctGeometries(*c);
    ChunkOut out(stream);
    out.Header(chunk::kClump, clump_stream_size(c));
    out.Header(chunk::kStruct, 4);
    out.I32(c->CountAtomics());
    if (!WriteFrameList(out, frames)) return false;
    out.Header(chunk::kGeometryList, GeometryListSize(geometries));
    out.Header(chunk::kStruct, 4);
    out.I32(int32_t(geometries.size()));
    for (const kit::Geometry* g : geometries)
        if (!WriteGeometryChunk(out, *g)) return false;
    for (const kit::Atomic* a : c->Atomics()) {
        out.Header(chunk::kAtomic, AtomicSize(*a));
        out.Header(chunk::kStruct, 16);
        // An atomic whose frame is not in the list is written with frame 0 in place of -1, which
        // ReadAtomic would refuse for a list with frames.
        out.I32(std::max(IndexIn(frames, a->GetFrame()), 0));
        out.I32(int32_t(std::find(geometries.begin(), geometries.end(), a->GetGeometry()) - geometries.begin()));
        out.I32(int32_t(a->Flags() & 0xFFu));
        out.I32(0);
        if (!WriteExtension(out, *a)) return false;
    }
    return out.ok() && WriteExtension(out, *c);
}

kit::Clump* clump_stream_read(Stream* stream, uint32_t length) {
    ChunkIn in(stream, length);
    ChunkIn st(stream, 0);
    uint32_t version = 0;
    int32_t atomics = 0;
    if (!in.FindChild(chunk::kStruct, &st, &version) || !st.I32(&atomics) || !st.ExpectEnd("clump struct"))
        return nullptr;
    // The count is tested against the bytes left at 48 an atomic before the clump is made: 10
    // atomics need at least 480.
    if (atomics < 0 || !in.Fits(uint64_t(atomics), 48, "atomics")) {
        Bad("clump: bad atomic count");
        return nullptr;
    }
    kit::Clump* clump = kit::Clump::Create();
    auto fail = [&]() -> kit::Clump* {
        clump->Destroy();
        return nullptr;
    };
    std::vector<kit::Frame*> frames;
    ChunkIn fl(stream, 0);
    const bool frames_ok = in.FindChild(chunk::kFrameList, &fl) && ReadFrameList(fl, &frames);
    // The root is attached before the result is tested, so that a frame list that failed half way
    // is destroyed along with the clump.
    if (!frames.empty()) clump->SetFrame(frames[0]);
    if (!frames_ok || !fl.SkipRest()) return fail();
    GeometryList geometries;
    // Older clumps have no geometry list. The vector then stays empty, and each atomic of the
    // older layout reads its own geometry.
    if (version >= kLayoutVersion) {
        ChunkIn gl(stream, 0), gs(stream, 0);
        int32_t count = 0;
        if (!in.FindChild(chunk::kGeometryList, &gl) || !gl.FindChild(chunk::kStruct, &gs) || !gs.I32(&count) ||
            !gs.ExpectEnd("geometry list struct"))
            return fail();
        if (count < 0 || !gl.Fits(uint64_t(count), 12, "geometries")) {
            Bad("geometry list: bad count");
            return fail();
        }
        for (int32_t i = 0; i < count; ++i) {
            ChunkIn gc(stream, 0);
            if (!gl.FindChild(chunk::kGeometry, &gc)) return fail();
            kit::Geometry* g = ReadGeometryChunk(gc);
            if (!g) return fail();
            // The geometry goes into the list before the rest of its chunk is skipped, so that a
            // failure there still releases it.
            geometries.items.push_back(g);
            if (!gc.SkipRest()) return fail();
        }
        if (!gl.SkipRest()) return fail();
    }
    for (int32_t i = 0; i < atomics; ++i) {
        ChunkIn ac(stream, 0);
        if (!in.FindChild(chunk::kAtomic, &ac)) return fail();
        kit::Atomic* a = ReadAtomic(ac, frames, geometries.items);
        if (!a) return fail();
        // The atomic joins the clump at once, so from here a failure destroys it through the
        // clump.
        clump->AddAtomic(a);
        if (!ac.SkipRest()) return fail();
    }
    if (!ReadExtension(in, *clump) || !in.SkipRest()) return fail();
    return clump;
}

kit::Clump* read_dff_file(const char* path, uint32_t* out_size, platform::PathScope scope) {
    platform::DebugPrintf("Attempting to read dff file: %s\n", path);
    Stream* s = stream_open(StreamKind::FileName, StreamAccess::Read, const_cast<char*>(path), scope);
    if (!s) return nullptr;
    uint32_t length = 0;
    kit::Clump* c = stream_find_chunk(s, chunk::kClump, &length, nullptr) ? clump_stream_read(s, length) : nullptr;
    // The size is worked out from the clump that was made, not taken from the chunk's length, so
    // it can differ from the file when chunks were skipped. It is left untouched when the read
    // fails.
    if (c && out_size) *out_size = clump_stream_size(c);
    stream_close(s);
    return c;
}

kit::Clump* read_dff_from_memory(MemoryBlock* block, bool keep) {
    if (!block) return nullptr;
    Stream* s = stream_open(StreamKind::Memory, StreamAccess::Read, block);
    kit::Clump* c = nullptr;
    if (s) {
        uint32_t length = 0;
        if (stream_find_chunk(s, chunk::kClump, &length, nullptr)) c = clump_stream_read(s, length);
        stream_close(s);
    }
    // Swapping with an empty vector gives the storage back, which clear() need not do. It happens
    // after a failed read too, so a caller who wants to try again must pass keep.
    if (!keep) std::vector<uint8_t>().swap(block->bytes);
    return c;
}

bool write_dff_file(const kit::Clump* clump, const char* path, platform::PathScope scope) {
    Stream* s = stream_open(StreamKind::FileName, StreamAccess::Write, const_cast<char*>(path), scope);
    if (!s) return false;
    const bool ok = clump_stream_write(clump, s);
    // Closing comes first so that the stream is closed even after a failed write.
    return stream_close(s) && ok;
}

bool write_dff_to_memory(const kit::Clump* clump, MemoryBlock* out) {
    // The stream starts on this local block, which therefore has to outlive it; the caller's block
    // is passed only at the close, whether or not the write succeeded.
    MemoryBlock empty;
    Stream* s = stream_open(StreamKind::Memory, StreamAccess::Write, &empty);
    if (!s) return false;
    const bool ok = clump_stream_write(clump, s);
    stream_close(s, out);
    return ok;
}

void ClassifyFrameMatrices(kit::Frame* root) {
    if (!root) return;
    root->ForHierarchy([](kit::Frame* f) {
        // The matrix is changed in a copy and put back through SetModelling, the same way
        // ReadFrameList sets it.
        kit::Matrix m = f->Modelling();
        ClassifyFrameMatrix(&m);
        f->SetModelling(m);
    });
}

void ReverseReadOrders(kit::Clump* clump) {
    if (!clump) return;
    std::vector<kit::Frame*> frames;
    // The frames are gathered before anything is moved, because the walk follows the child lists
    // that the loop below takes apart.
    if (clump->GetFrame()) clump->GetFrame()->ForHierarchy([&](kit::Frame* f) { frames.push_back(f); });
    for (kit::Frame* f : frames) {
        std::vector<kit::Frame*> kids;
        // The children are noted down first, since detaching one would break the sibling chain
        // being followed. Children A, B, C are then added in that order and end as C, B, A.
        for (kit::Frame* k = f->FirstChild(); k; k = k->NextSibling()) kids.push_back(k);
        // Each one added goes to the front: the last one added ends first.
        for (kit::Frame* k : kids) k->Detach();
        for (kit::Frame* k : kids) f->AddChild(k);
    }
    // This is a copy, as adding an atomic again changes the clump's own list while the loop runs.
    const std::vector<kit::Atomic*> atomics = clump->Atomics();
    for (kit::Atomic* a : atomics) clump->AddAtomic(a);
}

bool ExportModel(const kit::Clump* clump, const char* path) {
    auto warn = [](const char* text) {
        platform::ShowMessageBox(text, "Hedgerow Application Warning", platform::MsgBoxIcon::Warning);
    };
    // A missing clump and one without atomics get the same warning, and no file is opened for
    // either.
    if (!clump || clump->CountAtomics() == 0) {
        warn("No atomic to export!");
        return false;
    }
    Stream* s = stream_open(StreamKind::FileName, StreamAccess::Write, const_cast<char*>(path));
    if (!s) {
        warn("Couldn't open stream!");
        return false;
    }
    const bool ok = clump_stream_write(clump, s);
    stream_close(s);
    warn("Wrote model!");
    return ok;
}

}  // namespace models
