// hgcontent -- the project's content tool.
//
//   hgcontent generate --out <folder>   writes the complete data set
//
// Every generator writes through the game's own writers, from a fixed seed,
// with the project's own random generator and math, so the output is the same
// bytes on every machine and every run.
#include <cstdio>
#include <cstring>
#include <string>

#include "hgcontent/clip_list.h"
#include "hgcontent/game_data.h"
#include "hgcontent/scenarios.h"
#include "hgcontent/terrain_elements.h"
#include "platform/paths.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: hgcontent generate --out <folder>\n");
    return 2;
}

// The folders the game reads from and writes into.
const char* const kFolders[] = {
    "Data/Base", "Data/Music", "Data/Effects", "menus/Fonts", "textures/effects",
    "textures/buildings", "textures/Interface", "textures/Models", "textures/Sky", "textures/Trees",
    "textureslr/effects", "textureslr/buildings", "textureslr/Interface", "textureslr/Models",
    "textureslr/Sky", "textureslr/Trees", "models", "Videos", "game/battles", "game/operations",
    "game/campaigns", "game/Basic", "game/save/custombattles", "game/save/operations", "game/save/campaigns",
};

int Generate(const std::string& out) {
    if (!platform::MakeFolders(out)) {
        std::fprintf(stderr, "hgcontent: cannot create %s\n", out.c_str());
        return 1;
    }
    for (const char* f : kFolders) {
        if (!platform::MakeFolders(out + "/" + f)) {
            std::fprintf(stderr, "hgcontent: cannot create %s/%s\n", out.c_str(), f);
            return 1;
        }
    }
    bool ok = terrain::WriteElements(out) && clips::WriteAnimationTable(out) && gamedata::WriteDatabases(out) &&
              scenarios::WriteScenarios(out);
    if (!ok) {
        std::fprintf(stderr, "hgcontent: the data set is incomplete\n");
        return 1;
    }
    std::string marker = out + "/.complete";
    FILE* m = std::fopen(marker.c_str(), "wb");
    if (!m) return 1;
    std::fputs("hedgerow data\n", m);
    std::fclose(m);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    if (std::strcmp(argv[1], "generate") == 0) {
        std::string out;
        for (int i = 2; i < argc; ++i) {
            if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) out = argv[++i];
            else return Usage();
        }
        if (out.empty()) return Usage();
        return Generate(out);
    }
    return Usage();
}
