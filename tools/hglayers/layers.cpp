// layers.cpp -- the layers' check: each include resolved as the build's
// include paths find it (a "../" one too), each link read from the
// CMakeLists.txt of its folder.
#include "hglayers/layers.h"

#include <algorithm>
#include <cctype>
#include <fstream>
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

class Checker {
public:
    Checker(const fs::path& root, const std::vector<std::string>& order) : root_(root) {
        for (size_t i = 0; i < order.size(); ++i) rank_[order[i]] = int(i);
    }

    std::vector<Violation> Run() {
        ReadLinkLines();
        for (const char* top : {"src", "tools"}) {
            if (!fs::exists(root_ / top)) continue;
            std::vector<fs::path> files;
            for (const fs::directory_entry& e : fs::recursive_directory_iterator(root_ / top)) {
                const std::string ext = e.path().extension().string();
                if (e.is_regular_file() && (ext == ".h" || ext == ".cpp" || ext == ".inc"))
                    files.push_back(fs::relative(e.path(), root_));
            }
            std::sort(files.begin(), files.end());
            std::set<std::string> reported;
            for (const fs::path& rel : files) CheckIncludes(rel, &reported);
        }
        std::sort(found_.begin(), found_.end(), [](const Violation& a, const Violation& b) {
            return std::tie(a.file, a.line, a.text) < std::tie(b.file, b.line, b.text);
        });
        return found_;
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

    // The file a quoted include names, as the include paths find it: beside
    // the including file, under its own top (tools/ holds the tools' own
    // headers), under src/. One found nowhere is taken lexically: a "../"
    // one from the including file, any other under src/.
    fs::path Resolve(const fs::path& rel, const Place& p, const std::string& name) const {
        const fs::path candidates[] = {rel.parent_path() / name, fs::path(p.top) / name, fs::path("src") / name};
        for (const fs::path& c : candidates) {
            const fs::path n = c.lexically_normal();
            if (!StartsOutside(n) && fs::exists(root_ / n)) return n;
        }
        if (name.rfind("../", 0) == 0 || name.rfind("./", 0) == 0) return (rel.parent_path() / name).lexically_normal();
        return (fs::path("src") / name).lexically_normal();
    }

    void CheckIncludes(const fs::path& rel, std::set<std::string>* reported) {
        const Place p = PlaceOf(rel);
        if (!KnownFolder(rel, p, reported)) return;
        int own_rank = 0;
        std::string own;
        Owner(p, &own_rank, &own);
        static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
        std::ifstream in(root_ / rel);
        int n = 0;
        std::smatch m;
        for (std::string line; std::getline(in, line);) {
            ++n;
            if (!std::regex_search(line, m, include)) continue;
            const std::string text = std::regex_replace(m[0].str(), std::regex(R"(^\s+)"), "");
            const fs::path target = Resolve(rel, p, m[1]);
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

    fs::path root_;
    std::map<std::string, int> rank_;
    std::vector<Violation> found_;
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
