// victory_flags.cpp -- the victory locations' flags and the explosions'
// debris.
#include "battle/victory_flags.h"

#include <algorithm>
#include <string>

#include "battle/bound_state.h"
#include "battle/group_orders.h"
#include "battle/influence.h"
#include "battle/strategic_link.h"
#include "models/anim_file.h"
#include "models/clump_wrapper.h"
#include "models/stream.h"
#include "platform/kit/anim.h"
#include "platform/kit/frame.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "util/parser.h"
#include "util/random_draws.h"


namespace {

constexpr float kFlagScale = 1.3f;
// Radians added per call of step, not scaled by elapsed time: a full turn takes about 314 steps (2
// pi / 0.02).
constexpr float kFlagTurn = 0.02f;

// Advances a wrapper's clip and poses its hierarchy.
void play(ClumpWrapperClass& w, float seconds) {
    kit::AnimHierarchy* h = w.GetHierarchy();
    // Without a hierarchy or a clip there is nothing to advance, so a flag whose clip did not load
    // passes through harmlessly.
    if (!h || !w.GetAnimation()) return;
    // The time moves first, because the matrices are worked out from the clip's current time.
    h->AddTime(seconds);
    h->UpdateMatrices();
}

// Converting a float outside int's range is undefined, so callers test here before they cast. The
// upper bound is exclusive because 2^31 itself does not fit, and a NaN fails both comparisons.
bool fits_int(float v) { return v >= -2147483648.0f && v < 2147483648.0f; }

}  // namespace

victory_location::victory_location() : flag(std::make_unique<ClumpWrapperClass>()) {}
victory_location::~victory_location() {
    // A moved-from location has a null flag, hence the test.
    if (flag) flag->Unload();
}
victory_location::victory_location(victory_location&&) noexcept = default;
victory_location& victory_location::operator=(victory_location&&) noexcept = default;

std::string victory_flag_file(int shown_holder, int point_value, const char* extension) {
    // With holder 1 and value 3 the name ends in "vflag_11"; holder -1 and value 2 give
    // "vflag_20".
    const int h = shown_holder >= 0 && shown_holder <= 2 ? shown_holder : 2;
    return "models\\vflags\\vflag_" + std::to_string(h) + (point_value > 2 ? "1" : "0") + extension;
}

void victory_location_store::read_locations(ParserClass& p) {
    locations.clear();
    int count = 0;
    if (p.SelectSection("VICTORY_LOCATIONS"))
        if (const ParserKey* n = p.GetKey("NUM_VLOCS")) count = n->intValue;
    // A negative count from the file becomes 0, and a missing section or key leaves it at 0.
    count = std::clamp(count, 0, kMaxLocations);
    StrategicLink* link = GetStrategicLink();
    for (int k = 0; k < count; ++k) {
        victory_location l;
        const std::string section = "VLOC_" + std::to_string(k);
        // A missing VLOC section still yields a location, with the defaults: cell (0, 0) and point
        // value -1.
        if (p.SelectSection(section.c_str())) {
            if (const ParserKey* loc = p.GetKey("LOCATION")) std::copy(loc->vector, loc->vector + 3, l.position);
            if (const ParserKey* value = p.GetKey("POINT_VALUE")) l.point_value = value->intValue;
        }
        // The owner lookup needs cell coordinates, so it must happen here, before set_up
        // overwrites position with world units. Without a link the holder stays -1.
        if (link && fits_int(l.position[0]) && fits_int(l.position[2]))
            l.holder = link->GetCellOwner(int(l.position[0]), int(l.position[2]));
        l.shown_holder = l.holder;
        locations.push_back(std::move(l));
    }
}

// Builds both file names from shown_holder and point_value, so shown_holder must be set before the
// call. The position must already be in world units.
void victory_location_store::load_flag(victory_location& l) {
    ClumpWrapperClass& w = *l.flag;
    l.flag_loaded = w.Load(victory_flag_file(l.shown_holder, l.point_value, ".dff").c_str()) != 0;
    if (!l.flag_loaded) {
        platform::DebugPrintf("victory_location_store - %s does not load.\n",
                              victory_flag_file(l.shown_holder, l.point_value, ".dff").c_str());
        return;
    }
    w.SetPosition({l.position[0], l.position[1], l.position[2]});
    w.SetHeading(l.heading);
    w.SetScale(kFlagScale);
    w.ApplyPlacement();
    // A missing clip does not undo the load: flag_loaded stays true and the flag still turns.
    if (w.LoadAnimation(victory_flag_file(l.shown_holder, l.point_value, ".anm").c_str())) {
        if (kit::AnimHierarchy* h = w.GetHierarchy()) {
            h->SetCurrentTime(0.0f);
            h->UpdateMatrices();  // posed from its first frame on
        }
        l.duration = w.GetAnimation() ? w.GetAnimation()->Duration() : 0.0f;
    }
}

// Run once after each read_locations: position is converted in place, so a second run would take
// world points for cells.
void victory_location_store::set_up() {
    for (victory_location& l : locations) {
        // The location's strategic cell is one fine influence cell.
        l.influence_cell = -1;
        if (g_fine_influence && fits_int(l.position[0]) && fits_int(l.position[2])) {
            const int x = int(l.position[0]), z = int(l.position[2]);
            if (x >= 0 && z >= 0 && x < g_fine_influence->width && z < g_fine_influence->height) {
                // The grid is indexed by x first: row[x] is where that column's run of z cells
                // begins.
                l.influence_cell = g_fine_influence->row[size_t(x)] + z;
                // Only sides 0 and 1 own a cell; any other holder is written as -1.
                const int owner = l.holder == 0 || l.holder == 1 ? l.holder : -1;
                g_fine_influence->cells[size_t(l.influence_cell)].owner = int8_t(owner);
            }
        }
        // The location in world units, on the ground.
        const float wx = l.position[0] * 10.0f + 5.0f, wz = l.position[2] * 10.0f + 5.0f;
        // Cells are 10 units wide and the 5 centres the point, so cell 12 becomes 125.
        l.position[0] = wx;
        l.position[2] = wz;
        l.position[1] = terrain_height(wx, wz, 0.0f) - 1.0f;
        // The start heading: 2 pi over the draw mod 200 (0 for a draw of 0).
        const uint32_t draw = counted_kit_random() % 200u;
        // The draw divides, so headings crowd towards 0: a draw of 1 gives 2 pi, 2 gives pi and
        // 100 about 0.063.
        l.heading = draw ? 2.0f * 3.1415927f / float(draw) : 0.0f;
        // Its flag.
        load_flag(l);
    }
}

void victory_location_store::step(bool clock_running) {
    for (victory_location& l : locations) {
        // A location outside the grid has no cell to read and keeps the holder it was read with.
        if (clock_running && l.influence_cell >= 0) l.holder = influence_cell_owner(l.influence_cell);
        l.heading += kFlagTurn;
    }
}

void victory_location_store::show(int local_side, bool clock_running, float seconds) {
    for (victory_location& l : locations) {
        if (clock_running && l.influence_cell >= 0) {
            // An enemy's location looks neutral: with local side 0 and holder 1, flag 2 shows.
            const int show = l.holder == local_side ? l.holder : 2;
            if (show != l.shown_holder) {
                // Set before loading, since load_flag names the files from it. It stays set if the
                // load fails, so the load is not retried on each call.
                l.shown_holder = show;
                load_flag(l);
            }
        }
        if (!l.flag_loaded) continue;
        ClumpWrapperClass& w = *l.flag;
        play(w, seconds);
        w.SetScale(kFlagScale);
        w.SetHeading(l.heading);
    }
}

debris_slot::debris_slot() : model(std::make_unique<ClumpWrapperClass>()) {}
debris_slot::~debris_slot() {
    if (model) model->Unload();
}

debris_store::debris_store() {
    for (int n = 0; n < kImages; ++n) {
        const std::string base = "models\\vflags\\exp_debree_0" + std::to_string(n + 1);
        std::string bytes;
        if (platform::ReadWholeFile(base + ".dff", &bytes, platform::PathScope::Data)) {
            models_[n] = std::make_unique<models::MemoryBlock>();
            models_[n]->bytes.assign(bytes.begin(), bytes.end());
        }
        // The store owns these clips and destroys them itself; the slots only play them.
        clips_[n] = models::anim_file_read((base + ".anm").c_str());
    }
}

debris_store::~debris_store() {
    // The slots' own destructors run after this body, too late: their models must let go of the
    // clips before the loop below destroys them.
    for (debris_slot& s : slots) s.model->Unload();
    for (kit::Animation*& a : clips_) {
        if (a) a->Destroy();
        a = nullptr;
    }
}

bool debris_store::spawn(const float point[3], float size, int model_image, int animation_image) {
    if (model_image < 0 || model_image >= kImages || animation_image < 0 || animation_image >= kImages) return false;
    debris_slot* slot = nullptr;
    for (debris_slot& s : slots) {
        if (!s.active) {
            slot = &s;
            break;
        }
    }
    // A full store counts as success, and this comes before the image check, so a missing image
    // goes unreported while no slot is free.
    if (!slot) return true;
    if (!models_[model_image] || !clips_[animation_image]) return false;
    ClumpWrapperClass& w = *slot->model;
    // The image is kept: every spawn reads it afresh.
    if (!w.LoadFromMemory(models_[model_image].get(), true)) return false;
    w.SetTypeMask(0);
    w.SetPosition({point[0], point[1], point[2]});
    w.SetHeading(0.0f);
    // Size 8 is the model's natural scale; size 16 doubles it.
    w.SetScale(size / 8.0f);
    w.ApplyPlacement();
    if (!w.UseAnimation(clips_[animation_image])) {
        w.Unload();
        return false;
    }
    if (kit::AnimHierarchy* h = w.GetHierarchy()) {
        h->SetCurrentTime(0.0f);
        h->UpdateMatrices();
    }
    // Marked active only once everything has loaded, so a failure above leaves the slot free for
    // the next spawn.
    slot->active = true;
    std::copy(point, point + 3, slot->position);
    slot->size = size;
    slot->time = 0.0f;
    slot->lifetime = 2.01f;
    return true;
}

void debris_store::update(float seconds) {
    for (debris_slot& s : slots) {
        if (!s.active) continue;
        s.time += seconds;
        // Time is added before the test: with ticks of 0.5 seconds a piece still plays at 2.0 and
        // is unloaded at 2.5.
        if (s.time < s.lifetime) {
            play(*s.model, seconds);
            s.model->SetScale(s.size / 8.0f);
        } else {
            s.active = false;
            s.model->Unload();
        }
    }
}

int debris_store::active_count() const {
    int n = 0;
    for (const debris_slot& s : slots) n += s.active ? 1 : 0;
    return n;
}

void create_victory_stores() {
    // Freeing first keeps a repeated call from leaking the earlier stores.
    free_victory_stores();
    g_debris = new debris_store;
    g_victory_locations = new victory_location_store;
}

void free_victory_stores() {
    delete g_debris;
    // Cleared so that a second call deletes null, which does nothing, and spawn_explosion_debris
    // returns false from here on.
    g_debris = nullptr;
    delete g_victory_locations;
    g_victory_locations = nullptr;
}

bool spawn_explosion_debris(const float point[3], float size, int model_image, int animation_image) {
    return g_debris && g_debris->spawn(point, size, model_image, animation_image);
}
