// idle_schedules.cpp -- the idle schedule table, its callbacks and its
// runner on each unit, and the callback timer table.
#include "battle/idle_schedules.h"

#include <algorithm>

#include "battle/bound_state.h"
#include "battle/influence.h"
#include "battle/unit_models.h"
#include "platform/mathf.h"
#include "util/random_draws.h"

// Gives idle units timed things to do and runs the battle's countdown timers. build() must fill
// the shared schedule table before units read it; each soldier then copies one step at a time into
// its own state, counts it down and fires its callback when the time is out. Requests wait in a
// queue on the soldier, and switch_schedule() takes them from the front. The timer table works
// alike on its own slots: a timer is started from a definition, counted down by tick(), then
// rearmed or freed.
idle_schedule_table g_idle_schedules;

// ---------------------------------------------------------------------------
// The schedules

void idle_schedule_table::build() {
    for (idle_schedule& s : schedules) s = idle_schedule{};
    // The follow-on matters only to schedules that don't loop: 1 and 3 loop, so a unit leaves them
    // only through its queue.
    for (idle_schedule& s : schedules) s.follow_on = 2;
    auto step = [](int32_t time, int32_t span, void (*callback)(soldier&)) {
        return schedule_step{time, span, {-1, -1}, callback};
    };
    idle_schedule& turning = schedules[1];
    turning.step_count = 4;
    turning.loop = 1;
    for (int i = 0; i < 4; ++i) turning.steps[i] = step(10000, 0, idle_turn_right);
    // Schedule 2 names itself as its follow-on: it repeats through the switch.
    idle_schedule& shifting = schedules[2];
    // A step's callback fires when its time runs out, so with the variation left out the shifts
    // come 10, 90 and 170 s into a lap of 240 s.
    const schedule_step shifts[8] = {
        step(10000, -3000, idle_shift_position), step(60000, -3000, nullptr),
        step(20000, -5000, idle_shift_position), step(60000, -30000, nullptr),
        step(10000, -2000, nullptr),             step(10000, -2000, idle_shift_position),
        step(60000, -30000, nullptr),            step(10000, -2000, nullptr)};
    shifting.step_count = 8;
    std::copy(std::begin(shifts), std::end(shifts), shifting.steps);
    idle_schedule& waiting = schedules[3];
    waiting.step_count = 4;
    waiting.loop = 1;
    for (int i = 0; i < 4; ++i) waiting.steps[i] = step(60000, -30000, idle_nothing);
}

void idle_turn_right(soldier& u) {
    const ClumpWrapperClass* model = u.models ? u.models->instance() : nullptr;
    // Without a model the right-hand side comes from the heading plus a quarter turn: heading 0
    // gives about (1, 0, 0), so the point lies 100 along +x.
    const float h = u.heading + hgm::kPiF * 0.5f;
    const KitV3d right = model ? model->GetRight() : KitV3d{hgm::sin(h), 0.0f, -hgm::cos(h)};
    const float point[3] = {u.position[0] + right.x * 100.0f, u.position[1] + right.y * 100.0f,
                            u.position[2] + right.z * 100.0f};
    u.face_point(point, 0);
}

void idle_shift_position(soldier& u) {
    float spot[3] = {u.position[0], u.position[1], u.position[2]};
    const int mode = u.anim.stance == 1 ? 1 : u.anim.stance == 0 ? 2 : 0;
    if (u.find_spot_near(spot, u.spot_radius, u.threat_direction, mode, u.movement_class) < 0) return;
    u.set_move_goal(spot);
    const float goal[3] = {u.move_goal[0], u.move_goal[1], u.move_goal[2]};
    if (!u.plan_path_move(u.position, goal)) return;
    float toward[3] = {u.path.first_point[0], u.path.first_point[1], u.path.first_point[2]};
    // With path direction -1 the point is mirrored through the unit, which then faces away from
    // it: unit x 10 and path x 13 give 7.
    if (u.anim.path_direction == -1)
        for (int i : {0, 2}) toward[i] = 2.0f * u.position[i] - toward[i];
    u.face_point(toward, 0);
    u.add_action(UNIT_ACT_MOVE_AVG, -1, 0, 0);
}

void idle_nothing(soldier&) {}

// ---------------------------------------------------------------------------
// The runner on each unit

void soldier::load_schedule_step(int k) {
    const idle_schedule* s = g_idle_schedules.get(schedule);
    if (!s || k < 0 || k >= idle_schedule::kSteps) return;
    step = s->steps[k];
    const int32_t span = step.random_span;
    // A negative span spreads the time around its base, a positive one only lengthens it. For
    // 10000 and -3000, a remainder of 0 gives 8500 and one of 2999 gives 11499.
    if (span < 0) step.time_left += counted_rand(DrawCounter::First) % -span + span / 2;
    else if (span > 0) step.time_left += counted_rand(DrawCounter::First) % span;
}

void soldier::advance_schedule() {
    const idle_schedule* s = g_idle_schedules.get(schedule);
    if (schedule == 0 || !s) return;
    step.time_left -= unit_tick_ms();
    if (step.time_left >= 0) return;
    if (step.callback) step.callback(*this);
    ++schedule_step_index;
    if (schedule_step_index >= s->step_count) {
        if (s->loop) {
            schedule_step_index = 0;
        } else if (s->follow_on >= 0) {
            previous_schedule = schedule;
            schedule = s->follow_on;
            schedule_step_index = 0;
        } else {
            return;
        }
    }
    // Loading overwrites the time left, so the overshoot of the old step is not carried into the
    // new one.
    load_schedule_step(schedule_step_index);
}

void soldier::switch_schedule() {
    schedule_entry& head = schedule_queue[0];
    // Only the head's delay runs down, and the call that uses it up still returns; the switch
    // comes on a later call.
    if (head.delay > 0) {
        head.delay -= unit_tick_ms();
        return;
    }
    if (head.schedule == -1) return;
    previous_schedule = schedule;
    schedule = head.schedule;
    schedule_step_index = 0;
    load_schedule_step(0);
    for (int i = 0; i + 1 < kScheduleQueue; ++i) schedule_queue[i] = schedule_queue[i + 1];
    schedule_queue[kScheduleQueue - 1] = {-1, 0, {0.0f, 0.0f, 0.0f}};
}

void soldier::queue_schedule(int s, int delay, const float* point) {
    // Only the running schedule is compared, so one already waiting can be queued again.
    if (s == schedule) return;
    for (schedule_entry& e : schedule_queue) {
        if (e.schedule != -1) continue;
        e = {s, delay, {0.0f, 0.0f, 0.0f}};
        if (point) std::copy(point, point + 3, e.point);
        return;
    }
    // All ten taken: the request is dropped.
}

// The running schedule and its current step are left as they are.
void soldier::clear_schedule_queue() {
    for (schedule_entry& e : schedule_queue) e = {-1, 0, {0.0f, 0.0f, 0.0f}};
}

// ---------------------------------------------------------------------------
// The callback timers

void timer_table::clear() {
    counter = 0;
    for (timer_slot& s : slots) s = timer_slot{};
}

void timer_table::set_definitions() {
    for (timer_definition& d : definitions) d = timer_definition{};
    definitions[0] = {2000, [](int32_t) { refresh_influence_owners(); }, 1};
}

int timer_table::alloc_slot() {
    for (int i = 0; i < kSlots; ++i) {
        if (slots[i].id != -1) continue;
        slots[i].id = counter++;
        return i;
    }
    return 0;
}

int timer_table::start(int definition) {
    if (definition < 0 || definition >= kDefinitions) return -1;
    const int i = alloc_slot();
    const timer_definition& d = definitions[definition];
    // The slot's own index replaces the id from alloc_slot(); taken slots are told apart only by
    // an id other than -1.
    slots[i] = {i, d.period, d.callback, d.repeat, definition};
    return i;
}

void timer_table::free_slot(int slot) {
    if (slot < 0 || slot >= kSlots) return;
    slots[slot] = timer_slot{};
    --counter;
}

void timer_table::tick(int32_t ms) {
    for (int i = 0; i < kSlots; ++i)
        if (slots[i].id != -1) run_slot(i, ms);
}

void timer_table::run_slot(int slot, int32_t ms) {
    timer_slot& s = slots[slot];
    s.time_left -= ms;
    if (s.time_left >= 0) return;
    if (s.callback) s.callback(0);
    // Rearming starts from the full period: with ticks of 50 ms, a period of 2000 reaches 0 on the
    // 40th tick and fires on the 41st.
    if (s.repeat) s.time_left = definitions[s.definition].period;
    else free_slot(slot);
}

void start_battle_timers() {
    // The order matters: start() needs a free slot and copies the period and callback out of the
    // definition.
    g_timer_table->clear();
    g_timer_table->set_definitions();
    g_timer_table->start(0);
}
