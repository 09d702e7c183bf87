// land_textures.h -- the terrain patches' textures, loaded as they are drawn.
//
// Every patch names one land texture, stored in the world file at three
// resolutions (one per level of detail). The set keeps where each lies in the
// file, loads a texture when a patch first draws with it, and drops textures
// not drawn for a few land updates. Version 1 worlds have all of them loaded
// at read time (ageing may still drop and reload them).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "world/env_stream.h"
#include "world/world_format.h"

class TextureManager;
struct TextureRecord;

class LandTextureSet {
public:
    static constexpr int kMaxAge = 5;

    struct Entry {
        TextureRecord* texture[wld::kLevels] = {};
        int32_t index = -1;
        int64_t offset[wld::kLevels] = {};  // file positions
        int32_t age[wld::kLevels] = {};
        int32_t use_count = 0;
    };

    explicit LandTextureSet(TextureManager* manager) : manager_(manager) {}
    ~LandTextureSet();
    LandTextureSet(const LandTextureSet&) = delete;
    LandTextureSet& operator=(const LandTextureSet&) = delete;

    // Frees what the set held, then reads the block at the stream's position
    // and leaves the stream after the last texture. False when the count or
    // any texture the offsets name does not fit the file.
    bool Read(EnvFileStream* stream, int world_version);
    // The texture for drawing; nullptr for an entry out of range or a
    // texture that cannot be loaded.
    TextureRecord* GetTexture(int entry, int level);
    // One land update's ageing.
    void Age();
    void Free();

    int Count() const { return int(entries_.size()); }
    const Entry& At(int entry) const { return entries_[size_t(entry)]; }

private:
    TextureRecord* Release(TextureRecord* t);

    TextureManager* manager_;
    std::vector<Entry> entries_;
    std::string path_;
    platform::PathScope scope_ = platform::PathScope::Data;
    std::unique_ptr<EnvFileStream> on_demand_;
};
