// unit_model_files.cpp -- names, the skin rewrite, the battle's file caches,
// fallbacks, the face count and the rifle clip durations.
#include "models/unit_model_files.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "models/anim_file.h"
#include "platform/kit/anim.h"
#include "platform/msgbox.h"
#include "platform/paths.h"

namespace models {

namespace {

// Builds the paths of model and clip files, patches texture names inside model images, and keeps
// the files of a battle in memory. ModelFileBytes and SharedClip load a path on first request and
// hand out the same object until ClearModelCaches. RewriteSkinAndFace searches an image for names
// when its cache entry has too few, stores their offsets there and later writes straight to them.
// Substitutions are counted and logged through NoteFallback, and two start-up helpers probe face
// textures and clip durations.
const char* const kSetFolders[13] = {"rifle\\",   "sub\\",     "assault\\", "pistol\\", "light\\",
                                     "heavy34\\", "flame\\",   "heavy30\\", "bazooka\\", "mortar\\",
                                     "rifle_semi\\", "heavy50\\", "heavy42\\"};

}  // namespace

const char* ClipSetFolder(int clip) {
    if (clip < 0 || clip >= kClipIds) return nullptr;
    const int set = clip / kClipsPerSet;
    // The quotient is the index into kSetFolders, so the order of that table is part of the clip
    // numbering.
    return set < 13 ? kSetFolders[set] : nullptr;
}

// Pads to three digits: 7 gives "007", 42 gives "042" and 150 stays as it is. Negative numbers are
// not padded.
std::string ClipDigits(int clip) {
    std::string d = std::to_string(clip);
    if (clip >= 0 && clip < 10) return "00" + d;
    if (clip >= 0 && clip < 100) return "0" + d;
    return d;
}

std::string ClipFilePath(int clip, bool infantry, bool attached) {
    std::string folder = "vehicle\\";
    if (infantry) {
        const char* f = ClipSetFolder(clip);
        // An infantry clip without a folder yields an empty path, which callers must expect;
        // vehicle clips are not range-checked.
        if (!f) return {};
        folder = f;
    }
    return "models\\" + folder + ClipDigits(clip) + (attached ? "b.anm" : ".anm");
}

std::string ModelFilePath(int model, bool infantry) {
    return std::string(infantry ? "models\\unit_dff\\" : "models\\vehicle\\") + std::to_string(model) + ".dff";
}

std::string RewriteModelPath(int model, int variant) {
    const bool vehicle = model >= 7999 && model <= 11999;
    std::string path = std::string(vehicle ? "models\\vehicle\\" : "models\\unit_dff\\") + std::to_string(model);
    // Variants 1 to 9 append the letters m to u: model 8000 with variant 3 gives
    // "models\vehicle\8000o.dff". Other variants add no letter.
    if (variant >= 1 && variant <= 9) path += char('m' + variant - 1);
    return path + ".dff";
}

std::string DefaultModelPath(bool attached) {
    return "models\\" + std::to_string(attached ? kDefaultAttached : kDefaultModel) + ".dff";
}

std::string DefaultClipPath(bool attached) {
    return "models\\" + std::to_string(attached ? kDefaultAttached : kDefaultModel) + ".anm";
}

// ---------------------------------------------------------------------------
// The skin and face rewrite

const char* SkinName(int side) { return side == 0 ? "us_skin_export" : "ge_skin_export"; }

std::string FaceText(int face) {
    if (face < 0) face = 0;
    // Wraps instead of clamping, so kFaceLimit itself becomes 0 and gives "t".
    if (face >= kFaceLimit) face %= kFaceLimit;
    return face == 0 ? "t" : std::to_string(face);
}

SkinOffsetCache::Entry* SkinOffsetCache::Find(int model) {
    for (Entry& e : entries_)
        if (e.model == model) return &e;
    // A full cache evicts nothing: known models are still found, and a new one gets nullptr.
    if (int(entries_.size()) >= kModels) return nullptr;
    entries_.emplace_back();
    entries_.back().model = model;
    return &entries_.back();
}

SkinOffsetCache& SkinOffsets() {
    static SkinOffsetCache cache;
    return cache;
}

namespace {

// Records each occurrence of the name: while the count is below v into slot
// v, then into slot (count); the count grows by one per occurrence.
void Scan(const std::vector<uint8_t>& image, size_t size, const char* name, int v, int32_t* slots, int32_t* count) {
    const size_t n = std::strlen(name);
    for (size_t at = 0; at + n <= size; ++at) {
        if (std::memcmp(image.data() + at, name, n) != 0) continue;
        // With v = 0 the hits fill slots 0, 1, 2 in turn. With v = 2 and a count of 0, the first
        // three all land in slot 2, the last one staying, and the fourth goes to slot 3.
        const int slot = *count < v ? v : *count;
        if (slot < SkinOffsetCache::kOffsets) slots[slot] = int32_t(at);
        // The count goes on past kOffsets although nothing more is stored, so users of the slots
        // must clamp it.
        ++*count;
    }
}

// Writes the name with its last letter replaced by `tail` and a NUL, where
// the image holds the name (or the name already rewritten: all but its last
// letter); false (nothing written) anywhere else.
bool Put(std::vector<uint8_t>& image, size_t size, int32_t offset, const char* name, const std::string& tail) {
    const size_t n = std::strlen(name);
    // Leaving the last letter out of the comparison lets an image that was already rewritten be
    // rewritten again.
    if (offset < 0 || size_t(offset) + n > size || std::memcmp(image.data() + offset, name, n - 1) != 0) return false;
    const std::string text = std::string(name, n - 1) + tail;
    // A tail may be longer than the letter it replaces: a 14-letter name with tail "12" needs 13 +
    // 2 + 1 = 16 bytes.
    if (size_t(offset) + text.size() + 1 > image.size()) return false;
    std::memcpy(image.data() + offset, text.c_str(), text.size() + 1);
    return true;
}

std::set<int>& SkippedModels() {
    static std::set<int> models;
    return models;
}

}  // namespace

void RewriteSkinAndFace(SkinOffsetCache::Entry& e, std::vector<uint8_t>& image, size_t file_size,
                        const SkinRewrite& how) {
    const int v = how.variant < 0 ? 0 : how.variant > 9 ? 9 : how.variant;
    const size_t size = file_size < image.size() ? file_size : image.size();
    const char* skin = SkinName(how.side);
    // Offsets are reused while the count exceeds v, which assumes that images of one model and
    // variant share a layout. If variant 0 found one skin name, the count is 1, so variant 1 scans
    // its own image and fills slot 1. The skin count decides for the face scan too.
    if (e.skin_count <= v) {
        Scan(image, size, skin, v, e.skin, &e.skin_count);
        if (v != 9) Scan(image, size, kFaceName, v, e.face, &e.face_count);
    }
    const std::string skin_tail(1, how.skin);
    bool ok = true;
    auto face = [&] {
        if (v == 9) return;
        // A name never seen leaves its slot as it was: the write then finds
        // no name there and is skipped.
        if (v < SkinOffsetCache::kOffsets) ok = Put(image, size, e.face[v], kFaceName, how.face) && ok;
    };
    if (!how.every_skin) {
        // Put stands before ok in the expression so that an earlier failure does not short-circuit
        // the remaining writes.
        if (v < SkinOffsetCache::kOffsets) ok = Put(image, size, e.skin[v], skin, skin_tail) && ok;
        face();
    } else {
        const int n = e.skin_count < SkinOffsetCache::kOffsets ? e.skin_count : SkinOffsetCache::kOffsets;
        for (int i = 0; i < n; ++i) {
            ok = Put(image, size, e.skin[i], skin, skin_tail) && ok;
            face();
        }
    }
    // The insertion succeeds once per model, which limits the message to one per model for the
    // whole run.
    if (!ok && SkippedModels().insert(e.model).second)
        platform::DebugPrintf("load_unit_dff_image() - model %d: a skin or face name is not where it was found; "
                              "it keeps its own texture\n",
                              e.model);
}

// ---------------------------------------------------------------------------
// Caches of one battle

namespace {

// Clips are released through Destroy. A unique_ptr does not call its deleter on null, so entries
// for clips that failed to load need no test.
struct AnimationDeleter {
    void operator()(kit::Animation* a) const { a->Destroy(); }
};

// Map nodes stay in place when others are added, so pointers handed out remain valid until the
// maps are cleared.
struct BattleFiles {
    std::map<std::string, std::vector<uint8_t>> models;
    std::map<std::string, std::unique_ptr<kit::Animation, AnimationDeleter>> clips;
};

BattleFiles& Files() {
    static BattleFiles files;
    return files;
}

}  // namespace

const std::vector<uint8_t>* ModelFileBytes(const std::string& path) {
    auto& models = Files().models;
    auto it = models.find(path);
    if (it == models.end()) {
        std::vector<uint8_t> bytes;
        if (FILE* f = platform::OpenFile(path, "rb", platform::PathScope::Data)) {
            uint8_t buffer[65536];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
            std::fclose(f);
        }
        // A missing or empty file is stored as an empty vector, so it is not opened again and
        // keeps giving nullptr. The bytes are shared and const: copy them before
        // RewriteSkinAndFace.
        it = models.emplace(path, std::move(bytes)).first;
    }
    return it->second.empty() ? nullptr : &it->second;
}

const kit::Animation* SharedClip(const std::string& path) {
    auto& clips = Files().clips;
    auto it = clips.find(path);
    // A null result is stored as well, so a failed clip is not read again before the caches are
    // cleared.
    if (it == clips.end()) it = clips.emplace(path, anim_file_read(path.c_str())).first;
    return it->second.get();
}

// Ends the life of every pointer from ModelFileBytes and SharedClip, so their users must be
// finished first. Skin offsets and fallback counts stay.
void ClearModelCaches() {
    Files().models.clear();
    Files().clips.clear();
}

// ---------------------------------------------------------------------------
// Fallbacks

namespace {

struct Fallbacks {
    int64_t count = 0;
    std::set<std::string> seen;
};
Fallbacks& TheFallbacks() {
    static Fallbacks f;
    return f;
}

}  // namespace

void NoteFallback(const std::string& what) {
    Fallbacks& f = TheFallbacks();
    ++f.count;
    // Every call counts, but each distinct text is logged only once until ResetFallbacks.
    if (f.seen.insert(what).second) platform::DebugPrintf("Unit models: %s\n", what.c_str());
}

int64_t FallbackCount() { return TheFallbacks().count; }

void ResetFallbacks() { TheFallbacks() = Fallbacks{}; }

// ---------------------------------------------------------------------------
// Start-up and data load

int count_face_textures() {
    // Starts at 1 because face 0 has the letter "t" instead of a number. The first gap ends the
    // count: with files 1 to 4 present the result is 5, covering faces 0 to 4.
    for (int n = 1; n < kFaceLimit; ++n) {
        const std::string path = "textures\\models\\Hg_face_expor" + std::to_string(n) + ".bmp";
        FILE* f = platform::OpenFile(path, "rb", platform::PathScope::Data);
        if (!f) return n;
        std::fclose(f);
    }
    return kFaceLimit;
}

float g_rifle_anim_durations[3] = {0.0f, 0.0f, 0.0f};

void load_rifle_anim_durations() {
    const char* const files[3] = {"models\\rifle\\031.anm", "models\\rifle\\004.anm", "models\\rifle\\050.anm"};
    for (int i = 0; i < 3; ++i) {
        kit::Animation* a = anim_file_read(files[i]);
        g_rifle_anim_durations[i] = a ? a->Duration() : 0.0f;
        // These clips bypass SharedClip, so they are owned here and destroyed once the duration is
        // copied; a clip that fails to load leaves 0.
        if (a) a->Destroy();
    }
}

}  // namespace models
