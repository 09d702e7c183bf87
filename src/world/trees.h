// trees.h -- the battlefield's trees: 24 kinds at five levels of detail,
// every tree a small record, all drawn back to front by one object.
//
// Trees are the most numerous objects of a battlefield, so they are not
// model instances: InitTrees reads each kind's five models once and keeps
// them as static meshes; a world's tree chunk makes one Tree per record.
// Each tick the trees on visible terrain patches take their level of detail
// and fade from the camera distance (near trees fade out so they do not hide
// the battle); each frame they are drawn farthest first.
//
// Trees are also colliders: a sphere of radius 3 at the foot stops line
// queries whatever the camera, the options or the level of detail. Loading
// draws one number of the kit's generator per record, in record order, for
// the tree's scale: on every machine, with or without a display, whether or
// not trees are shown.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gfx/types.h"
#include "world/collideable.h"
#include "world/registry.h"
#include "world/tick_priorities.h"

class EnvFileStream;
class StaticMesh;
struct TerrainPatch;
namespace HG_Util {
class Texture;
}

inline constexpr int kTreeKindCount = 24;
inline constexpr int kTreeLevels = 5;  // 0 the farthest
// "models\trees\<kind>_<level>.dff" and the texture "<kind>.bmp".
extern const char* const kTreeKindNames[kTreeKindCount];
// The squared distances beyond which a tree takes levels 0 to 4.
inline constexpr float kTreeLevelDistances[kTreeLevels] = {160000.0f, 62500.0f, 10000.0f, 2500.0f, 25.0f};
inline constexpr float kTreeRadius = 3.0f;
inline constexpr uint32_t kTreeTextureFlags = 10;  // kept, black transparent (one-bit alpha)
// The detail distance squared at which the near trees are hidden outright.
inline constexpr float kTreeHideNearDistance = 5625.0f;

// A member of the trees' collider, which takes its place in the collider
// list with the first tree and asks every tree, newest first.
class Tree : public Collideable {
public:
    // Linked at the head of the tree list, bounds set.
    Tree(KitV3d position, float scale, int kind);
    ~Tree() override;

    // The sphere at the foot: one hit at the tree's position.
    bool FindAgainstLine(const KitV3d* start, const KitV3d* end) override;
    bool TestAgainstLine(const KitV3d* start, const KitV3d* end) override;
    void UpdateBounds() override;

    Tree* prev = nullptr;
    Tree* next = nullptr;
    KitV3d position;
    float scale = 1.0f;
    int kind = 0;
    int level = 4;
    float fade = 1.0f;
    float distance_squared = 0.0f;
    uint8_t visible = 0;
    uint8_t excluded = 0;
    TerrainPatch* patch = nullptr;  // the land patch under it; none off the patches
};

// Ticks and draws the trees while a world's trees are loaded.
class TreeUpdaterRenderer : public Updateable, public Renderable {
public:
    TreeUpdaterRenderer()
        : Updateable(kTickTrees, "TreeUpdaterRenderer"), Renderable(kRenderTrees, "TreeUpdaterRenderer") {}
    void Update(float seconds) override;
    void Render() override;
};

// Loads every kind (clearing any trees first); at start-up and from the
// front end.
void InitTrees();
// Clears the trees and drops every mesh and texture; at shutdown.
void ShutdownTrees();
// One kind's five meshes (through the world's model reader, normals set
// straight up) and its texture. Nothing for an empty name.
void LoadTreeKind(int kind, const char* name);
// The tree chunk's payload (not its end marker): a count and 16-byte
// records. False when the bytes do not hold them. A kind outside 0..23, or a
// position that is not a number, is left out after its scale's draw.
bool ReadTrees(EnvFileStream* stream);
void ClearTrees();
void UpdateTrees();
void RenderTrees();

// The options' trees switch: off, trees are neither updated nor drawn.
void SetTreesShown(bool shown);
bool TreesShown();

bool TreesReady();
bool TreesLoaded();
Tree* FirstTree();
int TreeCount();
const StaticMesh* TreeMesh(int kind, int level);
HG_Util::Texture* TreeTexture(int kind);
// This tick's visible trees, farthest first.
const std::vector<Tree*>& TreeDrawList();
const gfx::Material& TreeMaterial();
