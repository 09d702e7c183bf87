// Model files: clumps written and read back, the payload formulas, the order
// a read reverses, the extension sub-chunks of every plug-in, the older
// layout, and bad input refused without reading outside what was built.
#include <gtest/gtest.h>

#include <memory>

#include "model_fixture.h"
#include "models/clump_stream.h"
#include "models/plugins.h"
#include "models/stream.h"
#include "platform/kit/anim.h"
#include "platform/kit/clump.h"
#include "platform/kit/frame.h"
#include "platform/kit/geometry.h"
#include "platform/kit/texture.h"

namespace {

using hgtest::FindChunk;
using hgtest::GetU32;
using hgtest::PutU32;
using hgtest::WalkChunks;
using kit::V3d;

// A geometry of `tris` triangles in a fan, textured with `texture` (or not).
kit::Geometry* Fan(int tris, const char* texture) {
    // The triangles of a fan share vertex 0, so n of them need n + 2 vertices: three triangles use
    // five, as 0 1 2, 0 2 3 and 0 3 4. The caller gets a reference to the geometry and releases it
    // once an atomic holds it.
    const int verts = tris + 2;
    uint32_t flags = kit::Geometry::kPositions | kit::Geometry::kNormals | kit::Geometry::kLight;
    if (texture) flags |= kit::Geometry::kTextured;
    kit::Geometry* g = kit::Geometry::Create(verts, tris, flags);
    auto& mt = g->GetMorphTarget(0);
    for (int i = 0; i < verts; ++i) {
        // x is the vertex number and y alternates between 0 and 1, so a vertex can be recognised
        // after a round trip: positions[3].x must read 3.
        mt.positions[size_t(i)] = {float(i), float(i % 2), 0};
        mt.normals[size_t(i)] = {0, 0, 1};
        if (texture) g->TexCoords(0)[size_t(i)] = {float(i) / verts, 0.5f};
    }
    for (int t = 0; t < tris; ++t) g->Triangles()[size_t(t)] = {{0, uint16_t(t + 1), uint16_t(t + 2)}, 0};
    kit::Material* m = kit::Material::Create();
    m->color = {200, 100, 50, 255};
    m->surface = {0.5f, 0.25f, 0.75f};
    if (texture) {
        // The name has to be registered with AddTexture first; otherwise the test records a
        // failure and the material is given a null texture.
        kit::Texture* tex = kit::Texture::Read(texture);
        EXPECT_TRUE(tex) << texture;
        m->SetTexture(tex);
        // The material keeps the texture alive from here on, so the reference that Read returned
        // is given back. The material itself is released the same way once the geometry has it.
        if (tex) tex->Release();
    }
    g->AddMaterial(m);
    m->Release();
    g->CalculateBoundingSphere();
    // Comes after both the triangles and the material are in place. A test that edits triangles
    // later has to call it again, as the shared-material test does.
    g->MarkChanged();
    return g;
}

// The clump takes the atomic over, so callers release just the geometry. AddAtomic puts the new
// atomic at the front of the list: in Tree the atomic on b is added second and is Atomics()[0].
kit::Atomic* AtomicOn(kit::Clump* c, kit::Frame* f, kit::Geometry* g) {
    kit::Atomic* a = kit::Atomic::Create();
    a->SetGeometry(g);
    a->SetFrame(f);
    c->AddAtomic(a);
    return a;
}

// Owns the clumps that tests build or read: each one handed to Keep is destroyed in TearDown, so a
// test must not destroy it as well. The textures that Fan looks up by name are registered before
// each test.
class ClumpStream : public hgtest::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        AddTexture("red", 0xFFFF0000);
        AddTexture("grey", 0xFF808080);
    }
    void TearDown() override {
        // Clumps go before the base class tears down, the reverse of the order in SetUp.
        for (kit::Clump* c : clumps_) c->Destroy();
        ModelTest::TearDown();
    }
    // Passes null through without storing it, so a read that may fail can be wrapped directly and
    // its result still checked.
    kit::Clump* Keep(kit::Clump* c) {
        if (c) clumps_.push_back(c);
        return c;
    }
    // Root with children a (with a grandchild) and b; two atomics.
    kit::Clump* Tree() {
        kit::Clump* c = Keep(kit::Clump::Create());
        kit::Frame* root = kit::Frame::Create();
        kit::Frame* a = kit::Frame::Create();
        kit::Frame* b = kit::Frame::Create();
        kit::Frame* aa = kit::Frame::Create();
        root->AddChild(a);
        // A new child goes to the front, so root's first child is b and a is its next sibling.
        // Tests that walk the original tree rely on this.
        root->AddChild(b);
        a->AddChild(aa);
        a->SetModelling(kit::Translation({1, 0, 0}));
        b->SetModelling(kit::Rotation({0, 1, 0}, 30));
        // The scale makes this the one frame whose matrix is not orthonormal, which the reading
        // test checks through the matrix flags.
        aa->SetModelling(kit::Scaling({2, 2, 2}));
        c->SetFrame(root);
        kit::Geometry* g1 = Fan(2, "red");
        kit::Geometry* g2 = Fan(3, nullptr);
        AtomicOn(c, aa, g1);
        // This atomic, with the untextured fan of three triangles, heads the atomic list and is
        // written first; the textured fan of two comes second.
        AtomicOn(c, b, g2)->SetFlags(kit::Atomic::kRender);
        g1->Release();
        g2->Release();
        return c;
    }
    std::vector<kit::Clump*> clumps_;
};

TEST_F(ClumpStream, PayloadLengthsFollowTheFormulas) {
    kit::Clump* c = Tree();
    const std::vector<uint8_t> bytes = Write(c);
    const auto chunks = WalkChunks(bytes);
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(chunks[0].type, 0x10u);
    // clump_stream_size gives the payload alone; the 12 bytes of the clump's own header come on
    // top, as the next check shows.
    EXPECT_EQ(chunks[0].length, models::clump_stream_size(c));
    EXPECT_EQ(bytes.size(), chunks[0].length + 12);
    for (const auto& ch : chunks) EXPECT_EQ(ch.stamp, 0x0401FFFFu);
    // Frame list: 16 + 56 n + the extensions.
    const auto* fl = FindChunk(chunks, 0x0E);
    ASSERT_TRUE(fl);
    uint32_t ext = 0;
    // Only extensions one level below the frame list and inside its payload count. Without the
    // range test, extensions at the same depth under other chunks would be added too.
    for (const auto& ch : chunks)
        if (ch.type == 0x03 && ch.depth == fl->depth + 1 && ch.payload > fl->payload &&
            ch.payload < fl->payload + fl->length)
            ext += ch.length + 12;
    // The 16 are the struct's 12-byte header and the 4-byte frame count. Each frame takes 56:
    // twelve floats (48), the parent index and the flags. Four frames give 240 before the
    // extensions.
    EXPECT_EQ(fl->length, 16 + 56 * 4 + ext);
    // Texture: 4 + 12 + (name + 12) + (mask + 12) + (extension + 12).
    const auto* tex = FindChunk(chunks, 0x06);
    ASSERT_TRUE(tex);
    // Adds up to 60. The name "red" and its terminator fill 4 bytes exactly, and the mask takes 4
    // as well.
    EXPECT_EQ(tex->length, 4 + 12 + (4 + 12) + (4 + 12) + (0 + 12));
    // Material: 28 + 12 + (texture + 12) + (extension + 12).
    const hgtest::FoundChunk* mat = nullptr;
    // Looks for the material whose payload encloses the texture, because the other fan's material
    // has none and would give a different length.
    for (const auto& ch : chunks)
        if (ch.type == 0x07 && ch.payload < tex->payload && tex->payload < ch.payload + ch.length) mat = &ch;
    ASSERT_TRUE(mat);
    // 28 is seven 4-byte values in the struct, the last three being the surface floats. With a
    // 60-byte texture the material comes to 28 + 12 + 72 + 12 = 124.
    EXPECT_EQ(mat->length, 28 + 12 + (tex->length + 12) + 12);
    // Atomics: 16 + 12 + (extension + 12).
    const auto* at = FindChunk(chunks, 0x14);
    ASSERT_TRUE(at);
    // The extension starts 12 + 16 bytes into the atomic's payload and its length field lies 4
    // bytes further, so its own size is read from the file and not assumed.
    EXPECT_EQ(at->length, 16 + 12 + 12 + GetU32(bytes, at->payload + 12 + 16 + 4));
}

TEST_F(ClumpStream, ReadingKeepsWhatWasWrittenAndReversesTheLists) {
    kit::Clump* c = Tree();
    const std::vector<uint8_t> bytes = Write(c);
    kit::Clump* r = Keep(Read(bytes));
    ASSERT_TRUE(r) << models::LastStreamError().text;
    ASSERT_EQ(r->CountAtomics(), 2);
    // The atomic written first is read first and ends last.
    EXPECT_EQ(r->Atomics()[1]->GetGeometry()->NumTriangles(), c->Atomics()[0]->GetGeometry()->NumTriangles());
    EXPECT_EQ(r->Atomics()[1]->Flags(), uint32_t(kit::Atomic::kRender));
    // Root's children come back reversed: a first.
    kit::Frame* root = r->GetFrame();
    ASSERT_TRUE(root->FirstChild() && root->FirstChild()->NextSibling());
    // In the original, a is the sibling after b, so the first child read back is compared with
    // that one.
    EXPECT_EQ(root->FirstChild()->Modelling(), c->GetFrame()->FirstChild()->NextSibling()->Modelling());
    // A scaled frame is a general matrix; the others stay orthonormal.
    kit::Frame* aa = root->FirstChild()->FirstChild();
    ASSERT_TRUE(aa);
    // The flags are expected to describe the matrix itself: scaling by 2 leaves 0, while the pure
    // translation of a keeps kOrthonormal.
    EXPECT_EQ(aa->Modelling().flags, 0u);
    EXPECT_EQ(root->FirstChild()->Modelling().flags, kit::Matrix::kOrthonormal);
    const kit::Geometry* g = r->Atomics()[0]->GetGeometry();
    const kit::Geometry* og = c->Atomics()[1]->GetGeometry();
    EXPECT_EQ(g->GetMorphTarget(0).positions.size(), og->GetMorphTarget(0).positions.size());
    EXPECT_EQ(g->GetMorphTarget(0).positions[3].x, 3.0f);
    ASSERT_EQ(g->NumMaterials(), 1);
    EXPECT_EQ(g->GetMaterial(0)->color, (kit::Rgba{200, 100, 50, 255}));
    EXPECT_EQ(g->GetMaterial(0)->surface.specular, 0.25f);
    ASSERT_TRUE(g->GetMaterial(0)->GetTexture());
    EXPECT_EQ(g->GetMaterial(0)->GetTexture()->Name(), "red");
    ASSERT_TRUE(g->FileMeshes());
    // The fan has one material, so its two triangles all land in mesh 0 as 2 * 3 = 6 indices.
    // FileMeshes being set shows that they came from the file.
    EXPECT_EQ(g->FileMeshes()->meshes[0].indices.size(), 3u * og->NumTriangles());

    // One round trip reverses, a second brings the same bytes; so does a
    // round trip that puts the reversed lists back.
    const std::vector<uint8_t> once = Write(r);
    // The order differs but the content does not, hence other bytes of the same total size.
    EXPECT_NE(once, bytes);
    EXPECT_EQ(once.size(), bytes.size());
    kit::Clump* r2 = Keep(Read(once));
    ASSERT_TRUE(r2);
    EXPECT_EQ(Write(r2), bytes);
    EXPECT_EQ(RoundTrip(bytes), bytes);
}

TEST_F(ClumpStream, SharedMaterialsAndGeometriesAreWrittenOnce) {
    kit::Clump* c = Keep(kit::Clump::Create());
    kit::Frame* root = kit::Frame::Create();
    c->SetFrame(root);
    kit::Geometry* g = Fan(2, "grey");
    g->AddMaterial(g->GetMaterial(0));  // entry 1 is entry 0 again
    // Both slots hold the same material, but the triangles name different slots, so the list must
    // keep two entries even though the material is written once.
    g->Triangles()[1].material = 1;
    g->MarkChanged();
    AtomicOn(c, root, g);
    AtomicOn(c, root, g);
    g->Release();
    const std::vector<uint8_t> bytes = Write(c);
    const auto chunks = WalkChunks(bytes);
    int geometries = 0, materials = 0;
    for (const auto& ch : chunks) {
        // A comparison adds 1 when true and 0 when false.
        geometries += ch.type == 0x0F;
        materials += ch.type == 0x07;
    }
    EXPECT_EQ(geometries, 1);
    EXPECT_EQ(materials, 1);
    const auto* ml = FindChunk(chunks, 0x08);
    // Past the struct's 12-byte header and the 4-byte count come the entries: -1 says that a
    // material chunk follows, and a value of 0 or more names an earlier entry to share. Here they
    // are -1 and 0.
    EXPECT_EQ(int32_t(GetU32(bytes, ml->payload + 12 + 4)), -1);
    EXPECT_EQ(int32_t(GetU32(bytes, ml->payload + 12 + 8)), 0);
    kit::Clump* r = Keep(Read(bytes));
    ASSERT_TRUE(r);
    // Sharing has to survive as the same object, not as two equal copies; the materials are
    // checked likewise.
    EXPECT_EQ(r->Atomics()[0]->GetGeometry(), r->Atomics()[1]->GetGeometry());
    const kit::Geometry* rg = r->Atomics()[0]->GetGeometry();
    EXPECT_EQ(rg->GetMaterial(0), rg->GetMaterial(1));
    EXPECT_EQ(RoundTrip(bytes), bytes);
}

TEST_F(ClumpStream, ExtensionSubChunksOfEveryPlugin) {
    kit::Clump* c = Keep(kit::Clump::Create());
    kit::Frame* root = kit::Frame::Create();
    kit::Frame* bone = kit::Frame::Create();
    root->AddChild(bone);
    c->SetFrame(root);
    bone->SetNodeId(42);
    // The hierarchy's one node carries the same id, 42, as the frame that holds it. After reading,
    // that node must point at the new frame.
    bone->SetHierarchy(kit::AnimHierarchy::Create({{42, kit::AnimHierarchy::kPop}}, 0x3000, 36));
    kit::UserDataArray tokens;
    tokens.name = "tokens";
    tokens.format = kit::UserDataArray::Format::String;
    // The middle value is null, not text, and has to come back as null.
    tokens.strings = {std::string("100 360 360"), std::nullopt, std::string("")};
    root->UserData().push_back(tokens);

    // A skinned geometry of 100 vertices and 20 bones.
    kit::Geometry* g = kit::Geometry::Create(100, 0, kit::Geometry::kPositions);
    auto skin = std::make_unique<kit::Skin>();
    skin->bone_count = 20;
    skin->bone_indices.assign(400, 0);
    skin->weights.assign(400, 0.0f);
    // Four index and weight slots per vertex, of which the first is used with full weight. Bone v
    // % 20 gives a pattern to check later: vertex 37 gets bone 17.
    for (int v = 0; v < 100; ++v) {
        skin->bone_indices[size_t(v) * 4] = uint8_t(v % 20);
        skin->weights[size_t(v) * 4] = 1.0f;
    }
    skin->bone_nodes.assign(20, 0);
    skin->inverse_bind.assign(20, kit::Translation({0, -1, 0}));
    g->SetSkin(std::move(skin));
    kit::UserDataArray reals;
    reals.format = kit::UserDataArray::Format::Real;
    reals.reals = {1.5f, -2.0f};
    g->UserData().push_back(reals);
    g->CalculateBoundingSphere();
    kit::Atomic* a = AtomicOn(c, root, g);
    g->Release();
    EXPECT_FALSE(SetAtomicName(a, ""));
    EXPECT_FALSE(a->Name());
    EXPECT_EQ(SetAtomicName(a, "abc"), std::optional<std::string>("abc"));
    // The renderer id is the same number as the skin chunk's type, but it is stored in the
    // atomic's 0x1F chunk.
    a->SetRenderer(kit::RenderPlugin{0x116, 0});
    // Levels 0, 1 and 2, level 0 current.
    kit::Geometry* l1 = Fan(2, nullptr);
    kit::Geometry* l2 = Fan(1, nullptr);
    // Level 0 is the geometry the atomic already has, so the level-of-detail chunk should carry
    // just the two set here.
    a->SetLodGeometry(1, l1);
    a->SetLodGeometry(2, l2);
    a->Lod()->scale = 0.25f;
    l1->Release();
    l2->Release();

    const std::vector<uint8_t> bytes = Write(c);
    const auto chunks = WalkChunks(bytes);
    // A frame without a hierarchy: 0x100, its node id, 0.
    const auto* node = FindChunk(chunks, 0x11E);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->length, 12u);
    EXPECT_EQ(GetU32(bytes, node->payload), 0x100u);
    // This first node chunk belongs to root, which was given no id, so -1 stands in the file.
    EXPECT_EQ(int32_t(GetU32(bytes, node->payload + 4)), -1);
    EXPECT_EQ(GetU32(bytes, node->payload + 8), 0u);
    // Searching from one byte past the last hit finds the next chunk of the same type, here the
    // one of the bone frame.
    const auto* node2 = FindChunk(chunks, 0x11E, node->payload + 1);
    ASSERT_TRUE(node2);
    // 20 bytes come before the nodes and each node adds 12. A frame without a hierarchy stops
    // after the first 12 bytes.
    EXPECT_EQ(node2->length, 20u + 12u);
    // Frame sub-chunks in attach order: sequences, node, user data.
    const auto* seq = FindChunk(chunks, 0x108);
    ASSERT_TRUE(seq);
    EXPECT_EQ(seq->length, 8u);
    EXPECT_LT(seq->payload, node->payload);
    const auto* skin_chunk = FindChunk(chunks, 0x116);
    ASSERT_TRUE(skin_chunk);
    // The length fits 4 bytes for the bone count, 100 * 4 one-byte indices, 100 * 4 weights of 4
    // bytes and 20 * 68 for the bones: 4 + 400 + 1600 + 1360.
    EXPECT_EQ(skin_chunk->length, 3364u);
    const auto* name = FindChunk(chunks, 0x1FF);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->length, 4u);
    const auto* lod = FindChunk(chunks, 0x112);
    ASSERT_TRUE(lod);
    int lod_geometries = 0;
    // The depth and range tests leave out the clump's geometry list, whose own geometry has the
    // same chunk type.
    for (const auto& ch : chunks)
        if (ch.type == 0x0F && ch.payload > lod->payload && ch.payload < lod->payload + lod->length &&
            ch.depth == lod->depth + 1)
            ++lod_geometries;
    EXPECT_EQ(lod_geometries, 2);
    // The geometry's sub-chunks: bin mesh, skin, user data.
    const auto* bin = FindChunk(chunks, 0x50E);
    ASSERT_TRUE(bin);
    EXPECT_EQ(bin->length, 12u);  // no materials, no meshes
    EXPECT_LT(bin->payload, skin_chunk->payload);
    // The atomic's: right-to-render, level of detail, name.
    const auto* rtr = FindChunk(chunks, 0x1F);
    ASSERT_TRUE(rtr);
    EXPECT_LT(rtr->payload, lod->payload);
    EXPECT_LT(lod->payload, name->payload);

    kit::Clump* r = Keep(Read(bytes));
    ASSERT_TRUE(r) << models::LastStreamError().text;
    kit::Frame* rbone = r->GetFrame()->FirstChild();
    EXPECT_EQ(rbone->NodeId(), 42);
    ASSERT_TRUE(rbone->Hierarchy());
    EXPECT_EQ(rbone->Hierarchy()->Flags(), 0x3000);
    // The frame pointer is not something a file can hold, so the reader has to bind the node to
    // the frame it has just built.
    EXPECT_EQ(rbone->Hierarchy()->GetNode(0).frame, rbone);
    ASSERT_EQ(r->GetFrame()->UserData().size(), 1u);
    const auto& back = r->GetFrame()->UserData()[0];
    EXPECT_EQ(back.name, "tokens");
    ASSERT_EQ(back.strings.size(), 3u);
    EXPECT_EQ(back.strings[0], std::optional<std::string>("100 360 360"));
    EXPECT_FALSE(back.strings[1]);
    EXPECT_EQ(back.strings[2], std::optional<std::string>(""));
    kit::Atomic* ra = r->Atomics()[0];
    EXPECT_EQ(GetAtomicName(ra), std::optional<std::string>("abc"));
    ASSERT_TRUE(ra->Renderer());
    EXPECT_EQ(ra->Renderer()->id, 0x116);
    ASSERT_TRUE(ra->Lod());
    EXPECT_EQ(ra->Lod()->scale, 0.25f);
    // Level 0 is not in the chunk and must be joined to the atomic's own geometry. Level 3 was not
    // set and stays null.
    EXPECT_EQ(ra->Lod()->geometry[0], ra->GetGeometry());
    EXPECT_EQ(ra->Lod()->geometry[2]->NumTriangles(), 1);
    EXPECT_FALSE(ra->Lod()->geometry[3]);
    const kit::Skin* rs = ra->GetGeometry()->GetSkin();
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->bone_count, 20);
    EXPECT_EQ(rs->bone_indices[4 * 37], 17);
    EXPECT_EQ(rs->inverse_bind[5].pos.y, -1.0f);
    EXPECT_EQ(ra->GetGeometry()->UserData()[0].reals[1], -2.0f);
    EXPECT_EQ(RoundTrip(bytes), bytes);
}

// An older file, put together by hand from the layouts: clump struct version
// 0x30300 (no geometry list, 12-byte atomic structs with the geometry
// inside), a 16-byte material struct, a wide-string texture name, v
// addressing 0, and empty extensions (the meshes then come from the
// triangles).
TEST_F(ClumpStream, OlderLayoutReadsFromHandMadeBytes) {
    using hgtest::ByteBuilder;
    // Used for the clump, the frame list and the atomic; the geometry, material and texture chunks
    // inside take the builder's default stamp.
    const uint32_t old_stamp = 0x303;
    ByteBuilder empty;
    ByteBuilder frame_struct;
    frame_struct.I32(1);
    for (float v : {1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f}) frame_struct.F32(v);
    frame_struct.I32(-1).U32(0x20003);
    ByteBuilder frame_list;
    frame_list.Chunk(0x01, frame_struct, old_stamp).Chunk(0x03, empty, old_stamp);

    ByteBuilder tex_struct;
    // The 3 goes into bits 8 and 9, and the v addressing is left at 0. The test expects the reader
    // to report Clamp for v all the same.
    tex_struct.U32(2 | 3 << 8);
    ByteBuilder wide;
    // Two bytes a character and a two-byte terminator: 8 bytes for "red".
    for (char ch : std::string("red")) wide.U16(uint16_t(ch));
    wide.U16(0);
    ByteBuilder narrow;
    narrow.U32(0);
    ByteBuilder texture;
    texture.Chunk(0x01, tex_struct).Chunk(0x13, wide).Chunk(0x02, narrow).Chunk(0x03, empty);
    ByteBuilder mat_struct;
    // Four values, 16 bytes, with no surface floats at the end. The final 1 announces that a
    // texture chunk follows.
    mat_struct.I32(0).U32(0xFF204060).I32(0).I32(1);
    ByteBuilder material;
    material.Chunk(0x01, mat_struct).Chunk(0x06, texture).Chunk(0x03, empty);
    ByteBuilder ml_struct;
    ml_struct.I32(1).I32(-1);
    ByteBuilder material_list;
    material_list.Chunk(0x01, ml_struct).Chunk(0x07, material);

    ByteBuilder geo_struct;
    // Flags, one triangle, three vertices, one morph target, then ambient, specular and diffuse.
    // The surface has to come from here because the short material struct has none.
    geo_struct.U32(0x04 | 0x02).I32(1).I32(3).I32(1).F32(0.2f).F32(0.3f).F32(0.4f);
    for (float uv : {0.f, 0.f, 1.f, 0.f, 0.f, 1.f}) geo_struct.F32(uv);
    geo_struct.U16(1).U16(0).U16(0).U16(2);  // vertex 2, vertex 1, material, vertex 3
    // The bounding sphere, then whether positions and normals follow: 1 and 0, so nine position
    // floats come next and no normals.
    geo_struct.F32(0).F32(0).F32(0).F32(1).I32(1).I32(0);
    for (float p : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) geo_struct.F32(p);
    ByteBuilder geometry;
    geometry.Chunk(0x01, geo_struct).Chunk(0x08, material_list).Chunk(0x03, empty);

    ByteBuilder atomic_struct;
    // Frame index, flags and a zero. The current layout puts a geometry index after the frame
    // index, which is what makes its struct 16 bytes.
    atomic_struct.I32(0).I32(5).I32(0);
    ByteBuilder atomic;
    atomic.Chunk(0x01, atomic_struct, old_stamp).Chunk(0x0F, geometry).Chunk(0x03, empty);
    ByteBuilder clump_struct;
    clump_struct.I32(1);
    ByteBuilder clump;
    clump.Chunk(0x01, clump_struct, old_stamp)
        .Chunk(0x0E, frame_list, old_stamp)
        .Chunk(0x14, atomic, old_stamp)
        .Chunk(0x03, empty);
    ByteBuilder file;
    file.Chunk(0x10, clump, old_stamp);

    kit::Clump* c = Keep(Read(file.bytes));
    ASSERT_TRUE(c) << models::LastStreamError().text;
    ASSERT_EQ(c->CountAtomics(), 1);
    kit::Atomic* a = c->Atomics()[0];
    EXPECT_EQ(a->Flags(), 5u);
    EXPECT_EQ(a->GetFrame(), c->GetFrame());
    kit::Geometry* g = a->GetGeometry();
    ASSERT_TRUE(g);
    // Undoes the file's order: the written 1, 0, 0, 2 is vertex 2, vertex 1, material, vertex 3,
    // and so gives the triangle 0, 1, 2.
    EXPECT_EQ(g->Triangles()[0].vertex[0], 0);
    EXPECT_EQ(g->Triangles()[0].vertex[1], 1);
    EXPECT_EQ(g->Triangles()[0].vertex[2], 2);
    const kit::Material* m = g->GetMaterial(0);
    EXPECT_EQ(m->surface.ambient, 0.2f);
    EXPECT_EQ(m->surface.specular, 0.3f);
    EXPECT_EQ(m->surface.diffuse, 0.4f);
    // 0xFF204060 lies in the file as the bytes 60 40 20 FF, which are red, green, blue and alpha.
    EXPECT_EQ(m->color, (kit::Rgba{0x60, 0x40, 0x20, 0xFF}));
    ASSERT_TRUE(m->GetTexture());
    EXPECT_EQ(m->GetTexture()->Name(), "red");
    EXPECT_EQ(m->GetTexture()->AddressV(), kit::TextureAddress::Clamp);
    // No bin mesh chunk was in the extension, so there are no meshes from the file, and Meshes has
    // to build its single one from the triangle.
    EXPECT_FALSE(g->FileMeshes());
    ASSERT_EQ(g->Meshes().size(), 1u);
    EXPECT_EQ(g->Meshes()[0].indices.size(), 3u);
}

// A clump of the current layout whose one geometry is pre-instanced: no
// vertex data, a morph target without arrays, meshes without indices and
// the platform's own data chunk.
std::vector<uint8_t> NativeGeometryFile(uint32_t mesh_total) {
    using hgtest::ByteBuilder;
    ByteBuilder empty;
    ByteBuilder frame_struct;
    frame_struct.I32(1);
    for (float v : {1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f}) frame_struct.F32(v);
    frame_struct.I32(-1).U32(0x20003);
    ByteBuilder frame_list;
    frame_list.Chunk(0x01, frame_struct).Chunk(0x03, empty);
    ByteBuilder mat_struct;
    // The full 28-byte struct. The fourth value is 0, so no texture chunk follows in the material.
    mat_struct.I32(0).U32(0xFF808080).I32(0).I32(0).F32(1).F32(1).F32(1);
    ByteBuilder material;
    material.Chunk(0x01, mat_struct).Chunk(0x03, empty);
    ByteBuilder ml_struct;
    ml_struct.I32(1).I32(-1);
    ByteBuilder material_list;
    material_list.Chunk(0x01, ml_struct).Chunk(0x07, material);
    ByteBuilder geo_struct;
    // The struct still announces two triangles and four vertices, but none of their data follows.
    // The reader has to skip the arrays because of the 0x1000000 flag, or it would run past the
    // struct.
    geo_struct.U32(0x1000000 | 0x10 | 0x04 | 0x02).I32(2).I32(4).I32(1).F32(1).F32(1).F32(1);
    geo_struct.F32(0).F32(0.5f).F32(0).F32(2).I32(0).I32(0);  // the sphere, no positions, no normals
    ByteBuilder bin_mesh;
    // One mesh that claims 6 indices, so mesh_total must be 6 for the chunk to add up; the caller
    // passes another value to break it.
    bin_mesh.U32(0).U32(1).U32(mesh_total).U32(6).U32(0);  // 12 + 8 per mesh, no indices
    ByteBuilder native_data;
    native_data.U32(0xDEADBEEF).U32(42);
    ByteBuilder geo_ext;
    geo_ext.Chunk(0x50E, bin_mesh).Chunk(0x510, native_data);
    ByteBuilder geometry;
    geometry.Chunk(0x01, geo_struct).Chunk(0x08, material_list).Chunk(0x03, geo_ext);
    ByteBuilder gl_struct;
    gl_struct.I32(1);
    ByteBuilder geometry_list;
    geometry_list.Chunk(0x01, gl_struct).Chunk(0x0F, geometry);
    ByteBuilder atomic_struct;
    // Frame 0, geometry 0, flags 5 and a zero: the 16-byte struct, with the geometry looked up in
    // the list.
    atomic_struct.I32(0).I32(0).I32(5).I32(0);
    ByteBuilder atomic;
    atomic.Chunk(0x01, atomic_struct).Chunk(0x03, empty);
    ByteBuilder clump_struct;
    clump_struct.I32(1);
    ByteBuilder clump;
    clump.Chunk(0x01, clump_struct).Chunk(0x0E, frame_list).Chunk(0x1A, geometry_list).Chunk(0x14, atomic).Chunk(0x03, empty);
    ByteBuilder file;
    file.Chunk(0x10, clump);
    return file.bytes;
}

TEST_F(ClumpStream, NativeGeometryReadsWithoutVertexData) {
    const std::vector<uint8_t> bytes = NativeGeometryFile(6);
    // The same bytes seed the model fuzzer.
    FILE* f = std::fopen((scratch_ + "/native_geometry.dff").c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    kit::Clump* c = Keep(Read(bytes));
    ASSERT_TRUE(c) << models::LastStreamError().text;
    ASSERT_EQ(c->CountAtomics(), 1);
    const kit::Geometry* g = c->Atomics()[0]->GetGeometry();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->Flags() & 0x1000000u, 0x1000000u);
    // The counts of 4 and 2 in the struct are not kept, so they cannot disagree with the empty
    // arrays.
    EXPECT_EQ(g->NumVertices(), 0);
    EXPECT_EQ(g->NumTriangles(), 0);
    ASSERT_EQ(g->NumMorphTargets(), 1);
    EXPECT_TRUE(g->GetMorphTarget(0).positions.empty());
    EXPECT_FLOAT_EQ(g->GetMorphTarget(0).bounding_sphere.radius, 2.0f);
    ASSERT_TRUE(g->FileMeshes());
    ASSERT_EQ(g->FileMeshes()->meshes.size(), 1u);
    EXPECT_TRUE(g->FileMeshes()->meshes[0].indices.empty());
    EXPECT_EQ(g->NumMaterials(), 1);
    // Counts that do not add up are refused as for any bin mesh.
    EXPECT_EQ(Read(NativeGeometryFile(7)), nullptr);
    EXPECT_NE(models::LastStreamError().text.find("index total"), std::string::npos);
}

TEST_F(ClumpStream, UnknownSubChunksAreSkippedAndMissingTexturesLeftOut) {
    kit::Clump* c = Keep(kit::Clump::Create());
    kit::Frame* root = kit::Frame::Create();
    c->SetFrame(root);
    kit::Geometry* g = Fan(1, "red");
    AtomicOn(c, root, g);
    g->Release();
    std::vector<uint8_t> bytes = Write(c);
    // Put an unknown 8-byte sub-chunk into the clump's (empty) extension.
    const auto chunks = WalkChunks(bytes);
    // The clump's extension closes the file and is empty, so bytes appended to the end fall inside
    // it once the lengths are raised.
    const auto& clump_ext = chunks.back();
    ASSERT_EQ(clump_ext.type, 0x03u);
    ASSERT_EQ(clump_ext.length, 0u);
    hgtest::ByteBuilder extra;
    // A 12-byte header and 8 bytes of payload, 20 in all, which is the amount added to both
    // lengths below.
    extra.U32(0x12345).U32(8).U32(0x0401FFFF).U32(1).U32(2);
    bytes.insert(bytes.end(), extra.bytes.begin(), extra.bytes.end());
    // A chunk's length field sits 8 bytes before its payload. The enclosing clump has to grow by
    // the same 20, or the extension would reach beyond its parent.
    PutU32(bytes, clump_ext.payload - 8, 20);
    PutU32(bytes, 4, GetU32(bytes, 4) + 20);
    kit::Clump* r = Keep(Read(bytes));
    ASSERT_TRUE(r) << models::LastStreamError().text;
    EXPECT_EQ(r->CountAtomics(), 1);

    // A texture the kit cannot find: the material goes without it.
    std::vector<uint8_t> renamed = Write(c);
    const auto renamed_chunks = WalkChunks(renamed);
    // The first string chunk is the texture's name; the mask comes after it. Changing one letter
    // in place leaves the lengths alone.
    const auto* tex = FindChunk(renamed_chunks, 0x02);
    ASSERT_TRUE(tex);
    renamed[tex->payload] = 'x';  // "xed"
    kit::Clump* r2 = Keep(Read(renamed));
    ASSERT_TRUE(r2) << models::LastStreamError().text;
    EXPECT_FALSE(r2->Atomics()[0]->GetGeometry()->GetMaterial(0)->GetTexture());
}

TEST_F(ClumpStream, EntryPointsReadFilesAndMemory) {
    kit::Clump* c = Tree();
    const std::string path = scratch_ + "/tree.dff";
    ASSERT_TRUE(models::write_dff_file(c, path.c_str()));
    uint32_t size = 0;
    kit::Clump* r = Keep(models::read_dff_file(path.c_str(), &size, platform::PathScope::Program));
    ASSERT_TRUE(r);
    // The size handed back is the clump's payload, without its 12-byte header.
    EXPECT_EQ(size, models::clump_stream_size(r));
    EXPECT_FALSE(models::read_dff_file("missing.dff"));
    EXPECT_EQ(models::LastStreamError().kind, models::StreamError::FileNotOpened);
    // Relative names are found in the data folder, and kept inside it.
    EXPECT_TRUE(Keep(models::read_dff_file("tree.dff")));
    EXPECT_FALSE(models::read_dff_file("../tree.dff"));

    // From memory: the block goes unless kept; 20 spare bytes at the end are never read.
    models::MemoryBlock block{Write(c)};
    block.bytes.resize(block.bytes.size() + 20, 0xEE);
    // With true the block stays as it was, which the second read depends on; with false its bytes
    // are gone after the call.
    EXPECT_TRUE(Keep(models::read_dff_from_memory(&block, true)));
    EXPECT_FALSE(block.bytes.empty());
    EXPECT_TRUE(Keep(models::read_dff_from_memory(&block, false)));
    EXPECT_TRUE(block.bytes.empty());
    // Just a chunk header: type 1, length 0 and the usual stamp, so the search for a clump finds
    // nothing.
    models::MemoryBlock no_clump{{1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0x01, 0x04}};
    EXPECT_FALSE(models::read_dff_from_memory(&no_clump, false));

    EXPECT_FALSE(models::ExportModel(nullptr, path.c_str()));
    EXPECT_TRUE(models::ExportModel(c, (scratch_ + "/export.dff").c_str()));
}

// Bad input: every way of lying refused with an error, nothing read outside
// the bytes, nothing left half built (the sanitizer build watches).
TEST_F(ClumpStream, BadInputIsRefused) {
    kit::Clump* c = Tree();
    // The node data goes on b, root's first child, and the skin on the textured fan, the second
    // atomic, so that the table below has such chunks to damage.
    kit::Frame* bone = c->GetFrame()->FirstChild();
    bone->SetNodeId(3);
    bone->SetHierarchy(kit::AnimHierarchy::Create({{3, 1}}, 0, 36));
    kit::Geometry* skinned = c->Atomics()[1]->GetGeometry();
    auto skin = std::make_unique<kit::Skin>();
    skin->bone_count = 1;
    skin->bone_indices.assign(size_t(skinned->NumVertices()) * 4, 0);
    // Four weights of 0.25 add up to 1 for each vertex.
    skin->weights.assign(size_t(skinned->NumVertices()) * 4, 0.25f);
    skin->bone_nodes = {0};
    skin->inverse_bind = {kit::Matrix::Identity()};
    skinned->SetSkin(std::move(skin));
    const std::vector<uint8_t> good = Write(c);
    // Shows that the undamaged bytes are accepted, so the refusals below come from the change made
    // and not from the clump.
    ASSERT_TRUE(Keep(Read(good)));
    const auto chunks = WalkChunks(good);

    // Cut short anywhere.
    for (size_t n = 0; n < good.size(); n += (n < 400 ? 1 : 7)) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
        EXPECT_FALSE(Read(cut)) << n;
    }

    struct Case {
        const char* what;
        uint32_t chunk;  // the chunk whose payload is changed
        // -4 reaches the chunk's stamp and -8 its length, since the 12-byte header is type,
        // length, stamp.
        long offset;     // into its payload (negative: into its header)
        uint32_t value;
        int nth = 0;     // which chunk of that type
    };
    // Offsets follow the layouts. In the first row 12 skips the struct's header, 4 the count, 56
    // frame 0 and 48 the matrix of frame 1, whose parent then becomes 1, itself. Four frames make
    // 4 the first frame index out of range. The triangle row relies on the first geometry being
    // the untextured fan: no texture coordinates lie before its triangles, 16 skips two of them,
    // and the high half of the value, 9, becomes a corner among five vertices. A material struct
    // of 20 bytes matches neither the 16 nor the 28 that are read.
    const Case cases[] = {
        {"a parent index not below the frame's own", 0x0E, 12 + 4 + 56 + 48, 1},
        {"a frame count beyond the chunk", 0x0E, 12, 0x7FFFFFFF},
        {"an atomic count beyond the chunk", 0x10, 12, 1000000},
        {"a geometry index beyond the list", 0x14, 12 + 4, 9},
        {"a frame index beyond the list", 0x14, 12, 4},
        {"a vertex count beyond the chunk", 0x0F, 12 + 8, 60000},
        {"a morph target count beyond the chunk", 0x0F, 12 + 12, 0x40000000},
        {"a triangle vertex beyond the vertices", 0x0F, 12 + 28 + 8 * 2, 0x00090000},
        {"a material entry not below its own", 0x08, 12 + 4, 0},
        {"a node sub-chunk of another version", 0x11E, 0, 0x101},
        {"a node index out of place", 0x11E, 20 + 4, 5, 1},
        {"a bin mesh index beyond the vertices", 0x50E, 12 + 8, 99},
        {"a bin mesh material beyond the list", 0x50E, 12 + 4, 3},
        {"a skin bone index beyond the bones", 0x116, 4, 0x01010101},
        {"a skin of too many bones", 0x116, 0, 100000},
        {"a chunk of a newer version", 0x0E, -4, 0x0402FFFF},
        {"a chunk longer than its parent", 0x0F, -8, 0x00100000},
        {"a material struct of an unknown length", 0x07, 4, 20},
    };
    for (const Case& k : cases) {
        const hgtest::FoundChunk* ch = FindChunk(chunks, k.chunk);
        // Moves on to a later chunk of the type: the first node chunk is root's and holds no
        // nodes, so the row about a node index needs the second.
        for (int i = 0; ch && i < k.nth; ++i) ch = FindChunk(chunks, k.chunk, ch->payload + 1);
        ASSERT_TRUE(ch) << k.what;
        std::vector<uint8_t> bad = good;
        PutU32(bad, size_t(long(ch->payload) + k.offset), k.value);
        // Without this, an error left by the row before would satisfy the check that this refusal
        // set one.
        models::ClearStreamError();
        EXPECT_FALSE(Read(bad)) << k.what;
        EXPECT_NE(models::LastStreamError().kind, models::StreamError::None) << k.what;
    }
}

TEST_F(ClumpStream, NamesAndCollisionTreesAreChecked) {
    AddTexture("a_texture_name_of_forty_characters_long", 0xFF00FF00);
    kit::Clump* c = Keep(kit::Clump::Create());
    kit::Frame* root = kit::Frame::Create();
    c->SetFrame(root);
    kit::Geometry* g = Fan(2, "a_texture_name_of_forty_characters_long");
    auto tree = std::make_unique<kit::CollisionTree>();
    tree->splits = {{0x00040001, 0x00000001, 0.5f, 0.25f}};
    // Two leaves go with the one split, and the map has an entry for each of the fan's two
    // triangles.
    tree->leaves = {(1u << 16) | 0, (1u << 16) | 1};
    tree->map = {1, 0};
    g->SetCollisionTree(std::move(tree));
    AtomicOn(c, root, g);
    g->Release();
    const std::vector<uint8_t> bytes = Write(c);
    // The kit and the writer take the long name; the limit is enforced on reading, so the file is
    // written and then refused.
    EXPECT_FALSE(Read(bytes));
    EXPECT_EQ(models::LastStreamError().text, "a name is too long");

    // Rename to a short texture: the tree reads and comes back.
    kit::Geometry* rg = c->Atomics()[0]->GetGeometry();
    kit::Texture* red = kit::Texture::Read("red");
    rg->GetMaterial(0)->SetTexture(red);
    red->Release();
    std::vector<uint8_t> ok = Write(c);
    kit::Clump* r = Keep(Read(ok));
    ASSERT_TRUE(r) << models::LastStreamError().text;
    const kit::CollisionTree* back = r->Atomics()[0]->GetGeometry()->GetCollisionTree();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->map, (std::vector<uint16_t>{1, 0}));
    const auto ok_chunks = WalkChunks(ok);
    const auto* ct = FindChunk(ok_chunks, 0x11D);
    ASSERT_TRUE(ct);
    // 20 * 2 - 16 is one 16-byte split and two 4-byte leaves, for n leaves have n - 1 splits. The
    // whole chunk comes to 8 + 24 + 8 = 40.
    EXPECT_EQ(ct->length, 8u + (20 * 2 - 16) + 4 * 2);
    EXPECT_EQ(RoundTrip(ok), ok);
    // No leaves at all.
    std::vector<uint8_t> bad = ok;
    // The chunk's first value is the leaf count. At 0 the number of splits, one less than the
    // leaves, would fall below zero, so the reader must refuse it by name.
    PutU32(bad, ct->payload, 0);
    EXPECT_FALSE(Read(bad));
    EXPECT_EQ(models::LastStreamError().text, "collision tree: no leaves");
}

}  // namespace
