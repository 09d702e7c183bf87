// The action queue's data operations and the clip choice: queue entries,
// history and searches; stance changes; the clip of each action, stance and
// kind with its random variants; and a walk over every choice a unit can
// make, each of which must have its record and its file.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "battle/bound_state.h"
#include "platform/paths.h"
#include "unit_model_fixture.h"
#include "util/random_draws.h"

namespace battletest {
namespace {

using ActionQueue = UnitTables;

// One soldier goes through the whole table: each row fills the queue, makes a single add_action
// call and compares every slot that should be in use, then the slot after them. The rules that
// don't fit the table, surrender and riding, follow the loop because they depend on the unit's
// state and not on the queue.
TEST_F(ActionQueue, AddingFollowsItsRules) {
    InGameBattle([&] {
        soldier u;
        struct Case {
            const char* what;
            std::initializer_list<Entry> queued;
            Entry added;
            bool accepted;
            std::initializer_list<Entry> expected;
        };
        // Only the last queued entry matters for replacing. In the second row REST with time 500
        // gives way to REST with time 40 while the MOVE_AVG before it stays. In the AIM row the
        // FIRE stays and a second slot is used. The refusal row has to end in a code other than
        // REST, since a trailing REST would be replaced and the add accepted even on a full queue.
        const Case cases[] = {
            {"into an empty queue", {}, {UNIT_ACT_FIRE, -1, 100, 0}, true, {{UNIT_ACT_FIRE, -1, 100, 0}}},
            {"REST after REST replaces it",
             {{UNIT_ACT_MOVE_AVG, -1, 0, 0}, {UNIT_ACT_REST, -1, 500, 0}},
             {UNIT_ACT_REST, -1, 40, 7},
             true,
             {{UNIT_ACT_MOVE_AVG, -1, 0, 0}, {UNIT_ACT_REST, -1, 40, 7}}},
            {"any entry replaces a trailing REST",
             {{UNIT_ACT_REST, -1, 0, 0}},
             {UNIT_ACT_GROUP, 210, -750, 0},
             true,
             {{UNIT_ACT_GROUP, 210, -750, 0}}},
            {"AIM is stored as REST", {{UNIT_ACT_FIRE, -1, 0, 0}}, {UNIT_ACT_AIM, -1, 0, 0}, true,
             {{UNIT_ACT_FIRE, -1, 0, 0}, {UNIT_ACT_REST, -1, 0, 0}}},
            {"REST_AIM is stored as REST", {}, {UNIT_ACT_REST_AIM, -1, 0, 0}, true, {{UNIT_ACT_REST, -1, 0, 0}}},
            {"a ninth entry on eight is refused",
             {{4, -1, 0, 0}, {13, -1, 0, 0}, {4, -1, 0, 0}, {13, -1, 0, 0}, {4, -1, 0, 0}, {13, -1, 0, 0}, {4, -1, 0, 0}, {13, -1, 0, 0}},
             {UNIT_ACT_FIRE, -1, 0, 0},
             false,
             {{4, -1, 0, 0}, {13, -1, 0, 0}, {4, -1, 0, 0}, {13, -1, 0, 0}, {4, -1, 0, 0}, {13, -1, 0, 0}, {4, -1, 0, 0}, {13, -1, 0, 0}}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // The same soldier serves every row, so Fill has to drop what the row before left
            // behind. The REST_AIM row starts from an empty list right after a row that ended with
            // two entries.
            Fill(u, c.queued);
            // The return value says whether the entry went in, under its own code or as REST. A
            // refused add must leave the queue as it was, which the comparison below checks for
            // the full queue.
            EXPECT_EQ(u.add_action(c.added.code, c.added.group, c.added.time, c.added.parameter), c.accepted);
            int i = 0;
            for (const Entry& e : c.expected) {
                EXPECT_EQ(u.actions[i].code, e.code) << i;
                EXPECT_EQ(u.actions[i].group, e.group) << i;
                EXPECT_EQ(u.actions[i].time, e.time) << i;
                EXPECT_EQ(u.actions[i].parameter, e.parameter) << i;
                ++i;
            }
            // After the loop i is the number of expected entries, so this reads the first free
            // slot: code and group of -1 mark the end of the queue. For the full queue i is 8, so
            // the slot after the eighth entry must exist and stay empty.
            EXPECT_EQ(u.actions[i].code, -1);
            EXPECT_EQ(u.actions[i].group, -1);
        }
        // A surrendered unit takes only DEATH; a rider's queue is emptied instead.
        Fill(u, {});
        u.condition = kSurrendered;
        EXPECT_FALSE(u.add_action(UNIT_ACT_REST, -1, 0, 0));
        EXPECT_TRUE(u.add_action(UNIT_ACT_DEATH, -1, 0, 0));
        // Surrender is lifted first so that the next refusal can only come from the rider rule.
        // The DEATH just accepted is still queued, and that is what makes the empty first slot
        // below proof that the refused call cleared the queue.
        u.condition = 0;
        u.rider = 1;
        EXPECT_FALSE(u.add_action(UNIT_ACT_FIRE, -1, 0, 0));
        EXPECT_EQ(u.actions[0].code, -1);
    });
}

// Each next_action call takes the head off the queue and puts it at the front of the history. The
// searches return an index or -1: find_action and find_action_group count from the head of the
// queue, find_in_action_history looks for a group and counts from the newest entry.
TEST_F(ActionQueue, PoppingKeepsAHistoryAndSearchesFindEntries) {
    InGameBattle([&] {
        soldier u;
        Fill(u, {{UNIT_ACT_GROUP, 210, -750, 0}, {UNIT_ACT_TURN, -1, 300, 0}, {UNIT_ACT_GROUP, 208, 900, 5}, {UNIT_ACT_MOVE_AVG, -1, 0, 0}});
        EXPECT_EQ(u.find_action(UNIT_ACT_TURN), 1);
        EXPECT_EQ(u.find_action(UNIT_ACT_MOVE_AVG), 3);
        EXPECT_EQ(u.find_action(UNIT_ACT_FIRE), -1);
        EXPECT_EQ(u.find_action_group(208), 2);
        EXPECT_EQ(u.find_action_group(206), -1);
        // Six pops on four entries: popping an empty queue is allowed and still writes an empty
        // entry to the history. The five kept are then empty, empty, MOVE_AVG, group 208 and TURN,
        // and the first entry, group 210, has fallen off the end.
        for (int i = 0; i < 6; ++i) u.next_action();
        EXPECT_EQ(u.actions[0].code, -1);
        // Newest first: the two empty entries popped last, then MOVE_AVG, 208...
        EXPECT_EQ(u.history[2].action, UNIT_ACT_MOVE_AVG);
        EXPECT_EQ(u.history[3].group, 208);
        EXPECT_EQ(u.history[3].time, 900);
        EXPECT_EQ(u.history[4].action, UNIT_ACT_TURN);
        EXPECT_EQ(u.find_in_action_history(208), 3);
        EXPECT_EQ(u.find_in_action_history(210), -1);  // dropped: five are kept
    });
}

// ---------------------------------------------------------------------------
// Clip choice

using ClipChoice = UnitModels;

// Stances are 0 prone, 1 crouched and 2 standing. change_stance sets the new stance at once and
// only queues the movement: a STANCE_TRANS group entry, then a REST. resolve_clip later turns that
// group into a clip from the stance left and the stance taken, so previous_stance must still be
// right when the entry is played.
TEST_F(ClipChoice, StanceChangesQueueTheTransition) {
    InGameBattle([&] {
        soldier& u = Infantry(1000, 1, 0);
        u.anim.change_stance(u, 2);
        EXPECT_EQ(u.anim.stance, 2);
        EXPECT_EQ(u.anim.previous_stance, 1);
        EXPECT_EQ(u.anim.pending_stance, 2);
        EXPECT_EQ(u.actions[0].code, UNIT_ACT_GROUP);
        EXPECT_EQ(u.actions[0].group, clip_no::STANCE_TRANS);
        EXPECT_EQ(u.actions[0].time, -750);
        EXPECT_EQ(u.actions[1].code, UNIT_ACT_REST);
        // Crouched to standing is clip 40. The units below start from other stances, and the same
        // group number gives 23 or 21 for them.
        EXPECT_EQ(u.anim.resolve_clip(u, clip_no::STANCE_TRANS), 40);
        // Prone to standing stands at once, through PRONE_TO_CROUCH.
        soldier& p = Infantry(1000, 0, 0);
        p.anim.change_stance(p, 2);
        EXPECT_EQ(p.anim.stance, 2);
        EXPECT_EQ(p.anim.resolve_clip(p, clip_no::STANCE_TRANS), 23);
        // Standing to prone in one step; crouched to prone: 21 either way.
        soldier& s = Infantry(1000, 2, 0);
        s.anim.change_stance(s, 0);
        EXPECT_EQ(s.anim.stance, 0);
        EXPECT_EQ(s.anim.resolve_clip(s, clip_no::STANCE_TRANS), 21);
        // A machine gunner neither goes prone nor stands; a vehicle does nothing.
        soldier& mg = Infantry(1004, 1, 5);
        // Both requests go to the same gunner, so the checks after them cover both directions: the
        // stance is still 1 and neither call left anything in the queue.
        mg.anim.change_stance(mg, 0);
        mg.anim.change_stance(mg, 2);
        EXPECT_EQ(mg.anim.stance, 1);
        EXPECT_EQ(mg.actions[0].code, -1);
        soldier& tank = VehicleUnit(1501);
        tank.anim.change_stance(tank, 2);
        EXPECT_EQ(tank.actions[0].code, -1);
        // The same stance queues nothing.
        soldier& same = Infantry(1000, 1, 0);
        same.anim.change_stance(same, 1);
        EXPECT_EQ(same.actions[0].code, -1);
    });
}

// resolve_clip takes either a plain clip number or a group number and fits it to the unit's kind,
// stance and turn side. A clip made for one stance is exchanged for its counterpart: number 3
// asked for prone gives 26, 20 crouched gives 3 and 26 standing gives 20. A number without a
// counterpart, such as 77 or 999, comes back unchanged.
TEST_F(ClipChoice, GroupsAndNumbersByStanceAndKind) {
    InGameBattle([&] {
        soldier& rifle = Infantry(1000, 1, 0);
        soldier& bazooka = Infantry(1009, 0, 8);
        soldier& tank = VehicleUnit(1501);
        soldier& gun = VehicleUnit(1505);
        const int tb = Base(tank), gb = Base(gun);
        struct Case {
            soldier* u;
            int stance, n, turn_side;
            int expected;  // relative to the unit's base
        };
        // Turn side matters for group 207: the tank gets clip 4 for side 1 and 5 for side 0. The
        // bazooka row shows the weapon class at work, since 121 gives a crouched rifleman no row
        // here but turns into the rest clip 1 for class 8.
        const Case cases[] = {
            {&rifle, 0, 3, 0, 26},  {&rifle, 1, 20, 0, 3},  {&rifle, 2, 26, 0, 20},
            {&rifle, 0, 207, 1, 31}, {&rifle, 1, 207, 1, 4}, {&rifle, 2, 207, 1, 51},
            {&rifle, 0, 4, 0, 30},  {&rifle, 1, 5, 0, 5},   {&rifle, 2, 50, 0, 50},
            {&rifle, 0, 6, 0, 33},  {&rifle, 2, 33, 0, 47}, {&rifle, 0, 8, 0, 32},  {&rifle, 2, 8, 0, 48},
            {&rifle, 0, 11, 0, 29}, {&rifle, 2, 29, 0, 45}, {&rifle, 0, 14, 0, 24}, {&rifle, 2, 24, 0, 18},
            {&rifle, 0, 121, 0, 122}, {&rifle, 2, 122, 0, 123}, {&bazooka, 1, 121, 0, 1},
            {&rifle, 1, 197, 0, 29}, {&rifle, 1, 198, 0, 13}, {&rifle, 0, 199, 0, 111}, {&rifle, 2, 199, 0, 113},
            {&rifle, 0, 200, 0, 100}, {&rifle, 2, 200, 0, 106}, {&rifle, 0, 202, 0, 27}, {&rifle, 1, 202, 0, 9},
            {&rifle, 0, 203, 0, 28}, {&rifle, 1, 203, 0, 10}, {&rifle, 2, 203, 0, 44},
            {&rifle, 0, 205, 0, 63}, {&rifle, 2, 205, 0, 60}, {&rifle, 2, 211, 0, 46},
            {&rifle, 1, 77, 0, 77}, {&rifle, 1, 999, 0, 999},
            {&tank, 1, 19, 0, 2},   {&tank, 1, 207, 1, 4},  {&tank, 1, 207, 0, 5},  {&tank, 0, 8, 0, 8},
            {&tank, 1, 45, 0, 1},   {&tank, 1, 24, 0, 2},   {&tank, 1, 123, 0, 1},  {&tank, 1, 199, 0, 1},
            {&tank, 1, 200, 0, 9},  {&tank, 1, 202, 0, 9},  {&tank, 1, 203, 0, 10}, {&tank, 1, 208, 0, 1},
            {&tank, 1, 211, 0, 12},
            {&gun, 0, 14, 0, 24},   {&gun, 1, 203, 0, 10},  {&gun, 2, 2, 0, 2},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.n) + " kind " + std::to_string(c.u->kind) + " stance " + std::to_string(c.stance));
            // The fields are written directly because resolve_clip reads them from the unit. Going
            // through change_stance would queue entries, and vehicles would ignore it.
            c.u->anim.stance = c.stance;
            c.u->anim.turn_side = uint8_t(c.turn_side);
            // Each vehicle class has its clips in a range of its own, so the base is taken off and
            // the table can state numbers that hold for any class.
            EXPECT_EQ(c.u->anim.resolve_clip(*c.u, c.n) - Base(*c.u), c.expected);
        }
        EXPECT_EQ(tb, tank.get_animation_base());
        // The class table holds the clip base one higher than the value the code adds to a clip
        // number, hence the minus one.
        EXPECT_EQ(tb, vehicle_class_table->rows[vehicle_class_index_from_id(1501)][vehicle_word_models::kClipBase] - 1);
        EXPECT_NE(gb, tb);
        // A destroyed vehicle fires its destroyed clip; an immobilised one 28.
        g_vehicles[tank.vehicle_index]->immobilised = 1;
        EXPECT_EQ(tank.anim.resolve_clip(tank, 203) - tb, 28);
        // Immobilised is still set here, so getting 29 and not 28 also shows that destroyed is
        // looked at first.
        g_vehicles[tank.vehicle_index]->destroyed = 1;
        EXPECT_EQ(tank.anim.resolve_clip(tank, 203) - tb, 29);
    });
}

// The clip already playing decides whether a variant is drawn: from outside the family one draw
// picks a member, from inside it the current clip is kept. The draw counter is checked as closely
// as the clip, because one draw more or less would shift every later result of that random
// sequence.
TEST_F(ClipChoice, VariantsDrawOnlyOutsideTheirFamily) {
    InGameBattle([&] {
        seed_random_draws(7);
        soldier& u = Infantry(1000, 1, 0);
        const std::set<int> rests = {1, 17, 124, 125, 126, 127};
        std::set<int> seen;
        for (int i = 0; i < 60; ++i) {
            // With no current clip the unit is outside the rest family, so every pass has to draw.
            // Without this reset the clip could be taken for one of the family and kept.
            u.anim.current_clip = -1;
            const int64_t before = g_random_draws.first;
            const int r = u.anim.resolve_clip(u, clip_no::RANDOM_REST);
            EXPECT_EQ(g_random_draws.first - before, 1);
            EXPECT_TRUE(rests.count(r)) << r;
            seen.insert(r);
        }
        // Equality asks for more than the check in the loop: all six variants must have turned up
        // in the 60 draws. The fixed seed makes that outcome the same on every run.
        EXPECT_EQ(seen, rests);
        // Inside the family the clip stays and nothing is drawn.
        u.anim.current_clip = 125;
        const int64_t before = g_random_draws.first;
        EXPECT_EQ(u.anim.resolve_clip(u, clip_no::RANDOM_REST), 125);
        EXPECT_EQ(g_random_draws.first - before, 0);
        // A walk asked for from a rest clip draws once.
        const int walk = u.anim.resolve_clip(u, 19);
        EXPECT_TRUE(walk == 2 || walk == 138 || walk == 139) << walk;
        EXPECT_EQ(g_random_draws.first - before, 1);
        // Wounds: crouched 67..74, or 75 and 76 while moving or turning.
        std::set<int> crouched, moving;
        for (int i = 0; i < 80; ++i) {
            u.anim.current_clip = 1;
            u.current_action = UNIT_ACT_REST;
            crouched.insert(u.anim.resolve_clip(u, clip_no::WOUND));
            u.current_action = UNIT_ACT_MOVE_AVG;
            moving.insert(u.anim.resolve_clip(u, clip_no::WOUND));
        }
        EXPECT_EQ(crouched, (std::set<int>{67, 68, 69, 70, 71, 72, 73, 74}));
        EXPECT_EQ(moving, (std::set<int>{75, 76}));
        // The insert action by its clip; anything else rests.
        u.current_action = UNIT_ACT_REST;
        // Clip 1 belongs to the crouched rest family. The last row, where 99 is no insert clip and
        // the unit rests, therefore has a single right answer, 1, and needs no set of variants.
        u.anim.current_clip = 1;
        // Each row is insert clip, stance and expected clip. Only 56 and 57 depend on the stance
        // here: prone they become 58 and 59, otherwise they stay as they are.
        for (const auto& [clip, stance, expected] : std::initializer_list<std::tuple<int, int, int>>{
                 {53, 1, 53}, {55, 2, 53}, {54, 1, 54}, {56, 0, 58}, {56, 2, 56}, {57, 0, 59}, {57, 1, 57}, {99, 1, 1}}) {
            u.anim.insert_clip = clip;
            u.anim.stance = stance;
            EXPECT_EQ(u.anim.resolve_clip(u, clip_no::INSERT_ACTION), expected) << clip;
        }
    });
}

// choose_action_animation goes from the current action, the weapon in use and the stance to a clip
// and sets it on the unit. The steps after the table build on each other with the same soldier, so
// slots, stance and flags set in one step hold in the next unless they are put back.
TEST_F(ClipChoice, ActionsChooseTheirGroups) {
    InGameBattle([&] {
        soldier& u = Infantry(12004, 1, 0);  // a Panzerfaust man: rifle and Panzerfaust
        struct Case {
            int action;
            int expected;  // the clip number chosen
        };
        const Case cases[] = {
            {UNIT_ACT_REST, -1},  // a rest variant, checked below
            {UNIT_ACT_COWER, 60},
            {UNIT_ACT_TURN, 5},
            {UNIT_ACT_SURRENDER, 109},
            {UNIT_ACT_RELOAD, 6},
            {UNIT_ACT_AIM, 9},
            {UNIT_ACT_FIRE, 10},
            {UNIT_ACT_BAIL_OUT, 29},
            {UNIT_ACT_IMMOBILE, 13},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.action);
            u.current_action = c.action;
            u.choose_action_animation();
            if (c.expected >= 0) EXPECT_EQ(ClipNumber(u), c.expected);
            else EXPECT_TRUE(ClipNumber(u) == 1 || ClipNumber(u) == 17 || (ClipNumber(u) >= 124 && ClipNumber(u) <= 127));
            // current_clip_number keeps the number without the unit's base, and it must be updated
            // with every choice.
            EXPECT_EQ(u.anim.current_clip_number, ClipNumber(u));
        }
        // The grenade slot throws; a Panzerfaust in the hand fires its rocket.
        u.forced_slot = kGrenadeSlot;
        u.current_action = UNIT_ACT_FIRE;
        u.choose_action_animation();
        EXPECT_EQ(ClipNumber(u), 8);
        // -1 lifts the forced slot. Otherwise the grenade would still decide the clip and the
        // Panzerfaust put into slot 1 would have no say.
        u.forced_slot = -1;
        u.weapon_slots[1] = u.create_weapon_instance(weapon_index_from_id(12028), 1, 1, -1, -1, -1);
        u.preferred_slot = 1;
        u.current_action = UNIT_ACT_AIM;
        u.choose_action_animation();
        EXPECT_EQ(ClipNumber(u), 121);
        u.anim.stance = 0;
        u.current_action = UNIT_ACT_FIRE;
        // Clears the number left by the AIM choice, so the prone firing clip is not judged against
        // it.
        u.anim.current_clip_number = -1;
        u.choose_action_animation();
        EXPECT_EQ(ClipNumber(u), 122);  // FAUST_PRONE_FIRE
        // Back to crouched, because the transition asked for next is read as prone (previous
        // stance 0) to crouched, which is clip 23.
        u.anim.stance = 1;
        // Asked for directly, the group asked for wins.
        u.forced_slot = -1;
        // The current action is still FIRE with the Panzerfaust preferred. Getting the transition
        // clip shows that the direct flag passes over both action and weapon.
        u.anim.next_group = clip_no::STANCE_TRANS;
        u.anim.next_group_direct = 1;
        u.anim.previous_stance = 0;
        u.choose_action_animation();
        EXPECT_EQ(ClipNumber(u), 23);
        u.anim.next_group_direct = 0;
        // Moving: machine gunners take OPEN_SLOT_1, others walk; a turn at the
        // head keeps the clip.
        soldier& mg = Infantry(1004, 1, 5);
        mg.current_action = UNIT_ACT_MOVE_AVG;
        mg.choose_action_animation();
        EXPECT_EQ(ClipNumber(mg), 14);
        soldier& walker = Infantry(1000, 2, 0);
        walker.current_action = UNIT_ACT_MOVE_AVG;
        walker.choose_action_animation();
        EXPECT_TRUE(ClipNumber(walker) == 19 || ClipNumber(walker) == 140 || ClipNumber(walker) == 141) << ClipNumber(walker);
        // From a walk to anything but the move: SLOW_TO_NEU is the last choice.
        walker.current_action = UNIT_ACT_SETTING_UP;
        walker.choose_action_animation();
        EXPECT_EQ(ClipNumber(walker), 20);
        // Riders choose nothing.
        soldier& rider = Infantry(1013, 1, 0);
        rider.rider = 1;
        rider.choose_action_animation();
        EXPECT_EQ(rider.anim.current_clip, -1);
        EXPECT_EQ(models::FallbackCount(), 0);
    });
}

// The walk asks resolve_clip for each group under many combinations of unit state, follows the
// clips that come after, and collects every result that lacks a matching database record or a file
// on disk. Failures are gathered and reported once at the end, so one run shows how many there
// are.
TEST_F(ClipChoice, EveryChoiceHasItsRecordAndItsFile) {
    InGameBattle([&] {
        // Units of every kind and weapon class, every stance, every action, many
        // draws and the follow-ups the records lead to.
        std::vector<soldier*> units;
        for (int wc = 0; wc < kWeaponClasses; ++wc) units.push_back(&Infantry(1000, 1, wc));
        for (int r = 0; r < vehicle_class_table->count; ++r) {
            soldier& v = VehicleUnit(vehicle_class_table->rows[r][vehicle_word::kId]);
            units.push_back(&v);
            // The soft vehicles make kind-3 units.
            if (vehicle_class_table->rows[r][vehicle_word::kClass] > 5) {
                EXPECT_EQ(v.kind, 3);
            }
        }
        const int groups[] = {208, 200, 205, 207, 199, 6, 209, 198, 197, 211, 121, 8, 202, 203, 2, 14, 3, 210, 206};
        std::set<std::string> missing;
        int checked = 0;
        for (soldier* u : units) {
            for (int stance = 0; stance < 3; ++stance) {
                for (int seed = 1; seed <= 40; ++seed) {
                    seed_random_draws(uint32_t(seed));
                    u->anim.stance = stance;
                    // The seed also varies the state. Seed 3 makes the previous stance equal to
                    // the current one, while seed 4 in stance 1 gives 2. Odd seeds move with turn
                    // side 1, even seeds rest with side 0. Every sixth value of the insert clip is
                    // 204, which is none of the insert clips 53 to 57.
                    u->anim.previous_stance = (stance + seed) % 3;
                    u->anim.turn_side = uint8_t(seed & 1);
                    u->current_action = seed % 2 ? UNIT_ACT_MOVE_AVG : UNIT_ACT_REST;
                    u->anim.insert_clip = std::vector<int>{53, 54, 55, 56, 57, 204}[size_t(seed % 6)];
                    for (int g : groups) {
                        if (u->is_vehicle_unit() && (g == 210 || g == 206)) continue;  // no stance changes
                        std::vector<int> todo = {g};
                        std::set<int> done;
                        // A work list: it starts with one group and grows by the follow-up of each
                        // clip found, until a chain ends or comes back to a number already done.
                        while (!todo.empty()) {
                            const int n = todo.back();
                            todo.pop_back();
                            // Follow-ups can form a loop, and a number seen before is skipped so
                            // that the walk ends. The set holds the numbers asked for, not the
                            // clips they resolved to.
                            if (!done.insert(n).second) continue;
                            u->anim.current_clip = -1;
                            const int id = u->anim.resolve_clip(*u, n);
                            const int r = unit_anim::identifier_map(id);
                            ++checked;
                            // A good record is found under its own number: the record at r names
                            // clip r, and the map leads from r back to r. The range test comes
                            // first so that a negative r never indexes the tables here.
                            const bool record = r >= 0 && anim_database->records[r][anim_word::kClipId] == r &&
                                                anim_database->clip_map[r] == r;
                            const std::string file = models::ClipFilePath(r, u->kind == 0);
                            if (!record || !platform::PathExists(file, platform::PathScope::Data))
                                missing.insert("kind " + std::to_string(u->kind) + " clip " + std::to_string(id) + " " + file);
                            const int32_t* rec = unit_anim::record(r);
                            // Only a clip that ends can lead to its follow-up, so looping clips
                            // are not followed. -1 means there is none.
                            if (!unit_anim::looping(rec) && rec[anim_word::kFollowUpClip] != -1)
                                todo.push_back(rec[anim_word::kFollowUpClip]);
                        }
                    }
                }
            }
        }
        // Guards against a walk that passes because it checked almost nothing. An infantry unit
        // alone gives 3 stances x 40 seeds x 19 groups = 2280 requests before follow-ups, so five
        // of them already exceed the limit.
        EXPECT_GT(checked, 10000);
        // The set keeps each missing clip once, however many seeds reached it. The message reads
        // its first element, which is valid because gtest evaluates the streamed part only when
        // the check fails, and then the set is not empty.
        EXPECT_TRUE(missing.empty()) << *missing.begin() << " and " << missing.size() - 1 << " more";
    });
}

}  // namespace
}  // namespace battletest
