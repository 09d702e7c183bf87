// battle_state.cpp -- the battle's own statics, their reset at every load,
// and the digest of a battle's state.
#include "battle/battle_state.h"

#include <algorithm>

#include "battle/cover_map.h"
#include "battle/databases.h"
#include "battle/fnv_hash.h"
#include "battle/influence.h"
#include "battle/map_grid.h"
#include "battle/movement.h"
#include "battle/path_finder.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "battle/unit_models.h"
#include "battle/unit_models.h"
#include "platform/rand.h"
#include "util/random_draws.h"

BattleClocks& battle_clocks() {
    static BattleClocks clocks;
    return clocks;
}

void reset_battle_state() {
    battle_clocks() = BattleClocks{};
    clear_person_name_marks();
    unit_skin_counter() = 0;
    g_battle_extents = BattleExtents{};
    g_weather_penalty = 0;
    g_combat_modifier = -1.0f;
    // A driving vehicle writes its clip's stride into the shared table.
    restore_clip_strides();
    g_marked_cells.count = 0;
}

uint64_t BattleDigest::total() const {
    FnvHash h;
    for (const Part& p : parts) {
        h.add_text(p.name);
        h.add_int64(int64_t(p.hash));
    }
    return h.h;
}

namespace {

void AddFloats(FnvHash& h, const float* v, int n) {
    for (int i = 0; i < n; ++i) h.add_float(v[i]);
}

void AddInts(FnvHash& h, const int32_t* v, int n) {
    for (int i = 0; i < n; ++i) h.add_int(v[i]);
}

void AddTimer(FnvHash& h, const GameTimer& t) {
    h.add_int(int32_t(t.start));
    h.add_int(t.interval);
}

uint64_t Units() {
    FnvHash h;
    for (int i = 0; i < kBattleRecords; ++i) {
        const soldier* u = g_soldiers[i];
        if (!u) continue;
        h.add_int(i);
        h.add_int(u->team);
        h.add_int(u->group);
        h.add_int(u->side);
        h.add_int(u->kind);
        h.add_int(u->state);
        h.add_int(u->life_phase);
        h.add_int(u->vehicle_index);
        AddFloats(h, u->position, 3);
        h.add_float(u->heading);
        h.add_int(u->current_cell);
        h.add_int(u->occupied_cell);
        h.add_int(u->facts.rank);
        AddInts(h, u->facts.skills, kSkills);
        AddInts(h, u->facts.counters, kBattleCounters);
        AddInts(h, u->facts.awards, kAwardKinds);
        h.add_int(u->facts.class_id);
        h.add_int(u->facts.model_class);
        for (const auto& slot : u->ammo) AddInts(h, slot, 5);
        AddInts(h, u->weapon_slots, kWeaponSlots);
        h.add_int(u->weapon_class);
        h.add_int(u->morale_threshold);
        h.add_int(u->anim.stance);
        h.add_int(u->waypoint_count);
        for (const GameTimer* t :
             {&u->ammo_timer, &u->attackers_timer, &u->morale_timer, &u->stance_timer, &u->area_fire_timer})
            AddTimer(h, *t);
    }
    return h.h;
}

uint64_t NamesAndFaces() {
    FnvHash h;
    for (int i = 0; i < kBattleRecords; ++i) {
        const soldier* u = g_soldiers[i];
        if (!u) continue;
        h.add_text(u->name());
        h.add_int(u->anim.face);
        h.add_int(u->anim.mark_angle_step);
        h.add_float(u->anim.mark_distance);
        h.add_int(u->anim.mark_variant);
    }
    h.add_int(unit_skin_counter());
    return h.h;
}

uint64_t GroupsAndTeams() {
    FnvHash h;
    for (int i = 0; i < kBattleRecords; ++i) {
        if (const full_group* g = g_groups[i]) {
            h.add_int(i);
            h.add_text(g->name);
            h.add_int(g->type_id);
            h.add_int(g->side);
            h.add_int(g->player);
            h.add_int(g->team_count);
            h.add_int(g->unit_count);
            h.add_int(g->out_state);
            h.add_int(g->initial_strength);
            h.add_int(g->strength_value);
            AddFloats(h, g->centre, 3);
            AddFloats(h, g->goal, 3);
            AddFloats(h, g->start_point, 3);
        }
        if (const team* t = g_teams[i]) {
            h.add_int(i);
            h.add_int(t->group);
            h.add_int(t->unit_count);
            h.add_int(t->kind);
            AddInts(h, t->unit_indexes, std::clamp(int(t->unit_count), 0, team::kCapacity));
            AddFloats(h, t->centre, 3);
            AddFloats(h, t->goal, 3);
        }
    }
    return h.h;
}

uint64_t Grids() {
    FnvHash h;
    if (const MapGrid* g = g_map_grid) {
        h.add_int(g->x_count);
        h.add_int(g->z_count);
        for (uint32_t w : g->words) h.add_int(int32_t(w));
    }
    if (const PathGrid* p = g_path_grid) {
        for (const PathCell& c : p->cells) {
            h.add_int(c.blocked | c.terrain << 8);
            h.add_int(c.occupant);
        }
    }
    if (const CoverMaps* c = g_cover_maps) {
        h.add(c->cells.data(), c->cells.size());
        for (const BlockCover& b : c->blocks) {
            h.add(b.share, sizeof b.share);
            h.add(b.distance, sizeof b.distance);
            h.add_int(b.cover | b.concealment << 8);
        }
    }
    return h.h;
}

uint64_t Influence() {
    FnvHash h;
    for (const InfluenceGrid* g : {g_fine_influence, g_coarse_influence}) {
        if (!g) {
            h.add_int(-1);
            continue;
        }
        h.add_int(g->width);
        h.add_int(g->height);
        for (const InfluenceCell& c : g->cells) {
            h.add_int(c.owner);
            AddInts(h, c.danger, 4);
            AddInts(h, c.floor, 4);
        }
    }
    return h.h;
}

uint64_t Clocks() {
    const BattleClocks& c = battle_clocks();
    FnvHash h;
    for (const GameTimer* t : {&c.spotting, &c.occupancy, &c.budget, &c.period, &c.influence_decay}) AddTimer(h, *t);
    h.add_int(c.group_index);
    h.add_int(c.unit_index);
    h.add_int(c.influence_decay_started);
    return h.h;
}

uint64_t ScenarioFields() {
    FnvHash h;
    h.add_int(g_battle_loaded);
    h.add_float(g_combat_modifier);
    h.add_int(g_weather_penalty);
    const BattleExtents& e = g_battle_extents;
    for (float v : {e.extent_x, e.extent_z, e.inner_x, e.inner_z, e.cell_size, e.inverse_cell_size}) h.add_float(v);
    for (const float* v : {e.lower, e.upper, e.further, e.origin}) AddFloats(h, v, 3);
    if (const scenario* s = g_scenario) {
        for (int32_t v : {s->team_count, s->group_count, s->unit_count, s->weapon_instance_count, s->vehicle_count,
                          s->defeated_side, s->weather, s->supply_status[0], s->supply_status[1]})
            h.add_int(v);
        for (uint8_t v : {s->clock_running, s->started, s->over, s->decided, s->training}) h.add_int(v);
    }
    return h.h;
}

uint64_t Random() {
    FnvHash h;
    h.add_int(int32_t(platform::CrtGenerator().State()));
    h.add_int(int32_t(platform::KitGenerator().State()));
    h.add_int64(g_random_draws.first);
    h.add_int64(g_random_draws.second);
    h.add_int64(g_random_draws.kit);
    return h.h;
}

}  // namespace

BattleDigest digest_battle() {
    BattleDigest d;
    d.parts = {{"units", Units()},        {"names and faces", NamesAndFaces()},
               {"groups and teams", GroupsAndTeams()}, {"grids", Grids()},
               {"influence", Influence()}, {"clocks", Clocks()},
               {"scenario", ScenarioFields()}, {"generators and draws", Random()}};
    return d;
}
