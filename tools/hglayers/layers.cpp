// layers.cpp -- the layers' check: each include, quoted or angle-bracket,
// resolved as the build's include paths find it (a "../" one too), each link
// read from the CMakeLists.txt of its folder, and the battle's own rule.
#include "hglayers/layers.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

namespace fs = std::filesystem;

namespace layers {

namespace {

// The highest library each tool's folder links (tools/CMakeLists.txt); ""
// for one that links none of them. A new tool goes here.
const std::map<std::string, std::string> kToolTops = {
    {"hgcontent", "battle"},  // hg_content: hg_battle, hg_models
    {"hgbattle", "game"},     // hg_battle_runner: hg_game
    {"hgrelay", "platform"},  // hg_platform_testing
    {"hglayers", ""},         // this check: the standard library alone
};

// The files the compiler may read as C++: every one is checked, a header
// whatever its ending.
const std::set<std::string> kSourceEndings = {".h", ".hh", ".hpp", ".hxx", ".inc", ".inl", ".ipp",
                                              ".tpp", ".c", ".cc", ".cpp", ".cxx"};

// The battle is handed its turn and its time (battle/battle_turn.h), so it
// reads neither the session link nor the loop's tick clock in util. Each
// pattern's first group is the name a message and a known use give.
struct BattleBan {
    const char* pattern;
    const char* why;
};
const BattleBan kBattleBans[] = {
    {R"(\b((?:Get|Set)?SessionLink)\b)", "the session link: the battle is handed its turn and time (battle/battle_turn.h)"},
    {R"(\b(g_frame_ms|g_frame_seconds|g_last_frame_stamp|g_battle_real_time|ResetBattleFrameClock|FrameStampDelta)\b)",
     "util's tick clock, the loop's own: the battle is handed its tick (battle/battle_turn.h)"},
    {R"((?:\.|->)\s*((?:Due|Elapsed|Reset)\s*\(\s*\)))",
     "a GameTimer's form without a time reads the session's clock: hand it battle_game_time()"},
};
const char kSessionLinkHeader[] = "src/util/session_link.h";

// Uses the battle still has against its rule: each may stay up to its count
// in its file and no new one comes. KNOWN EXCEPTIONS, TO BE REMOVED: when a
// use goes, its count goes down with it (test_layers says so), and the line
// goes with the last.
struct KnownUse {
    const char* file;
    const char* name;
    int count;
};
const KnownUse kBattleKnownUses[] = {
    // The battle's load resets the loop's frame clock (its two loads).
    {"src/battle/scenario.cpp", "ResetBattleFrameClock", 2},
};

// Presentation (the console, the interface, the screens, the editor, the
// program) reads the battle through its read-only face (battle/battle_view.h)
// and changes it only through the battle's doors. The face is a wall: it
// includes neither the battle object nor its state's accessors, so a write
// does not compile. What the wall cannot keep out is guarded here: an
// include of those two headers, the names of the binding, and every name
// the state's header declares (read from the tree, kBoundStateHeader, so
// the list cannot fall behind a new accessor or stand-in).
const std::set<std::string> kPresentationFolders = {"ui", "interface", "screens", "editor", "app"};
const BattleBan kPresentationBans[] = {
    {R"(\b(bound_battle|BoundBattle|game_battle|start_game_battle|BattleState|BoundPointer|BoundRecord|BoundArray|)"
     R"(BoundValue|BoundRecordTable)\b)",
     "the battle's binding: presentation reads through battle/battle_view.h and changes the battle through its doors"},
};
const char kBoundStateHeader[] = "src/battle/bound_state.h";
// The headers of the battle's state: its accessors and stand-ins, the
// object with the binding, and the state's own struct with its walk.
const std::set<std::string> kStateHeaders = {kBoundStateHeader, "src/battle/battle_object.h",
                                             "src/battle/battle_state.h"};
const char kBoundStateWhy[] =
    "the battle's state: presentation reads it through battle/battle_view.h and changes it through the battle's doors";

// Each known-use table with the name a message gives it.
struct KnownUses {
    const KnownUse* begin;
    const KnownUse* end;
    const char* name;
};
const KnownUses kKnownUseTables[] = {
    {std::begin(kBattleKnownUses), std::end(kBattleKnownUses), "kBattleKnownUses"},
};

const char kTable[] = "README.md's Layout table";

// A file's place: "src" or "tools" and the folder under it ("" for a file
// directly in the top).
struct Place {
    std::string top, folder;
};

Place PlaceOf(const fs::path& rel) {
    Place p;
    auto it = rel.begin();
    if (it == rel.end()) return p;
    p.top = it->string();
    if (++it == rel.end()) return p;
    if (std::next(it) != rel.end()) p.folder = it->string();
    return p;
}

bool StartsOutside(const fs::path& rel) { return rel.empty() || *rel.begin() == ".."; }

// The names a header declares at its top level: each function of no
// parameters (`scenario*& scenario_slot();`, an inline one too) and each
// stand-in (`inline constexpr Bound...<...> g_scenario{};`). Comments and
// strings are left out; nested scopes (the templates' members) are not read.
std::set<std::string> DeclaredNames(const fs::path& header) {
    std::ifstream in(header);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string s = buffer.str();
    std::string code;  // comments and literals blanked
    for (size_t i = 0; i < s.size(); ++i) {
        if (s.compare(i, 2, "//") == 0) {
            while (i < s.size() && s[i] != '\n') ++i;
        } else if (s.compare(i, 2, "/*") == 0) {
            const size_t e = s.find("*/", i + 2);
            i = e == std::string::npos ? s.size() : e + 1;
            continue;
        } else if (s[i] == '"') {
            for (++i; i < s.size() && s[i] != '"'; ++i)
                if (s[i] == '\\') ++i;
            continue;
        }
        if (i < s.size()) code += s[i];
    }
    std::set<std::string> names;
    static const std::regex function(R"(\b([A-Za-z_]\w*)\s*\(\s*\)\s*$)");
    static const std::regex stand_in(R"(^\s*inline\s+constexpr\s+Bound\w*\s*<[\s\S]*>\s*([A-Za-z_]\w*)\s*$)");
    static const std::regex directive(R"(^\s*#.*$)", std::regex::multiline);
    std::string statement;
    int depth = 0;
    std::smatch m;
    for (char c : std::regex_replace(code, directive, "")) {
        if (c == '{' || c == ';') {
            if (depth == 0 && (std::regex_search(statement, m, stand_in) || std::regex_search(statement, m, function)))
                names.insert(m[1]);
            if (c == '{') ++depth;
            statement.clear();
        } else if (c == '}') {
            if (depth > 0) --depth;
            statement.clear();
        } else if (depth == 0) {
            statement += c;
        }
    }
    return names;
}

class Checker {
public:
    Checker(const fs::path& root, const std::vector<std::string>& order) : root_(root) {
        for (const std::string& folder : order)
            if (rank_.emplace(folder, int(order_.size())).second) order_.push_back(folder);
            else Add("README.md", 0, "src/" + folder, std::string(kTable) + " lists src/" + folder + " twice");
    }

    std::vector<Violation> Run() {
        ReadTopList();
        ReadLinkLines();
        for (const char* top : {"src", "tools"}) {
            if (!fs::exists(root_ / top)) continue;
            std::vector<fs::path> files;
            for (const fs::directory_entry& e : fs::recursive_directory_iterator(root_ / top))
                if (e.is_regular_file() && kSourceEndings.count(e.path().extension().string()))
                    files.push_back(fs::relative(e.path(), root_));
            std::sort(files.begin(), files.end());
            std::set<std::string> reported;
            for (const fs::path& rel : files) CheckFile(rel, &reported);
        }
        std::sort(found_.begin(), found_.end(), [](const Violation& a, const Violation& b) {
            return std::tie(a.file, a.line, a.text) < std::tie(b.file, b.line, b.text);
        });
        return found_;
    }

    // The known uses the tree has fewer of than listed, one line each.
    std::vector<std::string> Spent() const {
        std::vector<std::string> spent;
        for (const KnownUses& table : kKnownUseTables)
            for (const KnownUse* k = table.begin; k != table.end; ++k) {
                const auto it = battle_uses_.find({k->file, k->name});
                const int n = it == battle_uses_.end() ? 0 : it->second;
                if (n < k->count)
                    spent.push_back(std::string(k->file) + " has " + std::to_string(n) + " of its " +
                                    std::to_string(k->count) + " known uses of " + k->name + ": lower its count in " +
                                    table.name + " (tools/hglayers/layers.cpp)");
            }
        return spent;
    }

private:
    // Who a folder is: its rank (-1 for a tool that links no library) and
    // its name in a message; false for a folder the order does not know.
    bool Owner(const Place& p, int* rank, std::string* name) const {
        if (p.top == "src") {
            const auto it = rank_.find(p.folder);
            if (it == rank_.end()) return false;
            *rank = it->second;
            *name = p.folder;
            return true;
        }
        const auto tool = kToolTops.find(p.folder);
        if (p.top != "tools" || tool == kToolTops.end()) return false;
        const auto it = rank_.find(tool->second);
        *rank = it == rank_.end() ? -1 : it->second;
        *name = "tool " + p.folder + (tool->second.empty() ? " (no library)" : " (up to " + tool->second + ")");
        return true;
    }

    void Add(const fs::path& file, int line, const std::string& text, const std::string& rule) {
        found_.push_back({file.generic_string(), line, text, rule});
    }

    // The folder as a whole, once: one the order does not know.
    bool KnownFolder(const fs::path& rel, const Place& p, std::set<std::string>* reported) {
        int rank = 0;
        std::string name;
        if (Owner(p, &rank, &name)) return true;
        const std::string folder = p.top + "/" + p.folder;
        if (!reported->insert(folder).second) return false;
        if (p.top == "src")
            Add(rel, 0, folder,
                p.folder.empty() ? std::string("a file outside every library's folder")
                                 : folder + " is a folder of no known library: its row goes into " + kTable);
        else
            Add(rel, 0, folder, folder + " is a tool of no known top: it goes into kToolTops (tools/hglayers/layers.cpp)");
        return false;
    }

    // The file an include names, as the include paths find it: a quoted one
    // beside the including file first, then either under its own top
    // (tools/ holds the tools' own headers) and under src/. A quoted one
    // found nowhere is taken lexically: a "../" one from the including file,
    // any other under src/. An angle-bracket one found nowhere is the
    // system's (<net/if.h> is no file of src/net): an empty path.
    fs::path Resolve(const fs::path& rel, const Place& p, const std::string& name, bool quoted) const {
        std::vector<fs::path> candidates = {fs::path(p.top) / name, fs::path("src") / name};
        if (quoted) candidates.insert(candidates.begin(), rel.parent_path() / name);
        for (const fs::path& c : candidates) {
            const fs::path n = c.lexically_normal();
            if (!StartsOutside(n) && fs::exists(root_ / n)) return n;
        }
        if (!quoted) return fs::path();
        if (name.rfind("../", 0) == 0 || name.rfind("./", 0) == 0) return (rel.parent_path() / name).lexically_normal();
        return (fs::path("src") / name).lexically_normal();
    }

    void CheckFile(const fs::path& rel, std::set<std::string>* reported) {
        const Place p = PlaceOf(rel);
        if (!KnownFolder(rel, p, reported)) return;
        int own_rank = 0;
        std::string own;
        Owner(p, &own_rank, &own);
        const bool battle = p.top == "src" && p.folder == "battle";
        const bool presentation = p.top == "src" && kPresentationFolders.count(p.folder) > 0;
        static const std::regex include(R"re(^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>))re");
        std::ifstream in(root_ / rel);
        std::map<std::string, std::vector<std::pair<int, std::string>>> banned;  // name -> line, rule
        bool in_comment = false;
        int n = 0;
        std::smatch m;
        for (std::string line; std::getline(in, line);) {
            ++n;
            const bool commented = in_comment;
            const std::string code = CodeOf(line, &in_comment);
            if (battle)
                for (size_t b = 0; b < std::size(kBattleBans); ++b)
                    for (std::sregex_iterator it(code.begin(), code.end(), bans_[b]), end; it != end; ++it)
                        banned[(*it)[1].str()].push_back({n, kBattleBans[b].why});
            if (presentation) {
                for (size_t b = 0; b < std::size(kPresentationBans); ++b)
                    for (std::sregex_iterator it(code.begin(), code.end(), presentation_bans_[b]), end; it != end; ++it)
                        banned[(*it)[1].str()].push_back({n, kPresentationBans[b].why});
                static const std::regex word(R"(\b[A-Za-z_]\w*\b)");
                for (std::sregex_iterator it(code.begin(), code.end(), word), end; it != end; ++it)
                    if (bound_names_.count(it->str())) banned[it->str()].push_back({n, kBoundStateWhy});
            }
            if (commented || !std::regex_search(line, m, include)) continue;
            const bool quoted = m[1].matched;
            const std::string text = std::regex_replace(m[0].str(), std::regex(R"(^\s+)"), "");
            const fs::path target = Resolve(rel, p, quoted ? m[1] : m[2], quoted);
            if (target.empty()) continue;
            if (presentation && kStateHeaders.count(target.generic_string()))
                Add(rel, n, text, own + " includes the battle's state (" + target.generic_string() +
                                      "): presentation includes battle/battle_view.h");
            if (battle && target.generic_string() == kSessionLinkHeader)
                Add(rel, n, text, "battle includes the session link: the battle is handed its turn and time "
                                  "(battle/battle_turn.h)");
            const Place q = PlaceOf(target);
            const auto lib = rank_.find(q.folder);
            if (q.top == "src" && lib != rank_.end()) {
                if (lib->second > own_rank)
                    Add(rel, n, text, own + " includes " + q.folder + ", which lies above " +
                                          (p.top == "src" ? "it" : "what it links") + " in " + kTable);
            } else if (p.top == "src" && fs::exists(root_ / target) && !StartsOutside(target) && q.top == "tools") {
                Add(rel, n, text, own + " includes " + target.generic_string() + ", a tool's header");
            } else if (p.top == "src" && (StartsOutside(target) || (q.top != "src" && q.top != "tools"))) {
                Add(rel, n, text, own + " includes " + target.generic_string() + ", outside the libraries");
            }
        }
        for (const auto& [name, uses] : banned) {
            int known = 0;
            const char* table_name = "";
            for (const KnownUses& table : kKnownUseTables)
                for (const KnownUse* k = table.begin; k != table.end; ++k)
                    if (rel.generic_string() == k->file && name == k->name) {
                        known = k->count;
                        table_name = table.name;
                    }
            battle_uses_[{rel.generic_string(), name}] = int(uses.size());
            if (int(uses.size()) <= known) continue;
            const std::string more = known ? " (" + std::to_string(uses.size()) + " uses here, " + std::to_string(known) +
                                                 " known in " + table_name + ")"
                                           : "";
            const std::string who = battle ? "the battle uses " : own + " uses ";
            for (const auto& [line, why] : uses) Add(rel, line, name, who + why + more);
        }
    }

    // The line's code: comments and string and character literals blanked (a
    // raw string as a plain one, so none with a quote inside). in_comment
    // carries a /* */ comment over the line's end.
    static std::string CodeOf(const std::string& line, bool* in_comment) {
        std::string out(line.size(), ' ');
        for (size_t i = 0; i < line.size(); ++i) {
            if (*in_comment) {
                if (line.compare(i, 2, "*/") == 0) {
                    *in_comment = false;
                    ++i;
                }
                continue;
            }
            const char c = line[i];
            if (line.compare(i, 2, "//") == 0) break;
            if (line.compare(i, 2, "/*") == 0) {
                *in_comment = true;
                ++i;
            } else if (c == '"' || (c == '\'' && (i == 0 || !std::isalnum(static_cast<unsigned char>(line[i - 1]))))) {
                for (++i; i < line.size() && line[i] != c; ++i)
                    if (line[i] == '\\') ++i;
            } else {
                out[i] = c;
            }
        }
        return out;
    }

    struct Word {
        std::string text;
        int line = 0;
    };
    struct Call {
        std::string command;  // lower case
        std::vector<Word> args;
    };

    // The commands of a CMakeLists.txt with their arguments and lines;
    // comments dropped, a quoted argument one word.
    static std::vector<Call> ReadCalls(const fs::path& file) {
        std::ifstream in(file);
        std::stringstream buffer;
        buffer << in.rdbuf();
        const std::string s = buffer.str();
        std::vector<Word> words;  // "(" and ")" are words of their own
        int line = 1;
        for (size_t i = 0; i < s.size();) {
            const char c = s[i];
            if (c == '\n') {
                ++line;
                ++i;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
            } else if (c == '#') {
                while (i < s.size() && s[i] != '\n') ++i;
            } else if (c == '(' || c == ')') {
                words.push_back({std::string(1, c), line});
                ++i;
            } else if (c == '"') {
                const int at = line;
                std::string w;
                for (++i; i < s.size() && s[i] != '"'; ++i) {
                    if (s[i] == '\n') ++line;
                    w += s[i];
                }
                ++i;
                words.push_back({w, at});
            } else {
                std::string w;
                while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])) && s[i] != '(' && s[i] != ')' &&
                       s[i] != '#' && s[i] != '"')
                    w += s[i++];
                words.push_back({w, line});
            }
        }
        std::vector<Call> calls;
        int depth = 0;
        for (size_t i = 0; i < words.size(); ++i) {
            const std::string& w = words[i].text;
            if (w == "(") {
                ++depth;
            } else if (w == ")") {
                depth = std::max(0, depth - 1);
            } else if (depth == 0 && i + 1 < words.size() && words[i + 1].text == "(") {
                Call call;
                call.command = w;
                std::transform(call.command.begin(), call.command.end(), call.command.begin(),
                               [](unsigned char ch) { return char(std::tolower(ch)); });
                int d = 0;
                for (++i; i < words.size(); ++i) {
                    if (words[i].text == "(") {
                        if (d++ > 0) call.args.push_back(words[i]);
                    } else if (words[i].text == ")") {
                        if (--d == 0) break;
                        call.args.push_back(words[i]);
                    } else {
                        call.args.push_back(words[i]);
                    }
                }
                calls.push_back(std::move(call));
            }
        }
        return calls;
    }

    static bool IsLinkKeyword(const std::string& w) {
        static const std::set<std::string> kKeywords = {"PUBLIC", "PRIVATE", "INTERFACE", "LINK_PUBLIC", "LINK_PRIVATE",
                                                        "LINK_INTERFACE_LIBRARIES"};
        return kKeywords.count(w) > 0;
    }

    // What each call links: hg_library's DEPS, target_link_libraries' items.
    static std::vector<Word> Links(const Call& call, std::string* target) {
        std::vector<Word> out;
        if (call.args.empty()) return out;
        *target = call.args[0].text;
        if (call.command == "hg_library") {
            bool deps = false;
            for (size_t i = 1; i < call.args.size(); ++i) {
                const std::string& w = call.args[i].text;
                if (w == "DEPS" || w == "SOURCES") deps = w == "DEPS";
                else if (deps) out.push_back(call.args[i]);
            }
        } else if (call.command == "target_link_libraries") {
            for (size_t i = 1; i < call.args.size(); ++i)
                if (!IsLinkKeyword(call.args[i].text)) out.push_back(call.args[i]);
        }
        return out;
    }

    static bool Declares(const Call& call) {
        return !call.args.empty() &&
               (call.command == "hg_library" || call.command == "add_library" || call.command == "add_executable");
    }

    // The libraries each folder of src/ declares, then every link line of
    // src/ and tools/ against the order.
    void ReadLinkLines() {
        std::map<std::string, std::string> library_folder;  // target -> folder of src/
        std::vector<std::pair<fs::path, std::vector<Call>>> lists;
        if (fs::exists(root_ / "src")) {
            std::vector<fs::path> folders;
            for (const fs::directory_entry& e : fs::directory_iterator(root_ / "src"))
                if (e.is_directory() && fs::exists(e.path() / "CMakeLists.txt")) folders.push_back(e.path());
            std::sort(folders.begin(), folders.end());
            for (const fs::path& f : folders) {
                const fs::path rel = fs::relative(f / "CMakeLists.txt", root_);
                lists.emplace_back(rel, ReadCalls(root_ / rel));
                for (const Call& call : lists.back().second)
                    if (Declares(call)) library_folder[call.args[0].text] = f.filename().string();
            }
        }
        for (const auto& [rel, calls] : lists) {
            const std::string folder = PlaceOf(rel).folder;
            const auto own = rank_.find(folder);
            if (own == rank_.end()) continue;  // its files are reported
            for (const Call& call : calls) {
                std::string target;
                for (const Word& w : Links(call, &target)) {
                    const auto lib = library_folder.find(w.text);
                    if (lib == library_folder.end()) {
                        if (folder != "platform")
                            Add(rel, w.line, w.text,
                                folder + " links " + w.text + ", none of the libraries: only platform links the system's");
                        continue;
                    }
                    const auto r = rank_.find(lib->second);
                    if (r == rank_.end())
                        Add(rel, w.line, w.text, folder + " links " + w.text + " of src/" + lib->second +
                                                     ", a folder of no known library");
                    else if (r->second > own->second)
                        Add(rel, w.line, w.text, folder + " links " + w.text + " of " + lib->second +
                                                     ", which lies above it in " + kTable);
                }
            }
        }
        const fs::path tools = fs::path("tools") / "CMakeLists.txt";
        if (!fs::exists(root_ / tools)) return;
        const std::vector<Call> calls = ReadCalls(root_ / tools);
        std::map<std::string, std::string> tool_folder;  // target -> folder of tools/
        for (const Call& call : calls) {
            if (!Declares(call)) continue;
            for (size_t i = 1; i < call.args.size(); ++i) {
                const size_t slash = call.args[i].text.find('/');
                if (slash != std::string::npos && call.args[i].text[0] != '$') {
                    tool_folder[call.args[0].text] = call.args[i].text.substr(0, slash);
                    break;
                }
            }
        }
        for (const Call& call : calls) {
            std::string target;
            const std::vector<Word> links = Links(call, &target);
            const auto folder = tool_folder.find(target);
            if (links.empty() || folder == tool_folder.end()) continue;
            int top = 0;
            std::string name;
            if (!Owner({"tools", folder->second}, &top, &name)) {
                Add(tools, links[0].line, target,
                    "tools/" + folder->second + " is a tool of no known top: it goes into kToolTops (tools/hglayers/layers.cpp)");
                continue;
            }
            for (const Word& w : links) {
                const auto lib = library_folder.find(w.text);
                if (lib == library_folder.end()) continue;  // the tools' own, or the system's
                const auto r = rank_.find(lib->second);
                if (r != rank_.end() && r->second > top)
                    Add(tools, w.line, w.text, name + " links " + w.text + " of " + lib->second + ", above what its folder may link");
            }
        }
    }

    // The top CMakeLists.txt adds the libraries' folders in the order of the
    // README's table, the one list a new library joins; a tree without one
    // (the tests' small ones) has nothing to hold.
    void ReadTopList() {
        const fs::path top("CMakeLists.txt");
        if (!fs::exists(root_ / top)) return;
        std::vector<Word> added;
        for (const Call& call : ReadCalls(root_ / top))
            if (call.command == "add_subdirectory" && !call.args.empty() && call.args[0].text.rfind("src/", 0) == 0)
                added.push_back(call.args[0]);
        std::vector<Word> rows;  // the added folders that are rows, as added
        for (const Word& w : added) {
            if (rank_.count(w.text.substr(4))) rows.push_back(w);
            else Add(top, w.line, w.text, w.text + " has no row in " + kTable);
        }
        std::vector<std::string> listed;  // the rows that are added, as listed
        for (const std::string& folder : order_) {
            const std::string dir = "src/" + folder;
            if (std::any_of(rows.begin(), rows.end(), [&](const Word& w) { return w.text == dir; })) listed.push_back(dir);
            else Add(top, 0, dir, std::string(kTable) + " lists " + dir + ", which " + top.string() + " does not add");
        }
        for (size_t i = 0; i < rows.size() && i < listed.size(); ++i)
            if (rows[i].text != listed[i]) {
                Add(top, rows[i].line, rows[i].text,
                    rows[i].text + " is added where " + kTable + " has " + listed[i] + ": the folders go in its order");
                break;
            }
    }

    fs::path root_;
    std::map<std::string, int> rank_;
    std::vector<std::string> order_;  // the table's rows, each once
    std::vector<Violation> found_;
    std::map<std::pair<std::string, std::string>, int> battle_uses_;  // file, name -> uses
    static std::vector<std::regex> Compile(const BattleBan* begin, const BattleBan* end) {
        std::vector<std::regex> bans;
        for (const BattleBan* ban = begin; ban != end; ++ban) bans.emplace_back(ban->pattern);
        return bans;
    }
    std::vector<std::regex> bans_ = Compile(std::begin(kBattleBans), std::end(kBattleBans));
    std::vector<std::regex> presentation_bans_ = Compile(std::begin(kPresentationBans), std::end(kPresentationBans));
    std::set<std::string> bound_names_ = BoundStateNames(root_);
};

}  // namespace

std::vector<std::string> ReadmeOrder(const fs::path& readme) {
    std::ifstream in(readme);
    std::vector<std::string> order;
    const std::regex row(R"(^\| `src/([a-z_]+)` \|)");
    std::smatch m;
    for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, m, row)) order.push_back(m[1]);
    return order;
}

std::vector<Violation> CheckTree(const fs::path& root, const std::vector<std::string>& order) {
    return Checker(root, order).Run();
}

std::set<std::string> BoundStateNames(const fs::path& root) {
    return fs::exists(root / kBoundStateHeader) ? DeclaredNames(root / kBoundStateHeader) : std::set<std::string>();
}

std::vector<std::string> SpentKnownUses(const fs::path& root, const std::vector<std::string>& order) {
    Checker checker(root, order);
    checker.Run();
    return checker.Spent();
}

std::string Describe(const std::vector<Violation>& found) {
    std::ostringstream s;
    for (const Violation& v : found) {
        s << v.file;
        if (v.line > 0) s << ":" << v.line;
        s << ": error: " << v.rule << ": " << v.text << "\n";
    }
    return s.str();
}

}  // namespace layers
