// medals.cpp -- the medals a player hands out after a battle, within his
// side's quota.
#include <iterator>

#include "battle/bound_state.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "battle/soldier.h"
#include "battle/battle_local.h"

namespace {

using battle_local::kQuotaRows;
using battle_local::kMeritKinds;
  // kinds 0..4; kind 5, the wound medal, has no quota

// Quotas of kinds 0..4, then the row's total.
constexpr int32_t kMedalQuotas[kQuotaRows][kMeritKinds + 1] = {
    {1, 1, 1, 2, 3, 8}, {0, 1, 1, 2, 3, 7}, {0, 0, 1, 1, 2, 4}, {0, 0, 0, 1, 2, 3},
    {0, 0, 0, 0, 2, 2}, {0, 0, 0, 0, 1, 1}, {0, 0, 0, 0, 0, 0},
};

// Both methods below run this check before they index medal_awards by side.
bool ValidSide(int side) { return side >= 0 && side < 4; }

}  // namespace

// Invalid arguments read as nothing left, and so does the wound medal, which has no quota.
int32_t scenario::get_medals_left(int side, int kind) const {
    if (!ValidSide(side) || kind < 0 || kind >= kMeritKinds) return 0;
    return medal_awards[side].left[kind];
}

// Three uses in one: unit -1 starts the side's record afresh, with kind naming a quota row instead
// of a medal; otherwise the medal is given or taken back.
bool scenario::set_medal(int side, int unit, int kind, bool give) {
    if (!ValidSide(side)) return false;
    medal_awarding& a = medal_awards[side];
    if (unit == -1) {
        const bool ok = kind >= 0 && kind < kQuotaRows;
        a = medal_awarding();
        // A row out of range falls back to the last one, whose quotas are all 0, and the call
        // returns false. Row 2 allows 0, 0, 1, 1 and 2 medals, 4 in all.
        a.row = ok ? kind : kQuotaRows - 1;
        for (int k = 0; k < kMeritKinds; ++k) a.left[k] = kMedalQuotas[a.row][k];
        a.maximum = kMedalQuotas[a.row][kMeritKinds];
        return ok;
    }
    soldier* s = g_soldiers[unit];
    if (!s || s->side != side || s->is_vehicle_unit() || kind < 0 || kind >= kAwardKinds) return false;
    const bool kind_has_quota = kind < kMeritKinds;
    if (give) {
        // Tested before the quota, so giving a medal the soldier already holds succeeds and costs
        // nothing.
        if (s->facts.awards[kind] > 0) return true;
        if (!kind_has_quota || a.made >= a.maximum || a.left[kind] <= 0) return false;
        s->add_award(kind);
        --a.left[kind];
        a.awards[a.made] = {unit, kind};
        ++a.made;
        return true;
    }
    // A count back at its full quota means no medal of this kind is out.
    if (!kind_has_quota || a.left[kind] >= kMedalQuotas[a.row][kind] || a.made == 0) return false;
    // Only an award this side gave can come back.
    const int n = int(std::size(a.awards));
    for (int i = 0; i < n; ++i) {
        if (a.awards[i].unit != unit || a.awards[i].kind != kind) continue;
        s->remove_award(kind);
        ++a.left[kind];
        // Later entries move down one place to close the gap, keeping their order, and the last is
        // blanked.
        for (int j = i; j + 1 < n; ++j) a.awards[j] = a.awards[j + 1];
        a.awards[n - 1] = {};
        return true;
    }
    return false;
}
