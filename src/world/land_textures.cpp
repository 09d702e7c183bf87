// land_textures.cpp -- land textures on demand.
#include "world/land_textures.h"

#include <cstdio>

#include "platform/gfx/surface.h"
#include "world/env_stream.h"
#include "world/texture_manager.h"

// Reads the table of land textures, loads a texture when it is first asked for, and releases it
// once it has gone unused for long enough. Read checks the offsets and keeps them with the file's
// path and scope, so GetTexture can open a stream of its own long after the first one is gone.
// GetTexture sets a level's age to zero and Age raises it, so the two calls together decide what
// stays loaded. Textures are loaded and given back through the manager.
LandTextureSet::~LandTextureSet() { Free(); }

void LandTextureSet::Free() {
    if (on_demand_) on_demand_->Close();
    on_demand_.reset();
    for (Entry& e : entries_)
        for (TextureRecord*& t : e.texture) t = Release(t);
    entries_.clear();
}

// Returns null so that callers can release and clear a pointer in one assignment.
TextureRecord* LandTextureSet::Release(TextureRecord* t) {
    if (t && manager_) manager_->Release(t);
    return nullptr;
}

bool LandTextureSet::Read(EnvFileStream* stream, int world_version) {
    Free();
    // Stored offsets count from the start of this block, its count word included: with the block
    // at 1000, an offset of 64 means file position 1064.
    const int64_t base = stream->Tell();
    int32_t count = 0;
    if (!stream->Read(&count, 4) || count < 0 ||
        int64_t(count) * wld::RecordSize<wld::LandTextureRecord>() > stream->Remaining())
        return false;
    entries_.resize(size_t(count));
    for (Entry& e : entries_) {
        wld::LandTextureRecord r;
        if (!wld::ReadRecord(stream, &r)) return false;
        e.index = r.index;
        for (int l = 0; l < wld::kLevels; ++l) e.offset[l] = base + r.offset[l];
    }
    const int64_t after_table = stream->Tell();
    // Every texture the offsets name must lie whole inside the file.
    for (const Entry& e : entries_) {
        for (int64_t off : e.offset) {
            // Pixels take 2 bytes, so a 256 x 256 texture needs 131072 bytes after its record.
            wld::StoredTextureRecord t;
            if (!stream->Seek(off, SEEK_SET) || !wld::ReadRecord(stream, &t) || t.width < 1 || t.height < 1 ||
                t.width > gfx::Surface::kMaxSide || t.height > gfx::Surface::kMaxSide ||
                int64_t(t.width) * t.height * 2 > stream->Remaining())
                return false;
        }
    }
    path_ = stream->Path();
    scope_ = stream->Scope();
    // The checks above moved the stream about; version 1 loading reads the textures in sequence
    // from the end of the table.
    if (!stream->Seek(after_table, SEEK_SET)) return false;
    if (world_version == 1 && manager_) {
        for (Entry& e : entries_)
            for (TextureRecord*& t : e.texture)
                if (!(t = manager_->Load16GeneratedTexture(stream))) return false;
        return true;
    }
    // Otherwise only past the last entry's last texture, where the chunk
    // goes on.
    if (!entries_.empty()) {
        wld::StoredTextureRecord t;
        if (!stream->Seek(entries_.back().offset[wld::kLevels - 1], SEEK_SET) || !wld::ReadRecord(stream, &t) ||
            !stream->Seek(int64_t(t.width) * t.height * 2, SEEK_CUR))
            return false;
    }
    return true;
}

TextureRecord* LandTextureSet::GetTexture(int entry, int level) {
    if (entry < 0 || entry >= Count() || level < 0 || level >= wld::kLevels || !manager_) return nullptr;
    Entry& e = entries_[size_t(entry)];
    if (!e.texture[level]) {
        if (!on_demand_) {
            on_demand_ = std::make_unique<EnvFileStream>();
            // The stream stays open for later loads. After a failed open it is dropped, so the
            // next request tries again.
            if (!on_demand_->Open(path_.c_str(), "rb", scope_)) {
                on_demand_.reset();
                return nullptr;
            }
        }
        if (!on_demand_->Seek(e.offset[level], SEEK_SET)) return nullptr;
        e.texture[level] = manager_->Load16GeneratedTexture(on_demand_.get());
        if (!e.texture[level]) return nullptr;
        ++e.use_count;
    }
    e.age[level] = 0;
    return e.texture[level];
}

void LandTextureSet::Age() {
    for (Entry& e : entries_) {
        for (int l = 0; l < wld::kLevels; ++l) {
            // The age is tested before it is raised: a texture last used at age 0 reaches 6 after
            // six calls and first qualifies on the seventh.
            if (e.age[l] > kMaxAge && e.texture[l]) {
                if (--e.use_count <= 0) {
                    e.use_count = 0;
                    e.texture[l] = Release(e.texture[l]);
                }
            }
            ++e.age[l];
        }
    }
}
