// settings.cpp -- reads the key = value settings file.
#include "platform/settings.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>

namespace platform {
namespace {

// Also takes off the '\r' that getline leaves on lines with Windows endings.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

}  // namespace

std::string ProgramFolder() {
    char buf[4096];
    // readlink does not terminate the buffer, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return "./";
    std::string path(buf, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

std::string Settings::DefaultPath() {
    if (const char* env = std::getenv("HEDGEROW_SETTINGS"); env && *env) return env;
    return ProgramFolder() + "hedgerow.ini";
}

bool Settings::Load() { return LoadFile(DefaultPath()); }

bool Settings::LoadFile(const std::string& path) {
    // Old values go before the open, so a failed reload leaves none behind.
    values_.clear();
    opened_ = false;
    std::ifstream in(path);
    if (!in) return false;
    opened_ = true;
    std::string line;
    while (std::getline(in, line)) {
        std::string t = Trim(line);
        // Section headers are skipped, not remembered: the same key under two sections is one
        // entry.
        if (t.empty() || t[0] == '#' || t[0] == ';' || t[0] == '[') continue;
        // Splits at the first '=', so a value may contain more of them.
        size_t eq = t.find('=');
        if (eq == std::string::npos) continue;
        std::string key = Trim(t.substr(0, eq));
        std::string value = Trim(t.substr(eq + 1));
        // Runs after trimming, so quotes are the way to keep outer blanks.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // The last of several equal keys wins. Keys keep their case, and lookups must match it.
        if (!key.empty()) values_[key] = value;
    }
    return true;
}

std::optional<std::string> Settings::GetString(const std::string& name) const {
    auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::optional<int> Settings::GetInt(const std::string& name) const {
    auto s = GetString(name);
    if (!s || s->empty()) return std::nullopt;
    char* end = nullptr;
    // Base 0 accepts "0x10" as 16 and reads "010" as octal 8. On overflow strtoll returns its own
    // limit, which the range check below turns away. Text after the number, as in "5 ; note", also
    // gives no value.
    long long v = std::strtoll(s->c_str(), &end, 0);
    // A value beyond an int is no number here rather than another number.
    if (end == s->c_str() || *end != '\0' || v < INT_MIN || v > INT_MAX) return std::nullopt;
    return static_cast<int>(v);
}

}  // namespace platform
