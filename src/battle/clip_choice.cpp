// clip_choice.cpp -- which clip a unit plays: its action turned into an
// animation group, the group or clip number turned into the clip of its
// stance and kind with random variants, and stance changes.
#include "battle/bound_state.h"
#include "battle/records.h"
#include "battle/soldier.h"
#include "util/random_draws.h"
#include "battle/battle_local.h"

namespace {

using battle_local::In;
// Decides which clip a unit should play, from its action, stance, kind and weapon.
// choose_action_animation maps the current action to a group number and hands it to set_animation,
// while resolve_clip turns a group or clip number into one concrete clip. change_stance queues the
// transition and records the previous and pending stance, which resolve_clip reads to pick the
// matching movement. Where a group has random variants, a clip already in the wanted family is
// kept, so asking again neither switches variant nor draws another random number.
bool InRange(int n, int lo, int hi) { return n >= lo && n <= hi; }

// The families hold clip numbers relative to the unit's animation base, so the base must be taken
// off before testing. Clip 15 counts as movement although the random table in resolve_clip never
// picks it.
bool MovementFamily(int n) { return In(n, {2, 15, 19, 25}) || InRange(n, 138, 143); }
bool RestFamily(int n) { return In(n, {1, 17, 22, 41}) || InRange(n, 124, 137); }
// The range test relies on the move actions being consecutive in the enum, from slow to fast.
bool MovingOrTurning(int action) { return action == UNIT_ACT_TURN || InRange(action, UNIT_ACT_MOVE_SLOW, UNIT_ACT_MOVE_FAST); }
bool MachineGunClass(int wc) { return wc == 5 || wc == 7 || wc == 11 || wc == 12; }
bool DrivenOrGun(int kind) { return kind == 1 || kind == 2; }

int Draw() { return counted_rand(DrawCounter::First); }

}  // namespace

// ---------------------------------------------------------------------------
// Weapons and sets

int soldier::get_active_weapon_slot() const {
    // The order is the priority: a forced slot beats everything, a rider uses slot 0 even while
    // firing, and the firing slot beats the preferred one. Otherwise the first slot with a weapon
    // instance is taken, or 1 when there is none.
    if (forced_slot >= 0) return forced_slot;
    if (rider) return 0;
    if (firing && firing_slot >= 0) return firing_slot;
    if (preferred_slot >= 0) return preferred_slot;
    for (int s = 0; s < kWeaponSlots; ++s)
        if (g_weapon_instances[weapon_slots[s]]) return s;
    return 1;
}

int soldier::get_weapon_row(int slot) const {
    // These two slots have fixed rows and need no weapon instance. For the others, -1 means a slot
    // out of range or without an instance.
    if (slot == kGrenadeSlot) return kGrenadeRow;
    if (slot == kGrenadeSlot + 1) return kBareHandsRow;
    if (slot < 0 || slot >= kWeaponSlots) return -1;
    const weapon_instance* w = g_weapon_instances[weapon_slots[slot]];
    return w ? w->weapon_row : -1;
}

int soldier::get_animation_base() const {
    // Each weapon class has a block of 500 clips: class 3 starts at 1500, so relative clip 44 is
    // 1544. A vehicle's base is one less than its class word, so relative clip 1 is that word
    // itself; without a vehicle record it is 0.
    if (!is_vehicle_unit()) return weapon_class * 500;
    const vehicle* v = own_vehicle();
    return v ? v->class_row[vehicle_word_models::kClipBase] - 1 : 0;
}

// ---------------------------------------------------------------------------
// Resolving a clip number or group

int unit_anim_state::resolve_clip(soldier& u, int n) {
    const int base = u.get_animation_base();
    const int k = u.kind;
    const int c = current_clip - base;
    const int s = stance;
    // Stance 0 is prone and 1 is crouched; any other value is treated as standing.
    auto by = [&](int prone, int crouched, int standing) { return s == 0 ? prone : s == 1 ? crouched : standing; };
    auto by_stance_of = [](int st, int prone, int crouched, int standing) {
        return st == 0 ? prone : st == 1 ? crouched : standing;
    };
    const int action = u.current_action;

    // Draws one of three variants for the stance only when the unit is not already in a movement
    // clip: crouched with a draw of 2 gives 139.
    auto movement = [&] {
        if (MovementFamily(c)) return c;
        const int d = Draw() % 3;
        static const int table[3][3] = {{25, 142, 143}, {2, 138, 139}, {19, 140, 141}};
        return table[s == 0 ? 0 : s == 1 ? 1 : 2][d];
    };
    auto rest = [&] {
        if (RestFamily(c)) return c;
        const int d = Draw() % 6;
        static const int table[3][6] = {
            {22, 133, 134, 135, 136, 137}, {1, 17, 124, 125, 126, 127}, {41, 128, 129, 130, 131, 132}};
        return table[s == 0 ? 0 : s == 1 ? 1 : 2][d];
    };
    // A crouched man who is moving or turning gets 75 or 76, otherwise 67 to 74. Prone gives 87 to
    // 96 and standing 77 to 86, all inside the range kept by the first test.
    auto wound = [&] {
        if (InRange(c, 67, 96)) return c;
        if (s == 1) {
            if (MovingOrTurning(action)) return Draw() % 2 ? 76 : 75;
            return 67 + (Draw() & 7);
        }
        return (s == 0 ? 87 : 77) + Draw() % 10;
    };
    // Only a prone man, or a crouched one who is neither moving nor turning, has two variants; the
    // others get 46 without a draw.
    auto death = [&] {
        if (In(c, {12, 13, 35, 39, 46})) return c;
        if (s == 0) return Draw() % 2 ? 39 : 35;
        if (s == 1) {
            if (MovingOrTurning(action)) return 46;
            return Draw() % 2 ? 13 : 12;
        }
        return 46;
    };

    // The first matching branch wins. A number that no branch claims passes through unchanged,
    // with only the base added.
    int r = n;
    if (MovementFamily(n)) {
        r = DrivenOrGun(k) ? 2 : movement();
    } else if (In(n, {3, 20, 26})) {
        r = by(26, 3, 20);
    } else if (In(n, {4, 5, 30, 31, 50, 51, clip_no::TURNING})) {
        // The turn side picks the clip: with it set, a standing man gets 51, and without it 50.
        // Vehicles and guns have one pair for all stances.
        if (DrivenOrGun(k)) r = turn_side ? 4 : 5;
        else r = turn_side ? by(31, 4, 51) : by(30, 5, 50);
    } else if (In(n, {6, 33, 47})) {
        r = by(33, 6, 47);
    } else if (In(n, {8, 32, 48})) {
        r = DrivenOrGun(k) ? 8 : by(32, 8, 48);
    } else if (In(n, {11, 29, 45})) {
        r = DrivenOrGun(k) ? 1 : by(29, 11, 45);
    } else if (In(n, {14, 18, 24})) {
        r = k == 2 ? 2 : by(24, 14, 18);
    } else if (InRange(n, 121, 123)) {
        if (DrivenOrGun(k)) r = 1;
        else r = u.weapon_class == 0 || u.weapon_class == 1 ? by(122, 121, 123) : 1;
    } else if (n == clip_no::BAIL_OUT) {
        r = 29;
    } else if (n == clip_no::IMMOBILE) {
        r = 13;
    } else if (n == clip_no::SURRENDER) {
        r = DrivenOrGun(k) ? 1 : InRange(c, 109, 114) ? c : by(111, 109, 113);
    } else if (n == clip_no::AIM_REST) {
        r = k != 0 ? 9 : In(c, {100, 103, 106}) ? c : by(100, 103, 106);
    } else if (n == clip_no::AIM_TO_NEU_TRANS) {
        // change_stance has already stored the new stance by now, so while a change is pending the
        // previous one is used: a man going from standing to crouched still gets 45.
        r = by_stance_of(pending_stance != -1 ? previous_stance : s, 29, 11, 45);
    } else if (n == clip_no::AIM) {
        // The resting aim clips 100, 103 and 106 are kept as well, so going from a resting aim to
        // an aim does not change the clip.
        r = k != 0 ? 9 : In(c, {9, 27, 43, 100, 103, 106}) ? c : by(27, 9, 43);
    } else if (n == clip_no::FIRE) {
        if (k == 1) {
            r = 10;
        } else if (k == 2) {
            const vehicle* v = u.own_vehicle();
            // Destroyed is tested before immobilised, so a gun that is both gets 29.
            r = v && v->destroyed ? 29 : v && v->immobilised ? 28 : 10;
        } else {
            r = by(28, 10, 44);
        }
    } else if (n == clip_no::WOUND) {
        r = wound();
    } else if (n == clip_no::COWER) {
        r = In(c, {61, 64}) ? c : s == 0 ? 63 : 60;
    } else if (n == clip_no::INSERT_ACTION) {
        switch (insert_clip) {
            case 53:
            case 55: r = 53; break;
            case 54: r = 54; break;
            case 56: r = s == 0 ? 58 : 56; break;
            case 57: r = s == 0 ? 59 : 57; break;
            case clip_no::WOUND: r = wound(); break;
            // Nothing else asks for group 206; anything else rests.
            default: return resolve_clip(u, clip_no::RANDOM_REST);
        }
    } else if (n == clip_no::RANDOM_REST) {
        r = DrivenOrGun(k) ? 1 : rest();
    } else if (n == clip_no::HAND_2_HAND) {
        static const int table[4] = {36, 37, 38, 66};
        r = In(c, {36, 37, 38, 66}) ? c : table[Draw() & 3];
    } else if (n == clip_no::STANCE_TRANS) {
        // Here s is the stance being entered: 21 goes down to prone, 23 rises from prone, 42 goes
        // from standing to crouched and 40 from crouched to standing.
        if (s == 0) r = 21;
        else r = previous_stance != 0 ? (s == 1 ? 42 : 40) : 23;
    } else if (n == clip_no::DEATH) {
        r = DrivenOrGun(k) ? 12 : death();
    }
    return base + r;
}

// ---------------------------------------------------------------------------
// Stances

void unit_anim_state::change_stance(soldier& u, int a) {
    if (u.is_vehicle_unit()) return;
    // Cleared before the early returns, so asking for the stance already held, or one that is
    // refused, also ends a pending change.
    pending_stance = -1;
    if (a == stance) return;
    // Machine-gun classes refuse prone and standing.
    if (MachineGunClass(u.weapon_class) && (a == 0 || a == 2)) return;
    int next = a;
    // For a stance of 0 to 2 the result is the one asked for. Any other value moves to a
    // neighbour: from standing, 7 gives crouched.
    if (stance == 0) next = a == 2 ? 2 : 1;
    else if (stance == 1) next = a == 2 ? 2 : 0;
    else if (stance == 2) next = a != 0 ? 1 : 0;
    u.add_action(UNIT_ACT_GROUP, clip_no::STANCE_TRANS, -750, 0);
    u.add_action(UNIT_ACT_REST, -1, 0, 0);
    // The old stance must be saved before the next line overwrites it, since the transition clip
    // depends on both.
    previous_stance = stance;
    pending_stance = stance = next;
}

// ---------------------------------------------------------------------------
// The clip of the current action

void soldier::choose_action_animation() {
    if (rider) return;
    const int base = get_animation_base();
    const int cur = anim.current_clip - base;
    int g = anim.current_clip_number;
    // A unit still in a movement clip whose action is no longer the average move is given the
    // slow-to-neutral group. The switch below replaces it for actions with a choice of their own,
    // so it stands only for the rest.
    if (MovementFamily(cur) && current_action != UNIT_ACT_MOVE_AVG) g = clip_no::SLOW_TO_NEU;
    else if (current_action == UNIT_ACT_REST_AIM) g = clip_no::AIM_REST;
    int choice = g;
    switch (current_action) {
        case UNIT_ACT_REST: choice = clip_no::RANDOM_REST; break;
        case UNIT_ACT_COWER: choice = clip_no::COWER; break;
        case UNIT_ACT_TURN: choice = clip_no::TURNING; break;
        case UNIT_ACT_SURRENDER: choice = clip_no::SURRENDER; break;
        case UNIT_ACT_RELOAD: choice = clip_no::CROUCH_RELOAD; break;
        case UNIT_ACT_H2H: choice = clip_no::HAND_2_HAND; break;
        case UNIT_ACT_IMMOBILE: choice = clip_no::IMMOBILE; break;
        case UNIT_ACT_BAIL_OUT: choice = clip_no::BAIL_OUT; break;
        case UNIT_ACT_DEATH: choice = clip_no::DEATH; break;
        case UNIT_ACT_AIM:
        case UNIT_ACT_FIRE: {
            const int slot = get_active_weapon_slot();
            const int id = weapon_word_of(get_weapon_row(slot), weapon_word::kId);
            // These weapon ids use one group for both aiming and firing, and are tested before the
            // grenade slot.
            if (id >= 12027 && id <= 12029) choice = clip_no::FAUST_CROUCH_FIRE;
            else if (slot == kGrenadeSlot) choice = clip_no::CROUCH_GRENADE;
            else choice = current_action == UNIT_ACT_AIM ? clip_no::AIM : clip_no::FIRE;
            break;
        }
        case UNIT_ACT_MOVE_AVG:
            // With a turn at the head of the queue the present clip is kept. Otherwise a unit
            // already in a movement clip, or in one of the listed ones, keeps its number, and only
            // a unit starting to move is given a new group.
            if (actions[0].code == UNIT_ACT_TURN) choice = cur;
            else if (kind == 2) choice = clip_no::SLOW_WALK;
            else if (MovementFamily(cur) || In(cur, {3, 14, 18, 20, 24, 26})) choice = g;
            else choice = MachineGunClass(weapon_class) ? clip_no::OPEN_SLOT_1 : clip_no::SLOW_WALK;
            break;
        default: break;
    }
    // A directly requested group overrides whatever the action chose, but not for a rider, who
    // left at the top.
    if (anim.next_group_direct == 1) choice = anim.next_group;
    // What is stored is set_animation's result less the base, not the group asked for, so the next
    // call compares its choice with that relative number.
    if (choice != anim.current_clip_number) anim.current_clip_number = set_animation(choice) - base;
}
