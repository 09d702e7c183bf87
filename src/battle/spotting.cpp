// spotting.cpp -- spotting and the local player's view, the commands other
// code gives a unit (kill, surrender, clear targets), its morale state and
// the weapon and ammunition accessors.
#include "battle/spotting.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "battle/bound_state.h"
#include "battle/databases.h"
#include "battle/decisions.h"
#include "battle/line_of_sight.h"
#include "battle/map_grid.h"
#include "battle/options.h"
#include "battle/projectiles.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "battle/soldier.h"
#include "battle/unit_models.h"
#include "battle/vehicle_graphics.h"
#include "platform/kit/clump.h"
#include "platform/mathf.h"
#include "util/random_draws.h"
#include "world/environment.h"
#include "world/math_helpers.h"

namespace {

constexpr float kQuarterPi = 0.7853982f;
constexpr float kHalfPi = 1.5707964f;
constexpr int kSpotMs = 2000;

// Automatic-spot distances by target class + 4 x spotter class.
constexpr int kAutoSpot[16] = {10, 20, 40, 40, 10, 20, 40, 40, 5, 10, 20, 20, 5, 10, 20, 20};

int g_threads = 1;
bool g_sight_shortcuts = true;
int64_t g_can_see_calls = 0;

bool Holding() { return g_scenario && g_scenario->training; }

// A vehicle unit whose vehicle still has men in it.
bool Crewed(const soldier& s) {
    const vehicle* v = s.own_vehicle();
    return v && v->crew_count > 0;
}

bool Moving(int action) { return action >= UNIT_ACT_MOVE_SLOW && action <= UNIT_ACT_MOVE_FAST; }

// The angle between two headings, folded into [0, pi].
float AngleBetween(float a, float b) {
    float d = hgm::fmod(a - b, hgm::kTwoPiF);
    if (d < 0.0f) d += hgm::kTwoPiF;
    if (d > hgm::kPiF) d = hgm::kTwoPiF - d;
    return d;
}

// The sight line from one unit to another. Off the spotting pass's threads a
// line the two have walked before, over an unchanged grid and weather, is
// not walked again.
SightResult SightBetween(const soldier& s, float from_lift, const soldier& t, float to_lift, bool remember = true) {
    if (!g_map_grid) return SightResult{};
    const SightLine line = sight_line_between(*g_map_grid, s.position, from_lift, t.position, to_lift);
    if (remember && g_sight_shortcuts) return walk_sight_remembered(*g_map_grid, line, g_weather_penalty, s.index, t.index);
    return walk_sight(*g_map_grid, line, g_weather_penalty, true);
}

SightResult SightBetween(const float from[3], float from_lift, const float to[3], float to_lift) {
    if (!g_map_grid) return SightResult{};
    return walk_sight(*g_map_grid, sight_line_between(*g_map_grid, from, from_lift, to, to_lift), g_weather_penalty,
                      true);
}

// The automatic-spot distance between two units of valid groups, -1 when
// either has none.
int AutoSpot(const soldier& s, const soldier& t) {
    const int a = unit_group_class(s), b = unit_group_class(t);
    return a < 0 || b < 0 ? -1 : auto_spot_distance(a, b);
}

bool Eligible(const soldier& u) { return u.life_phase != 4 && !u.rider; }

// Where a spotter faces, for telling cheaply the targets clearly ahead of or
// behind him. Only a heading whose reduction stays exact within the margin
// is used; any other leaves every target to the full angle.
struct Facing {
    bool usable = false;
    double x = 0.0, z = 0.0;  // the heading's ground vector (sin h, -cos h)
};

Facing FacingOf(float heading) {
    Facing f;
    if (!g_sight_shortcuts || !(std::fabs(heading) <= 1000.0f)) return f;
    f.usable = true;
    f.x = hgm::sin(double(heading));
    f.z = -hgm::cos(double(heading));
    return f;
}

// Which of the view test's angle cases a target is surely in, by the cosine
// of the angle between the facing and the ground vector to it: the margin of
// 1/1000 lies far beyond the few-ulp errors of the heading, the angle and
// their fold, so whatever the angle computes falls on the same side of
// 45 and 90 degrees. Unsure (near a bound, a short or steep vector) asks for
// the angle.
enum class Sector { kUnsure, kWithin45, kAhead, kBehind };

Sector SectorOf(const Facing& f, float dx, float dy, float dz) {
    if (!f.usable) return Sector::kUnsure;
    const double x = dx, z = dz;
    const double flat = std::sqrt(x * x + z * z);
    if (!(flat >= 0.01) || flat * 1000.0 < std::fabs(double(dy))) return Sector::kUnsure;
    const double c = (x * f.x + z * f.z) / flat;
    constexpr double kMargin = 0.001;
    if (c < -kMargin) return Sector::kBehind;
    if (c > 0.70710678118654752 + kMargin) return Sector::kWithin45;
    if (c > kMargin) return Sector::kAhead;
    return Sector::kUnsure;
}

// The last heading's facing: a man's target search asks for it target after
// target.
const Facing& FacingMemo(float heading) {
    static float last = 0.0f;
    static bool last_on = false;
    static Facing facing;
    if (last_on != g_sight_shortcuts || std::memcmp(&last, &heading, sizeof heading) != 0) {
        last = heading;
        last_on = g_sight_shortcuts;
        facing = FacingOf(heading);
    }
    return facing;
}

ViewResult ViewTest(const soldier& s, float heading, const Facing& facing, float eye, const soldier& t,
                    bool remember = true);

void SpotTarget(soldier& t) {
    t.spotted = 1;
    t.spot_timer = kSpotMs;
}

}  // namespace

int auto_spot_distance(int spotter_class, int target_class) {
    auto fold = [](int c) { return c >= 0 && c <= 3 ? c : 0; };
    return kAutoSpot[fold(target_class) + 4 * fold(spotter_class)];
}

int unit_group_class(const soldier& unit) {
    const full_group* g = g_groups[unit.group];
    if (!g || !group_type_table || g->type_row < 0 || g->type_row >= group_type_table->count) return -1;
    const int c = group_type_table->rows[g->type_row][group_word::kGroupClass];
    return c >= 0 && c <= 3 ? c : 0;
}

ViewResult view_test(const soldier& s, float heading, float eye, const soldier& t) {
    return ViewTest(s, heading, FacingOf(heading), eye, t);
}

namespace {

ViewResult ViewTest(const soldier& s, float heading, const Facing& facing, float eye, const soldier& t,
                    bool remember) {
    ViewResult r;
    // Close enough is seen outright.
    const int d = xz_distance(s.position, t.position);
    const int automatic = AutoSpot(s, t);
    if (automatic >= 0 && d <= automatic) {
        r.seen = true;
        return r;
    }
    // Nothing behind the looker.
    const KitV3d to = {t.position[0] - s.position[0], t.position[1] - s.position[1], t.position[2] - s.position[2]};
    // The angle only where its bounds are in doubt: behind is out, and
    // within 45 degrees (or ahead, of a target standing) nothing depends on it.
    const Sector sector = SectorOf(facing, to.x, to.y, to.z);
    if (sector == Sector::kBehind) return r;
    const bool moving = Moving(t.current_action);
    const bool need_angle = sector == Sector::kUnsure || (sector == Sector::kAhead && moving);
    const float a = need_angle ? AngleBetween(heading, GetHeading(&to)) : 0.0f;
    if (a > kHalfPi) return r;
    // Beyond 45 degrees only a mover, less so the lower he is.
    float factor = 1.0f;
    if (a > kQuarterPi && moving) {
        const float x = a - kQuarterPi;
        if (t.anim.stance == 0) {
            if (x > 0.26179913f) return r;
            factor = 0.85f;
        } else if (t.anim.stance == 1) {
            if (x > 0.5235988f) return r;
            factor = 0.7f;
        } else if (t.anim.speed_scale >= 3.0f) {
            factor = 0.6f;
        } else {
            if (x > 0.6675885f) return r;
            factor = 0.65f;
        }
    }
    // Cover shortens the distance he is seen at.
    const float c = factor * float(t.cover[1]);
    const bool in_band = d <= 250 || (d <= 500 && c < 750.0f) || (d <= 1000 && c < 500.0f) || (d > 1000 && c < 250.0f);
    if (!in_band) return r;
    // The line of sight decides.
    const SightResult w = SightBetween(s, eye, t, t.eye_height(), remember);
    r.walked = true;
    r.open = w.open;
    r.obstruction = w.obstruction;
    r.seen = w.open;
    return r;
}

}  // namespace

float soldier::eye_height() const {
    if (kind != 0) return vehicle_eye_height;
    return eye_heights[std::clamp(anim.stance, 0, 2)];
}

bool soldier::can_see(const soldier& t) {
    ++g_can_see_calls;
    // Nobody sees in a training battle.
    if (Holding()) return false;
    // A man looks from his own eye.
    if (kind == 0) {
        const ViewResult r = ViewTest(*this, heading, FacingMemo(heading), eye_height(), t);
        if (r.walked && r.open) obstruction = r.obstruction;
        return r.seen;
    }
    // A vehicle unit sees through the eyes of its crew: none left, none.
    if (!Crewed(*this)) return false;
    const ViewResult r = ViewTest(*this, heading, FacingMemo(heading), eye_height(), t);
    if (r.walked && r.open) obstruction = r.obstruction;
    return r.seen;
}

bool soldier::can_see_unit_direct(const soldier& t) {
    if (Holding()) return false;
    const int automatic = AutoSpot(*this, t);
    if (automatic >= 0 && xz_distance(position, t.position) <= automatic) return true;
    const SightResult w = SightBetween(*this, eye_height(), t, t.eye_height());
    if (w.open) obstruction = w.obstruction;
    return w.open;
}

bool soldier::can_see_point(const float point[3]) {
    float p[3] = {point[0], point[1], point[2]};
    clamp_to_map(p);
    if (g_map_grid) p[1] = land_height(*g_map_grid, p[0], p[2], p[1]);
    p[1] += 3.0f;
    if (xz_distance(position, p) <= 5) return true;
    const SightResult w = SightBetween(position, eye_height(), p, 0.0f);
    if (w.open) {
        obstruction = w.obstruction;
        return true;
    }
    // A line lost in cover rather than cut still shows the ground there.
    return w.obstruction >= 1000;
}

void soldier::spot_enemies() {
    if (!g_scenario) return;
    // can_see's steps, with the facing worked out once for every target.
    if (Holding()) return;
    if (kind != 0 && !Crewed(*this)) return;
    const Facing facing = FacingOf(heading);
    const float eye = eye_height();
    for (soldier* t = g_scenario->unit_list; t; t = t->next(kScenarioLink)) {
        if (t->side == side || t->spotted) continue;
        ++g_can_see_calls;
        const ViewResult r = ViewTest(*this, heading, facing, eye, *t);
        if (r.walked && r.open) obstruction = r.obstruction;
        if (r.seen) SpotTarget(*t);
    }
}

void run_spotting_pass() {
    if (!g_scenario) return;
    std::vector<soldier*> units;
    for (soldier* u = g_scenario->unit_list; u; u = u->next(kScenarioLink)) {
        u->spotted = 0;
        units.push_back(u);
    }
    std::vector<soldier*> spotters;
    for (soldier* u : units)
        if (Eligible(*u)) spotters.push_back(u);
    const int threads = std::min<int>(g_threads, int(spotters.size()));
    if (threads <= 1 || Holding()) {
        for (soldier* s : spotters) s->spot_enemies();
        return;
    }
    // Every spotter looks at every enemy on its own; the merge then takes
    // the results in the plain pass's order, skipping spotted targets.
    const size_t n = units.size();
    std::vector<ViewResult> seen(spotters.size() * n);
    auto look = [&](size_t first, size_t step) {
        for (size_t i = first; i < spotters.size(); i += step) {
            const soldier& s = *spotters[i];
            if (s.kind != 0 && !Crewed(s)) continue;
            const Facing facing = FacingOf(s.heading);
            const float eye = s.eye_height();
            for (size_t j = 0; j < n; ++j)
                if (units[j]->side != s.side) seen[i * n + j] = ViewTest(s, s.heading, facing, eye, *units[j], false);
        }
    };
    std::vector<std::thread> pool;
    for (int k = 1; k < threads; ++k) pool.emplace_back(look, size_t(k), size_t(threads));
    look(0, size_t(threads));
    for (std::thread& t : pool) t.join();
    for (size_t i = 0; i < spotters.size(); ++i) {
        soldier& s = *spotters[i];
        for (size_t j = 0; j < n; ++j) {
            soldier& t = *units[j];
            if (t.side == s.side || t.spotted) continue;
            const ViewResult& r = seen[i * n + j];
            if (r.walked && r.open) s.obstruction = r.obstruction;
            if (r.seen) SpotTarget(t);
        }
    }
}

void set_spotting_threads(int threads) { g_threads = std::clamp(threads, 1, 64); }
int spotting_threads() { return g_threads; }
int64_t can_see_calls() { return g_can_see_calls; }
void set_sight_shortcuts(bool on) { g_sight_shortcuts = on; }
bool sight_shortcuts() { return g_sight_shortcuts; }

// ---------------------------------------------------------------------------
// The local player's view

bool soldier::update_camera_distance() {
    const KitV3d eye = EnvironmentCameraPosition();
    const float dx = position[0] - eye.x, dy = position[1] - eye.y, dz = position[2] - eye.z;
    const float d = hgm::sqrt(dx * dx + dy * dy + dz * dz);
    const bool within = !g_options || d <= g_options->view_range;
    anim.camera_distance = within ? d : unit_anim_state::kOutOfRange;
    return within;
}

void soldier::update_visibility() {
    if (rider) return;
    const bool show_all = g_options && g_options->show_all_units;
    const bool own = side == this_machine_side() || show_all;
    // Before the start the enemy is hidden.
    if (g_scenario && !g_scenario->started && !own) {
        if (ClumpWrapperClass* m = models ? models->instance() : nullptr)
            for (kit::Atomic* a : m->GetClump()->Atomics()) a->SetFlags(kit::Atomic::kCollisionTest);
        visible = shown = 0;
        visibility = 0;
        return;
    }
    // Seen while spotted, or for a while after.
    bool seen = own;
    if (!own) {
        spot_timer -= unit_tick_ms();
        seen = spotted || spot_timer > 0;
    }
    // Fully visible or not.
    visibility = seen ? 3 : 0;
    // Drawn only within the view range.
    const bool drawn = seen && update_camera_distance();
    // The model shown or hidden on a change.
    if (uint8_t(drawn) != shown) {
        if (ClumpWrapperClass* m = models ? models->instance() : nullptr) {
            const uint32_t flags = drawn ? kit::Atomic::kRender | kit::Atomic::kCollisionTest : kit::Atomic::kCollisionTest;
            for (kit::Atomic* a : m->GetClump()->Atomics()) a->SetFlags(flags);
        }
        shown = drawn;
    }
    // And a vehicle's parts.
    if (kind != 0) show_vehicle_parts(*this, drawn);
    // Seen.
    visible = seen;
}

// ---------------------------------------------------------------------------
// Commands

void soldier::kill() {
    if (!rider) {
        const bool gone = current_action == UNIT_ACT_DEATH || life_phase == 4;
        if (gone && life_phase != 3) {
            // A man put down whose death clip still plays is dead all the same;
            // the clip he plays already is his last.
            if (state == kDown && life_phase != 4) {
                state = kDead;
                ++deaths;
            }
            return;
        }
        float h = heading;
        if (kind == 0) {
            const uint32_t first = counted_kit_random();
            const uint32_t second = counted_kit_random();
            float amount = float(int(first % 20u)) * 0.01f * hgm::kPiF;
            if (second & 1u) amount = -amount;
            h += amount;
        }
        clear_actions();
        clear_schedule_queue();
        clear_path();
        set_position(position, h);
        if (life_phase != 3) add_action(UNIT_ACT_DEATH, -1, 0, 0);
        attack_counter = 0;
    }
    state = kDead;
    ++deaths;
}

void soldier::surrender() {
    out_of_play = 1;
    if (rider) return;
    if (kind == 2) {
        bail_out();
    } else if (kind != 0) {
        return;
    }
    if (life_phase != 3 && (current_action == UNIT_ACT_DEATH || current_action == UNIT_ACT_SURRENDER || life_phase == 4))
        return;
    clear_actions();
    clear_schedule_queue();
    clear_path();
    set_position(position, heading);
    // Queued before the surrender: afterwards only DEATH is taken.
    add_action(UNIT_ACT_SURRENDER, -1, 0, 0);
    condition = kSurrendered;
    attack_counter = 0;
}

void soldier::clear_targets() {
    if (soldier* t = g_soldiers[target_unit]) t->attackers = std::max(t->attackers - 1, 0);
    target_unit = -1;
    if (soldier* a = last_attacker) {
        a->end_burst_at_unit();
        last_attacker = nullptr;
    }
    std::fill(std::begin(melee), std::end(melee), uint8_t(0));
}

namespace {
constexpr int kThresholdFactor[7] = {1100, 1050, 1000, 1000, 900, 800, 700};
constexpr int kReactionFactor[7] = {900, 950, 1000, 1100, 1200, 1400, 1800};
}  // namespace

void soldier::set_morale_state(int s) {
    if (s < 0 || s > 6) return;
    morale_states[1] = morale_state;
    morale_state = s;
    morale_states[0] = s;
    morale_threshold = kThresholdFactor[s] * morale_base() / 1000;
    morale_copies[0] = morale_copies[1] = morale_threshold;
    reaction_factor = kReactionFactor[s];
}

// ---------------------------------------------------------------------------
// Weapons and ammunition

int soldier::get_rounds(int slot, int k) const {
    if (slot == 4) return 1;
    if (k < 0 || k >= kAmmoKinds) return 0;
    if (slot == kGrenadeSlot) return ammo[kGrenadeSlot][k];
    if (slot < 0 || slot >= kWeaponSlots) return 0;
    const weapon_instance* w = g_weapon_instances[weapon_slots[slot]];
    if (!w) return 0;
    int n = ammo[slot][k] * weapon_word_of(w->weapon_row, weapon_word::kRoundsPerLoad);
    if (k == w->loaded_kind && (w->flags & kWeaponLoaded)) n += w->rounds_loaded;
    return n;
}

int soldier::use_round(weapon_instance* w) {
    const int slot = forced_slot >= 0 ? forced_slot : get_active_weapon_slot();
    if (slot == 4) return 1;
    if (side == 0 || side == 1) {
        DecisionCounts& c = decision_counts();
        ++c.shots[side];
        const soldier* t = g_soldiers[target_unit];
        if (t && t->spotted) ++c.shots_at_spotted[side];
    }
    if (slot == kGrenadeSlot) {
        int k = forced_kind >= 0 ? forced_kind : ammo_kind >= 0 ? ammo_kind : 0;
        if (k >= kAmmoKinds) k = 0;
        if (ammo[kGrenadeSlot][k] > 0) --ammo[kGrenadeSlot][k];
        return ammo[kGrenadeSlot][k];
    }
    if (!w || (firing && firing_slot < 0) || slot < 0 || slot >= kWeaponSlots) return 1;
    const int row = w->weapon_row;
    const int per_load = weapon_word_of(row, weapon_word::kRoundsPerLoad);
    w->rounds_loaded -= weapon_word_of(row, weapon_word::kRoundsPerShot);
    auto known = [](int k) { return k >= 0 && k < kAmmoKinds; };
    if (w->rounds_loaded < 1) {
        const int wanted = w->requested_kind;
        if (known(wanted) && wanted != w->loaded_kind && ammo[slot][wanted] > 0) {
            w->previous_kind = w->loaded_kind;
            w->loaded_kind = wanted;
        }
        const int k = w->loaded_kind;
        if (known(k) && ammo[slot][k] > 0) {
            const bool plain = weapon_class != 6 && weapon_class != 8 && weapon_class != 9;
            if (plain && get_active_weapon_slot() != kGrenadeSlot) add_action(UNIT_ACT_RELOAD, -1, 0, 0);
            w->rounds_loaded = per_load;
            --ammo[slot][k];
            // The vehicle keeps the station's loads for whoever mans it next.
            if (rider && slot == 0)
                if (vehicle* v = g_vehicles[vehicle_id]) v->take_ammunition(1, k, w->mount, w->station);
        } else {
            w->loaded_kind = -1;
            w->requested_kind = -1;
            w->flags = uint8_t(w->flags & ~kWeaponLoaded);
            w->rounds_loaded = 0;
        }
    }
    const int k = w->loaded_kind;
    return w->rounds_loaded + (known(k) ? ammo[slot][k] * per_load : 0);
}

std::string weapon_table_get_name(int row) {
    if (!weapon_table || row < 0 || row >= weapon_table->count) return "";
    return row_text(weapon_table->rows[row], 0, 25);
}

std::string soldier::get_weapon_name(int slot) const { return weapon_table_get_name(get_weapon_row(slot)); }

int soldier::get_weapon_picture_id(int slot) const {
    int row = get_weapon_row(slot);
    if (side == 1 && (slot == kGrenadeSlot || slot == 4)) {
        const int wanted = slot == kGrenadeSlot ? 12001 : 12000;
        const int found = weapon_index_from_id(wanted);
        row = found >= 0 ? found : slot == kGrenadeSlot ? kGrenadeRow : kBareHandsRow;
    }
    if (!weapon_table || row < 0 || row >= weapon_table->count) return -1;
    return weapon_table->rows[row][10];
}
