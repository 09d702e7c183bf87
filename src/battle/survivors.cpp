// survivors.cpp -- the groups an operation carries on: stored at the end of
// a battle, written into the save, read back for the next battle.
#include "battle/survivors.h"

#include <vector>

#include "battle/bound_state.h"
#include "battle/databases.h"
#include "battle/battle_object.h"
#include "battle/decisions.h"
#include "battle/options.h"
#include "battle/records.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "platform/msgbox.h"
#include "battle/battle_local.h"

namespace {

// A crewman of a vehicle: the unit that stands for it or drives it.
using battle_local::is_crewman;

// Lost means any state from kWounded through kDead, or out of play whatever the state. take_over
// relies on the second half: setting out_of_play on a donor is what keeps him from being picked
// again.
bool is_lost(const soldier& u) { return (u.state >= kWounded && u.state <= kDead) || u.out_of_play; }

// A group copy during the storing, with its working counts.
struct Assessed {
    // Only a pointer: the reference belongs to the carried_over list. Copying an Assessed
    // therefore shares the group, while the counts below belong to each Assessed alone.
    full_group* group = nullptr;
    soldier* leader = nullptr;
    int total = 0, lost = 0, fit = 0;
    bool viable = false, complete = false, leader_lost = false, matched = false;
};

void append_unit(full_group& g, soldier* u) {
    u->links[kGroupLink] = nullptr;
    soldier** at = &g.first_unit;
    while (*at) at = &(*at)->links[kGroupLink];
    *at = u;
}

void append_group(full_group*& list, full_group* g) {
    g->next = nullptr;
    full_group** at = &list;
    while (*at) at = &(*at)->next;
    *at = g;
}

// Counts the units of kind 0 and draws the verdicts from them. In whole thousandths, 4 fit of 8
// give 500 and the group is viable; 3 of 7 give 428 and it is broken.
void assess(Assessed& a) {
    full_group& g = *a.group;
    a.leader = g.first_unit;
    if (a.leader && is_crewman(*a.leader)) a.leader = a.leader->next(kGroupLink);
    a.total = a.lost = a.fit = 0;
    for (soldier* u = g.first_unit; u; u = u->next(kGroupLink)) {
        if (u->kind != 0) continue;
        ++a.total;
        if (is_lost(*u))
            ++a.lost;
        else
            ++a.fit;
    }
    // A group without infantry holds nothing together.
    a.viable = a.total > 0 && a.fit * 1000 / a.total >= 500;
    // A group with nobody fit is complete as well: it has no man to give, so refill need not
    // search it.
    a.complete = a.fit == 0 || a.fit == a.total;
    a.leader_lost = a.leader && is_lost(*a.leader);
    // write_force saves a group only when out_state is 0, so a broken group still at 0 is marked
    // here and a viable one has its mark cleared.
    if (!a.viable && g.out_state == 0) g.out_state = -1;
    if (a.viable && g.out_state != 0) g.out_state = 0;
}

// The unit copy takes the identity of the donor's man; the donor's copy no
// longer holds him.
void take_over(soldier& u, soldier& donor, bool keep_rank) {
    u.carry_over(&donor, keep_rank);
    // The battle index moves with the man, so find_survivor_soldier finds him in his new place.
    // The donor must lose it, or one man would be found in two copies.
    u.survivor_of = donor.survivor_of;
    donor.survivor_of = -1;
    donor.out_of_play = 1;
}

void recruit(soldier& u) {
    u.make_recruit();
    u.survivor_of = -1;
}

// Moves the highest-ranking fit man behind the leader into the leader's copy; among equals the
// first in the list wins. The counts stay as they are in that case, since the leader's gap closes
// while the candidate's opens, and refill then fills that one.
void replace_leader(Assessed& a) {
    soldier& leader = *a.leader;
    soldier* candidate = nullptr;
    for (soldier* u = leader.next(kGroupLink); u; u = u->next(kGroupLink)) {
        if (u->kind != 0 || is_lost(*u)) continue;
        if (!candidate || u->facts.rank > candidate->facts.rank) candidate = u;
    }
    if (!candidate) {
        recruit(leader);
        return;
    }
    // Fetched before take_over, which sets the candidate's survivor_of to -1.
    soldier* promoted = g_soldiers[candidate->survivor_of];
    take_over(leader, *candidate, true);
    // A twentieth of what the new leader's morale lacks to 1000: a base of 600 gives 400 * 50 /
    // 1000 = 20.
    const int gain = (1000 - leader.morale_base()) * 50 / 1000;
    leader.facts.skills[1] += gain;
    leader.morale_gain = gain;
    if (promoted) {
        promoted->facts.skills[1] += gain;
        promoted->morale_gain = gain;
        promoted->facts.rank = leader.facts.rank;
    }
}

void refill(std::vector<Assessed>& side_groups, Assessed& a) {
    for (soldier* u = a.leader ? a.leader->next(kGroupLink) : nullptr; u; u = u->next(kGroupLink)) {
        if (u->kind != 0 || !is_lost(*u)) continue;
        soldier* donor = nullptr;
        Assessed* from = nullptr;
        for (Assessed& d : side_groups) {
            // Only broken groups that still have a fit man give one up. A viable group is never
            // robbed, and complete on a broken group means that its fit count is 0.
            if (d.viable || d.complete) continue;
            for (soldier* m = d.group->first_unit; m && !donor; m = m->next(kGroupLink)) {
                if (m->kind == 0 && !is_lost(*m) && m->facts.class_id == u->facts.class_id) {
                    donor = m;
                    from = &d;
                }
            }
            if (donor) break;
        }
        if (donor) {
            take_over(*u, *donor, false);
            --from->fit;
            ++from->lost;
            if (from->fit == 0) from->complete = true;
        } else {
            recruit(*u);
        }
        ++a.fit;
        --a.lost;
        a.complete = a.fit >= a.total;
    }
}

// The player's group list loses one group of a type for every broken group
// of its key.
void rebuild_group_list(int side, std::vector<Assessed>& side_groups) {
    HG_Battle::CPlayerManager* players = HG_Battle::g_player_manager;
    if (!players) return;
    const int player = players->FindPlayerBySide(side);
    const HG_Battle::GroupList* current = player >= 0 ? players->GetPlayerGroups(player) : nullptr;
    if (!current) return;
    // Works on a copy of the list and hands it back whole at the end.
    HG_Battle::GroupList list(*current);
    for (int e = list.GetSize() - 1; e >= 0; --e) {
        const int type = list.GetEntry(e).type;
        if (type < 0 || type >= group_type_table->count) continue;
        // List entries name a type row while a group copy carries the key, so the row is
        // translated first.
        const int key = group_type_table->rows[type][group_word::kKey];
        for (Assessed& a : side_groups) {
            if (a.viable || a.matched || a.group->type_id != key) continue;
            // When Remove refuses, the broken groups left over stay unmatched, and another entry
            // of the same key may still answer for them.
            if (!list.Remove(type)) break;
            a.matched = true;
        }
    }
    players->SetPlayerGroups(player, list);
}

}  // namespace

void scenario::store_survivors() {
    // The survivors of this battle only, however often it is asked.
    release_carried_over_groups(carried_over);
    std::vector<Assessed> copies;
    for (int i = 0; i < kBattleRecords; ++i) {
        const full_group* g = g_groups[i];
        if (!g) continue;
        auto* copy = new full_group(*g);
        copy->AddRef();
        for (const soldier* u = g->first_unit; u; u = u->next(kGroupLink)) {
            auto* unit = new soldier(*u);
            unit->AddRef();
            unit->survivor_of = u->index;
            append_unit(*copy, unit);
        }
        append_group(carried_over, copy);
        Assessed a;
        a.group = copy;
        copies.push_back(a);
    }
    // Each side's groups are assessed and made whole.
    for (int side = 0; side <= 1; ++side) {
        std::vector<Assessed> side_groups;
        for (const Assessed& a : copies)
            if (a.group->side == side) side_groups.push_back(a);
        // Every group of the side is assessed before the first is repaired, because refill looks
        // for donors by the verdicts of the other groups.
        for (Assessed& a : side_groups) assess(a);
        for (Assessed& a : side_groups) {
            if (!a.viable || a.complete) continue;
            // The leader goes first: promoting a man empties his place, and refill, which starts
            // behind the leader, then closes that gap.
            if (a.leader_lost) replace_leader(a);
            refill(side_groups, a);
        }
        rebuild_group_list(side, side_groups);
    }
}

bool scenario::write_force(HG_Util::Archive& ar) {
    // The count goes in its own scenario record: the archive streams its
    // objects when it is saved, and this one's count is the battle's.
    auto* head = new scenario;
    head->group_count = 0;
    for (full_group* g = carried_over; g; g = g->next)
        if (g->out_state == 0) ++head->group_count;
    if (!ar.Add(head)) {
        delete head;
        return false;
    }
    for (full_group* g = carried_over; g; g = g->next) {
        if (g->out_state != 0) continue;
        if (!ar.Add(g)) return false;
        // parse_saved_force reads on until a group has initial_strength men. Were 7 written for a
        // strength of 8, it would skip the next group's record and take that group's first man as
        // the eighth, so a mismatch fails the write.
        int written = 0;
        for (soldier* u = g->first_unit; u; u = u->next(kGroupLink)) {
            if (u->kind != 0) continue;
            if (is_lost(*u) || !ar.Add(u)) return false;
            ++written;
        }
        if (written != g->initial_strength) return false;
    }
    return true;
}

full_group* parse_saved_force(const HG_Util::Archive& ar) {
    const int count = ar.GetCount();
    int at = 0;
    const scenario* head = nullptr;
    for (; at < count && !head; ++at) {
        HG_Util::Object* o = ar.GetAt(at);
        if (o->IsKindOf(&scenario::classInfo)) head = static_cast<const scenario*>(o);
    }
    if (!head) return nullptr;
    // No group holds more men than its teams can.
    constexpr int kMostMen = full_group::kMaxTeams * team::kCapacity;
    full_group* list = nullptr;
    int groups = 0;
    while (groups < head->group_count && at < count) {
        HG_Util::Object* o = ar.GetAt(at++);
        if (!o->IsKindOf(&full_group::classInfo)) continue;
        auto* g = static_cast<full_group*>(o);
        if (g->initial_strength < 0 || g->initial_strength > kMostMen) {
            release_carried_over_groups(list);
            return nullptr;
        }
        // The list's own reference keeps the object alive after the archive it came from is gone.
        g->AddRef();
        append_group(list, g);
        ++groups;
        int men = 0;
        while (men < g->initial_strength && at < count) {
            HG_Util::Object* m = ar.GetAt(at++);
            if (!m->IsKindOf(&soldier::classInfo)) continue;
            auto* u = static_cast<soldier*>(m);
            u->AddRef();
            append_unit(*g, u);
            ++men;
        }
        // If the archive ends early this is the number of men found, which may be below
        // initial_strength.
        g->unit_count = men;
    }
    return list;
}

full_group* read_saved_force(const HG_Util::String& file) {
    HG_Util::Archive ar;
    if (!ar.Load(file.c_str(), &HG_Util::Object::classInfo, scope_for_game_path(file)) || !ar.BodyComplete()) {
        platform::DebugPrintf("read_saved_force() - %s holds no saved force.\n", file.c_str());
        return nullptr;
    }
    return parse_saved_force(ar);
}

full_group* take_carried_over_group(full_group*& list, int key) {
    // Stepping through the links themselves lets the first group be unhooked the same way as a
    // later one. The list's reference passes to the caller with it.
    for (full_group** at = &list; *at; at = &(*at)->next) {
        if ((*at)->type_id != key) continue;
        full_group* g = *at;
        *at = g->next;
        g->next = nullptr;
        return g;
    }
    return nullptr;
}

void release_carried_over_group(full_group* group) {
    if (!group) return;
    soldier* u = group->first_unit;
    group->first_unit = nullptr;
    while (u) {
        // Read before Release, which may destroy the unit.
        soldier* next = u->next(kGroupLink);
        u->links[kGroupLink] = nullptr;
        u->Release();
        u = next;
    }
    group->Release();
}

void release_carried_over_groups(full_group*& list) {
    while (list) {
        full_group* g = list;
        list = g->next;
        g->next = nullptr;
        release_carried_over_group(g);
    }
}

soldier* find_survivor_soldier(int unit) {
    // -1 marks recruits and emptied donor copies, so a negative index must not be searched for.
    if (!g_scenario || unit < 0) return nullptr;
    for (full_group* g = g_scenario->carried_over; g; g = g->next)
        for (soldier* u = g->first_unit; u; u = u->next(kGroupLink))
            if (u->survivor_of == unit) return u;
    return nullptr;
}
