// Any text as a key = value file: the reader never fails, and what the writer
// writes from what was read reads back the same.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <filesystem>
#include <random>

#include "platform/msgbox.h"
#include "util/parser.h"
#include "util/textwriter.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// Names the writer can put on a line and the reader takes back unchanged.
bool CleanName(const std::string& name, bool section) {
    if (name.empty() || name[0] == '#' || name[0] == '[') return false;
    for (unsigned char c : name)
        if (c <= ' ' || c == '=' || c == '"' || (section && c == ']') || c == 127) return false;
    return true;
}

// The text as the writer stores it: no double quote, no line break.
std::string Written(std::string text) {
    for (char& c : text) {
        if (c == '"') c = '\'';
        else if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const struct Scratch {
        std::string path = (std::filesystem::temp_directory_path() /
                            ("hg_fuzz_keyvalue_" + std::to_string(std::random_device()()) + ".txt"))
                               .string();
        Scratch() { platform::SetDebugHook([](const char*) {}); }
        ~Scratch() { std::filesystem::remove(path); }
    } scratch;
    const std::string& path = scratch.path;
    ParserClass in;
    in.SetQuiet(true);
    in.ParseText("fuzz", std::string(reinterpret_cast<const char*>(data), size));
    Check(in.IsLoaded());

    // Every section and key with a clean name goes back out.
    TextWriterClass w(path);
    Check(w.Open());
    for (const ParserSection& s : in.GetSections()) {
        if (!CleanName(s.name, true)) continue;
        w.WriteSection(s.name);
        for (const ParserKey& k : s.keys) {
            if (!CleanName(k.name, false)) continue;
            if (k.text && k.text->size() < 900) w.WriteString(k.name, *k.text);
            else if (!k.text) w.WriteInt(k.name, k.intValue);
        }
    }
    Check(w.Close());

    ParserClass out;
    out.SetQuiet(true);
    Check(out.ParseFile(path.c_str()));
    const std::vector<ParserSection>& sections = in.GetSections();
    for (size_t i = 0; i < sections.size(); ++i) {
        const ParserSection& s = sections[i];
        if (!CleanName(s.name, true)) continue;
        // Look-ups find the last section of a name; check that one.
        bool later = false;
        for (size_t j = i + 1; j < sections.size(); ++j) later |= SameName(sections[j].name, s.name);
        if (later) continue;
        Check(in.SelectSection(s.name.c_str()) && out.SelectSection(s.name.c_str()));
        for (const ParserKey& k : s.keys) {
            if (!CleanName(k.name, false)) continue;
            const ParserKey* a = in.GetKey(k.name.c_str());
            const ParserKey* b = out.GetKey(k.name.c_str());
            Check(a && b);
            if (a->text && a->text->size() < 900) Check(b->text && *b->text == Written(*a->text));
            else if (!a->text) Check(!b->text && b->intValue == a->intValue);
        }
    }
    return 0;
}
