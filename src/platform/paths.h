// paths.h -- the one path resolver for every file the game opens.
//
// Game paths are Windows-style ("Data\Base\US_Units.txt"): backslashes become
// slashes and each component is matched against the disk without regard to
// case (an exact match wins). Names that come from data files or from the
// network are confined: resolved inside the data folder or the save folder
// only, absolute paths and ".." that escape are refused with a clear error.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class PathScope {
    Program,  // a path the program itself names: relative to the current folder, may be absolute
    Data,     // from a data file or the peer: must stay inside the data folder
    Save,     // likewise, inside the save folder
};

struct PathResult {
    bool ok = false;
    std::string path;   // the resolved host path (existing components in their on-disk case)
    std::string error;  // why it was refused
};

// The roots of the confined scopes. Both default to the current folder at the
// time of the first call; start-up sets them once the install folder is known.
void SetDataFolder(const std::string& folder);
void SetSaveFolder(const std::string& folder);
const std::string& DataFolder();
const std::string& SaveFolder();

// Resolves a game path. Components that do not exist yet (a file about to be
// written) keep the case they were given.
PathResult ResolvePath(std::string_view game_path, PathScope scope = PathScope::Program);

// Opens a file through the resolver; nullptr on failure with *error set.
// Text reads do not strip CRs here: use StripCarriageReturns on what is read.
FILE* OpenFile(std::string_view game_path, const char* mode,
               PathScope scope = PathScope::Program, std::string* error = nullptr);

// Reads a whole file; false with *error set when it cannot be opened or read.
bool ReadWholeFile(std::string_view game_path, std::string* out, PathScope scope = PathScope::Program,
                   std::string* error = nullptr);

// Writes a whole file in one go: the bytes go to a temporary file beside it,
// which then takes the file's name, so that a reader never sees half a file
// and a failed write leaves the old file as it was. The folder must exist.
// Refused: a folder or a link in the file's place, or a link on the way to it
// inside the scope's folder.
bool WriteWholeFile(std::string_view game_path, const void* data, size_t size,
                    PathScope scope = PathScope::Program, std::string* error = nullptr);

// Windows text mode: every CR that comes right before an LF goes.
void StripCarriageReturns(std::string& text);

// Lists the entries of a folder that match a wildcard pattern ("battles\*.scn",
// "models\*.", "*.*"), sorted by name without regard to case, then by bytes, so
// that every machine sees the same order. Names only, without the folder.
// Directories are included only when include_dirs is set.
std::vector<std::string> ListFolder(std::string_view game_pattern, PathScope scope = PathScope::Program,
                                    bool include_dirs = false);

// Case-insensitive wildcard match of '*' and '?', Windows style ("*." matches
// names without an extension).
bool WildcardMatch(std::string_view pattern, std::string_view name);

// True if the file or folder exists (after resolution).
bool PathExists(std::string_view game_path, PathScope scope = PathScope::Program);

// Creates a folder and its parents; true if it exists afterwards.
bool MakeFolders(std::string_view game_path, PathScope scope = PathScope::Program);

// Changes the current folder (the install folder).
bool ChangeFolder(const std::string& folder);
std::string CurrentFolder();

}  // namespace platform
