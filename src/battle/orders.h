// orders.h -- the order list that every group, team and unit carries.
//
// An order arriving from a player or the computer player is written into
// the lists of the group, of each of its teams and of each of its fit units;
// each level then works through its own list, at most 20 entries, from the
// first. Beside the list each holder keeps one order of its own (chosen by
// the group's state machine, or handed down by the group), the flags the
// three levels share, and a state record that only groups use.
#pragma once
#include <cstdint>

#include "battle/battle_turn.h"
#include "util/timers.h"

// Order types.
inline constexpr int kOrderMove0 = 0;         // moves in style 0, 1, 2
inline constexpr int kOrderMove2 = 2;
inline constexpr int kOrderDefend = 3;        // hold an arc; also reported when there is no order
inline constexpr int kOrderAreaFire = 4;      // fire at a point, second attack kind
inline constexpr int kOrderAttackGroup = 5;
inline constexpr int kOrderFirePoint = 6;     // fire at a point, first attack kind

inline bool is_move_type(int type) { return type >= kOrderMove0 && type <= kOrderMove2; }

class AIGroupOrder {
public:
    AIGroupOrder() { clear(); }
    virtual ~AIGroupOrder() { clear(); }
    AIGroupOrder(const AIGroupOrder&) = default;
    AIGroupOrder& operator=(const AIGroupOrder&) = default;

    // Each setter unsets the order first and fills it only for the types it
    // takes; the result says whether the order is now set.
    bool set_move(int type, int value, const float point[3]);
    bool set_attack_point(int type, int value, const float point[3]);
    bool set_attack_group(int type, int value, int group);
    bool set_defend(int type, int value, int heading, int distance, int arc);
    // Unset: every integer -1, every float -1.0.
    void clear();

    uint8_t set;
    int32_t type;
    int32_t value;         // the low 32 bits of the turn of the order that made it
    int32_t spare[2];
    float point_a[3];      // the effective target: move goal, point fired at, or the units' mean goal
    float point_b[3];      // the point as ordered
    int32_t heading;       // defend: whole degrees, 0 = -z, 90 = +x
    int32_t distance;      // defend: from the group centre to the point held
    int32_t arc;           // defend: degrees
    int32_t target_group;  // attack group: slot in g_groups

private:
    bool fill_point(int type, int value, const float point[3]);
};

class AIGroupOrderList {
public:
    static constexpr int kCapacity = 20;

    AIGroupOrderList();
    virtual ~AIGroupOrderList() { clear(); }
    AIGroupOrderList(const AIGroupOrderList&) = default;
    AIGroupOrderList& operator=(const AIGroupOrderList&) = default;

    // Without append the list is emptied first; an append to a full list
    // fails and changes nothing. Otherwise the entry after the last is filled
    // by the setter, the count grows when it took the order, and the list
    // restarts at its first entry whether or not it did.
    bool add_move(bool append, int type, int value, const float point[3]);
    bool add_attack_point(bool append, int type, int value, const float point[3]);
    bool add_attack_group(bool append, int type, int value, int group);
    bool add_defend(bool append, int type, int value, int heading, int distance, int arc);
    // A move by an offset, as teams and units take the group's moves: from
    // the last entry's point when it goes behind a move (see appends), else
    // from `origin`, replacing the list.
    bool add_move_by(bool append, int type, int value, const float origin[3], const float offset[3]);

    // Entries, own order and flags back to their construction values; the
    // state record stays.
    void clear();

    // Copies: entry i, or entry 0 when i is outside the list.
    AIGroupOrder get(int i) const;
    AIGroupOrder get_current() const { return get(current); }
    AIGroupOrder get_own() const { return own; }
    // The type of entry i; 3 for an unset entry or an index outside the list.
    int type_at(int i) const;
    bool is_set(int i) const { return i >= 0 && i < count && entries[i].set; }
    bool is_move_at(int i) const { return is_set(i) && is_move_type(entries[i].type); }
    // The last entry, or nullptr for an empty list.
    const AIGroupOrder* last() const { return count > 0 ? &entries[count - 1] : nullptr; }
    // Whether an order asked to append goes after the list: only behind a
    // set move, so that nothing waits behind an order that does not end.
    bool appends(bool append) const {
        const AIGroupOrder* l = last();
        return append && l && l->set && is_move_type(l->type);
    }

    AIGroupOrder entries[kCapacity];
    int32_t count;
    int32_t current;        // -1 when none
    uint8_t replan;         // a state change asks the group to plan again
    uint8_t list_active;    // 1: the list drives the holder; 0: the own order does
    AIGroupOrder own;
    uint8_t order_done;
    uint8_t engaged;        // the holder fights: keeps the order open once
    // The group state record.
    int32_t state;          // 0..5
    int32_t previous_state;
    GameTimer state_timer{0, 0};  // interval: the state's dwell time; the constructor starts it
    int32_t target_group;

private:
    // A fresh list or room at its end, the entry filled by `fill`, counted
    // when filled, and the first entry current.
    template <class Fill>
    bool add(bool append, Fill fill);
};

class full_group;

namespace group_state {
// The state record's target group lies inside the scenario's group count.
bool target_valid(const AIGroupOrderList& orders);
// The group in that slot, or nullptr when the target is not valid.
full_group* target(const AIGroupOrderList& orders);
}  // namespace group_state

// Whether the group state machine may change from `state` to `next`.
bool group_state_allows(int state, int next);
