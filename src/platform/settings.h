// settings.h -- the install settings that the Windows game kept in the registry.
//
// A key = value file, "hedgerow.ini" beside the program unless HEDGEROW_SETTINGS
// names another. Read only by the game. A missing file or value is not an
// error: callers fall back to their defaults, as with a missing registry key.
#pragma once
#include <map>
#include <optional>
#include <string>

namespace platform {

class Settings {
public:
    // Loads the settings file; false (and no values) when it does not open.
    bool Load();
    bool LoadFile(const std::string& path);

    std::optional<std::string> GetString(const std::string& name) const;
    std::optional<int> GetInt(const std::string& name) const;
    bool Opened() const { return opened_; }

    // The file that Load reads.
    static std::string DefaultPath();

private:
    std::map<std::string, std::string> values_;
    bool opened_ = false;
};

// Folder of the running program (with a trailing '/').
std::string ProgramFolder();

}  // namespace platform
