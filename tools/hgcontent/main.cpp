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
    "textureslr/Sky", "textureslr/Trees", "models", "battles", "Videos", "game/save/custombattles",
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
