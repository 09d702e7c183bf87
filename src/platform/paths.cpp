// paths.cpp -- case-insensitive, confined path resolution over POSIX.
#include "platform/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// Empty means not set yet: the first DataFolder or SaveFolder call fills it in and the value then
// stays, so a later ChangeFolder does not move the roots.
std::string g_data_folder;
std::string g_save_folder;

// Folds A to Z only and ignores the locale, so comparison and sort order do not depend on the
// machine's language settings.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

// Compares folded bytes first, then length, then raw bytes. The last step puts "A.txt" before
// "a.txt"; without it the two would tie and std::sort could leave them in either order.
bool LessNoCase(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Unsigned, so that bytes from 0x80 up sort after ASCII whether or not char is signed.
        unsigned char x = static_cast<unsigned char>(LowerAscii(a[i]));
        unsigned char y = static_cast<unsigned char>(LowerAscii(b[i]));
        if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

// stat follows links, so a link to a folder counts as a folder; IsLink uses lstat to see the link
// itself.
bool IsDir(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Gives a rooted path without a trailing slash, except for "/" itself: "/a/b/../c/" becomes
// "/a/c". A ".." at the top is dropped. The disk is not consulted, so the folder need not exist.
std::string Absolute(const std::string& folder) {
    std::string f = folder;
    if (f.empty() || f[0] != '/') f = CurrentFolder() + "/" + f;
    // Normalise "." and ".." lexically.
    std::vector<std::string> parts;
    size_t i = 0;
    // Runs up to and including the size so that the last component, which has no slash after it,
    // is taken too; i then becomes size + 1 and the loop ends.
    while (i <= f.size()) {
        size_t j = f.find('/', i);
        if (j == std::string::npos) j = f.size();
        std::string c = f.substr(i, j - i);
        if (c == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!c.empty() && c != ".") {
            parts.push_back(c);
        }
        i = j + 1;
    }
    std::string out;
    for (auto& p : parts) out += "/" + p;
    return out.empty() ? "/" : out;
}

// Finds the on-disk name in `dir` matching `name` without regard to case.
std::string MatchComponent(const std::string& dir, const std::string& name) {
    // An empty dir stands for the current folder, the start of a relative Program path.
    std::string probe = dir.empty() ? name : dir + "/" + name;
    struct stat st;
    if (::stat(probe.c_str(), &st) == 0) return name;  // exact match wins
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    // Every failure hands back the name as given, so the caller's own open or stat reports the
    // error, and a file about to be created keeps its spelling.
    if (!d) return name;
    std::vector<std::string> hits;
    while (dirent* e = ::readdir(d))
        if (EqualNoCase(e->d_name, name)) hits.emplace_back(e->d_name);
    ::closedir(d);
    if (hits.empty()) return name;
    // readdir's order depends on the file system. In byte order capitals come first, so "README"
    // is chosen over "readme" when neither is an exact match.
    std::sort(hits.begin(), hits.end());  // deterministic when several differ only by case
    return hits.front();
}

const std::string& RootFor(PathScope scope) {
    return scope == PathScope::Save ? SaveFolder() : DataFolder();
}

}  // namespace

void SetDataFolder(const std::string& folder) { g_data_folder = Absolute(folder); }
void SetSaveFolder(const std::string& folder) { g_save_folder = Absolute(folder); }
const std::string& DataFolder() {
    if (g_data_folder.empty()) g_data_folder = CurrentFolder();
    return g_data_folder;
}
const std::string& SaveFolder() {
    // Copies the data folder as it stands now; a later SetDataFolder does not carry an already
    // defaulted save folder along.
    if (g_save_folder.empty()) g_save_folder = DataFolder();
    return g_save_folder;
}

bool ChangeFolder(const std::string& folder) { return ::chdir(folder.c_str()) == 0; }

std::string CurrentFolder() {
    char buf[4096];
    if (!::getcwd(buf, sizeof(buf))) return ".";
    return buf;
}

// Works in two passes: the text is first split and checked without touching the disk, then rebuilt
// from the root one component at a time, each matched within the folder found so far. Success does
// not mean that the file exists.
PathResult ResolvePath(std::string_view game_path, PathScope scope) {
    PathResult r;
    if (game_path.empty()) {
        r.error = "empty path";
        return r;
    }
    // The system calls take C strings and would stop at the NUL, so the path opened would differ
    // from the one checked here.
    if (game_path.find('\0') != std::string_view::npos) {
        r.error = "path holds a NUL byte";
        return r;
    }
    std::string p(game_path);
    // Must come before the tests for absolute paths and "..", or "\x" and "..\x" would pass as
    // plain names.
    std::replace(p.begin(), p.end(), '\\', '/');
    bool absolute = !p.empty() && p[0] == '/';
    // Catches "C:x" as well as "C:/x", since only the letter and the colon are looked at.
    bool drive = p.size() >= 2 && p[1] == ':' &&
                 ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));

    if (scope == PathScope::Program) {
        if (drive) {
            r.error = "drive letters are not supported: " + std::string(game_path);
            return r;
        }
    } else if (absolute || drive) {
        r.error = "absolute path refused: " + std::string(game_path);
        return r;
    }

    // Split into components, applying "." and ".." lexically; a confined path
    // may never climb above its root.
    std::vector<std::string> comps;
    size_t i = absolute ? 1 : 0;
    while (i <= p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        std::string c = p.substr(i, j - i);
        if (c == "..") {
            // "Maps/../x.txt" pushes Maps, pops it and leaves x.txt. "Maps/../../x.txt" meets its
            // second ".." with nothing left to pop, so a confined scope refuses it. A Program path
            // keeps the "..", and the test on back() stops a following ".." from cancelling it.
            if (comps.empty() || comps.back() == "..") {
                if (scope != PathScope::Program) {
                    r.error = "path escapes its folder: " + std::string(game_path);
                    return r;
                }
                comps.push_back(c);
            } else {
                comps.pop_back();
            }
        } else if (!c.empty() && c != ".") {
            comps.push_back(c);
        }
        i = j + 1;
    }

    std::string out;
    // A relative Program path starts empty and stays relative to the current folder; a confined
    // one starts from its root and comes out absolute.
    if (scope == PathScope::Program) out = absolute ? "/" : "";
    else out = RootFor(scope);
    for (auto& c : comps) {
        // Only a Program path can still hold ".." here, and it is passed on without a disk search.
        std::string name = (c == "..") ? c : MatchComponent(out, c);
        if (out.empty()) out = name;
        else if (out == "/") out += name;
        else out += "/" + name;
    }
    // A path such as "." or "a/.." leaves no components; in Program scope that means the current
    // folder.
    if (out.empty()) out = ".";
    r.ok = true;
    r.path = out;
    return r;
}

FILE* OpenFile(std::string_view game_path, const char* mode, PathScope scope, std::string* error) {
    PathResult r = ResolvePath(game_path, scope);
    if (!r.ok) {
        if (error) *error = r.error;
        return nullptr;
    }
    FILE* f = std::fopen(r.path.c_str(), mode);
    if (!f && error) *error = r.path + ": " + std::strerror(errno);
    // On Linux fopen opens a folder for reading and only the later reads fail, so folders are
    // turned away here with a clear message.
    if (f && IsDir(r.path)) {
        std::fclose(f);
        if (error) *error = r.path + ": is a folder";
        return nullptr;
    }
    return f;
}

bool ReadWholeFile(std::string_view game_path, std::string* out, PathScope scope, std::string* error) {
    FILE* f = OpenFile(game_path, "rb", scope, error);
    if (!f) return false;
    // Cleared only once the file is open: a failed open leaves the caller's string as it was,
    // while a read error leaves the bytes read so far in it.
    out->clear();
    // Read into room for the whole file at once (a picture is read each time
    // a screen opens); whatever it grew to or shrank to since, is read too.
    struct stat st;
    // The size is only a hint. Pipes, and files that report size 0 such as those in /proc, skip
    // this step and are read wholly by the loop below.
    if (::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        out->resize(size_t(st.st_size));
        // The inner resize makes room, this one cuts back to the bytes that really came, so a file
        // that shrank leaves no trailing zeros.
        out->resize(std::fread(out->data(), 1, out->size(), f));
    }
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) out->append(buf, n);
    // fread returns a short count both at the end and on an error; only ferror tells them apart,
    // and it must be asked before fclose.
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok && error) *error = std::string(game_path) + ": read error";
    return ok;
}

namespace {

bool IsLink(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A link anywhere between the scope's root and the file would put the bytes
// somewhere else than the path says.
bool PassesLink(const std::string& path, PathScope scope) {
    // A path the program names itself is checked at its last step only.
    if (scope == PathScope::Program) return IsLink(path);
    const std::string& from = RootFor(scope);
    if (path.compare(0, from.size(), from) != 0) return true;
    // Tests each prefix that ends at a slash or at the end of the path. With root "/g" and path
    // "/g/Data/a.txt" these are "/g/Data" and "/g/Data/a.txt"; the root itself may be a link.
    for (size_t i = from.size() + 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        if (IsLink(path.substr(0, i))) return true;
    }
    return false;
}

// write may take only part of the data, so the rest is offered again from where it stopped. A
// signal that interrupts before any byte is written (EINTR) is simply retried. On failure errno is
// left for the caller.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

}  // namespace

// Checks the target, fills the temporary, closes it and only then renames. The temporary sits in
// the target's own folder because rename replaces a file in one step only within one file system.
bool WriteWholeFile(std::string_view game_path, const void* data, size_t size, PathScope scope,
                    std::string* error) {
    PathResult r = ResolvePath(game_path, scope);
    if (!r.ok) {
        if (error) *error = r.error;
        return false;
    }
    if (IsDir(r.path)) {
        if (error) *error = r.path + ": is a folder";
        return false;
    }
    if (PassesLink(r.path, scope)) {
        if (error) *error = r.path + ": a link stands in the way";
        return false;
    }
    // The temporary is made afresh: whatever a crash left under its name goes
    // first, and a link put there meanwhile is not followed.
    const std::string temp = r.path + ".part";
    struct stat st;
    // A folder under this name is not removed; the open below then fails and reports it.
    if (::lstat(temp.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(temp.c_str());
    // O_EXCL makes the open fail if anything, even a link, has taken the name since the unlink.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = temp + ": " + std::strerror(errno);
        return false;
    }
    bool ok = WriteAll(fd, static_cast<const char*>(data), size);
    // Kept at once, because close and unlink may overwrite errno before the message is built.
    int saved = ok ? 0 : errno;
    // close can report a write error that came late, and the old file must then not be replaced.
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && std::rename(temp.c_str(), r.path.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        if (error) *error = r.path + ": " + std::strerror(saved);
        ::unlink(temp.c_str());
    }
    return ok;
}

// Compacts in place: w never passes r, so unread characters are not overwritten. "a\r\r\nb"
// becomes "a\r\nb", as only the CR directly before the LF goes; a lone CR stays.
void StripCarriageReturns(std::string& text) {
    size_t w = 0;
    for (size_t r = 0; r < text.size(); ++r) {
        if (text[r] == '\r' && r + 1 < text.size() && text[r + 1] == '\n') continue;
        text[w++] = text[r];
    }
    text.resize(w);
}

bool WildcardMatch(std::string_view pat, std::string_view name) {
    // Windows: "*." means "no extension".
    if (pat.size() >= 2 && pat.substr(pat.size() - 2) == "*." &&
        pat.find_first_of("*?") == pat.size() - 2) {
        std::string_view prefix = pat.substr(0, pat.size() - 2);
        return name.find('.') == std::string_view::npos && name.size() >= prefix.size() &&
               EqualNoCase(name.substr(0, prefix.size()), prefix);
    }
    if (pat == "*.*") return true;
    // star is the place of the last '*' and mark the name position where its match ends. On a
    // mismatch the star swallows one more character and matching resumes after it. "*.scn" on
    // "a.b.scn" first tries the dot at 1, fails at 'b', and succeeds from the dot at 3. Going back
    // to the latest star is enough, so there is no recursion.
    size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pat.size() && (pat[p] == '?' || LowerAscii(pat[p]) == LowerAscii(name[n]))) {
            ++p;
            ++n;
        } else if (p < pat.size() && pat[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pat.size() && pat[p] == '*') ++p;
    // The name is used up, so what is left of the pattern may only have been stars.
    return p == pat.size();
}

// Splits at the last slash: "battles\*.scn" gives the folder "battles" and the mask "*.scn", so
// wildcards work in the last component only. A refused or unreadable folder gives an empty list,
// just like one with no matches.
std::vector<std::string> ListFolder(std::string_view game_pattern, PathScope scope, bool include_dirs) {
    std::string pat(game_pattern);
    std::replace(pat.begin(), pat.end(), '\\', '/');
    size_t slash = pat.rfind('/');
    std::string folder = slash == std::string::npos ? "." : pat.substr(0, slash);
    std::string mask = slash == std::string::npos ? pat : pat.substr(slash + 1);
    // The only slash was the leading one, so the root is meant; ResolvePath refuses that in the
    // confined scopes.
    if (folder.empty()) folder = "/";
    std::vector<std::string> names;
    PathResult r = ResolvePath(folder, scope);
    if (!r.ok) return names;
    DIR* d = ::opendir(r.path.c_str());
    if (!d) return names;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        if (!WildcardMatch(mask, n)) continue;
        bool dir = IsDir(r.path + "/" + n);
        if (dir && !include_dirs) continue;
        names.push_back(n);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end(), LessNoCase);
    return names;
}

bool PathExists(std::string_view game_path, PathScope scope) {
    PathResult r = ResolvePath(game_path, scope);
    struct stat st;
    return r.ok && ::stat(r.path.c_str(), &st) == 0;
}

bool MakeFolders(std::string_view game_path, PathScope scope) {
    PathResult r = ResolvePath(game_path, scope);
    if (!r.ok) return false;
    std::string p = r.path;
    // Starts at 1 so that a leading slash does not yield an empty name. "/a/b" makes "/a" at i = 2
    // and "/a/b" at i = 4.
    for (size_t i = 1; i <= p.size(); ++i) {
        if (i == p.size() || p[i] == '/') {
            std::string sub = p.substr(0, i);
            // EEXIST is let through since another process may have made the folder after the
            // check. If a plain file holds the name, a later step or the final IsDir fails.
            if (!IsDir(sub) && ::mkdir(sub.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    return IsDir(p);
}

}  // namespace platform
