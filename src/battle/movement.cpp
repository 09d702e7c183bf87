// movement.cpp -- a unit's goals and paths, its place and cells, the
// distance of each tick, the move command and the end of a move, giving way
// in crowds, the choice of a free spot by cover, and deployment.
//
// Routes decide later random draws and every unit's place, so all of it is
// lockstep state: the spot search draws from the shared generator in unit
// order, and a blocked unit may make another re-plan inside its own tick.
#include "battle/movement.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "battle/bound_state.h"
#include "battle/buildings.h"
#include "battle/cover_map.h"
#include "battle/databases.h"
#include "battle/group_orders.h"
#include "battle/influence.h"
#include "battle/map_grid.h"
#include "battle/path_finder.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "battle/soldier.h"
#include "battle/unit_models.h"
#include "platform/kit/spline.h"
#include "platform/mathf.h"
#include "util/random_draws.h"
#include "world/math_helpers.h"


namespace {

int64_t g_plans_made = 0;

// Moves shorter than this plan no path.
constexpr float kShortestMove = 2.5f;
constexpr int kLargestSquare = 20;
// Tall crops: a man who ends his move in them crouches.
constexpr int kWheat = 17;

const int32_t* KindRowOf(int cell) {
    if (!g_map_grid || !terrain_kind_table || cell < 0 || cell >= int(g_map_grid->words.size())) return nullptr;
    const int type = cell_type(g_map_grid->words[size_t(cell)]);
    return type < terrain_kind_table->count ? terrain_kind_table->rows[type] : nullptr;
}

int StanceWord(int stance) { return std::clamp(stance, 0, 2); }

float Distance(const float a[3], const float b[3]) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

KitV3d OnGround(KitV3d p) {
    GetGroundHeight(&p);
    return p;
}

float LandHeight(float x, float z, float fallback) {
    return g_map_grid ? land_height(*g_map_grid, x, z, fallback) : terrain_height(x, z, fallback);
}

// The height a unit stands at: the floor of the building on a building plot
// (the plot's own floor when no building holds the point), else the land.
float StandingHeight(soldier& u, const float p[3], int cell) {
    const int32_t* row = KindRowOf(cell);
    if (row && (row[terrain_word::kFlags] & terrain_word::kBuildingFloor)) {
        // Looked up again when none is known or before the start.
        if (u.building < 0 || !g_scenario || !g_scenario->started) u.building = building_at(p);
        if (const building* b = u.building >= 0 ? g_buildings[u.building] : nullptr) return b->height;
        return g_map_grid ? ground_height(*g_map_grid, p[0], p[2], p[1]) : p[1];
    }
    u.building = -1;
    return LandHeight(p[0], p[2], p[1]);
}

KitV3d Forward(float heading) { return {hgm::sin(heading), 0.0f, -hgm::cos(heading)}; }
KitV3d Right(float heading) { return Forward(heading + hgm::kPiF * 0.5f); }

void TakeCellCover(soldier& u, int cell) {
    const int32_t* row = KindRowOf(cell);
    const int s = std::clamp(u.anim.stance, 0, 3);
    u.cover[0] = row ? row[terrain_word::kCover + s] : 0;
    u.cover[1] = row ? row[terrain_word::kConcealment + s] : 0;
}

void LookUpInfluenceCells(soldier& u) {
    u.influence_cell = g_fine_influence ? g_fine_influence->index_at(u.position) : -1;
    u.coarse_influence_cell = g_coarse_influence ? g_coarse_influence->index_at(u.position) : -1;
}

// A rider sits on its vehicle: its point, its influence cells (riders hold
// no cell of their own), and the stance and heading of its seat.
void SeatRider(soldier& r, const soldier& carrier, const float point[3], float heading) {
    r.position[0] = point[0];
    r.position[2] = point[2];
    const int cell = CellIndexAt(point);
    r.current_cell = cell;
    r.position[1] = StandingHeight(r, point, cell);
    LookUpInfluenceCells(r);
    const vehicle* v = carrier.own_vehicle();
    const weapon_instance* w = g_weapon_instances[r.weapon_slots[0]];
    float seat = heading;
    if (!w || !v || w->vehicle != v->index) {
        r.anim.stance = 1;
    } else if (r.crew_station >= 4) {
        r.anim.stance = 1;
        if (v->model.roles.turret) seat = v->model.turret_heading;
    } else {
        r.anim.stance = 3;
        const run_time_mount& m = v->model.mounts[std::clamp(r.crew_station, 0, 3)];
        if (m.frame) seat = mount_heading(carrier, std::clamp(r.crew_station, 0, 3));
    }
    r.heading = seat;
    TakeCellCover(r, cell);
    if (r.models) r.models->place(r.position, r.heading);
}

// Steps of the cell list's direction codes: -x, -x -z, -z, +x -z, +x, +x +z, +z, -x +z.
int DirectionCode(int dx, int dz) {
    static constexpr int kCodes[3][3] = {{1, 0, 7}, {2, -1, 6}, {3, 4, 5}};  // [dx + 1][dz + 1]
    if (dx < -1 || dx > 1 || dz < -1 || dz > 1) return -1;
    return kCodes[dx + 1][dz + 1];
}

soldier* Occupant(int cell) {
    if (!g_path_grid || cell < 0 || cell >= int(g_path_grid->cells.size())) return nullptr;
    return g_soldiers[g_path_grid->cells[size_t(cell)].occupant];
}

float ModelHeading(const soldier& u) {
    const ClumpWrapperClass* m = u.models ? u.models->instance() : nullptr;
    return m ? m->GetHeading() : u.heading;
}

}  // namespace

bool is_low_obstacle_cell(int cell) {
    const int32_t* row = KindRowOf(cell);
    return row && (row[terrain_word::kFlags] & terrain_word::kRouteThroughCover) && row[terrain_word::kHeightClass] < 13;
}

int64_t path_plans_made() { return g_plans_made; }

int threat_sector(float t) {
    static constexpr float kUpper[7] = {0.39269903f, 1.1780972f, 1.9634954f, 2.7488937f,
                                        3.5342917f, 4.31969f,    5.105088f};
    if (t >= 5.8904862f) return 0;
    for (int s = 0; s < 7; ++s)
        if (t <= kUpper[s]) return s;
    return 7;
}

int mark_grid_cell(int cell, int kind) {
    MarkedCells& m = marked_cells();
    if (kind != 7 || m.count >= MarkedCells::kCapacity || !g_map_grid || cell < 0 || cell >= g_map_grid->cell_count)
        return m.count;
    const MapGrid& g = *g_map_grid;
    const int cx = cell / g.z_count, cz = cell % g.z_count;
    const KitV3d at = OnGround({cell_centre(cx, g.frame.origin[0], g.frame.cell_size), 0.0f,
                                cell_centre(cz, g.frame.origin[2], g.frame.cell_size)});
    m.cells[m.count++] = {at.x, at.y, at.z, kind};
    return m.count;
}

// ---------------------------------------------------------------------------
// Goals and place

void soldier::set_move_goal(const float point[3]) {
    const KitV3d p = OnGround({point[0], point[1], point[2]});
    move_goal[0] = path.goal[0] = p.x;
    move_goal[1] = path.goal[1] = p.y;
    move_goal[2] = path.goal[2] = p.z;
    goal_cell = CellIndexAt(move_goal);
    ReserveCell(goal_cell, *this);
}

void soldier::place_at(const float point[3]) {
    const KitV3d p = OnGround({point[0], point[1], point[2]});
    const float at[3] = {p.x, p.y, p.z};
    std::copy(at, at + 3, destination);
    std::copy(at, at + 3, move_goal);
    set_move_goal(at);
}

void soldier::set_position(const float point[3], float heading_to) {
    // The heading into one turn.
    if (heading_to < 0.0f) heading_to += hgm::kTwoPiF;
    else if (heading_to >= hgm::kTwoPiF) heading_to -= hgm::kTwoPiF;
    // The map cell and heading sector of the new point.
    float p[3] = {point[0], point[1], point[2]};
    previous_column = cell_column;
    if (g_map_grid) {
        cell_column = g_map_grid->column_of(p[0]);
        cell_row = g_map_grid->row_of(p[2]);
    }
    current_cell = CellIndexAt(p);
    heading = heading_to;
    heading_sector = int(heading * 1.2732395f);
    // Standing on the ground or whatever covers it.
    p[1] = StandingHeight(*this, p, current_cell);
    // Prone men and vehicles lie on the ground; the others stand upright.
    ClumpWrapperClass* model = models ? models->instance() : nullptr;
    if (model) model->SetHeading(heading);
    float pitch = 0.0f, roll = 0.0f;
    if (is_vehicle_unit() || anim.stance == 0) {
        const KitV3d at = {p[0], p[1], p[2]};
        const KitV3d forward = model ? model->GetForward() : Forward(heading);
        const KitV3d right = model ? model->GetRight() : Right(heading);
        if (is_vehicle_unit()) {
            pitch = ClumpWrapperClass::GetPitchTowards(OnGround(at - forward * 2.0f), OnGround(at + forward * 2.0f));
            roll = ClumpWrapperClass::GetRollTowards(OnGround(at - right * 2.0f), OnGround(at + right * 2.0f));
        } else {
            pitch = ClumpWrapperClass::GetPitchTowards(at, OnGround(at + forward * 2.0f));
            roll = ClumpWrapperClass::GetRollTowards(at, OnGround(at + right));
        }
    }
    if (model) {
        model->SetPitch(pitch);
        model->SetRoll(roll);
    }
    if (vehicle* v = own_vehicle()) {
        std::copy(p, p + 3, v->position);
        v->heading = heading;
        v->pitch = pitch;
        v->roll = roll;
    }
    // The new position and the cover of its cell.
    std::copy(p, p + 3, position);
    TakeCellCover(*this, current_cell);
    // A new cell: the path steps on, the marks move.
    if (current_cell != occupied_cell) {
        if (!path.cells.empty() && g_map_grid && path.next_cell >= 0 && path.next_cell < int(path.cells.size())) {
            const path_cell& next = path.cells[size_t(path.next_cell)];
            if (g_map_grid->contains(next.column, next.row) && g_map_grid->index(next.column, next.row) == current_cell)
                ++path.next_cell;
        }
        LeaveCell(occupied_cell, *this);
        EnterCell(current_cell, *this);
        occupied_cell = current_cell;
        LookUpInfluenceCells(*this);
    }
    // The model follows.
    if (models) models->place(position, heading);
    // A vehicle carries its crew.
    if (is_vehicle_unit())
        for (soldier* r = next(kGroupLink); r; r = r->next(kGroupLink))
            if (r->rider && r->vehicle_id == vehicle_id) SeatRider(*r, *this, position, heading);
}

// ---------------------------------------------------------------------------
// Paths

void soldier::clear_path() {
    if (!path.spline) return;
    ReleaseCell(goal_cell, *this);
    path.clear();
    if (kind == 2)
        if (vehicle* v = own_vehicle()) v->speed = 0.0f;
}

bool soldier::goal_in_reach() const { return Distance(position, move_goal) < kShortestMove; }

bool soldier::goal_is_behind() const {
    if (kind != 2 || !path.spline || !(path.subdivided || path.length < 20.0f)) return false;
    const KitV3d to = {move_goal[0] - position[0], 0.0f, move_goal[2] - position[2]};
    return hgm::cos(heading - GetHeading(&to)) <= -0.5f;
}

bool soldier::plan_path_move(const float start[3], const float goal_point[3]) {
    const float s[3] = {start[0], start[1], start[2]};
    float g[3] = {goal_point[0], goal_point[1], goal_point[2]};
    // A fresh path to the goal the unit can take.
    if (g_path_grid) g_path_grid->current_unit = this;
    path.subdivided = 0;
    clear_path();
    set_move_goal(g);
    std::copy(move_goal, move_goal + 3, g);
    // Too short a move, or no grid, needs no path.
    if (Distance(s, g) < kShortestMove || !g_path_grid || !g_map_grid) return false;
    // Neither the goal's mark nor the unit's own cell may block the search.
    ReleaseCell(goal_cell, *this);
    LeaveCell(occupied_cell, *this);
    // The search from the unit's cell to the goal's.
    const MapGrid& map = *g_map_grid;
    const GridFrame& f = map.frame;
    const int from[2] = {grid_int(std::floor((s[0] - f.origin[0]) * f.inverse)),
                         grid_int(std::floor((s[2] - f.origin[2]) * f.inverse))};
    const int to[2] = {grid_int(std::floor((g[0] - f.origin[0]) * f.inverse)),
                       grid_int(std::floor((g[2] - f.origin[2]) * f.inverse))};
    // A search that runs out of expansions is called once more: past its
    // evaluation limit it settles at once for the cell nearest the goal.
    ++g_plans_made;
    PathRecord route;
    for (int slice = 0; slice < 2 && !FindPath(route, *g_path_grid, from, to, kPathMaxSteps); ++slice) {
    }
    // The path's length, at least the straight line.
    int count = route.searching() ? 0 : route.length;
    path.length = std::max(float(count) * f.cell_size, Distance(s, g));
    path.covered = 0.001f;
    // No route: the unit keeps its cell.
    if (count <= 0) {
        EnterCell(occupied_cell, *this);
        return false;
    }
    // From the unit's point through the cells' centres toward the goal.
    std::vector<kit::V3d> points;
    points.push_back({s[0], s[1], s[2]});
    for (int i = count - 1; i >= 0; --i)
        points.push_back(OnGround({cell_centre(route.point_x(i), f.origin[0], f.cell_size), 0.0f,
                                   cell_centre(route.point_z(i), f.origin[2], f.cell_size)}));
    if (count <= 3) {
        // Short paths get two more points a leg, so the curve keeps to them.
        std::vector<kit::V3d> finer = {points[0]};
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const kit::V3d step = (points[i + 1] - points[i]) * 0.333f;
            const kit::V3d third = OnGround(points[i] + step);
            const kit::V3d two_thirds = OnGround(points[i] + step + step);
            finer.insert(finer.end(), {third, two_thirds, points[i + 1]});
        }
        points = std::move(finer);
        count *= 3;
        path.subdivided = 1;
    }
    // The goal is marked and the unit heads for the first point.
    ReserveCell(goal_cell, *this);
    path.first_point[0] = points[1].x;
    path.first_point[1] = points[1].y;
    path.first_point[2] = points[1].z;
    place_at(g);
    // The curve through the points.
    path.spline = kit::Spline::Create(points);
    if (path.subdivided) count /= 3;
    // Each cell with the step on to the next.
    path.cells.clear();
    for (int i = 0; i < count; ++i) {
        const int k = count - 1 - i;
        path_cell c = {route.point_x(k), route.point_z(k), -1};
        if (k > 0) c.direction = DirectionCode(route.point_x(k - 1) - c.column, route.point_z(k - 1) - c.row);
        path.cells.push_back(c);
    }
    path.next_cell = 0;
    // The unit's own cell is marked again.
    EnterCell(occupied_cell, *this);
    // A vehicle backs to a goal close behind it.
    anim.path_direction = goal_is_behind() ? -1 : 1;
    return true;
}

float soldier::compute_move_step() {
    unit_anim_state& a = anim;
    const float dt = float(unit_tick_ms()) * 0.001f;
    // The play rate starts at the move's speed.
    float rate = a.speed_scale;
    float distance = 0.0f;
    // A crew moving its gun walks at the pace of its stance.
    if (kind == 1) {
        const int c = a.current_clip - get_animation_base();
        if (c == 2 || c == 15 || c == 19 || c == 25) {
            const float f = a.stance == 1 ? 0.962f : a.stance == 2 ? 1.5f : 0.203f;
            a.speed_factors[0] = a.speed_factors[1] = f;
        } else {
            a.speed_factors[0] = 0.0f;
            a.speed_factors[1] = 1.0f;
        }
    }
    // The ground's speed for the unit's stance or class.
    if (a.speed_factors[0] != 0.0f) {
        const int32_t* row = KindRowOf(current_cell);
        int32_t h = 0;
        if (row && is_vehicle_unit())
            h = movement_class >= 0 && movement_class <= 4 ? row[terrain_word::kClassSpeed + movement_class] : 0;
        else if (row)
            h = row[terrain_word::kStanceSpeed + StanceWord(a.stance)];
        if (h != 0) rate = float(h) * 0.01f * a.speed_scale;
        if (!is_vehicle_unit()) distance = shown_clip_stride(*this) * rate * dt;
    }
    // A vehicle speeds up to its top speed along the curve.
    vehicle* v = own_vehicle();
    if (v && path.spline) {
        if (kind == 2 && models) set_clip_stride(models->clip_id, 2.021f);
        float top = row_float(v->class_row, vehicle_word_models::kMaxSpeed);
        const float factor = vehicle_type_factor(top);
        if (!(v->speed > top)) v->speed += factor * 0.7083f * dt;
        else v->speed = top;
        const float stride = shown_clip_stride(*this);
        if (stride == 0.0f) {
            rate = 1.0f;
            distance = 0.0f;
        } else {
            distance = v->speed * rate * dt;
            rate = distance / (stride * dt);
        }
    }
    // Standing still plays at the normal rate.
    if (distance == 0.0f) rate = 1.0f;
    a.play_rate_a = rate;
    return distance;
}

// ---------------------------------------------------------------------------
// Moves and their end

int soldier::own_order_type() const {
    if (orders.list_active && orders.current >= 0 && orders.current < AIGroupOrderList::kCapacity &&
        orders.entries[orders.current].set)
        return orders.entries[orders.current].type;
    return orders.own.set ? orders.own.type : kOrderDefend;
}

void soldier::move_to(const float point[3], int style, int span, int base) {
    // Full speed.
    anim.speed_scale = anim.max_speed_scale = 1.0f;
    // Machine gunners do not crawl.
    const bool machine_gun = weapon_class == 5 || weapon_class == 7 || weapon_class == 11 || weapon_class == 12;
    if (machine_gun && style == 2) style = 1;
    move_style = style;
    // The stance of the move's style.
    anim.change_stance(*this, style == 0 ? 2 : style == 1 ? 1 : 0);
    const int mode = style == 0 ? 0 : 1;
    // The team's close order would narrow the spot to 3; no team keeps one.
    if (is_vehicle_unit()) {
        spot_radius = 2;
        if (vehicle* v = own_vehicle()) v->gear = style == 0 ? 5 : style == 1 ? 4 : 3;
    } else {
        spot_radius = style == 0 ? 6 : style == 1 ? 5 : 4;
    }
    // A free spot near the point becomes the goal.
    float spot[3] = {point[0], point[1], point[2]};
    find_spot_near(spot, spot_radius, threat_direction, mode, 0);
    clear_path();
    set_move_goal(spot);
    firing = 0;
    // Rest, then move after a random delay.
    const full_group* g = g_groups[group];
    add_action(g && g->alerted ? UNIT_ACT_REST_AIM : UNIT_ACT_REST, -1, 0, 0);
    const int delay = base + counted_rand(DrawCounter::First) % std::max(span, 1);
    add_action(UNIT_ACT_MOVE_AVG, -1, delay, 0);
}

void soldier::halt_movement() {
    full_group* g = g_groups[group];
    if (g && !is_move_type(own_order_type()) && !is_move_type(g->get_order_type(false)) && !melee[0] && !halting) {
        // No move order: the unit stops without reporting an arrival.
        if (!turning_or_moving() && !path.spline) return;
        halting = 1;
    }
    anim.path_direction = 1;
    clear_path();
    on_move_finished(0);
    halting = 0;
}

void soldier::on_move_finished(int what) {
    full_group* g = g_groups[group];
    if (what == 1) {
        mark_reported();
        if (rider) {
            const vehicle* v = g_vehicles[vehicle_id];
            soldier* carrier = v ? g_soldiers[v->crew_unit] : nullptr;
            const weapon_instance* w = g_weapon_instances[weapon_slots[0]];
            if (carrier && w && v && w->vehicle == v->index && w->mount == v->class_row[vehicle_word_models::kMainMount] && w->station == 0)
                carrier->mark_reported();
        }
        report_event(9);
        return;
    }
    // The next waypoint, if any is left.
    if (waypoint_index < waypoint_count && waypoint_index >= 0 && waypoint_index < kWaypoints) {
        const waypoint& w = waypoints[waypoint_index];
        move_to(w.point, w.style, 1, 0);
        ++waypoint_index;
        return;
    }
    // The last waypoint reached: close in, rest, or crouch in wheat.
    waypoint_count = waypoint_index = 0;
    if (current_action == UNIT_ACT_H2H) return;
    if (melee[0] && firing) {
        // Closed in: the fight goes on from here when the foe is in reach.
        if (start_hand_to_hand(false)) return;
        melee[0] = melee[1] = melee[2] = 0;
    } else if (schedule == 2) {
        add_action(UNIT_ACT_REST, -1, 0, 0);
    } else if (kind == 0 && g_map_grid && current_cell >= 0 && current_cell < g_map_grid->cell_count &&
               cell_type(g_map_grid->words[size_t(current_cell)]) == kWheat) {
        anim.change_stance(*this, 1);
    }
    // The arrival is reported unless halting or engaged.
    if (!halting && !(g && g->orders.engaged)) {
        mark_reported();
        report_event(0);
    }
}

void soldier::stop_moving() {
    waypoint_count = waypoint_index = 0;
    if (!path.spline) return;
    clear_path();
    const float here[3] = {position[0], position[1], position[2]};
    place_at(here);
    ReleaseCell(goal_cell, *this);
    clear_actions();
    clear_schedule_queue();
    add_action(UNIT_ACT_REST, -1, 0, 0);
}

void soldier::handle_blocked_step(int cell) {
    if (cell != goal_cell && g_map_grid && cell >= 0 && cell < g_map_grid->cell_count) {
        if (!(g_map_grid->words[size_t(cell)] & cell_bits::kBurning)) {
            const float goal[3] = {move_goal[0], move_goal[1], move_goal[2]};
            plan_path_move(position, goal);
            return;
        }
        // The way is burning: a new goal near the old one.
        float goal[3] = {move_goal[0], move_goal[1], move_goal[2]};
        find_spot_near(goal, spot_radius, threat_direction, 0, 0);
        ReleaseCell(goal_cell, *this);
        set_move_goal(goal);
    }
    halt_movement();
}

void soldier::resolve_blocking(int cell) {
    soldier* q = Occupant(cell);
    if (!q || q == this) return;
    // The pair's class (infantry or vehicle, same side or not) is kept
    // for no one yet.
    // Head-on: go round.
    float apart = std::fabs(ModelHeading(*this) - ModelHeading(*q));
    if (apart > hgm::kPiF) apart = hgm::kTwoPiF - apart;
    const float goal[3] = {move_goal[0], move_goal[1], move_goal[2]};
    if (apart > hgm::kPiF * 0.5f) {
        plan_path_move(position, goal);
        return;
    }
    unit_anim_state& a = anim;
    unit_anim_state& b = q->anim;
    const float own_stride = shown_clip_stride(*this), their_stride = shown_clip_stride(*q);
    // The other stands.
    if (their_stride < 0.1f) {
        if (std::fabs(move_goal[0] - q->position[0]) < 2.6f && std::fabs(move_goal[2] - q->position[2]) < 2.6f) {
            float spot[3] = {move_goal[0], move_goal[1], move_goal[2]};
            find_spot_near(spot, 3, threat_direction, 1, 0);
            ReleaseCell(goal_cell, *this);
            set_move_goal(spot);
        }
        const float to[3] = {move_goal[0], move_goal[1], move_goal[2]};
        plan_path_move(position, to);
        return;
    }
    // The other is as fast: it hurries on, this one waits.
    if (their_stride >= own_stride) {
        b.speed_scale = std::min(b.speed_scale * 1.4f, b.max_speed_scale);
        a.speed_scale *= 0.5f;
        if (a.speed_scale >= 0.3f) return;
        plan_path_move(position, goal);
        a.speed_scale = a.max_speed_scale;
        return;
    }
    // This one is faster: the other gives way.
    a.speed_scale = std::min(a.speed_scale * 1.4f, a.max_speed_scale);
    b.speed_scale *= 0.3f;
    if (b.speed_scale >= 0.2f) return;
    if (q->kind == 0 || is_vehicle_unit()) {
        const float their_goal[3] = {q->move_goal[0], q->move_goal[1], q->move_goal[2]};
        q->plan_path_move(q->position, their_goal);
    }
    b.speed_scale = 0.2f;
}

// ---------------------------------------------------------------------------
// Spots and deployment

int soldier::find_spot_near(float p[3], int radius, float threat, int mode, int movement_class_for) const {
    // Riders have no spot of their own; the search's terms.
    if (rider) return -1;
    if (!g_map_grid || g_map_grid->x_count <= 0 || g_map_grid->z_count <= 0) return -1;
    radius = std::max(radius, 2);
    const int sector = threat_sector(threat);
    const MapGrid& m = *g_map_grid;
    const int stance = StanceWord(anim.stance);
    const int cls = std::clamp(movement_class_for, 0, 4);
    const int cx = std::clamp(m.column_of(p[0]), 0, m.x_count - 1);
    const int cz = std::clamp(m.row_of(p[2]), 0, m.z_count - 1);
    auto score = [&](int cell, const int32_t* row) {
        int first = 0, second = 0;
        if (g_cover_maps && cell < g_cover_maps->x_count * g_cover_maps->z_count) {
            const uint8_t* r = g_cover_maps->record(cell);
            first = r[2 * sector];
            second = r[2 * sector + 1];
        }
        int v = mode == 0 ? std::max(0, 100 - second) + first : mode == 1 ? second + first : second + 255 - first;
        return v + row[terrain_word::kCover + stance] / 10 + row[terrain_word::kConcealment + stance];
    };
    auto qualifies = [&](int cell, const int32_t* row) {
        const uint32_t w = m.words[size_t(cell)];
        if (w & (cell_bits::kReserved | cell_bits::kOccupied | cell_bits::kBurning)) return false;
        if (row[terrain_word::kFlags] & terrain_word::kRouteThroughCover) return false;
        if (!is_vehicle_unit()) return row[terrain_word::kStanceSpeed + stance] != 0;
        if (g_path_grid && (g_path_grid->cells[size_t(cell)].blocked & (1u << cls))) return false;
        return row[terrain_word::kClassSpeed + cls] != 0;
    };
    // 2.-3. Growing squares, each from a random cell of it round.
    auto corner = [&](int i, int c, int count) { return std::clamp(c - i / 2, 0, std::max(count - i, 0)); };
    int chosen = -1;
    int x0 = corner(kLargestSquare, cx, m.x_count), z0 = corner(kLargestSquare, cz, m.z_count);
    for (int i = radius; i <= kLargestSquare && chosen < 0; ++i) {
        x0 = corner(i, cx, m.x_count);
        z0 = corner(i, cz, m.z_count);
        const int cells = i * i;
        const int start = counted_rand(DrawCounter::First) % cells;
        int best = 0;
        for (int k = 0; k < cells; ++k) {
            const int at = (start + k) % cells;
            const int x = x0 + at / i, z = z0 + at % i;
            if (!m.contains(x, z)) continue;
            const int cell = m.index(x, z);
            const int32_t* row = KindRowOf(cell);
            if (!row || !qualifies(cell, row)) continue;
            const int v = score(cell, row);
            if (v > best) {
                best = v;
                chosen = cell;
            }
        }
    }
    // The fallback of the largest square: its first cell, free or not.
    if (chosen < 0) chosen = m.index(std::min(x0, m.x_count - 1), std::min(z0, m.z_count - 1));
    // The chosen cell's corner.
    p[0] = float(chosen / m.z_count) * m.frame.cell_size + m.frame.origin[0];
    p[2] = float(chosen % m.z_count) * m.frame.cell_size + m.frame.origin[2];
    return chosen;
}

void soldier::deploy_at(const float point[3], bool team_heading) {
    // Off the map's marks, with no path, waypoints or actions.
    LeaveCell(occupied_cell, *this);
    occupied_cell = -1;
    clear_path();
    waypoint_count = waypoint_index = 0;
    clear_actions();
    clear_schedule_queue();
    add_action(UNIT_ACT_REST, -1, 0, 0);
    // On the ground, facing the team's heading.
    const KitV3d ground = OnGround({point[0], point[1], point[2]});
    float p[3] = {ground.x, ground.y, ground.z};
    const ::team* t = g_teams[team];
    threat_direction = team_heading && t ? t->heading : 0.0f;
    // A spot near the point for the stance.
    const int s = anim.stance;
    find_spot_near(p, spot_radius, threat_direction, s == 1 ? 1 : s == 2 ? 2 : 0, 0);
    p[2] += 0.15f;
    // Placed there, its goal's mark released.
    place_at(p);
    ReleaseCell(goal_cell, *this);
    if (!rider) set_position(p, threat_direction);
    std::copy(position, position + 3, start_position);
}

void soldier::check_cell() {
    if (!cell_check || !g_map_grid || current_cell < 0 || current_cell >= g_map_grid->cell_count) return;
    if (!(g_map_grid->words[size_t(current_cell)] & cell_bits::kOccupied)) return;
    if (Occupant(current_cell) == this) return;
    if (turning_or_moving() || find_action(UNIT_ACT_MOVE_AVG) >= 0) return;
    for (int busy : {UNIT_ACT_AIM, UNIT_ACT_FIRE, UNIT_ACT_H2H})
        if (has_action(busy)) return;
    halting = 1;
    const int style = anim.stance == 0 ? 2 : anim.stance == 2 ? 0 : 1;
    const float here[3] = {position[0], position[1], position[2]};
    move_to(here, style, 1, 0);
}
