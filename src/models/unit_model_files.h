// unit_model_files.h -- the files behind the units' models: clip and model
// file names, the skin and face rewrite of a model image, the caches a
// battle reads them through, and the fallbacks when they are missing.
//
// A clip identifier is below 12000; infantry sets hold 500 identifiers each
// and live in a folder per set, the vehicles' clips in "models\vehicle\".
// A unit's side and face are chosen by rewriting the texture names inside
// the model file's bytes before the model is read: "us_skin_export" becomes
// "us_skin_expor3" for skin 3, "Hg_face_export" becomes "Hg_face_expor12"
// for face 12 (face 0 keeps it). Both names are 14 characters in a 16-byte
// string chunk, which leaves room for the longest rewrite (15 and a NUL).
//
// Models and clips are not part of the data checksums: a file missing on
// one machine falls back to the default model or clip there. Every fallback
// is counted and each different one logged once, so a run can report them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kit {
class Animation;
}

namespace models {

inline constexpr int kClipIds = 12000;        // clip identifiers 0..11999
inline constexpr int kClipsPerSet = 500;
inline constexpr int kDefaultModel = 22001;   // the unit's fallback model and clip
inline constexpr int kDefaultAttached = 22002;
inline constexpr int kAttachedModel = 26666;  // the model a clip with model field 2 brings along
inline constexpr int kFaceLimit = 100;        // face numbers 0..99: at most two digits
inline constexpr int kImageSlack = 20;        // a model image is 20 bytes longer than its file

// ---------------------------------------------------------------------------
// Names

// The folder of clip c's set ("rifle\", "sub\" ... "heavy42\"); nullptr
// outside 0..11999 and beyond the 13 sets.
const char* ClipSetFolder(int clip);
// The clip's decimal digits, at least three ("004", "031", "4031").
std::string ClipDigits(int clip);
// "models\" + set folder + digits + ".anm" for infantry, else
// "models\vehicle\" + digits + ".anm"; an attached model's clip inserts "b"
// before ".anm". Empty for infantry clips outside the sets.
std::string ClipFilePath(int clip, bool infantry, bool attached = false);
// "models\unit_dff\m.dff" for infantry, "models\vehicle\m.dff" otherwise.
std::string ModelFilePath(int model, bool infantry);
// The file read through the skin rewrite: "models\vehicle\" for 7999 to
// 11999, else "models\unit_dff\", the identifier, the variant letter
// (1..9: "m" to "u"; 0 none), ".dff".
std::string RewriteModelPath(int model, int variant);
// The defaults in "models\": "22001.dff", "22001.anm", "22002.dff", "22002.anm".
std::string DefaultModelPath(bool attached);
std::string DefaultClipPath(bool attached);

// ---------------------------------------------------------------------------
// The skin and face rewrite

// The side's skin texture name ("us_skin_export" side 0, "ge_skin_export"
// otherwise) and the face texture name.
const char* SkinName(int side);
inline constexpr const char* kFaceName = "Hg_face_export";
// The text that replaces the face name's last letter: the number, or "t"
// for 0 (the name keeps its own letter). Numbers are capped below 100.
std::string FaceText(int face);

// Where the names were found in the model files read so far: up to 100
// model identifiers in the order first seen, up to 11 offsets of each name
// per model. It lives for the whole program run; what does not fit is not kept.
class SkinOffsetCache {
public:
    static constexpr int kModels = 100;
    static constexpr int kOffsets = 11;
    struct Entry {
        int32_t model = -1;
        int32_t skin_count = 0;
        int32_t face_count = 0;
        int32_t skin[kOffsets] = {};
        int32_t face[kOffsets] = {};
    };
    // The model's entry, appended when absent; nullptr when the cache is full.
    Entry* Find(int model);
    int Size() const { return int(entries_.size()); }
    void Clear() { entries_.clear(); }

private:
    std::vector<Entry> entries_;
};
SkinOffsetCache& SkinOffsets();

struct SkinRewrite {
    bool every_skin = false;  // kind-1 vehicles: every recorded skin offset
    int side = 0;
    char skin = '0';          // the skin number's first character
    std::string face;         // FaceText
    int variant = 0;          // 0..9; 9 writes no face
};
// Records the names' offsets in the image (when the entry has fewer than
// variant + 1 of them) and writes the rewritten names. A name is written
// only where the image holds it at the recorded offset; anything else is
// skipped, and logged once per model.
void RewriteSkinAndFace(SkinOffsetCache::Entry& entry, std::vector<uint8_t>& image, size_t file_size,
                        const SkinRewrite& how);

// ---------------------------------------------------------------------------
// Caches of one battle

// The bytes of a model file (a game path inside the data folder); empty when
// it does not open. Read from disk once a battle.
const std::vector<uint8_t>* ModelFileBytes(const std::string& path);
// A clip read once a battle and shared by every unit that plays it (nullptr
// when it does not read). It stays alive until the caches are cleared.
const kit::Animation* SharedClip(const std::string& path);
// Empties both caches (the battle's units must be gone).
void ClearModelCaches();

// ---------------------------------------------------------------------------
// Fallbacks

// Counts a fallback; the first of each text goes to the debug output.
void NoteFallback(const std::string& what);
int64_t FallbackCount();
void ResetFallbacks();

// ---------------------------------------------------------------------------
// Start-up and data load

// The first N >= 1 for which "textures\models\Hg_face_expor" N ".bmp" does
// not open (N - 1 face textures exist), at most 100.
int count_face_textures();
// The durations of the rifle clips 031, 004 and 050, read once; 0 for a
// clip that does not read.
void load_rifle_anim_durations();
extern float g_rifle_anim_durations[3];

}  // namespace models
