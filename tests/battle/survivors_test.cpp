// The survivors of a battle: stored, refilled, written, read back and handed
// to the next battle's groups.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "battle/bound_state.h"
#include "battle/group_list.h"
#include "battle/options.h"
#include "battle/survivors.h"
#include "unit_fixture.h"

namespace {

using battletest::UnitTables;

// The men come in the order for_each_unit visits them, and the tests use a position in this vector
// as a man's place, with the leader at 0. The pointers are to the battle's own records, so a
// change made through them is what store_survivors sees.
std::vector<soldier*> MenOf(full_group& g) {
    std::vector<soldier*> men;
    g.for_each_unit([&](soldier& u) { men.push_back(&u); });
    return men;
}

// Follows the group's own chain of men, so it works on carried-over and parsed groups that are in
// no battle. A null group gives an empty vector.
std::vector<soldier*> CopiesOf(full_group* g) {
    std::vector<soldier*> men;
    for (soldier* u = g ? g->first_unit : nullptr; u; u = u->next(kGroupLink)) men.push_back(u);
    return men;
}

// The order is that of the carried_over list, which the tests expect to match the order in which
// the groups were made.
std::vector<full_group*> Carried() {
    std::vector<full_group*> groups;
    for (full_group* g = g_scenario->carried_over; g; g = g->next) groups.push_back(g);
    return groups;
}

// GroupList counts by table row, while the tests name types by key, so a key such as 101 must pass
// through here before Add or GetCount.
int TypeRow(int key) { return group_type_index_from_key(key); }

// Test bodies run inside InGameBattle because g_scenario and g_groups stand for the battle bound
// there. An ASSERT that fails in such a lambda leaves the lambda, not the test function around it.
class Survivors : public UnitTables {
protected:
    // A player 0 list holding `count` groups of the rifle squad.
    static void Buy(int player, int key, int count) {
        HG_Battle::GroupList* list = HG_Battle::g_player_manager->GetPlayerGroups(player);
        // A failed ASSERT here returns from Buy alone; the failure is recorded and the calling
        // test goes on.
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < count; ++i) list->Add(TypeRow(key));
    }
    // Bytes of the archive and a fresh archive read from them.
    static std::vector<uint8_t> Bytes(HG_Util::Archive& ar) {
        std::vector<uint8_t> bytes;
        // EXPECT, not ASSERT: gtest's ASSERT macros need a function that returns void.
        EXPECT_TRUE(ar.WriteObjects(bytes));
        return bytes;
    }
};

TEST_F(Survivors, AGroupHoldsTogetherWithHalfItsMenFit) {
    battletest::InGameBattle([&] {
        // The rifle squad has 9 men: 5 fit hold it together, 4 do not.
        for (int lost = 0; lost <= 9; ++lost) {
            // A new scenario for each pass, so that one pass's casualties and stored copies do not
            // count in the next.
            NewScenario();
            full_group& g = Group(101, 0);
            std::vector<soldier*> men = MenOf(g);
            ASSERT_EQ(men.size(), 9u);
            // Casualties are taken from the back, wounded and dead in turn: man 8 wounded, man 7
            // dead, and so on. The leader at 0 falls only when all nine are lost, so replacing him
            // plays no part in the viable passes.
            for (int i = 0; i < lost; ++i) men[size_t(8 - i)]->state = i % 2 ? kDead : kWounded;
            g_scenario->store_survivors();
            full_group* copy = g_scenario->carried_over;
            ASSERT_NE(copy, nullptr);
            // Strength in whole thousandths, rounded down: with 4 lost, 5 * 1000 / 9 = 555 holds;
            // with 5 lost, 4 * 1000 / 9 = 444 breaks.
            const bool viable = (9 - lost) * 1000 / 9 >= 500;
            EXPECT_EQ(copy->out_state, viable ? 0 : -1) << lost << " lost";
            EXPECT_EQ(g.out_state, 0) << "the battle's group is untouched";
            if (!viable) continue;
            // The gaps are filled by recruits: every copy fit and in play.
            for (soldier* u : CopiesOf(copy)) {
                EXPECT_EQ(u->state, kFit);
                EXPECT_EQ(u->out_of_play, 0);
            }
            HG_Util::Archive ar;
            EXPECT_TRUE(g_scenario->write_force(ar)) << lost << " lost";
            // One scenario, one group and nine men, whatever the losses, because the gaps were
            // filled before writing.
            EXPECT_EQ(ar.GetCount(), 1 + 1 + 9);
        }
    });
}

TEST_F(Survivors, ALostLeaderIsReplacedAndBrokenGroupsLend) {
    battletest::InGameBattle([&] {
        // Two bought to match the two groups made below, so that the count of 1 checked later
        // shows one entry taken away for the broken group.
        Buy(0, 101, 2);
        full_group& held = Group(101, 0);
        full_group& broken = Group(101, 0);
        std::vector<soldier*> a = MenOf(held), b = MenOf(broken);
        // The held group loses its leader and one man; the other group breaks.
        a[0]->state = kDead;
        a[5]->state = kWounded;
        a[2]->facts.rank = 6;  // the highest rank after the leader
        // Names, rank and morale are read before the storing, since store_survivors changes the
        // rank and morale of the promoted man's battle record as well as his copy.
        const std::string leader_name = a[0]->name(), promoted_name = a[2]->name();
        const int leader_rank = a[0]->facts.rank;
        const int morale = a[2]->morale_base();
        // Four of nine are left, 444 thousandths, so this group breaks and men 5 to 8 are free to
        // be lent. The held group has seven of nine, 777.
        for (int i = 0; i < 5; ++i) b[size_t(i)]->state = kDead;
        g_scenario->store_survivors();

        std::vector<full_group*> groups = Carried();
        ASSERT_EQ(groups.size(), 2u);
        EXPECT_EQ(groups[0]->out_state, 0);
        EXPECT_EQ(groups[1]->out_state, -1);
        std::vector<soldier*> copies = CopiesOf(groups[0]);
        // The promoted man leads with the leader's rank and a gain of morale.
        EXPECT_EQ(copies[0]->name(), promoted_name);
        EXPECT_EQ(copies[0]->facts.rank, leader_rank);
        // The gain is a twentieth of what morale lacks to 1000, rounded down: from 600 it is 400 *
        // 50 / 1000 = 20, giving 620.
        const int gain = (1000 - morale) * 50 / 1000;
        EXPECT_EQ(copies[0]->morale_gain, gain);
        EXPECT_EQ(copies[0]->morale_base(), morale + gain);
        EXPECT_EQ(a[2]->facts.rank, leader_rank) << "the battle's record of the man is promoted too";
        EXPECT_EQ(a[2]->morale_base(), morale + gain);
        // survivor_of holds the index of the battle record a copy stands for. It follows the man,
        // not the place: the copy at place 0 points to the man who stood at place 2.
        EXPECT_EQ(copies[0]->survivor_of, a[2]->index);
        // His own place and the wounded man's are filled from the broken group
        // by men of the same class, or by recruits.
        for (size_t i : {size_t(2), size_t(5)}) {
            EXPECT_EQ(copies[i]->state, kFit) << i;
            EXPECT_EQ(copies[i]->out_of_play, 0) << i;
            EXPECT_NE(copies[i]->name(), a[i]->name()) << i;
        }
        // In list order: his place takes the broken group's first fit rifleman,
        // the wounded man's the next.
        EXPECT_EQ(copies[2]->survivor_of, b[5]->index);
        EXPECT_EQ(copies[2]->name(), b[5]->name());
        EXPECT_EQ(copies[5]->survivor_of, b[6]->index);
        // Lending marks the lender's copy and does not unlink it, so places in this chain still
        // match those in b. Man 7 was not needed and stays in play.
        std::vector<soldier*> lender = CopiesOf(groups[1]);
        EXPECT_EQ(lender[5]->out_of_play, 1) << "the lender's copies count as lost";
        EXPECT_EQ(lender[6]->out_of_play, 1);
        EXPECT_EQ(lender[7]->out_of_play, 0);
        // A lent man stands in two groups' chains; the lookup must give the place he now fills,
        // not the copy left with the lender.
        EXPECT_EQ(find_survivor_soldier(b[5]->index), copies[2]);
        EXPECT_EQ(find_survivor_soldier(a[0]->index), nullptr) << "the dead leader is carried nowhere";
        // The broken group leaves its player's list.
        EXPECT_EQ(HG_Battle::g_player_manager->GetPlayerGroups(0)->GetCount(TypeRow(101)), 1);
        EXPECT_NE(leader_name, copies[0]->name());

        // Awards after the storing reach the copy that holds the man.
        ASSERT_TRUE(g_scenario->set_medal(0, -1, 0, true));
        // One call must mark both the battle's record and the copy in play, while the lender's
        // copy stays at 0.
        EXPECT_TRUE(g_scenario->set_medal(0, b[5]->index, 4, true));
        EXPECT_EQ(copies[2]->facts.awards[4], 1);
        EXPECT_EQ(lender[5]->facts.awards[4], 0);
        EXPECT_EQ(b[5]->facts.awards[4], 1);
        EXPECT_TRUE(g_scenario->set_medal(0, a[2]->index, 3, true));
        EXPECT_EQ(copies[0]->facts.awards[3], 1);
        // With false the award is taken back, and the copy must follow that too.
        EXPECT_TRUE(g_scenario->set_medal(0, a[2]->index, 3, false));
        EXPECT_EQ(copies[0]->facts.awards[3], 0);
    });
}

TEST_F(Survivors, EveryBrokenGroupOfAKeyLeavesTheList) {
    battletest::InGameBattle([&] {
        Buy(0, 101, 3);
        Buy(1, 1201, 1);
        for (int i = 0; i < 3; ++i) {
            full_group& g = Group(101, 0);
            // The middle group stays whole, so the broken ones are the first and third. Removal
            // has to take one entry for each broken group: 3 bought less 2 leaves 1, and the other
            // player's list is not touched.
            if (i == 1) continue;
            for (soldier* u : MenOf(g)) u->state = kDead;
        }
        Group(1201, 1);
        g_scenario->store_survivors();
        EXPECT_EQ(HG_Battle::g_player_manager->GetPlayerGroups(0)->GetCount(TypeRow(101)), 1);
        EXPECT_EQ(HG_Battle::g_player_manager->GetPlayerGroups(1)->GetCount(TypeRow(1201)), 1);
        // Broken groups leave the player's list but stay among the carried ones, so all four are
        // here; write_force then passes over the two broken.
        EXPECT_EQ(Carried().size(), 4u);
        g_scenario->store_survivors();
        EXPECT_EQ(Carried().size(), 4u) << "stored again, not twice";
        HG_Util::Archive ar;
        EXPECT_TRUE(g_scenario->write_force(ar));
        EXPECT_EQ(ar.GetCount(), 1 + 2 * 10) << "the scenario and the two groups in play with their men";
    });
}

TEST_F(Survivors, AForceComesBackAsItWasWritten) {
    battletest::InGameBattle([&] {
        full_group& g = Group(101, 0);
        std::vector<soldier*> men = MenOf(g);
        // Marks differ from man to man, so that men read back in the wrong order or with mixed-up
        // facts would show.
        men[1]->facts.counters[2] = 7;
        men[1]->add_award(3);
        men[3]->facts.rank = 4;
        g_scenario->store_survivors();
        HG_Util::Archive ar;
        ASSERT_TRUE(g_scenario->write_force(ar));
        std::vector<uint8_t> bytes = Bytes(ar);

        HG_Util::Archive back;
        ASSERT_TRUE(back.ReadObjects(bytes.data(), bytes.size(), 0, &HG_Util::Object::classInfo));
        // The archive is a flat run of objects; parsing links it again into groups, each with its
        // chain of men.
        full_group* list = parse_saved_force(back);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->next, nullptr);
        EXPECT_EQ(list->type_id, 101);
        std::vector<soldier*> read = CopiesOf(list);
        ASSERT_EQ(read.size(), men.size());
        for (size_t i = 0; i < men.size(); ++i) {
            EXPECT_EQ(read[i]->name(), men[i]->name()) << i;
            EXPECT_EQ(read[i]->facts.rank, men[i]->facts.rank) << i;
            for (int k = 0; k < kSkills; ++k) EXPECT_EQ(read[i]->facts.skills[k], men[i]->facts.skills[k]) << i;
            for (int k = 0; k < kBattleCounters; ++k) EXPECT_EQ(read[i]->facts.counters[k], men[i]->facts.counters[k]);
            for (int k = 0; k < kAwardKinds; ++k) EXPECT_EQ(read[i]->facts.awards[k], men[i]->facts.awards[k]);
        }

        // The next battle's group of the key takes the men back.
        NewScenario();
        // Takes the group out of the list, whose head is changed through the argument. It was the
        // only one, so the list becomes null and the caller now holds the group.
        full_group* source = take_carried_over_group(list, 101);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(list, nullptr);
        const int i = g_scenario->add_group();
        full_group& next = *g_groups[i];
        // reset comes before the identity fields are written, so that it cannot wipe them.
        next.reset();
        next.index = i;
        next.side = next.player = 0;
        next.type_row = TypeRow(101);
        next.type_id = 101;
        // With a source group given, the men's names and records come from it.
        next.setup_from_type(101, source);
        release_carried_over_group(source);
        std::vector<soldier*> again = MenOf(next);
        ASSERT_EQ(again.size(), read.size());
        EXPECT_EQ(again[1]->name(), read[1]->name());
        EXPECT_EQ(again[1]->facts.awards[3], 1);
        EXPECT_EQ(again[1]->facts.counters[2], 7);
        EXPECT_EQ(again[3]->facts.rank, 4);
    });
}

TEST_F(Survivors, AStrayObjectInTheForceIsSkipped) {
    battletest::InGameBattle([&] {
        Group(101, 0);
        Group(101, 0);
        g_scenario->store_survivors();
        HG_Util::Archive ar;
        ASSERT_TRUE(g_scenario->write_force(ar));
        // Rebuild it with another object after the second group.
        HG_Util::Archive mixed;
        for (int i = 0; i < ar.GetCount(); ++i) {
            mixed.Add(ar.GetAt(i));
            // Object 0 is the scenario, 1 the first group, 2 to 10 its men and 11 the second
            // group. The stray one thus falls between a group and its first man, and must not
            // count towards that group's nine.
            if (i == 11) mixed.Add(new AIOptionsC);
        }
        std::vector<uint8_t> bytes = Bytes(mixed);
        HG_Util::Archive back;
        ASSERT_TRUE(back.ReadObjects(bytes.data(), bytes.size(), 0, &HG_Util::Object::classInfo));
        full_group* list = parse_saved_force(back);
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->next, nullptr);
        EXPECT_EQ(CopiesOf(list).size(), 9u);
        EXPECT_EQ(CopiesOf(list->next).size(), 9u);
        EXPECT_EQ(list->next->next, nullptr);
        // The head is passed by reference and is null after the release.
        release_carried_over_groups(list);
        EXPECT_EQ(list, nullptr);
    });
}

TEST_F(Survivors, CountsAreBoundedByWhatIsThere) {
    battletest::InGameBattle([&] {
        struct Case {
            const char* what;
            int groups;           // the scenario's count (-1: no scenario)
            std::vector<int> strengths;  // per group written
            int men;              // written after each group
            int read_groups;      // -1: no list
            int read_men;         // of the first group
        };
        // A count or strength that is merely too high is cut to what is there, while a negative or
        // absurd strength, or a missing scenario, refuses the whole force.
        const Case cases[] = {
            {"no scenario", -1, {9}, 9, -1, 0},
            {"a count beyond the groups", 5, {9}, 9, 1, 9},
            {"a strength beyond the men", 1, {12}, 9, 1, 9},
            {"a negative strength", 1, {-1}, 9, -1, 0},
            {"a strength beyond any group", 1, {100000}, 9, -1, 0},
            {"fewer groups asked for", 1, {9, 9}, 9, 1, 9},
            {"no groups", 0, {9}, 9, 0, 0},
        };
        full_group& g = Group(101, 0);
        std::vector<soldier*> men = MenOf(g);
        for (const Case& c : cases) {
            HG_Util::Archive ar;
            if (c.groups >= 0) {
                auto* head = new scenario;
                head->group_count = c.groups;
                ar.Add(head);
            }
            for (int strength : c.strengths) {
                auto* copy = new full_group(g);
                // The copy's strength is set apart from the number of men added after it, so the
                // two can disagree; with 12 stated and 9 present, 9 are read.
                copy->initial_strength = strength;
                ar.Add(copy);
                for (int m = 0; m < c.men; ++m) ar.Add(new soldier(*men[size_t(m)]));
            }
            full_group* list = parse_saved_force(ar);
            // A refused force and one of no groups both give a null list; -1 and 0 differ only in
            // which checks run.
            if (c.read_groups < 0) {
                EXPECT_EQ(list, nullptr) << c.what;
                continue;
            }
            int n = 0;
            for (full_group* at = list; at; at = at->next) ++n;
            EXPECT_EQ(n, c.read_groups) << c.what;
            if (list) {
                EXPECT_EQ(int(CopiesOf(list).size()), c.read_men) << c.what;
            }
            release_carried_over_groups(list);
        }
    });
}

TEST_F(Survivors, ASaveFileIsReadWholeOrNotAtAll) {
    battletest::InGameBattle([&] {
        const std::string folder = battletest::ScratchDir();
        std::filesystem::create_directories(folder + "/game/save/operations");
        platform::SetSaveFolder(folder);
        Group(101, 0);
        g_scenario->store_survivors();
        HG_Util::Archive ar;
        ASSERT_TRUE(g_scenario->write_force(ar));
        // The game's backslash path is resolved under the save folder, which is why the same file
        // is found below with forward slashes.
        ASSERT_TRUE(ar.Save("game\\save\\operations\\Test.sav", platform::PathScope::Save));
        full_group* list = read_saved_force("game\\save\\operations\\Test.sav");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(CopiesOf(list).size(), 9u);
        release_carried_over_groups(list);

        const std::string path = folder + "/game/save/operations/Test.sav";
        std::string bytes = battletest::ReadFile(path);
        // Only the last five bytes go, so the scenario, the group and the first men are still
        // there in full; the reader must give null and not the part it could read.
        battletest::WriteFile(path, bytes.substr(0, bytes.size() - 5));
        EXPECT_EQ(read_saved_force("game\\save\\operations\\Test.sav"), nullptr) << "cut short";
        EXPECT_EQ(read_saved_force("game\\save\\operations\\Missing.sav"), nullptr);
        // Three steps up from a folder two deep would leave the save folder, and such a name must
        // give no force.
        EXPECT_EQ(read_saved_force("game\\save\\..\\..\\..\\etc\\passwd"), nullptr);
        // Puts the save folder back for the tests that run after this one.
        platform::SetSaveFolder(battletest::DataDir());
    });
}

TEST_F(Survivors, AGroupWithoutInfantryHoldsNothing) {
    battletest::InGameBattle([&] {
        full_group& g = Group(101, 0);
        // Only the kind changes and all nine men stay fit, so the -1 below comes from counting
        // infantry alone, not from losses.
        g.for_each_unit([](soldier& u) { u.kind = 1; });
        g_scenario->store_survivors();
        ASSERT_NE(g_scenario->carried_over, nullptr);
        EXPECT_EQ(g_scenario->carried_over->out_state, -1);
    });
}

}  // namespace
