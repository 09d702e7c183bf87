// Fonts from any glyph table: the table's lines, then text measured and
// wrapped with whatever glyphs it gave.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/kit/engine.h"
#include "platform/kit/image.h"
#include "platform/paths.h"
#include "util/font.h"
#include "util/refptr.h"

namespace {

// Runs once per process, before any font is loaded: the folder and a plain white 64 x 32 sheet
// stay the same, so only the glyph table varies between inputs. When it returns false, every input
// is skipped.
bool Prepare() {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "hg_fuzz_glyph_table";
    std::filesystem::create_directories(dir / "menus" / "Fonts");
    platform::SetDataFolder(dir.string());
    kit::Image img;
    img.width = 64;
    img.height = 32;
    img.pixels.assign(64 * 32, 0xFFFFFFFFu);
    const std::vector<uint8_t> bmp = kit::WriteBmp24(img);
    FILE* f = std::fopen((dir / "menus/Fonts/F.bmp").string().c_str(), "wb");
    if (!f) return false;
    std::fwrite(bmp.data(), 1, bmp.size(), f);
    std::fclose(f);
    return kit::EngineInit() && kit::EngineOpen(nullptr) && kit::EngineStart();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Prepare();
    if (!ready) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Mode "wb" empties the file, so no lines of the previous table remain; it is closed before
    // the load so that buffered bytes reach it.
    FILE* f = std::fopen((std::filesystem::path(platform::DataFolder()) / "menus/Fonts/F.txt").string().c_str(), "wb");
    if (!f) return 0;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    RefPtr<HG_Util::Font> font = HG_Util::Font::Load("F");
    if (!font) return 0;
    // The table's own bytes serve as the text, so characters it names also get measured.
    font->MeasureText(text, 1.0f);
    font->CountWrappedLines(text.substr(0, 256), 0.75f, 40);
    return 0;
}
