// trees.cpp -- tree kinds, the trees of a world, their detail and drawing.
#include "world/trees.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/gfx/device.h"
#include "platform/kit/clump.h"
#include "platform/kit/texture.h"
#include "util/random_draws.h"
#include "util/refptr.h"
#include "util/texture.h"
#include "world/env_stream.h"
#include "world/environment.h"
#include "world/land_system.h"
#include "world/math_helpers.h"
#include "world/model_link.h"
#include "world/scenery_switches.h"
#include "world/static_mesh.h"
#include "world/world_format.h"

// Keeps the trees of a world on one linked list, with a mesh per kind and detail level and a
// texture per kind. InitTrees loads the kinds; ReadTrees then makes the trees and the object whose
// Update and Render drive them. Each update chooses levels and rebuilds the draw list, sorted far
// to near, and the render only walks that list. Line queries run over sphere copies that are
// rebuilt after the list changes. A tree's stored kind is an index into this table, so reordering
// the names would change the trees of existing worlds.
const char* const kTreeKindNames[kTreeKindCount] = {
    "Oak",      "Oak_B",    "Oak_C",    "Maple",   "Maple_B",      "Apple",        "Apple_B",        "Fir",
    "Fir_B",    "Spruce",   "Spruce_B", "Lompop",  "Lompop_B",     "Bush_A",       "Bush_AB",        "Bush_B",
    "Bush_C",   "Bush_D",   "Shrubby_Tree", "apple_damage", "fir_damage", "maple_B_damage", "oak_B_damage",
    "oak_damage"};

namespace {

// The trees' place in the collider list: one pass over their spheres, kept
// side by side in tree-list order (newest first), for a query that would
// otherwise walk every tree.
class TreeColliders final : public Collideable {
public:
    TreeColliders() : Collideable(collide::kTree) {}
    // Both queries share one walk: Find records every tree hit, Test stops at the first.
    bool FindAgainstLine(const KitV3d* start, const KitV3d* end) override { return Walk(start, end, true); }
    bool TestAgainstLine(const KitV3d* start, const KitV3d* end) override { return Walk(start, end, false); }
    // Only a mark: the next Walk rebuilds, so adding a whole world of trees costs one rebuild.
    void UpdateBounds() override { stale_ = true; }

private:
    bool Walk(const KitV3d* start, const KitV3d* end, bool record);

    // The three arrays run in step, index i being the same tree in each. The pointers are borrowed
    // from the module's list.
    std::vector<Tree*> trees_;
    std::vector<KitV3d> centres_;
    std::vector<float> radii_squared_;
    float reach_ = 0.0f;   // the largest radius
    float extent_ = 0.0f;  // the largest |x| or |z| of a centre
    bool stale_ = true;
};

// ready follows the kinds and loaded the trees of a world. The list from head owns the trees;
// draw_list only borrows them and must be emptied when they go.
struct TreeModule {
    std::unique_ptr<StaticMesh> meshes[kTreeKindCount][kTreeLevels];
    RefPtr<HG_Util::Texture> textures[kTreeKindCount];
    gfx::Material material;
    std::vector<Tree*> draw_list;
    std::unique_ptr<TreeUpdaterRenderer> renderer;
    std::unique_ptr<TreeColliders> colliders;  // with the first tree, gone with the last
    Tree* head = nullptr;
    int count = 0;
    bool ready = false;
    bool loaded = false;
    bool shown = true;
};

TreeModule& M() {
    static TreeModule m;
    return m;
}

bool TreeColliders::Walk(const KitV3d* start, const KitV3d* end, bool record) {
    if (stale_) {
        trees_.clear();
        centres_.clear();
        radii_squared_.clear();
        reach_ = extent_ = 0.0f;
        for (Tree* t = M().head; t; t = t->next) {
            trees_.push_back(t);
            centres_.push_back(t->Root().centre);
            radii_squared_.push_back(t->Root().radius_squared);
            reach_ = std::max(reach_, t->Root().radius);
            extent_ = std::max({extent_, std::fabs(t->Root().centre.x), std::fabs(t->Root().centre.z)});
        }
        stale_ = false;
    }
    // Seen from above a tree is at least as far from the line as it is: a
    // tree plainly farther off the line's ground track than any sphere
    // reaches is passed over; the rest take the sphere test itself, so the
    // hits are the spheres' own. (Room is left for the rounding of both.)
    const float dx = end->x - start->x, dz = end->z - start->z;
    const float ground = std::sqrt(dx * dx + dz * dz);
    // A vertical, very short or non-finite line has no usable ground direction; every tree then
    // takes the full sphere test.
    const bool track = ground > 1.0e-3f && std::isfinite(ground) && std::isfinite(start->x) && std::isfinite(start->z);
    // The unit vector across the ground track. For a line from (0, 0) to (10, 0) in x and z it is
    // (0, 1), so a tree at z = 30 is 30 away.
    const float nx = track ? -dz / ground : 0.0f, nz = track ? dx / ground : 0.0f;
    const float span = std::max({extent_, std::fabs(start->x), std::fabs(start->z), std::fabs(end->x), std::fabs(end->z)});
    // The margin grows with the coordinates, as their rounding does: at a span of 1000 it is 0.001
    // + 0.01 over the largest radius.
    const float clear = reach_ + 1.0e-3f + 1.0e-5f * span;
    bool any = false;
    for (size_t i = 0; i < trees_.size(); ++i) {
        // This measures to the endless line, which is no farther than the segment, so trees beyond
        // its ends are left for LineSphere to reject.
        if (track && std::fabs(nx * (centres_[i].x - start->x) + nz * (centres_[i].z - start->z)) > clear) continue;
        if (!LineSphere(start, end, centres_[i], radii_squared_[i])) continue;
        if (!record) return true;
        // The hit carries the tree's own position, not the point where the line meets the sphere.
        AddHit(trees_[i], trees_[i]->position);
        any = true;
    }
    return any;
}

void DropKinds() {
    TreeModule& m = M();
    for (auto& kind : m.meshes)
        for (auto& mesh : kind) mesh.reset();
    for (RefPtr<HG_Util::Texture>& t : m.textures) t.Release();
}

}  // namespace

// ---- a tree ---------------------------------------------------------------

Tree::Tree(KitV3d at, float s, int k)
    : Collideable(collide::kTree, Listing::Member), position(at), scale(s), kind(k) {
    TreeModule& m = M();
    // Needed before UpdateBounds below, which marks the collider's arrays stale now that the list
    // has a new tree.
    if (!m.colliders) m.colliders = std::make_unique<TreeColliders>();
    next = m.head;
    if (m.head) m.head->prev = this;
    m.head = this;
    ++m.count;
    UpdateBounds();
}

Tree::~Tree() {
    TreeModule& m = M();
    if (prev) prev->next = next;
    else if (m.head == this) m.head = next;
    if (next) next->prev = prev;
    // The last tree takes the collider with it. Otherwise the arrays are marked stale, so the next
    // Walk rebuilds them before it can touch this tree's pointer.
    if (--m.count == 0) m.colliders.reset();
    else m.colliders->UpdateBounds();
}

bool Tree::FindAgainstLine(const KitV3d* start, const KitV3d* end) {
    if (!LineSphere(start, end, Root().centre, Root().radius_squared)) return false;
    AddHit(this, position);
    return true;
}

bool Tree::TestAgainstLine(const KitV3d* start, const KitV3d* end) {
    return LineSphere(start, end, Root().centre, Root().radius_squared);
}

void Tree::UpdateBounds() {
    // The sphere sits on the tree's position and has one radius for all kinds and scales. Code
    // that moves a tree has to call this afterwards.
    Root().SetSphere(position, kTreeRadius);
    if (TreeColliders* c = M().colliders.get()) c->UpdateBounds();
}

// ---- the module -----------------------------------------------------------

void InitTrees() {
    TreeModule& m = M();
    // The trees go before the meshes and textures that they refer to by kind.
    if (m.loaded) ClearTrees();
    DropKinds();
    m.material = gfx::Material{};
    m.material.diffuse = {0.75f, 0.75f, 0.75f, 1.0f};
    m.material.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    m.material.specular = {0.0f, 0.0f, 0.0f, 1.0f};
    m.material.emissive = {0.0f, 0.0f, 0.0f, 1.0f};
    m.material.power = 0.0f;
    for (int k = 0; k < kTreeKindCount; ++k) LoadTreeKind(k, kTreeKindNames[k]);
    m.draw_list.clear();
    m.ready = true;
}

void ShutdownTrees() {
    TreeModule& m = M();
    if (m.loaded) ClearTrees();
    DropKinds();
    m.ready = false;
}

void LoadTreeKind(int kind, const char* name) {
    if (kind < 0 || kind >= kTreeKindCount || !name || !*name) return;
    TreeModule& m = M();
    for (int l = 0; l < kTreeLevels; ++l) {
        // Emptied first, so a level whose file is missing ends up with no mesh instead of the
        // previous one.
        m.meshes[kind][l].reset();
        // Oak at level 0 reads "models\trees\Oak_0.dff"; all its levels share the texture
        // "Oak.bmp".
        kit::Clump* clump =
            WorldModels().ReadModel((std::string("models\\trees\\") + name + "_" + std::to_string(l) + ".dff").c_str());
        if (!clump) continue;
        m.meshes[kind][l] = MakeStaticMesh(clump);
        // The clump is only the source for the mesh and is destroyed whether or not a mesh came of
        // it.
        clump->Destroy();
        // One upward normal for the mesh, so the light does not shade its sides differently.
        if (m.meshes[kind][l]) m.meshes[kind][l]->SetNormals({0.0f, 1.0f, 0.0f});
    }
    m.textures[kind] = HG_Util::Texture::Load((std::string(name) + ".bmp").c_str(), kTreeTextureFlags);
}

bool ReadTrees(EnvFileStream* stream) {
    ClearTrees();
    TreeModule& m = M();
    // Made before anything is read, so it exists even when the read fails; while loaded is false
    // it does nothing.
    m.renderer = std::make_unique<TreeUpdaterRenderer>();
    kit::Texture::SetMipmapping(false);
    kit::Texture::SetAutoMipmapping(false);
    int32_t n = 0;
    // The count is checked against the bytes left, in 64 bits, before memory is taken for it.
    if (!stream->Read(&n, 4) || n < 0 || int64_t(n) * wld::RecordSize<wld::TreeRecord>() > stream->Remaining())
        return false;
    std::vector<wld::TreeRecord> records(static_cast<size_t>(n));
    // All records are read before the first tree is made, so a short stream leaves no trees at
    // all.
    for (wld::TreeRecord& r : records)
        if (!wld::ReadRecord(stream, &r)) return false;
    // The terrain has to be in place by now: height and patch are taken from it once, here.
    LandSystemClass* land = EnvironmentLand();
    for (const wld::TreeRecord& r : records) {
        // Drawn ahead of the record's checks, so the number of draws equals the number of records,
        // skipped ones included.
        const uint32_t draw = counted_kit_random();
        // From 1.0 to just under 1.05: a draw ending in 500 gives 1.025.
        const float scale = 1.0f + float(draw % 1000u) * 0.001f * 0.05f;
        if (r.kind < 0 || r.kind >= kTreeKindCount || !std::isfinite(r.x) || !std::isfinite(r.z)) continue;
        KitV3d at{r.x, 0.0f, r.z};
        GetTerrainHeight(&at);
        Tree* t = new Tree(at, scale, r.kind);
        // Off the patches a tree has none: never drawn, still hit.
        if (land && r.x >= 0.0f && r.z >= 0.0f) {
            // The bounds are compared as floats before the casts, so a huge coordinate cannot
            // overflow an int. The sign was tested above because a cast would turn -0.5 into
            // column 0.
            const float column = r.x / wld::kPatchSize, row = r.z / wld::kPatchSize;
            if (column < float(land->PatchesX()) && row < float(land->PatchesZ()))
                t->patch = land->Patch(int(column), int(row));
        }
    }
    m.loaded = true;
    return true;
}

void ClearTrees() {
    TreeModule& m = M();
    // Gone first, so that nothing updates or draws while the trees are deleted. Each destructor
    // then moves head on, which ends the loop.
    m.renderer.reset();
    while (m.head) delete m.head;
    // Its pointers are to trees just deleted.
    m.draw_list.clear();
    m.loaded = false;
}

void UpdateTrees() {
    TreeModule& m = M();
    if (!m.loaded || !m.shown) return;
    const KitV3d cam = EnvironmentCameraPosition();
    const float f = g_tree_detail_distance;
    m.draw_list.clear();
    for (Tree* t = m.head; t; t = t->next) {
        // Kept when the distance passes no entry of the table, and for all trees in the mode that
        // hides near ones.
        t->level = 4;
        if (!t->patch || !t->patch->visible) {
            t->visible = 0;
            continue;
        }
        t->visible = 1;
        const float dx = t->position.x - cam.x, dy = t->position.y - cam.y, dz = t->position.z - cam.z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        t->distance_squared = d2;
        // An exact comparison, so this mode is on only when the setting holds that very constant.
        // The setting is compared with squared distances and so is a squared distance itself.
        if (f == kTreeHideNearDistance) {
            if (d2 < f) t->visible = 0;
        } else {
            // Nearer trees are fainter: with f = 10000, d2 = 2500 gives 0.25, or the floor if that
            // is higher. An f of 0 takes the first branch, so nothing is divided by it.
            t->fade = d2 >= f ? 1.0f : std::max(d2 / f, g_tree_detail_floor);
            // The first entry below d2 wins, so the table has to fall: with 400 then 100, a d2 of
            // 500 gives level 0 and 150 gives level 1.
            for (int i = 0; i < kTreeLevels; ++i) {
                if (kTreeLevelDistances[i] < d2) {
                    t->level = i;
                    break;
                }
            }
        }
        if (t->visible && !t->excluded) m.draw_list.push_back(t);
    }
    // Far to near, so that faded trees are drawn over those behind them. Squared distances sort
    // the same without a root.
    std::sort(m.draw_list.begin(), m.draw_list.end(),
              [](const Tree* a, const Tree* b) { return a->distance_squared > b->distance_squared; });
}

void RenderTrees() {
    TreeModule& m = M();
    gfx::Device* dev = EnvironmentDevice();
    if (!dev || !m.loaded || !m.shown) return;
    BeginCutOutMeshes(dev);
    dev->SetTextureStageState(0, gfx::StageState::AddressU, gfx::Address::Wrap);
    dev->SetTextureStageState(0, gfx::StageState::AddressV, gfx::Address::Wrap);
    // A copy, so the fades do not change the material that TreeMaterial returns.
    gfx::Material material = m.material;
    const HG_Util::Texture* bound = nullptr;
    bool first = true;
    for (const Tree* t : m.draw_list) {
        const StaticMesh* mesh = m.meshes[t->kind][t->level].get();
        if (!mesh) continue;
        material.diffuse.a = t->fade;
        dev->SetMaterial(material);
        DeviceMatrix w;
        const KitV3d s{t->scale, t->scale, t->scale};
        MakeScaleMatrix(&w, &s);
        // The move goes into the fourth row, after the scale, so the scale does not stretch the
        // position.
        w._41 = t->position.x, w._42 = t->position.y, w._43 = t->position.z;
        SetWorldMatrix(dev, w);
        const HG_Util::Texture* texture = m.textures[t->kind].Get();
        // bound starts as null, so without first an untextured first tree would keep whatever
        // texture the device had.
        if (first || texture != bound) {
            dev->SetTexture(0, texture ? texture->GetSurface() : nullptr);
            bound = texture;
            first = false;
        }
        // Only group 0 is drawn; geometry in another group would not show.
        mesh->DrawGroup(dev, 0);
    }
    EndCutOutMeshes(dev);
}

// The elapsed time is not used: levels and fades depend on the camera alone.
void TreeUpdaterRenderer::Update(float) { UpdateTrees(); }
void TreeUpdaterRenderer::Render() { RenderTrees(); }

// Hiding stops the updates and the drawing; the trees stay listed and are still hit by line
// queries.
void SetTreesShown(bool shown) { M().shown = shown; }
bool TreesShown() { return M().shown; }
bool TreesReady() { return M().ready; }
bool TreesLoaded() { return M().loaded; }
Tree* FirstTree() { return M().head; }
int TreeCount() { return M().count; }
// The pointers hold until the next UpdateTrees or ClearTrees.
const std::vector<Tree*>& TreeDrawList() { return M().draw_list; }
const gfx::Material& TreeMaterial() { return M().material; }

// Also null when the level's file gave no mesh. The module keeps ownership, and loading the kind
// again drops the mesh.
const StaticMesh* TreeMesh(int kind, int level) {
    if (kind < 0 || kind >= kTreeKindCount || level < 0 || level >= kTreeLevels) return nullptr;
    return M().meshes[kind][level].get();
}

HG_Util::Texture* TreeTexture(int kind) {
    if (kind < 0 || kind >= kTreeKindCount) return nullptr;
    return M().textures[kind].Get();
}
