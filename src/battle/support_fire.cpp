// support_fire.cpp -- the allowances, the three strikes and their
// patterns, and the queue that carries their rounds and announcements out.
#include "battle/decisions.h"

#include <utility>

#include "battle/bound_state.h"
#include "battle/fires.h"
#include "battle/group_orders.h"
#include "battle/map_grid.h"
#include "battle/projectiles.h"
#include "battle/records.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "battle/support_fire.h"
#include "battle/wounds.h"
#include "platform/mathf.h"
#include "platform/msgbox.h"
#include "util/random_draws.h"

// Turns support orders into timed entries and later carries them out. An order picks the player's
// first available kind, places smoke, draws its random points and queues its sounds and rounds
// through queue_support_entry, which checks and time-stamps them; the allowance is spent last.
// process_support_queue then takes due entries off the heap as the game clock advances, playing
// sounds and landing rounds. Two shared draw counters shape the result: First gives salvo counts
// and start times, Second gives points and headings, so the number and order of draws matter as
// much as their values.
void AISupportFireC::reset() {
    active = 0;
    weapon_row = ammo_kind = side = sound = -1;
    point[0] = point[1] = point[2] = -1.0f;
    delay = -1;
    timer.interval = -1;
}

namespace {

// Compared unsigned, so the -1 of a reset entry sorts behind every other delay. The test is
// strict: on equal delays neither entry comes before the other, and both sifts stop there.
bool Before(const AISupportFireC& a, const AISupportFireC& b) { return uint32_t(a.delay) < uint32_t(b.delay); }

}  // namespace

// Appends the entry and lifts it past parents with a larger delay. With 5000 at the root, a new
// 3000 swaps to the top, while another 5000 stays below.
void AISupportFireQueueC::push(const AISupportFireC& entry) {
    heap_.push_back(entry);
    size_t i = heap_.size() - 1;
    while (i > 0) {
        const size_t parent = (i - 1) / 2;
        if (!Before(heap_[i], heap_[parent])) break;
        std::swap(heap_[i], heap_[parent]);
        i = parent;
    }
}

// The last entry replaces the root and sinks towards the smaller child. Left wins a tie between
// children, which fixes the order of equal delays; a different sift would change it. With a single
// entry the vector is empty after pop_back and the loop ends at once.
void AISupportFireQueueC::pop() {
    if (heap_.empty()) return;
    heap_.front() = heap_.back();
    heap_.pop_back();
    size_t i = 0;
    const size_t n = heap_.size();
    for (;;) {
        const size_t left = 2 * i + 1, right = left + 1;
        if (left >= n) break;
        // The right child only when it comes strictly first.
        const size_t child = right < n && Before(heap_[right], heap_[left]) ? right : left;
        if (!Before(heap_[child], heap_[i])) break;
        std::swap(heap_[i], heap_[child]);
        i = child;
    }
}

// Cells measure 2.5 units on each axis, hence the factor 0.4: a point 10 units from the origin
// along x has cell coordinate 4. The lower edge is inside, the upper edge outside, and height
// counts too. Without a grid every point is outside.
bool inside_map_grid(const float p[3]) {
    if (!g_map_grid) return false;
    const MapGrid& g = *g_map_grid;
    const float* origin = g.frame.origin;
    const float x = (p[0] - origin[0]) * 0.4f, y = (p[1] - origin[1]) * 0.4f, z = (p[2] - origin[2]) * 0.4f;
    return x >= 0.0f && x < float(g.x_count) && y >= 0.0f && y < float(g.level_count) && z >= 0.0f &&
           z < float(g.z_count);
}

// Takes six draws from the Second counter whatever the outcome. Each axis adds the difference of
// two draws, which favours the middle, to a smaller even spread, so an offset can reach almost
// 1.25 times the radius: nearly 50 units for a radius of 40. The centre's height is ignored, and
// the grid test is made at height 0.
void random_point_near(const float c[3], float radius, float out[3]) {
    float r[6];
    for (float& v : r) v = float(counted_rand(DrawCounter::Second) % 1000) * 0.001f;
    out[0] = c[0] + radius * (r[2] - r[1]) + (r[0] - 0.5f) * (radius * 0.5f);
    out[2] = c[2] + radius * (r[5] - r[4]) + (r[3] - 0.5f) * (radius * 0.5f);
    out[1] = 0.0f;
    if (inside_map_grid(out)) out[1] = terrain_height(out[0], out[2], 0.0f);
}

// ---------------------------------------------------------------- allowances

bool scenario::valid_support_player(int player) const {
    const int players = HG_Battle::g_player_manager ? HG_Battle::g_player_manager->GetNumPlayers() : 0;
    return player >= 0 && player < players && player < 2;
}

// The lowest available kind wins: counts of 0, 0, 2, 1 give kind 2. Kind 0 needs a positive count,
// but kinds 1 to 3 only a nonzero one, so a negative count is still picked.
int32_t scenario::get_artillery_support_kind(int player) const {
    if (!valid_support_player(player)) return -1;
    if (support[player][0] > 0) return 0;
    for (int k = 1; k <= 3; ++k)
        if (support[player][k] != 0) return k;
    return -1;
}

// Same rule as for artillery: kind 5 needs a positive count, kinds 6 to 8 only a nonzero one.
int32_t scenario::get_air_support_kind(int player) const {
    if (!valid_support_player(player)) return -1;
    if (support[player][5] > 0) return 5;
    for (int k = 6; k <= 8; ++k)
        if (support[player][k] != 0) return k;
    return -1;
}

int32_t scenario::get_naval_support_kind(int player) const {
    return valid_support_player(player) && support[player][4] > 0 ? 4 : -1;
}

int32_t scenario::get_support_allowance(int player, int kind) const {
    return valid_support_player(player) && kind >= 0 && kind < kSupportKinds ? support[player][kind] : -1;
}

// Picks the kind again instead of being told it, so it charges the kind that was fired only if the
// counts have not changed since the order chose it.
void scenario::use_artillery_support(int player) {
    const int k = get_artillery_support_kind(player);
    if (k >= 0) --support[player][k];
}

void scenario::use_air_support(int player) {
    const int k = get_air_support_kind(player);
    if (k >= 0) --support[player][k];
}

void scenario::use_naval_support(int player) {
    const int k = get_naval_support_kind(player);
    if (k >= 0) --support[player][k];
}

// ---------------------------------------------------------------- strikes

namespace {

int PlayerSide(int player) {
    return HG_Battle::g_player_manager ? HG_Battle::g_player_manager->GetPlayerSide(player) : -1;
}

// Both callers place the smoke before looking up any weapon, so it appears even when the strike
// then fails for want of a weapon row.
void SmokeMarker(const float target[3]) {
    battle_fires().AddSmoke(20, target[0], target[1], target[2], 15.0f, 20, 5.0f, 10.0f, smoke::kWhiteColumn);
}

// Delays and steps are in ms on the game clock, spreads are radii for random_point_near. The
// second weapon id is for side 1, the first for any other side.
struct Shelling {
    int weapon_id[2];
    int announce_delay;
    int announce_sound;
    int first_delay;
    float salvo_spread, shell_spread;
    int shell_step, salvo_step;
};

// A shelling: the marker, the announcement and the salvos.
bool Shell(scenario& s, const unit_order& order, const Shelling& plan, int kind, uint32_t now_ms) {
    const int player = order.player;
    const int side = PlayerSide(player);
    // A smoke marker at the point.
    SmokeMarker(order.point);
    // The side's weapon of the kind.
    const int row = weapon_index_from_id(plan.weapon_id[side == 1 ? 1 : 0] + (kind == 4 ? 0 : kind));
    // Leaves before any draw is made, so a missing weapon does not advance the counters.
    if (row < 0) return false;
    // The announcement.
    const int a = counted_rand(DrawCounter::First);
    const int b = counted_rand(DrawCounter::First);
    bool result = s.queue_support_entry(order.point, plan.announce_delay, -1, -1, side, plan.announce_sound, now_ms);
    // Three to five salvos, the first after a random delay.
    const int salvos = a % 3 + 3;
    // Artillery starts 5000 to 9999 ms after the order, naval fire 15000 to 19999 ms, so never
    // before the announcement falls due.
    int t = b % 5000 + plan.first_delay;
    // Four shells a salvo, around a random centre, those on the map.
    for (int salvo = 0; salvo < salvos; ++salvo) {
        float centre[3];
        // Each salvo takes 30 draws from Second, six for its centre and six for each of four
        // shells, whether or not the shells land on the map.
        random_point_near(order.point, plan.salvo_spread, centre);
        for (int i = 0; i < 4; ++i) {
            float p[3];
            random_point_near(centre, plan.shell_spread, p);
            if (inside_map_grid(p)) {
                p[1] = terrain_height(p[0], p[2], p[1]);
                // The call stands before the && so that an earlier failure does not keep later
                // shells from being queued.
                result = s.queue_support_entry(p, t, row, 1, -1, -1, now_ms) && result;
            }
            // Time also passes for a shell off the map, so the others keep their rhythm.
            t += plan.shell_step;
        }
        // Added to the step after the fourth shell: artillery salvos start 4 * 500 + 2000 = 4000
        // ms apart, naval ones 4 * 200 + 2500 = 3300 ms.
        t += plan.salvo_step;
    }
    return result;
}

}  // namespace

bool scenario::order_artillery(const unit_order& order, uint32_t now_ms) {
    if (!valid_support_player(order.player)) return false;
    const int kind = get_artillery_support_kind(order.player);
    if (kind < 0 || kind > 3) return false;
    static const Shelling kPlan = {{1040, 12075}, 5000, 27, 5000, 40.0f, 10.0f, 500, 2000};
    const bool result = Shell(*this, order, kPlan, kind, now_ms);
    // The strike is counted and the allowance spent even when Shell returned false.
    ++decision_counts().strikes;
    use_artillery_support(order.player);
    return result;
}

bool scenario::order_naval(const unit_order& order, uint32_t now_ms) {
    if (!valid_support_player(order.player)) return false;
    if (get_naval_support_kind(order.player) != 4) return false;
    static const Shelling kPlan = {{1044, 12079}, 15000, 31, 15000, 60.0f, 6.0f, 200, 2500};
    const bool result = Shell(*this, order, kPlan, 4, now_ms);
    ++decision_counts().strikes;
    use_naval_support(order.player);
    return result;
}

namespace {

// What the patterns of one air strike share. The two direction vectors hold (x, z), and start is
// the ms delay to which each pattern adds its own offsets.
struct Run {
    float centre[3];
    float along[2];
    float across[2];
    int side;
    int start;  // T
    uint32_t now_ms;  // the game time the order was handed
};

// The round at d along the run and c across it; outside the grid it is
// skipped (true), inside it is queued.
bool RunRound(scenario& s, const Run& run, float d, float c, int delay, int row, int kind) {
    float p[3] = {run.centre[0] + d * run.along[0] + c * run.across[0], 0.0f,
                  run.centre[2] + d * run.along[1] + c * run.across[1]};
    p[1] = run.centre[1];
    if (!inside_map_grid(p)) return true;
    p[1] = terrain_height(p[0], p[2], p[1]);
    return s.queue_support_entry(p, delay, row, kind, -1, -1, run.now_ms);
}

int RowOf(int id) { return weapon_index_from_id(id); }

// Fifteen steps with a pair of rounds 1.5 to either side of the line. The offset of 125 ms per
// unit makes the fire travel 8 units a second, from start + 125 ms at d = -15 to start + 3625 ms
// at d = 13.
bool Strafe(scenario& s, const Run& run) {
    const int row = RowOf(run.side == 1 ? 12065 : 1038);
    if (row < 0) return false;
    bool ok = true;
    for (int d = -15; d <= 13; d += 2) {
        const int delay = run.start + int(125.0f * float(d)) + 2000;
        ok = RunRound(s, run, float(d), 1.5f, delay, row, 0) && ok;
        ok = RunRound(s, run, float(d), -1.5f, delay, row, 0) && ok;
    }
    return ok;
}

// Four rounds on alternating sides of the line, from start + 3250 to start + 4750 ms, so the first
// is due before the strafing ends.
bool SecondPass(scenario& s, const Run& run) {
    const int row = RowOf(run.side == 1 ? 12066 : 1039);
    if (row < 0) return false;
    bool ok = true;
    float c = -2.5f;
    for (int d : {-6, -2, 2, 6}) {
        ok = RunRound(s, run, float(d), c, run.start + int(125.0f * float(d)) + 4000, row, run.side == 1 ? 0 : 2) && ok;
        c = -c;
    }
    return ok;
}

// Falls on the run's centre without using the direction vectors, so it does not depend on the
// heading.
bool SingleBomb(scenario& s, const Run& run) {
    const int row = RowOf(1004);
    if (row < 0) return false;
    float p[3] = {run.centre[0], run.centre[1], run.centre[2]};
    if (!inside_map_grid(p)) return true;
    p[1] = terrain_height(p[0], p[2], p[1]);
    return s.queue_support_entry(p, run.start + 6000, row, 1, -1, -1, run.now_ms);
}

// Eleven bombs, alternately 5 units to either side, from start + 375 ms at d = -45 to start +
// 12875 ms at d = 55.
bool BombingRun(scenario& s, const Run& run) {
    const int row = RowOf(1004);
    if (row < 0) return false;
    bool ok = true;
    float c = -5.0f;
    for (int d = -45; d <= 55; d += 10) {
        ok = RunRound(s, run, float(d), c, run.start + int(125.0f * float(d)) + 6000, row, 1) && ok;
        c = -c;
    }
    return ok;
}

// The unsigned unit vector (sqrt(1 / (m^2 + 1)), sqrt(m^2 / (m^2 + 1))) of a slope.
void SlopeVector(float m, float out[2]) {
    const float m2 = m * m;
    out[0] = hgm::sqrt(1.0f / (m2 + 1.0f));
    out[1] = hgm::sqrt(m2 / (m2 + 1.0f));
}

}  // namespace

bool scenario::order_air(const unit_order& order, uint32_t now_ms) {
    if (!valid_support_player(order.player)) return false;
    // The player's aircraft.
    const int player = order.player;
    const int side = PlayerSide(player);
    const int kind = get_air_support_kind(player);
    if (kind < 5 || kind > 8) return false;
    // A smoke marker at the point.
    SmokeMarker(order.point);
    // The run's centre near it.
    Run run;
    random_point_near(order.point, 15.0f, run.centre);
    // A random heading for the run.
    const int m = counted_rand(DrawCounter::Second) % 1000;
    float angle = float(m) * 0.001f * 3.1415927f;
    // A draw of 500 gives exactly this quarter turn, where the tangent has no finite value; the
    // nudge moves the heading off it.
    if (angle == 1.5707964f) angle += 0.01f;
    // The announcement.
    int o = counted_rand(DrawCounter::First);
    bool result = queue_support_entry(order.point, 10000, -1, -1, side, 29, now_ms);
    // The engines' sound a random while before the run.
    o %= 5000;
    result = queue_support_entry(order.point, o + 7000, -1, -1, -1, kind == 8 ? 601 : 602, now_ms) && result;
    // The across slope is -1 / angle itself: a heading of 0 leaves it
    // no number, and every round off the run's line drops out.
    run.side = side;
    // The engines are queued at o + 7000, so they are heard 3000 ms before start.
    run.start = o + 10000;
    run.now_ms = now_ms;
    SlopeVector(hgm::tan(angle), run.along);
    SlopeVector(-1.0f / angle, run.across);
    // Every pattern of the kind flies, whatever became of the one before.
    if (kind != 8) result = Strafe(*this, run) && result;
    if (kind == 6) result = SingleBomb(*this, run) && result;
    if (kind == 7) result = SecondPass(*this, run) && result;
    if (kind == 8) result = BombingRun(*this, run) && result;
    ++decision_counts().strikes;
    // Spent.
    use_air_support(player);
    return result;
}

// ---------------------------------------------------------------- the queue

bool scenario::queue_support_entry(const float point[3], int delay, int row, int kind, int side, int sound,
                                   uint32_t now_ms) {
    AISupportFireC e;
    // The sound number decides the entry's type. A round must lie on the grid and name a row of
    // the weapon table; a sound needs only a side from -1 to 1, and its row, kind and position go
    // unchecked.
    if (sound < 0) {
        if (!inside_map_grid(point) || row < 0 || !weapon_table || row >= weapon_table->count || kind < -1) return false;
        e.weapon_row = row;
        e.ammo_kind = kind;
    } else {
        if (side < -1 || side > 1) return false;
        e.side = side;
        e.sound = sound;
    }
    for (int i = 0; i < 3; ++i) e.point[i] = point[i];
    e.delay = delay;
    e.active = 1;
    e.timer.interval = delay;
    // Each entry counts from the time it was queued, so its delay is relative to the order and not
    // to the start of the battle.
    e.timer.Reset(now_ms);
    support_queue.push(e);
    return true;
}

void scenario::process_support_queue(uint32_t now_ms) {
    while (!support_queue.empty()) {
        // Entries whose time has come, earliest first.
        const AISupportFireC& top = support_queue.top();
        if (!top.active || top.timer.Elapsed(now_ms) < uint32_t(top.delay)) return;
        // Taken off the queue.
        const AISupportFireC e = top;
        // Popping overwrites the heap's front, so from here on only the copy e may be used, not
        // top.
        support_queue.pop();
        if (e.sound >= 0) {
            // A sound: played, and the men near it take cover.
            if (e.side != -1) play_kind_at(e.sound, HG_Battle::GetOtherSide(e.side), e.point);
            else play_number_at(e.sound, e.point);
            for (int i = 0; i < kBattleRecords; ++i) {
                soldier* u = g_soldiers[i];
                // The men of both sides within 50 units on the ground react, even to an
                // announcement meant for one side.
                if (!u || u->rider || !u->fit_or_wounded() || xz_distance(u->position, e.point) >= 50) continue;
                u->report_event(1);
                u->stance_timer.interval = 0;
                u->stance_timer.Reset(now_ms);
            }
        } else {
            // A round lands.
            soldier* struck = find_nearest_unit(e.point, 1.25f);
            resolve_support_round(e.weapon_row, e.ammo_kind, e.point, struck);
        }
    }
}
