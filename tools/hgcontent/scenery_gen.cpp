// scenery_gen.cpp -- the scenery's writer and its file lists: trees,
// buildings and their damage stages, the static objects, victory flags,
// explosion debris, grenades and the world skirt, with their textures. Each
// subject lives in its own file (scenery_trees, scenery_buildings,
// scenery_props, scenery_skirt) over what scenery_kit.h shares.
#include <string>
#include <vector>

#include "hgcontent/models_gen.h"
#include "hgcontent/scenery_kit.h"

namespace models_gen {

using namespace scenery_kit;

std::vector<std::string> SceneryModelFiles() {
    std::vector<std::string> f;
    for (int k = 0; k < scenery::kTreeKindCount; ++k)
        for (int l = 0; l < 5; ++l) f.push_back(TreeFile(k, l));
    for (const scenery::Building& b : scenery::kBuildings)
        for (int s = 0; s <= b.stages; ++s) f.push_back(BuildingFile(b, s));
    for (const scenery::StaticObject& o : scenery::kStaticObjects) f.push_back(StaticObjectFile(o));
    for (int h = 0; h < 3; ++h)
        for (int m = 0; m < 2; ++m) f.push_back(FlagFile(h, m, ".dff"));
    for (int n = 1; n <= 5; ++n) f.push_back(DebrisFile(n, ".dff"));
    f.push_back(GrenadeFile(true));
    f.push_back(GrenadeFile(false));
    for (int p = 1; p <= 4; ++p) f.push_back(SkirtFile(p));
    return f;
}

std::vector<std::string> SceneryClipFiles() {
    std::vector<std::string> f;
    for (int h = 0; h < 3; ++h)
        for (int m = 0; m < 2; ++m) f.push_back(FlagFile(h, m, ".anm"));
    for (int n = 1; n <= 5; ++n) f.push_back(DebrisFile(n, ".anm"));
    return f;
}

bool WriteScenery(const std::string& out) {
    bool ok = WriteTrees(out);
    ok = WriteBuildings(out) && ok;
    ok = WriteProps(out) && ok;
    ok = WriteSkirt(out) && ok;
    return ok;
}

}  // namespace models_gen
