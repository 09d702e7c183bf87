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

#include "hgcontent/generate.h"
#include "platform/msgbox.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: hgcontent generate --out <folder>\n");
    return 2;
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
        // The cover build's row progress would bury everything else.
        platform::SetDebugHook([](const char* text) {
            if (std::strncmp(text, "on line ", 8) != 0) std::fputs(text, stderr);
        });
        return content::Generate(out) ? 0 : 1;
    }
    return Usage();
}
