// The battlefield overlays' pictures: every name the order arrows, the unit
// markers and the craters read is written in both detail sets, whatever
// case the game spells it in, and every texture matches its mask in size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "hgcontent/interface_textures.h"
#include "platform/kit/image.h"
#include "platform/paths.h"

namespace {

namespace fs = std::filesystem;

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The file of a name in a folder, matched without regard to case.
fs::path Find(const fs::path& folder, const std::string& name) {
    for (const auto& e : fs::directory_iterator(folder))
        if (Lower(e.path().filename().string()) == Lower(name + ".bmp")) return e.path();
    return {};
}

kit::Image Read(const fs::path& path) {
    std::string bytes;
    EXPECT_TRUE(platform::ReadWholeFile(path.string(), &bytes)) << path;
    kit::Image img;
    std::string error;
    EXPECT_TRUE(kit::ReadBmp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &img, &error)) << error;
    return img;
}

// (texture, mask) pairs as the game reads them; an empty mask: none.
const std::vector<std::pair<std::string, std::string>> kRead = {
    {"ArrowTextureBlue", ""}, {"ArrowTextureRed", ""}, {"ArrowTextureYellow", ""}, {"ArrowTextureGreen", ""},
    {"ArrowTextureLtGreen", ""}, {"ArrowTextureOrange", ""}, {"ArrowTextureBlack", ""}, {"ArrowTextureGrey", ""},
    {"Arti_Target", "Arti_TargetMASK"},
    {"Mark0", "US_M_0"}, {"Mark3", "GE_M_0"}, {"Mark1", "US_M_0"}, {"Mark4", "GE_M_0"}, {"Mark2", "US_M_0"},
    {"Mark5", "GE_M_0"}, {"Mark7", "com_0"}, {"Mark8", "com_0"}, {"Mark0", "US_M_2"},
    {"attackArrowTextureYellow", "mkfire"}, {"ArrowTexturered", "mkassualt"}, {"ArrowTextureorange", "mkmarch"},
    {"ArrowTextureyellow", "mkcaution"}, {"attackArrowTexturered", "mkfire"}, {"ArrowTexturegrey", "mksmoke"},
    {"veh_shadow2", "veh_shadow2mask"},
    {"BMark1", "Blood01"}, {"BMark2", "Blood02"}, {"BMark3", "Blood03"}, {"BMark4", "Blood04"},
    {"BMark5", "Blood05"}, {"BMark6", "Blood06"},
    {"Blast_A", "Blast_A_Mask"}, {"Blast_B", "Blast_B_Mask"}, {"Blast_C", "Blast_C_Mask"}, {"Burn_a", "burn_a_Mask"},
};

TEST(InterfaceTextures, EveryNameTheGameReadsIsThereWithAMaskOfItsSize) {
    const std::string out = std::string(HG_BINARY_DIR) + "/test-output/tools/interface_textures";
    fs::remove_all(out);
    ASSERT_TRUE(interface_textures::WriteInterfaceTextures(out));
    for (const char* set : {"textures", "textureslr"}) {
        SCOPED_TRACE(set);
        const fs::path folder = fs::path(out) / set / "Interface";
        for (const auto& [texture, mask] : kRead) {
            const fs::path t = Find(folder, texture);
            ASSERT_FALSE(t.empty()) << texture;
            if (mask.empty()) continue;
            const fs::path m = Find(folder, mask);
            ASSERT_FALSE(m.empty()) << mask;
            const kit::Image ti = Read(t), mi = Read(m);
            EXPECT_EQ(ti.width, mi.width) << texture << " " << mask;
            EXPECT_EQ(ti.height, mi.height) << texture << " " << mask;
            // A mask keeps its picture off the quad's edges: nothing shows in the corners.
            EXPECT_EQ(mi.At(0, 0) & 0xFF0000u, 0u) << mask;
            EXPECT_EQ(mi.At(mi.width - 1, mi.height - 1) & 0xFF0000u, 0u) << mask;
        }
    }
    // One file per name, however the game spells it.
    std::vector<std::string> names = interface_textures::FileNames();
    for (std::string& n : names) n = Lower(n);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

}  // namespace
