// unit_models.h -- the three model instances of a unit: which model file
// and which clip file a clip request loads, the skin and face rewrite for
// the unit, the detail levels, and what the other battle code may ask of
// the model in use.
//
// Two main slots are used alternately: a new model always empties the
// current slot and loads into the other one, so at most one main slot holds
// a model. The third slot holds the model some clips bring along (the
// machine gun on its tripod). Another clip of the same model only replaces
// the clip and blends into it over 0.56 s.
//
// Clip requests resolve through the animation database's identifier map;
// models and clips that do not read fall back to "models\22001.dff" and
// "models\22001.anm" (the attached model to 22002), counted and logged once
// (models/unit_model_files.h).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "models/clump_wrapper.h"
#include "models/stream.h"

namespace kit {
class Animation;
class AnimHierarchy;
class Clump;
class Frame;
}  // namespace kit
class soldier;

struct unit_model_slot {
    std::unique_ptr<ClumpWrapperClass> wrapper;
    kit::Frame* root = nullptr;
    kit::Clump* model = nullptr;
    const kit::Animation* clip = nullptr;    // shared with the battle's clip cache
    kit::AnimHierarchy* hierarchy = nullptr; // the model's own

    bool has_clip() const { return clip && hierarchy; }
    // Empties the slot (the model leaves the world).
    void unload();
};

struct unit_models {
    static constexpr int kAttached = 2;

    unit_models() = default;
    unit_models(const unit_models&) = delete;
    unit_models& operator=(const unit_models&) = delete;
    ~unit_models();

    unit_model_slot& main() { return slots[current]; }
    const unit_model_slot& main() const { return slots[current]; }
    // The instance in use: the current main slot's, nullptr when it holds no model.
    ClumpWrapperClass* instance() const { return slots[current].model ? slots[current].wrapper.get() : nullptr; }
    // The three instances take the position and heading (pitch and roll of
    // the one in use).
    void place(const float position[3], float heading);
    // Destroys the two blend hierarchies, binding back what used the first.
    void drop_blend_hierarchies();

    unit_model_slot slots[3];
    int32_t current = 0;       // the current main slot
    int32_t model_id = -1;     // the model in it
    int32_t clip_id = -1;      // the clip playing
    const kit::Animation* blend_source = nullptr;
    kit::AnimHierarchy* blend[2] = {nullptr, nullptr};
};

// The model identifier a clip record asks for: the record's model field
// above 1000, else the unit's own (infantry: its class's model; vehicles:
// the identifier map entry of the vehicle class's model).
int model_for_record(const soldier& unit, const int32_t* record);
// The unit's model file read into memory with its skin and face names
// rewritten (variant 0..9 is the detail file: none, "m" .. "u"); false (the
// block empty) when the file does not open.
bool load_unit_dff_image(int model, const soldier& unit, models::MemoryBlock* out, int variant);
// Gives the base model's atomics the geometries of the detail files, levels
// 0..count-1 ({0, 0, 2, 2, 4, 4, 6, 6, 6, 10} name the file level of each;
// level 0 is the model itself, ranging over `distance`).
void load_model_lod_geometry(ClumpWrapperClass& wrapper, int level_count, int model, float distance,
                             const soldier& unit);
// The world position of frame `frame` (depth first from the root, 0 the
// root) of a model; false, the vector untouched, without one.
bool model_frame_position(float out[3], kit::Clump* model, int frame);
// The world position of an infantryman's weapon node as his model is posed
// (through the blend while one runs); false, the vector untouched, without a
// model placed in the world or a weapon node.
bool weapon_frame_position(const soldier& unit, float out[3]);
// The stride of the clip the unit shows: the distance the clip covers while
// it moves the unit (0 for a clip that stands, or without a model).
float shown_clip_stride(const soldier& unit);
// A clip's stride as a battle set it (a driving vehicle's), read in place of
// the shared animation table's, which every battle reads and none writes.
struct ClipStride {
    int32_t clip;
    float stride;
};
// Sets a clip's stride for the bound battle.
void set_clip_stride(int clip, float stride);

