// action_queue.cpp -- the unit's action queue and its history: what decision
// code queues, what the action step and the models read back.
#include "battle/soldier.h"

namespace {

constexpr action_entry kEmptyEntry = {-1, -1, 0, 0, 0, 0};
constexpr int kMaxUsed = 8;

bool Used(const action_entry& a) { return a.code != -1 || a.group != -1; }

}  // namespace

bool soldier::add_action(int code, int group, int time, int32_t parameter) {
    if (condition == kSurrendered && code != UNIT_ACT_DEATH) return false;
    if (code == UNIT_ACT_REST_AIM || code == UNIT_ACT_AIM) code = UNIT_ACT_REST;
    if (rider) {
        clear_actions();
        return false;
    }
    int used = 0;
    while (used < kActions && Used(actions[used])) ++used;
    if (used >= kMaxUsed) return false;
    int at = used;
    if (used > 0 && (actions[used - 1].code == UNIT_ACT_REST || actions[used - 1].code == UNIT_ACT_REST_AIM)) at = used - 1;
    action_entry& e = actions[at];
    e.code = code;
    e.group = group;
    e.time = time;
    e.parameter = parameter;
    return true;
}

void soldier::clear_actions() {
    for (action_entry& a : actions) a = kEmptyEntry;
    for (action_history_entry& h : history) h = {-1, -1, 0, 0};
}

void soldier::next_action() {
    for (int i = 4; i > 0; --i) history[i] = history[i - 1];
    history[0] = {actions[0].code, actions[0].group, actions[0].time, actions[0].last};
    for (int i = 0; i + 1 < kActions; ++i) actions[i] = actions[i + 1];
    actions[kActions - 1] = kEmptyEntry;
}

int soldier::find_action(int code) const {
    for (int i = 0; i < kActions; ++i)
        if (actions[i].code == code) return i;
    return -1;
}

int soldier::find_action_group(int group) const {
    for (int i = 0; i < kActions; ++i)
        if (actions[i].group == group) return i;
    return -1;
}

int soldier::find_in_action_history(int group) const {
    for (int i = 0; i < 5; ++i)
        if (history[i].group == group) return i;
    return -1;
}

bool soldier::has_action(int code) const {
    if (current_action == code) return true;
    for (const action_entry& a : actions)
        if (a.code == code) return true;
    return false;
}
