// unit_models.cpp -- loading a unit's models and clips: the switch on a clip
// request, the skin and face rewrite, the detail levels and set_animation.
#include "battle/unit_models.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "battle/bound_state.h"
#include "battle/group.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "battle/soldier.h"
#include "battle/unit_animation_local.h"
#include "models/clump_stream.h"
#include "models/unit_model_files.h"
#include "platform/kit/anim.h"
#include "platform/kit/clump.h"
#include "platform/kit/frame.h"
#include "platform/msgbox.h"

namespace {

// The number of levels LoadMain asks for. The table below is indexed by level, so it must keep at
// least this many entries.
constexpr int kLodLevels = 9;
// The distance handed to load_model_lod_geometry, which stores its reciprocal as the scale: 1 /
// 110 is about 0.0091.
constexpr float kLodDistance = 110.0f;
// The model file level that supplies each detail level.
constexpr int kLodFileLevel[10] = {0, 0, 2, 2, 4, 4, 6, 6, 6, 10};

// Kind 0 units carry no vehicle: soldier::own_vehicle returns nullptr for them, so code for the
// other kinds must test that pointer.
bool Infantry(const soldier& u) { return u.kind == 0; }

}  // namespace

// ---------------------------------------------------------------------------
// Slots

void unit_model_slot::unload() {
    // The wrapper object itself stays for reuse, so its position outlives the model. The raw
    // pointers are cleared along with the model they were taken from, and the clip is only
    // forgotten, since the shared cache hands it out.
    if (wrapper) wrapper->Unload();
    root = nullptr;
    model = nullptr;
    clip = nullptr;
    hierarchy = nullptr;
}

unit_models::~unit_models() {
    // The blend hierarchies go first, because dropping them binds the main model's atomics back
    // and therefore needs that model still loaded.
    drop_blend_hierarchies();
    for (unit_model_slot& s : slots) s.unload();
}

void unit_models::drop_blend_hierarchies() {
    // Rebinding has to come before the Destroy calls below, or the atomics would be left pointing
    // at a destroyed hierarchy. Atomics bound to something else are left alone.
    if (blend[0] && main().model)
        for (kit::Atomic* a : main().model->Atomics())
            if (a->Hierarchy() == blend[0]) a->SetHierarchy(main().hierarchy);
    // Taken by reference so that the members themselves become null, which makes a second call do
    // nothing.
    for (kit::AnimHierarchy*& h : blend) {
        if (h) h->Destroy();
        h = nullptr;
    }
}

void unit_models::place(const float position[3], float heading) {
    // Pitch and roll are read before the loop because the loop writes to this same wrapper. With
    // no model in use both are 0.
    const ClumpWrapperClass* in_use = instance();
    const float pitch = in_use ? in_use->GetPitch() : 0.0f;
    const float roll = in_use ? in_use->GetRoll() : 0.0f;
    for (unit_model_slot& s : slots) {
        // A slot emptied by unload() still has its wrapper and is moved too, so a model loaded
        // into it later stands at the unit's present place.
        if (!s.wrapper) continue;
        s.wrapper->SetPosition({position[0], position[1], position[2]});
        s.wrapper->SetHeading(heading);
        s.wrapper->SetPitch(pitch);
        s.wrapper->SetRoll(roll);
    }
}

float shown_clip_stride(const soldier& unit) {
    // clip_id is the record LoadMain was given, after mapping and chaining, not the clip id the
    // caller first requested.
    return unit.models ? unit_anim::stride(unit_anim::record(unit.models->clip_id)) : 0.0f;
}

void set_clip_stride(int clip, float stride) {
    // Only an id that the map sends to itself is accepted. An id redirected to another record is
    // ignored, as is one out of range or a call made before the database exists.
    if (!anim_database || clip < 0 || clip >= kAnimRecords || anim_database->clip_map[clip] != clip) return;
    // The list holds at most one entry per clip: a known clip is overwritten in place, and only a
    // new one is appended.
    std::vector<ClipStride>& set = clip_strides();
    for (ClipStride& s : set)
        if (s.clip == clip) {
            s.stride = stride;
            return;
        }
    set.push_back({clip, stride});
}


// ---------------------------------------------------------------------------
// Model files

int model_for_record(const soldier& unit, const int32_t* record) {
    // Values up to 1000 are not model identifiers here; the value 2, for example, makes
    // switch_model_and_clip load the attached model.
    if (record[anim_word::kModel] > 1000) return record[anim_word::kModel];
    if (Infantry(unit)) return unit.class_record[unit_word::kClassValues];
    const vehicle* v = unit.own_vehicle();
    return v ? unit_anim::identifier_map(v->class_row[vehicle_word::kWord10]) : 0;
}

bool load_unit_dff_image(int model, const soldier& unit, models::MemoryBlock* out, int variant) {
    // Cleared before anything can fail, so a false return leaves the block empty even if the
    // caller passed in a used one.
    out->bytes.clear();
    // The skin number's first character.
    int skin = 0;
    // Here the skin comes from the group's type row, and stays 0 when the group or a valid row is
    // absent. Only the first digit is used later: a value of 2345 gives 345, and so the character
    // '3'.
    if (g_scenario && g_scenario->special_load) {
        const full_group* g = g_groups[unit.group];
        if (g && group_type_table && g->type_row >= 0 && g->type_row < group_type_table->count)
            skin = group_type_table->rows[g->type_row][group_word::kSkin] % 1000;
    } else {
        // The counter cycles through six skins for models from 10000 up and four for the rest: a
        // counter of 7 gives skin 1 or skin 3.
        skin = model >= 10000 ? unit_skin_counter() % 6 : unit_skin_counter() % 4;
    }
    // The model's file under the variant's name.
    const std::string path = models::RewriteModelPath(model, variant);
    // These bytes are read-only here, so the rewrite works on a copy and one unit's skin and face
    // do not reach another's image.
    const std::vector<uint8_t>* file = models::ModelFileBytes(path);
    if (!file) return false;
    // The image is 20 bytes longer than the file.
    out->bytes.assign(file->size() + models::kImageSlack, 0);
    // The extra bytes at the end keep the zeros they were assigned above.
    std::memcpy(out->bytes.data(), file->data(), file->size());
    // The skin and face written into the image.
    if (models::SkinOffsetCache::Entry* e = models::SkinOffsets().Find(model)) {
        // A model without an entry in the offset cache skips this block, and its image is returned
        // as the file has it.
        models::SkinRewrite how;
        how.every_skin = unit.kind == 1;
        how.side = unit.side;
        how.skin = std::to_string(skin)[0];
        how.face = models::FaceText(unit.anim.face);
        how.variant = variant;
        // The size passed is the file's own, not that of the longer image.
        models::RewriteSkinAndFace(*e, out->bytes, file->size(), how);
    }
    // Each variant 9 moves the skin counter on.
    if (variant == 9) ++unit_skin_counter();
    return true;
}

void load_model_lod_geometry(ClumpWrapperClass& wrapper, int level_count, int model, float distance,
                             const soldier& unit) {
    kit::Clump* base = wrapper.GetClump();
    if (!base) return;
    // Keeps the level index within what an atomic can hold, since the count comes from the caller.
    level_count = std::clamp(level_count, 0, kit::Atomic::kLodLevels);
    const std::vector<kit::Atomic*> atoms = base->Atomics();
    for (kit::Atomic* a : atoms) {
        // Levels mapped to file level 0 reuse the model's own geometry and need no file. With nine
        // levels these are 0 and 1.
        for (int l = 0; l < level_count; ++l)
            if (kLodFileLevel[l] == 0) a->SetLodGeometry(l, a->GetGeometry());
        // The test on distance avoids a division by zero; with 0 or less the scale stays as it
        // was.
        if (kit::LevelOfDetail* lod = a->Lod(); lod && distance > 0.0f) lod->scale = 1.0f / distance;
    }
    for (int level = 0; level < level_count;) {
        const int file_level = kLodFileLevel[level];
        // Neighbouring levels that share a file are gathered into one run, so each file is read
        // once. For nine levels the runs are 0-1, 2-3, 4-5 and 6-8, which means three detail
        // files: 2, 4 and 6.
        int last = level;
        while (last + 1 < level_count && kLodFileLevel[last + 1] == file_level) ++last;
        if (file_level != 0) {
            models::MemoryBlock block;
            kit::Clump* detail = load_unit_dff_image(model, unit, &block, file_level)
                                     ? models::read_dff_from_memory(&block, false)
                                     : nullptr;
            if (!detail) {
                models::NoteFallback("detail file " + models::RewriteModelPath(model, file_level) +
                                     " did not load: the detail levels keep what they have");
            } else {
                // Atoms pair up in order: a file of another count would dress
                // the wrong parts, and is refused.
                const std::vector<kit::Atomic*> from = detail->Atomics();
                if (from.size() != atoms.size()) {
                    models::NoteFallback("detail file " + models::RewriteModelPath(model, file_level) +
                                         " has another count of parts: the detail levels keep what they have");
                } else {
                    // Each part's geometry goes to every level of the run; for file level 6 that
                    // is levels 6, 7 and 8.
                    for (size_t i = 0; i < atoms.size(); ++i)
                        for (int l = level; l <= last; ++l) atoms[i]->SetLodGeometry(l, from[i]->GetGeometry());
                }
                // Reached whether the parts matched or not, because this function owns the
                // temporary clump in both cases.
                detail->Destroy();
            }
        }
        level = last + 1;
    }
}

bool model_frame_position(float out[3], kit::Clump* model, int frame) {
    if (!model || !model->GetFrame() || frame < 0) return false;
    kit::Frame* found = nullptr;
    int i = 0;
    // The counter rises on every visited frame and the walk is not cut short on a match. Frame 2
    // is the third one visited, and an index past the last frame leaves found null.
    model->GetFrame()->ForHierarchy([&](kit::Frame* f) {
        if (i++ == frame) found = f;
    });
    if (!found) return false;
    // The frame's matrix in world space, so the offsets of its parent frames are already included.
    const kit::V3d p = found->Ltm().pos;
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
    return true;
}

bool weapon_frame_position(const soldier& unit, float out[3]) {
    const int node = unit.anim.weapon_node;
    if (!unit.models || node < 0) return false;
    const unit_models& m = *unit.models;
    const unit_model_slot& s = m.main();
    // While a blend runs the pose is taken from the first blend hierarchy; otherwise, or if that
    // one is missing, from the model's own.
    const kit::AnimHierarchy* h = unit.anim.blend_remaining > 0.0f && m.blend[0] ? m.blend[0] : s.hierarchy;
    // Without a frame the matrices are the skeleton's own, not the world's.
    if (!s.model || !h || node >= h->NumNodes() || size_t(node) >= h->Matrices().size()) return false;
    // Either the hierarchy or its first node must have a frame. StartClipTiming copies the frame
    // to the first blend hierarchy, which lets it pass this test during a blend.
    if (!h->GetFrame() && !h->GetNode(0).frame) return false;
    const kit::V3d p = h->Matrices()[size_t(node)].pos;
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
    return true;
}

// ---------------------------------------------------------------------------
// Switching model and clip

namespace {

// The slot's wrapper, made on first use; the models of a unit stand where it stands.
ClumpWrapperClass& Wrapper(soldier& u, unit_model_slot& s) {
    // The position is set only when the wrapper is made. After that unit_models::place keeps it
    // current, loaded or not.
    if (!s.wrapper) {
        s.wrapper = std::make_unique<ClumpWrapperClass>();
        s.wrapper->SetPosition({u.position[0], u.position[1], u.position[2]});
        s.wrapper->SetHeading(u.heading);
    }
    return *s.wrapper;
}

// The clip of a clip id for the slot's model, else the default clip (a
// fallback counted, unless the model is the default already); nullptr when
// neither plays on the model.
const kit::Animation* AttachClip(ClumpWrapperClass& w, const std::string& path, bool attached, bool default_model) {
    // The default model goes straight to the default clip, without trying the requested one and
    // without counting a fallback.
    if (!default_model) {
        const kit::Animation* clip = path.empty() ? nullptr : models::SharedClip(path);
        // A clip that loads may still be refused by the model, and then counts as failed just like
        // one that did not load.
        if (clip && w.UseAnimation(clip)) return clip;
        models::NoteFallback("clip " + (path.empty() ? std::string("outside the sets") : path) +
                             " did not load: the default clip plays");
    }
    const kit::Animation* fallback = models::SharedClip(models::DefaultClipPath(attached));
    return fallback && w.UseAnimation(fallback) ? fallback : nullptr;
}

// A clip just started: its timing from its start.
void StartClipTiming(soldier& u, unit_model_slot& slot, int c) {
    unit_models& m = *u.models;
    unit_anim_state& a = u.anim;
    const int32_t* rec = unit_anim::record(c);
    a.clip_duration = slot.clip ? slot.clip->Duration() : 0.0f;
    // N frames have N - 1 steps between them: a clip of 2 seconds with 41 frames gives 2 / 40 =
    // 0.05 seconds per frame.
    a.seconds_per_frame = a.clip_duration / float(unit_anim::frame_count(rec) - 1);
    a.clip_time = a.frame_number = a.pending_time = 0.0f;
    a.frame_counter = a.last_event_frame = 0;
    // Frames count from 0, so -1 matches none of them.
    a.last_drawn_frame = -1;
    a.play_rate_a = a.play_rate_b = 1.0f;
    a.turn_passed = 0;
    a.muzzle_scale = 0.0f;
    // Recorded before the early return below, so clip_id is up to date even when no clip could be
    // attached.
    m.clip_id = c;
    kit::AnimHierarchy* h = slot.hierarchy;
    if (!h) return;
    // Directions that cancel out, such as 1 and -1, start the clip at its end; any other sum
    // starts it at 0.
    h->SetCurrentTime(a.clip_direction + a.path_direction == 0 ? a.clip_duration : 0.0f);
    if (Infantry(u)) {
        // The old pair must be destroyed before the two pointers are overwritten, or it would be
        // lost. This also binds the atomics back to the model's own hierarchy.
        m.drop_blend_hierarchies();
        m.blend[0] = kit::AnimHierarchy::CreateFromHierarchy(*h, h->Flags(), h->KeyframeSize());
        m.blend[1] = kit::AnimHierarchy::CreateFromHierarchy(*h, h->Flags(), h->KeyframeSize());
        if (m.blend[0]) m.blend[0]->SetFrame(h->GetFrame());
    }
    // Limited to kNodes, so a larger skeleton does not push the count past the state's limit.
    a.node_count = std::min(h->NumNodes(), unit_anim_state::kNodes);
    if (Infantry(u)) {
        const int wc = u.weapon_class;
        // The weapon node is the one just before the muzzle node: 12 and 13 for these three
        // classes, 20 and 21 for the others. A node the skeleton lacks becomes -1, so with 21
        // nodes the weapon node is 20 and the muzzle node -1.
        const int bone = wc == 0 || wc == 4 || wc == 10 ? 13 : 21;
        a.weapon_node = bone - 1 < h->NumNodes() ? bone - 1 : -1;
        a.muzzle_node = bone < h->NumNodes() ? bone : -1;
    }
}

// The vehicle's frame roles from the model just loaded.
void ReadRoles(soldier& u, kit::Clump* model) {
    vehicle* v = u.own_vehicle();
    if (!v) return;
    models::MountWeapons w;
    for (int i = 0; i < 4; ++i) {
        w.hull_rows[i] = v->class_row[vehicle_word::kMount0Weapons + i];
        w.turret_rows[i] = v->class_row[vehicle_word::kMount1Weapons + i];
    }
    w.row_of = weapon_index_from_id;
    // The roles must be filled in before take_roles runs on the next line.
    models::ReadVehicleRoles(model, v->class_row[vehicle_word_models::kClassType], w, &v->model.roles);
    v->model.take_roles(v->class_row);
}

// Load main model and clip (c, u, m).
void LoadMain(soldier& u, int c, int m) {
    unit_models& ms = *u.models;
    const bool infantry = Infantry(u);
    unit_model_slot* slot = &ms.main();
    if (m == ms.model_id && slot->model) {
        // Same model: a new clip and a blend from the old one.
        if (c == ms.clip_id) return;
        // The blend is set up before the clip is replaced below, because its source is the clip
        // still in the slot. Without an old clip and hierarchy the new clip starts with no blend.
        if (slot->has_clip()) {
            ms.blend_source = slot->clip;
            unit_anim::start_blend(u, c);
        }
        slot->clip = AttachClip(*slot->wrapper, models::ClipFilePath(c, infantry), false, false);
    } else {
        // Where the model comes from.
        models::MemoryBlock image;
        bool from_memory = false;
        std::string by_name;
        int mode = ModelInstance::kDefaultMode;
        if (infantry && !u.rider) {
            from_memory = load_unit_dff_image(m, u, &image, 0);
            // The name is kept even when the image was read: it is the path to load when the image
            // could not be built, and it names the model in the fallback message.
            by_name = models::ModelFilePath(m, true);
        } else if (u.kind == 1) {
            from_memory = load_unit_dff_image(m, u, &image, 0);
            by_name = models::ModelFilePath(m, false);
        } else if (!infantry) {
            by_name = models::ModelFilePath(m, false);
            if (u.kind == 2) mode = ModelInstance::kCollisionPartsMode;
        }
        // Empty the current slot; the other one becomes current.
        ms.drop_blend_hierarchies();
        // Dropping the blend hierarchies and unloading both act on the current slot, so they must
        // come before the index flips.
        slot->unload();
        // Swaps 0 and 1 only; the attached slot, 2, never becomes the main one.
        ms.current = 1 - ms.current;
        slot = &ms.main();
        // Loaded from the image or by name; the default model when that fails.
        ClumpWrapperClass& w = Wrapper(u, *slot);
        bool loaded = from_memory ? w.LoadFromMemory(&image, false) != 0
                                  : !by_name.empty() && w.Load(by_name.c_str(), mode) != 0;
        // Only infantry models read from an image get detail levels, not those loaded by name or
        // the default model.
        if (loaded && from_memory && infantry) load_model_lod_geometry(w, kLodLevels, m, kLodDistance, u);
        if (!loaded) {
            models::NoteFallback("model " + (by_name.empty() ? std::to_string(m) : by_name) +
                                 " did not load: the default model stands in");
            loaded = w.Load(models::DefaultModelPath(false).c_str()) != 0;
            // From here on m names the model really loaded, so the default clip is chosen and
            // model_id does not claim the one that failed.
            m = models::kDefaultModel;
        }
        // Bind the slot.
        w.SetFlags(w.Flags() | ClumpWrapperClass::kAnimated);
        slot->model = w.GetClump();
        slot->root = slot->model ? slot->model->GetFrame() : nullptr;
        slot->clip = nullptr;
        // The old clip belonged to another model, so nothing is blended across a change of model.
        ms.blend_source = nullptr;
        // Its clip, and a vehicle's frame roles.
        if (slot->model) {
            slot->clip = AttachClip(w, models::ClipFilePath(c, infantry), false, m == models::kDefaultModel);
            // Set only once a clip plays, and to the model in the slot. After a fallback a request
            // for the wanted model therefore differs from model_id and tries the load again.
            if (slot->clip) ms.model_id = m;
            if (!infantry) ReadRoles(u, slot->model);
        }
    }
    // Fetched after the clip is attached. Without a clip it is null, and StartClipTiming then
    // stops before it touches the skeleton.
    slot->hierarchy = slot->clip ? slot->wrapper->GetHierarchy() : nullptr;
    // The clip's timing starts.
    if (slot->wrapper && (slot->wrapper->Flags() & ClumpWrapperClass::kAnimated)) StartClipTiming(u, *slot, c);
}

// Load attached model and clip: the third slot, read again on each request.
void LoadAttached(soldier& u, int c, int m) {
    unit_model_slot& slot = u.models->slots[unit_models::kAttached];
    const bool infantry = Infantry(u);
    models::MemoryBlock image;
    // When the image cannot be built this is false, and the file is loaded by name instead.
    const bool from_memory = (infantry && !u.rider) || u.kind == 1 ? load_unit_dff_image(m, u, &image, 0) : false;
    const std::string by_name = models::ModelFilePath(m, infantry);
    slot.unload();
    ClumpWrapperClass& w = Wrapper(u, slot);
    bool loaded = from_memory ? w.LoadFromMemory(&image, false) != 0 : w.Load(by_name.c_str()) != 0;
    if (!loaded) {
        models::NoteFallback("model " + by_name + " did not load: the default attached model stands in");
        loaded = w.Load(models::DefaultModelPath(true).c_str()) != 0;
        m = models::kDefaultAttached;
    }
    w.SetFlags(w.Flags() | ClumpWrapperClass::kAnimated);
    slot.model = w.GetClump();
    slot.root = slot.model ? slot.model->GetFrame() : nullptr;
    // With not even the default model loaded, the slot keeps its null clip and hierarchy from
    // unload().
    if (!slot.model) return;
    const bool b_clip = unit_anim::record(c)[anim_word::kModel] == 2;
    slot.clip = AttachClip(w, models::ClipFilePath(c, infantry, b_clip), true, m == models::kDefaultAttached);
    slot.hierarchy = slot.clip ? w.GetHierarchy() : nullptr;
    // The same direction rule as for the main model, so that both start from the same end of their
    // clips.
    if (slot.hierarchy)
        slot.hierarchy->SetCurrentTime(u.anim.clip_direction + u.anim.path_direction == 0 ? slot.clip->Duration()
                                                                                         : 0.0f);
}

}  // namespace

namespace unit_anim {

void switch_model_and_clip(soldier& u, int c) {
    // Compares the requested id, before mapping or chaining, with the one set_animation stored
    // last.
    if (c == u.anim.current_clip) return;
    if (!u.models) u.models = std::make_unique<unit_models>();
    // A knocked-out driving vehicle plays its stored clips.
    int r = identifier_map(c);
    const vehicle* v = u.kind == 2 ? u.own_vehicle() : nullptr;
    // Destroyed takes precedence over immobilised. An immobilised vehicle still plays one
    // requested clip, its class's base plus 11: with a base of 300 that is clip 311.
    if (v && v->destroyed) r = v->destroyed_clip;
    else if (v && v->immobilised && c != v->class_row[vehicle_word_models::kClipBase] + 11) r = v->immobilised_clip;
    // The direction below is read from this first record, before the chain is followed to its end.
    const int32_t* rec = record(r);
    // The clip's direction.
    u.anim.clip_direction = rec[anim_word::kUnitValue];
    // A chain runs to its last record; its first model above 1000 wins.
    int model = -1;
    if (rec[anim_word::kNext] != -1) {
        if (rec[anim_word::kModel] > 1000) model = rec[anim_word::kModel];
        // The step limit ends the walk even if the records form a loop. For a chain A, B, C where
        // A names model 22010, the unit gets that model with C's clip.
        for (int steps = 0; rec[anim_word::kNext] != -1 && steps < kAnimRecords; ++steps) {
            r = identifier_map(rec[anim_word::kNext]);
            rec = record(r);
        }
    }
    // Still -1 when there was no chain or its first record named no model; then the last record
    // reached decides, or else the unit's class.
    if (model < 0) model = model_for_record(u, rec);
    // The main slot, then the attached one.
    LoadMain(u, r, model);
    // The attached model belongs to the clip, so a clip that does not ask for it empties the third
    // slot.
    if (rec[anim_word::kModel] == 2) LoadAttached(u, r, models::kAttachedModel);
    else if (u.models->slots[unit_models::kAttached].model) u.models->slots[unit_models::kAttached].unload();
}

}  // namespace unit_anim

int soldier::set_animation(int clip_or_group, int) {
    const int id = anim.resolve_clip(*this, clip_or_group);
    // Repeating the current clip leaves its timing running instead of starting it again.
    if (id == anim.current_clip) return id;
    unit_anim::switch_model_and_clip(*this, id);
    ClumpWrapperClass* in_use = models ? models->instance() : nullptr;
    if (!in_use) {
        char text[64];
        std::snprintf(text, sizeof text, "Couldn't load anim: which_anim = %d   ", id);
        platform::ShowMessageBox(text, "Load Anim Error", platform::MsgBoxIcon::Error);
        // current_clip is left unchanged, so the next request for this clip tries to load again.
        return id;
    }
    // Drawn or not is the local player's view; both collide.
    const uint32_t flags = visible ? kit::Atomic::kRender | kit::Atomic::kCollisionTest : kit::Atomic::kCollisionTest;
    // instance() is non-null only while its slot holds a model, so there is a clump to walk here.
    for (kit::Atomic* a : in_use->GetClump()->Atomics()) a->SetFlags(flags);
    // The vehicle's extra atoms and hidden parts as the visibility step keeps
    // them, so that no frame shows them otherwise.
    if (kind != 0) show_vehicle_parts(*this, visible != 0);
    anim.blend_weights[0] = anim.blend_weights[1] = 1.0f;
    // Stored only after the switch, which returns at once when the requested id already equals
    // current_clip.
    anim.current_clip = id;
    return id;
}

// The index is read only for units that are not infantry, and the result may still be null if the
// table has no vehicle there.
vehicle* soldier::own_vehicle() const { return kind != 0 ? g_vehicles[vehicle_index] : nullptr; }
