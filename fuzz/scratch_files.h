// scratch_files.h -- for the targets whose readers take files: a scratch
// folder of the process's own (the data folder too, when asked), the input
// cut into files, and the check that aborts.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/msgbox.h"
#include "platform/paths.h"

namespace fuzzcheck {

inline void Check(bool ok) {
    if (!ok) std::abort();
}

// Made on first use, removed at exit; the readers' diagnostics are silenced.
class ScratchFolder {
public:
    explicit ScratchFolder(const char* name, bool data_folder) {
        platform::SetDebugHook([](const char*) {});
        dir_ = (std::filesystem::temp_directory_path() /
                (std::string("hg_fuzz_") + name + "_" + std::to_string(std::random_device()())))
                   .string();
        std::filesystem::create_directories(dir_);
        if (data_folder) {
            platform::SetDataFolder(dir_);
            platform::SetSaveFolder(dir_);
        }
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Dir() const { return dir_; }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    // Writes the bytes to the file below the folder (its folders made).
    void Write(const std::string& name, std::string_view bytes) const {
        const std::string path = Path(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        FILE* f = std::fopen(path.c_str(), "wb");
        Check(f != nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    void Remove(const std::string& name) const {
        std::error_code ignored;
        std::filesystem::remove(Path(name), ignored);
    }

private:
    std::string dir_;
};

// The input cut at its zero bytes into at most `parts` pieces (the last one
// keeps any further zeros); pieces the input does not reach are absent.
inline std::vector<std::string_view> SplitAtZeros(const uint8_t* data, size_t size, size_t parts) {
    std::vector<std::string_view> out;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (out.size() + 1 < parts) {
        const size_t zero = rest.find('\0');
        if (zero == std::string_view::npos) break;
        out.push_back(rest.substr(0, zero));
        rest.remove_prefix(zero + 1);
    }
    out.push_back(rest);
    return out;
}

}  // namespace fuzzcheck
