// The guide against the tree: the tick's priorities are named in one header
// and the architecture's table says what it says, every file the guide or a
// comment of the code names is there, and the battle's stand-ins it lists are
// the ones declared.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kRoot(HG_SOURCE_DIR);

std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every source file of src/ and tools/, by its path from the root.
std::vector<fs::path> SourceFiles() {
    std::vector<fs::path> files;
    for (const char* top : {"src", "tools"})
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(kRoot / top)) {
            const std::string ext = e.path().extension().string();
            if (e.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(fs::relative(e.path(), kRoot));
        }
    std::sort(files.begin(), files.end());
    return files;
}

// The header's constants: kTick... and kRender..., by name.
std::map<std::string, int> PriorityConstants() {
    const std::string text = ReadText(kRoot / "src/world/tick_priorities.h");
    const std::regex constant(R"(inline constexpr int (k(?:Tick|Render)\w+) = (-?\d+);)");
    std::map<std::string, int> found;
    for (std::sregex_iterator it(text.begin(), text.end(), constant), end; it != end; ++it)
        found[(*it)[1]] = std::stoi((*it)[2]);
    return found;
}

TEST(TickPriorities, NoRegistryPriorityIsABareNumber) {
    // A priority given in place (a constructor's argument) or as a class's
    // own number: either hides the tick's order from the one header.
    const std::regex in_place(R"(\b(?:Updateable|Renderable)\(\s*-?\d)");
    const std::regex own_number(R"(static constexpr int k\w*Priority\w* = -?\d)");
    std::vector<std::string> bare;
    for (const fs::path& rel : SourceFiles()) {
        std::ifstream in(kRoot / rel);
        int n = 0;
        for (std::string line; std::getline(in, line);) {
            ++n;
            if (std::regex_search(line, in_place) || std::regex_search(line, own_number))
                bare.push_back(rel.generic_string() + ":" + std::to_string(n) + ": " + line);
        }
    }
    std::ostringstream s;
    for (const std::string& b : bare) s << b << "\n";
    EXPECT_TRUE(bare.empty()) << "priorities not taken from world/tick_priorities.h:\n" << s.str();
}

TEST(TickPriorities, TheArchitecturesTableGivesEveryTickPriorityItsValue) {
    const std::map<std::string, int> constants = PriorityConstants();
    int tick_constants = 0;
    for (const auto& [name, value] : constants) tick_constants += name.rfind("kTick", 0) == 0;
    ASSERT_GE(tick_constants, 10);

    // Rows "| -890 `kTickEffects` | ..." or "| 1 `kTickTerrain`, `kTickSky` | ...".
    std::ifstream in(kRoot / "docs/ARCHITECTURE.md");
    const std::regex row(R"(^\| (-?\d+) (`kTick\w+`(?:, `kTick\w+`)*) \|)");
    const std::regex name(R"(`(kTick\w+)`)");
    std::map<std::string, int> table;
    std::vector<int> order;
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
        if (!std::regex_search(line, m, row)) continue;
        const int value = std::stoi(m[1]);
        order.push_back(value);
        const std::string names = m[2];
        for (std::sregex_iterator it(names.begin(), names.end(), name), end; it != end; ++it)
            table[(*it)[1]] = value;
    }
    for (const auto& [constant, value] : constants) {
        if (constant.rfind("kTick", 0) != 0) continue;
        ASSERT_TRUE(table.count(constant)) << constant << " has no row in the tick's table";
        EXPECT_EQ(table[constant], value) << constant;
    }
    for (const auto& [constant, value] : table) EXPECT_TRUE(constants.count(constant)) << constant << " is no constant";
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << "the table runs in the tick's order";
}

TEST(Guide, EveryFileItNamesIsThere) {
    // "battle/view_link.h" names src/battle/view_link.h; a path from the
    // root ("tests/tools/layers_test.cpp") names itself; one in angle
    // brackets that is no file of the tree is the system's (<net/if.h>).
    const std::regex path(R"(\b([a-z_]+(?:/[a-z_0-9]+)+\.(?:h|cpp))\b)");
    const auto there = [](const std::string& p) {
        return fs::exists(kRoot / p) || fs::exists(kRoot / "src" / p) || fs::exists(kRoot / "tools" / p);
    };
    std::vector<std::string> missing;
    const auto check = [&](const std::string& where, const std::string& text) {
        for (std::sregex_iterator it(text.begin(), text.end(), path), end; it != end; ++it) {
            const size_t at = size_t(it->position(1));
            const bool system = at > 0 && text[at - 1] == '<' && text.compare(at + it->length(1), 1, ">") == 0;
            if (!system && !there((*it)[1])) missing.push_back(where + ": " + std::string((*it)[1]));
        }
    };
    for (const char* doc : {"README.md", "docs/ARCHITECTURE.md"}) check(doc, ReadText(kRoot / doc));
    // In the code, only what its comments name.
    for (const fs::path& rel : SourceFiles()) {
        std::ifstream in(kRoot / rel);
        int n = 0;
        for (std::string line; std::getline(in, line);) {
            ++n;
            const size_t comment = line.find("//");
            if (comment != std::string::npos)
                check(rel.generic_string() + ":" + std::to_string(n), line.substr(comment));
        }
    }
    std::ostringstream s;
    for (const std::string& m : missing) s << m << "\n";
    EXPECT_TRUE(missing.empty()) << "files named that are not there:\n" << s.str();
}

TEST(Guide, ItsListOfTheBattlesStandInsIsTheDeclaredOnes) {
    // Declared: `inline constexpr BoundPointer<scenario*, scenario_slot>
    // g_scenario{};`, over one line or two, anywhere in src.
    const std::regex declaration(R"(inline constexpr Bound\w+<[^;{]*>\s*(g_\w+)\s*\{\})");
    std::set<std::string> declared;
    for (const fs::path& rel : SourceFiles()) {
        if (rel.begin()->string() != "src") continue;
        const std::string text = ReadText(kRoot / rel);
        for (std::sregex_iterator it(text.begin(), text.end(), declaration), end; it != end; ++it)
            declared.insert((*it)[1]);
    }
    ASSERT_GE(declared.size(), 10u) << "the declarations are no longer found this way";

    // Listed: the naming section's bullet on the stand-ins, up to the next
    // bullet of the list; `g_name` is the rule's own placeholder.
    const std::string guide = ReadText(kRoot / "docs/ARCHITECTURE.md");
    const size_t from = guide.find("\n- The battle's stand-ins");
    ASSERT_NE(from, std::string::npos) << "the naming section has no bullet on the stand-ins";
    const size_t to = guide.find("\n- ", from + 1);
    const std::string bullet = guide.substr(from, to == std::string::npos ? std::string::npos : to - from);
    const std::regex listed_name(R"(`(g_\w+)`)");
    std::set<std::string> listed;
    for (std::sregex_iterator it(bullet.begin(), bullet.end(), listed_name), end; it != end; ++it)
        if ((*it)[1] != "g_name") listed.insert((*it)[1]);

    for (const std::string& name : declared)
        EXPECT_TRUE(listed.count(name)) << name << " is a stand-in the guide does not list";
    for (const std::string& name : listed)
        EXPECT_TRUE(declared.count(name)) << name << " is listed but declared no stand-in";
}

}  // namespace
