// orders.cpp -- orders and order lists.
#include "battle/orders.h"

#include "battle/bound_state.h"
#include "battle/records.h"
#include "battle/scenario.h"

namespace {

void SetPoint(float out[3], const float in[3]) {
    for (int i = 0; i < 3; ++i) out[i] = in[i];
}

}  // namespace

// The type becomes -1, outside every order kind, so is_move_type refuses a cleared order even
// where `set` is not looked at.
void AIGroupOrder::clear() {
    set = 0;
    type = value = -1;
    spare[0] = spare[1] = -1;
    for (int i = 0; i < 3; ++i) point_a[i] = point_b[i] = -1.0f;
    heading = distance = arc = target_group = -1;
}

bool AIGroupOrder::set_move(int t, int v, const float point[3]) {
    clear();
    return is_move_type(t) && fill_point(t, v, point);
}

bool AIGroupOrder::set_attack_point(int t, int v, const float point[3]) {
    clear();
    return (t == kOrderAreaFire || t == kOrderFirePoint) && fill_point(t, v, point);
}

// Returns true so that the setters can chain it behind their type test with &&. Both points start
// out equal.
bool AIGroupOrder::fill_point(int t, int v, const float point[3]) {
    set = 1;
    type = t;
    value = v;
    SetPoint(point_a, point);
    SetPoint(point_b, point);
    return true;
}

bool AIGroupOrder::set_attack_group(int t, int v, int group) {
    clear();
    // Area fire is taken here and in set_attack_point. The two forms differ in what is filled:
    // this one leaves both points at -1.0, the other leaves target_group at -1.
    if (t != kOrderAreaFire && t != kOrderAttackGroup) return false;
    set = 1;
    type = t;
    value = v;
    target_group = group;
    return true;
}

bool AIGroupOrder::set_defend(int t, int v, int h, int d, int a) {
    clear();
    if (t != kOrderDefend) return false;
    set = 1;
    type = t;
    value = v;
    heading = h;
    distance = d;
    arc = a;
    return true;
}

AIGroupOrderList::AIGroupOrderList()
    : count(0),
      current(-1),
      replan(0),
      list_active(1),
      order_done(0),
      engaged(0),
      state(0),
      previous_state(-1),
      state_timer(0, battle_game_time()),
      target_group(-1) {}

void AIGroupOrderList::clear() {
    // All slots are unset, not just the counted ones, because get() hands out entries[0] even when
    // the list is empty.
    for (AIGroupOrder& e : entries) e.clear();
    own.clear();
    count = 0;
    current = -1;
    replan = 0;
    list_active = 1;
    order_done = 0;
    engaged = 0;
}

template <class Fill>
bool AIGroupOrderList::add(bool append, Fill fill) {
    if (!append) {
        // Clearing the counted entries is enough: a slot past the count is already unset, since a
        // setter that refuses its type leaves the slot cleared.
        for (int i = 0; i < count; ++i) entries[i].clear();
        count = 0;
        current = -1;
    } else if (count == kCapacity) {
        return false;
    }
    bool added = fill(entries[count]);
    if (added) ++count;
    // After a refused replacement the count is 0 and current is 0, so get_current() returns the
    // unset entry 0 and type_at(0) reports kOrderDefend.
    current = 0;
    return added;
}

bool AIGroupOrderList::add_move(bool append, int type, int value, const float point[3]) {
    return add(append, [&](AIGroupOrder& o) { return o.set_move(type, value, point); });
}

bool AIGroupOrderList::add_move_by(bool append, int type, int value, const float origin[3], const float offset[3]) {
    // The result of appends(), not the caller's flag, goes on to add_move: an append behind a
    // defend order or onto an empty list becomes a replacement measured from `origin`.
    bool after = appends(append);
    const float* from = after ? last()->point_a : origin;
    // Offsets add up along a chain: a last goal of (10, 0, 20) and an offset of (5, 0, -5) give
    // (15, 0, 15).
    float to[3] = {from[0] + offset[0], from[1] + offset[1], from[2] + offset[2]};
    return add_move(after, type, value, to);
}

bool AIGroupOrderList::add_attack_point(bool append, int type, int value, const float point[3]) {
    return add(append, [&](AIGroupOrder& o) { return o.set_attack_point(type, value, point); });
}

bool AIGroupOrderList::add_attack_group(bool append, int type, int value, int group) {
    return add(append, [&](AIGroupOrder& o) { return o.set_attack_group(type, value, group); });
}

bool AIGroupOrderList::add_defend(bool append, int type, int value, int heading, int distance, int arc) {
    return add(append, [&](AIGroupOrder& o) { return o.set_defend(type, value, heading, distance, arc); });
}

AIGroupOrder AIGroupOrderList::get(int i) const { return i >= 0 && i < count ? entries[i] : entries[0]; }

int AIGroupOrderList::type_at(int i) const { return is_set(i) ? entries[i].type : kOrderDefend; }

namespace group_state {

bool target_valid(const AIGroupOrderList& orders) {
    return g_scenario && orders.target_group >= 0 && orders.target_group < g_scenario->group_count;
}

// The result can be null for a valid target too, when its slot in g_groups is empty.
full_group* target(const AIGroupOrderList& orders) {
    return target_valid(orders) ? g_groups[orders.target_group] : nullptr;
}

}  // namespace group_state

bool group_state_allows(int state, int next) {
    // Bit n of a row: the state may change to n.
    static constexpr uint8_t kAllowed[6] = {
        0b111110,  // 0 -> 1, 2, 3, 4, 5
        0b111101,  // 1 -> 0, 2, 3, 4, 5
        0b100011,  // 2 -> 0, 1, 5
        0b110000,  // 3 -> 4, 5
        0b100000,  // 4 -> 5
        0b000000,  // 5 -> none
    };
    if (state < 0 || state > 5 || next < 0 || next > 5) return false;
    // From state 2, 0b100011 >> 5 leaves bit 0 set, so 5 is allowed; >> 3 leaves 0b100, so 3 is
    // refused. No row holds its own bit, so a change to the same state is refused.
    return (kAllowed[state] >> next) & 1;
}
