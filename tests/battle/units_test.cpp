// Units, teams and groups: building every infantry group type of the data,
// the unit's set-up and its random draws, the stream forms and checksums,
// awards, survivors and recruits, the table limits and the side lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "battle/bound_state.h"
#include "battle/person_names.h"
#include "platform/rand.h"
#include "unit_fixture.h"
#include "util/refptr.h"

namespace battletest {
namespace {

// The class is empty because it serves to give these tests a suite name of their own; what they
// share comes from the base.
class UnitsTest : public UnitTables {};

// The bytes of an object the test or a table owns: the reference taken
// first keeps the archive's release from freeing it.
std::vector<uint8_t> Bytes(HG_Util::Object& obj) {
    obj.AddRef();
    HG_Util::Archive out;
    out.Add(&obj);
    std::vector<uint8_t> bytes;
    // A unit that streams nothing still counts as a successful write, with an empty result.
    EXPECT_TRUE(out.WriteObjects(bytes));
    return bytes;
}

// What a unit of a freshly built group must be, whatever the draws gave.
void ExpectSetUp(const full_group& g, const soldier& u, bool fixed_skills) {
    SCOPED_TRACE(u.name());
    int row = u.facts.unit_class;
    // The row indexes the class tables below, so a negative one has to end the check here. ASSERT
    // returns from this helper alone, and the caller goes on with its next unit.
    ASSERT_GE(row, 0);
    const int32_t* cls = unit_class_table->class_rows[row];
    const int32_t* personal = unit_class_table->personal_rows[row];
    EXPECT_EQ(u.group, g.index);
    EXPECT_EQ(u.side, g.side);
    EXPECT_EQ(u.state, kFit);
    EXPECT_EQ(u.life_phase, 1);
    EXPECT_EQ(u.spot_radius, 6);
    EXPECT_FALSE(u.name().empty());
    EXPECT_LE(u.name().size(), 27u);
    EXPECT_EQ(u.facts.side_flag, g.side);
    EXPECT_GT(u.facts.target_value, 0);
    EXPECT_GT(u.facts.armour[0], 0);
    // Ammunition: the row's amounts at 70..110 per cent (supply status 1),
    // one load of each carried weapon in the weapon.
    for (int slot = 0; slot < kAmmoSlots; ++slot) {
        // An ammunition slot past the last weapon slot has no weapon that could hold a load.
        const weapon_instance* w = slot < kWeaponSlots ? g_weapon_instances[u.weapon_slots[slot]] : nullptr;
        for (int kind = 0; kind < 5; ++kind) {
            int a = cls[unit_word::kAmmo + 5 * slot + kind];
            int got = u.initial_ammo[slot][kind];
            // Zero and negative entries of the row are taken over as they stand, without scaling.
            if (a <= 0) {
                EXPECT_EQ(got, a);
            } else {
                // The factor runs from 0.701 to 1.099 and the result is rounded to the nearest
                // whole number: a row amount of 60 gives 42 to 66.
                EXPECT_GE(got, (a * 701 + 500) / 1000);
                EXPECT_LE(got, (a * 1099 + 500) / 1000);
            }
            // The load in the weapon was taken out of the stock, so it is added back before
            // comparing: 50 given with one loaded leaves 49 in stock.
            int in_weapon = w && (w->flags & kWeaponLoaded) && w->loaded_kind == kind ? 1 : 0;
            EXPECT_EQ(u.ammo[slot][kind] + in_weapon, got) << "slot " << slot << " kind " << kind;
        }
    }
    // Weapons: one instance per weapon of the class, owned by the man.
    for (int slot = 0; slot < kWeaponSlots; ++slot) {
        int weapon = cls[unit_word::kWeapons + slot];
        const weapon_instance* w = g_weapon_instances[u.weapon_slots[slot]];
        if (weapon < 0) {
            EXPECT_EQ(u.weapon_slots[slot], -1);
            continue;
        }
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->weapon_row, weapon);
        EXPECT_EQ(w->owner_unit, u.index);
        EXPECT_EQ(w->owner_team, u.team);
        EXPECT_EQ(w->slot, slot);
        EXPECT_TRUE(w->flags & kWeaponOwned);
        EXPECT_EQ(w->rounds_loaded, weapon_word_of(weapon, weapon_word::kRoundsPerLoad));
    }
    // An ammunition carrier has nothing to fight with until he takes up a
    // fallen man's weapon.
    if (cls[unit_word::kWeapons] < 0) {
        EXPECT_EQ(u.weapon_slots[0], -1);
        return;
    }
    const weapon_instance* first = g_weapon_instances[u.weapon_slots[0]];
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(u.weapon_class, weapon_word_of(first->weapon_row, weapon_word::kAnimClass));
    EXPECT_EQ(u.weapon_id, weapon_word_of(first->weapon_row, weapon_word::kId));
    EXPECT_EQ(u.preferred_slot, 0);
    EXPECT_EQ(u.forced_slot, 0);
    EXPECT_EQ(u.movement_class, 3);
    // Skills: the class's, plus 20 a rank, plus the group's quality on four.
    static constexpr int kQuality[6] = {-100, -50, 0, 25, 50, 75};
    int b = kQuality[group_type_table->rows[g.type_row][group_word::kSkin]];
    for (int i = 0; i < kSkills; ++i) {
        // A man of rank 2 in a group of quality 25 gets 40 above his class's figure on each skill,
        // and 25 more on skills 1, 2, 3 and 6. With random skills the result may stray from that
        // by up to 149 either way.
        int base = personal[personal_word::kSkills + i] + u.facts.rank * 20 + (i == 1 || i == 2 || i == 3 || i == 6 ? b : 0);
        if (fixed_skills) EXPECT_EQ(u.facts.skills[i], base) << "skill " << i;
        else EXPECT_LE(std::abs(u.facts.skills[i] - base), 149) << "skill " << i;
    }
    EXPECT_EQ(u.morale_threshold, u.morale_base());
    int rank = u.facts.rank;
    EXPECT_EQ(u.facts.model_class, rank == 7 ? 4 : rank >= 5 ? 1 : 0);
}

TEST_F(UnitsTest, EveryInfantryGroupTypeOfBothSidesIsBuiltWithAndWithoutRandomSkills) {
    InGameBattle([&] {
        for (bool fixed : {false, true}) {
            options_.fixed_skills = fixed;
            for (int side = 0; side < 2; ++side) {
                std::vector<int> types = InfantryTypes(side);
                // Without a lower bound, a table that yields no types would pass by looping over
                // nothing.
                ASSERT_GE(types.size(), 5u);
                for (int id : types) {
                    SCOPED_TRACE("group type " + std::to_string(id) + (fixed ? ", fixed skills" : ""));
                    // Each type gets a new scenario, because the scenario's unit count is compared
                    // below with the count of this one group.
                    NewScenario();
                    full_group& g = Group(id, side);
                    const int32_t* type = group_type_table->rows[g.type_row];
                    // A member id divided by 100000 gives the number of the man's team: 100003 and
                    // 100007 would both give 1, and 200001 would give 2. The set keeps each number
                    // once, so its size is the number of teams.
                    std::set<int> numbers;
                    for (int i = 0; i < group_word::kMemberCount; ++i)
                        if (type[group_word::kMemberIds + i] >= 0) numbers.insert(type[group_word::kMemberIds + i] / 100000);
                    EXPECT_EQ(g.name, Group_data_base::get_name(g.type_row));
                    EXPECT_EQ(g.unit_count, type[group_word::kMembersAboveZero]);
                    EXPECT_EQ(g.team_count, int(numbers.size()));
                    EXPECT_EQ(g_scenario->unit_count, g.unit_count);
                    // Every unit is in its team and its group, in member order.
                    int in_teams = 0;
                    g.for_each_team([&](team& t) {
                        EXPECT_EQ(t.group, g.index);
                        EXPECT_EQ(t.side, side);
                        EXPECT_TRUE(t.armed);
                        EXPECT_EQ(t.type_word, type[group_word::kTypeWord]);
                        // The link is checked from both ends: the team lists the unit's index, and
                        // the unit names the team and its own place in it.
                        for (int k = 0; k < t.unit_count; ++k) {
                            const soldier* u = g_soldiers[t.unit_indexes[k]];
                            ASSERT_NE(u, nullptr);
                            EXPECT_EQ(u->team, t.index);
                            EXPECT_EQ(u->team_position, k);
                        }
                        in_teams += t.unit_count;
                    });
                    // The group and its teams keep separate counts. A unit that joined the group
                    // but no team would make this sum fall short.
                    EXPECT_EQ(in_teams, g.unit_count);
                    bool smoke = false;
                    g.for_each_unit([&](soldier& u) {
                        ExpectSetUp(g, u, fixed);
                        // Looks for kind 3 in the stock, leaving out a load already in the weapon.
                        // may_attack1 has to agree with the result.
                        for (int slot = 0; slot < kAmmoSlots; ++slot) smoke = smoke || u.ammo[slot][3] > 0;
                    });
                    EXPECT_EQ(g.initial_strength, g.unit_count);
                    EXPECT_EQ(g.base_value, type[group_word::kCost]);
                    EXPECT_EQ(g.fit_count, g.unit_count);
                    EXPECT_EQ(g.strength_per_mille, 1000);
                    EXPECT_EQ(g.out_state, 0);
                    EXPECT_TRUE(g.may_attack0 && g.takes_moves);
                    EXPECT_EQ(bool(g.may_attack1), smoke);
                    EXPECT_EQ(g.stance, 1);
                }
            }
        }
    });
}

TEST_F(UnitsTest, AUnitDrawsItsFourKitNumbersBeforeItsSetUpDraws) {
    InGameBattle([&] {
        // With a single face the draw modulo 1 would give 0 whatever came out. The count is
        // shared, so it goes back to 1 at the end.
        g_face_count = 5;
        seed_random_draws(4242);
        // Two mirrors share one seed because the game draws from two generators: the kit numbers
        // come from one and the set-up's timers from the other. Each sequence is therefore read
        // from its own first number.
        platform::Lcg kit(4242), crt(4242);
        full_group& g = Group(101, 0);
        const soldier& first = *g.first_unit;
        EXPECT_EQ(first.anim.face, kit.Next() % 5);
        EXPECT_EQ(first.anim.mark_angle_step, kit.Next() % 35);
        // The distance goes from 0.45 to 0.84 in steps of 0.01.
        EXPECT_FLOAT_EQ(first.anim.mark_distance, 0.45f + 0.01f * float(kit.Next() % 40));
        EXPECT_EQ(first.anim.mark_variant, kit.Next() % 6);
        EXPECT_EQ(first.anim.camera_distance, 45678.0f);
        // The set-up's own draws start after them: stance timer, area-fire timer.
        EXPECT_EQ(first.stance_timer.interval, crt.Next() % 5000);
        EXPECT_EQ(first.area_fire_timer.interval, crt.Next() % 90000);

        // A copy makes its four kit draws too, and keeps no model.
        platform::Lcg after(platform::KitGenerator().State());
        // By now the whole group has drawn its kit, so the mirror starts from the generator's
        // present state and not from the seed.
        soldier copy(first);
        EXPECT_EQ(copy.anim.face, after.Next() % 5);
        // The other three kit numbers are drawn and dropped, to bring the mirror to the state that
        // the generator has to be in after four draws.
        after.Next();
        after.Next();
        after.Next();
        EXPECT_EQ(platform::KitGenerator().State(), after.State());
        EXPECT_EQ(copy.model_loaded, 0);
        EXPECT_EQ(copy.name(), first.name());
        EXPECT_EQ(std::memcmp(copy.facts.skills, first.facts.skills, sizeof(copy.facts.skills)), 0);
        // The copy stands on no list. With the links copied as well, a walk from it would lead
        // into the original's group.
        EXPECT_EQ(copy.links[kGroupLink], nullptr);
        EXPECT_EQ(copy.GetChecksum(), first.GetChecksum());
        g_face_count = 1;
    });
}

// Each unit's name, skills, ammunition, face and stance timer, in list order.
std::vector<std::string> UnitStates() {
    // One string for each unit lets two forces be compared in a single check, and a difference in
    // any of the values shows which man it belongs to.
    std::vector<std::string> states;
    for (soldier* u = g_scenario->unit_list; u; u = u->next(kScenarioLink)) {
        std::string s = u->name();
        for (int v : u->facts.skills) s += " " + std::to_string(v);
        for (auto& slot : u->ammo)
            for (int a : slot) s += " " + std::to_string(a);
        s += " " + std::to_string(u->anim.face) + " " + std::to_string(u->stance_timer.interval);
        states.push_back(s);
    }
    return states;
}

// The names drawn in one battle must not cost the next battle a draw: the
// databases stay loaded between the two builds, as they do between battles.
TEST_F(UnitsTest, TheSameSeedBuildsTheSameForce) {
    InGameBattle([&] {
        auto build = [&] {
            NewScenario();
            // The seed is set after the new scenario, so both builds draw from the same point
            // whatever the earlier one left behind.
            seed_random_draws(99);
            Group(101, 0);
            Group(1201, 1);
            return std::make_pair(UnitStates(), g_random_draws.kit);
        };
        const auto [a, a_draws] = build();
        const auto [b, b_draws] = build();
        // Nine men come from each of the two groups.
        EXPECT_EQ(a.size(), 18u);
        EXPECT_EQ(a, b);
        EXPECT_EQ(a_draws, b_draws);
    });
}

// A survivor brought into a new battle marks his name again: a new man who
// draws it draws once more.
TEST_F(UnitsTest, CarriedOverUnitsMarkTheirNamesAgain) {
    InGameBattle([&] {
        seed_random_draws(7);
        full_group& first = Group(101, 0);
        const std::vector<std::string> fresh = UnitStates();
        const int64_t fresh_draws = g_random_draws.kit;

        // The next battle: the marks are cleared, the survivors keep their names.
        clear_person_name_marks();
        seed_random_draws(7);
        // Built by hand because the Group helper is given just a type and a side, while
        // setup_from_type takes the earlier group as its second argument and carries the men over
        // from it.
        full_group& carried = *g_groups[g_scenario->add_group()];
        carried.reset();
        carried.side = carried.player = 0;
        carried.setup_from_type(101, &first);
        std::vector<std::string> names;
        carried.for_each_unit([&](soldier& u) { names.push_back(u.name()); });
        std::vector<std::string> first_names;
        first.for_each_unit([&](soldier& u) { first_names.push_back(u.name()); });
        EXPECT_EQ(names, first_names);

        // The same draws as the first group's now meet its names taken.
        seed_random_draws(7);
        // With the seed at 7 again, the first name drawn is the one that the earlier group's first
        // man got. It is taken now, so the draw is repeated: another name comes out and the kit
        // count ends higher.
        full_group& recruits = Group(101, 0);
        std::vector<std::string> recruit_names;
        recruits.for_each_unit([&](soldier& u) { recruit_names.push_back(u.name()); });
        EXPECT_NE(recruit_names.front(), first_names.front());
        EXPECT_GT(g_random_draws.kit, fresh_draws);
        EXPECT_EQ(fresh.size(), recruit_names.size());
    });
}

TEST_F(UnitsTest, SupplyStatusScalesTheAmmunition) {
    InGameBattle([&] {
        struct Case {
            int status;
            int low, high;  // per mille of the row's total
        };
        // Each band reaches 120 per mille to either side of its middle: 1000 for status 0, 900 for
        // 1 and 600 for 2. Status 7 is expected to behave like 1.
        for (Case c : {Case{0, 880, 1120}, Case{1, 780, 1020}, Case{2, 480, 720}, Case{7, 780, 1020}}) {
            SCOPED_TRACE(c.status);
            NewScenario();
            g_scenario->supply_status[0] = c.status;
            int given = 0, listed = 0;
            // The amounts are random, so four groups of nine men are added up to bring the total
            // close to its average.
            for (int n = 0; n < 4; ++n) {
                full_group& g = Group(101, 0);
                g.for_each_unit([&](soldier& u) {
                    for (int slot = 0; slot < kAmmoSlots; ++slot)
                        for (int kind = 0; kind < 5; ++kind) {
                            given += u.initial_ammo[slot][kind];
                            // Zero and negative entries go into both sums alike, since they are
                            // handed over unscaled.
                            listed += u.class_record[unit_word::kAmmo + 5 * slot + kind];
                        }
                });
            }
            EXPECT_GE(given * 1000 / listed, c.low);
            EXPECT_LE(given * 1000 / listed, c.high);
        }
    });
}

TEST_F(UnitsTest, UnitsStreamTheirIdentityAndTheCrewOfAVehicleNothing) {
    InGameBattle([&] {
        full_group& g = Group(101, 0);
        soldier& u = *g.first_unit;
        u.set_name("Robert Kowalski");
        u.SetName("a");
        u.facts.counters[3] = 4;
        u.facts.awards[2] = 1;
        std::vector<uint8_t> bytes = Bytes(u);
        // "soldier", "a", then the body.
        ASSERT_EQ(bytes.size(), size_t(4 + 7 + 4 + 1 + 92 + 15));
        EXPECT_EQ(int(bytes.size()), u.StreamSize());
        EXPECT_EQ(u.MemSize(), u.HG_Util::Object::MemSize() + 15 + 109404);
        // The body starts at 4 + 7 + 4 + 1 = 16, after the class name and the object name, each
        // with a 4-byte length in front. Inside the body three words come first, then the length
        // of the man's name at 12 and its text at 16.
        const uint8_t* body = bytes.data() + 16;
        int32_t words[3];
        std::memcpy(words, body, 12);
        EXPECT_EQ(words[0], 0);
        EXPECT_EQ(words[1], u.facts.class_id);
        EXPECT_EQ(words[2], g.index);
        // The length is stored with its lowest byte first and 15 fits in that byte, so one byte is
        // enough to compare.
        EXPECT_EQ(body[12], 15);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(body + 16), 15), "Robert Kowalski");

        HG_Util::Archive in;
        ASSERT_TRUE(in.ReadObjects(bytes.data(), bytes.size(), 0, &soldier::classInfo));
        // The archive holds the object it has read, so this reference is good while the archive
        // lives.
        const soldier& back = *static_cast<soldier*>(in.GetAt(0));
        EXPECT_EQ(back.name(), "Robert Kowalski");
        EXPECT_EQ(back.reserved, 0);
        EXPECT_EQ(back.facts.rank, u.facts.rank);
        EXPECT_EQ(std::memcmp(back.facts.skills, u.facts.skills, sizeof(u.facts.skills)), 0);
        EXPECT_EQ(back.facts.counters[3], 4);
        EXPECT_EQ(back.facts.awards[2], 1);
        EXPECT_EQ(back.model_loaded, 0);
        // The checksum sees only what streams.
        EXPECT_EQ(back.GetChecksum(), u.GetChecksum());
        // These two fields are changed on the original alone, and the sums still have to agree.
        // The counter changed further down is streamed, so it has to move the sum.
        u.position[0] = 12.0f;
        u.morale_state = 5;
        EXPECT_EQ(back.GetChecksum(), u.GetChecksum());
        u.facts.counters[0] = 1;
        EXPECT_NE(back.GetChecksum(), u.GetChecksum());

        // The unit of a vehicle writes nothing, not even its header.
        soldier crew;
        crew.kind = 2;
        EXPECT_EQ(crew.StreamSize(), 0);
        EXPECT_EQ(crew.GetChecksum(), 0);
        EXPECT_TRUE(Bytes(crew).empty());
    });
}

TEST_F(UnitsTest, AStreamedNameOfMoreThan27CharactersIsRefused) {
    InGameBattle([&] {
        // 27 and 28 lie on either side of the limit. 4096 needs the second byte of the length, and
        // 0 shows that an empty name is read back as one.
        for (int length : {0, 27, 28, 4096}) {
            SCOPED_TRACE(length);
            soldier u;
            u.facts.class_id = 1000;
            std::vector<uint8_t> bytes = Bytes(u);
            // Put a name of the length in place of the empty one.
            size_t at = 4 + 7 + 4 + 12;
            // This object has no name, so the body follows its zero length at once: 4 + 7 + 4
            // bytes and three words put the man's name length at 27. The two bytes written are the
            // low ones, so 4096 becomes 0 and 16, and the upper two stay 0.
            bytes[at] = uint8_t(length & 0xff);
            bytes[at + 1] = uint8_t(length >> 8);
            // The text goes in right behind the 4-byte length, at 31.
            bytes.insert(bytes.begin() + long(at + 4), size_t(length), uint8_t('x'));
            HG_Util::Archive in;
            bool read = in.ReadObjects(bytes.data(), bytes.size(), 0, &soldier::classInfo);
            EXPECT_EQ(read, length <= 27);
            if (read) {
                EXPECT_EQ(static_cast<soldier*>(in.GetAt(0))->name(), std::string(size_t(length), 'x'));
            }
        }
    });
}

TEST_F(UnitsTest, GroupsStreamTheirIdentityAndTheChecksumFollowsIt) {
    InGameBattle([&] {
        full_group& g = Group(1203, 1);
        g.SetName("g");
        std::vector<uint8_t> bytes = Bytes(g);
        ASSERT_EQ(bytes.size(), size_t(4 + 10 + 4 + 1 + 16));
        int32_t words[4];
        // The body starts at 4 + 10 + 4 + 1 = 19, after the two names with their lengths, and
        // consists of the four words read here.
        std::memcpy(words, bytes.data() + 19, 16);
        EXPECT_EQ(words[0], 0);
        EXPECT_EQ(words[1], 1203);
        EXPECT_EQ(words[2], g.index);
        EXPECT_EQ(words[3], 3);
        EXPECT_EQ(g.MemSize(), g.HG_Util::Object::MemSize() + 3376);
        HG_Util::Archive in;
        ASSERT_TRUE(in.ReadObjects(bytes.data(), bytes.size(), 0, &full_group::classInfo));
        full_group& back = *static_cast<full_group*>(in.GetAt(0));
        EXPECT_EQ(back.type_id, 1203);
        EXPECT_EQ(back.initial_strength, 3);
        EXPECT_EQ(back.reserved, 0);

        uint8_t sum = g.GetChecksum();
        EXPECT_EQ(back.GetChecksum(), sum);
        // Neither the out state nor the centre is among the four streamed words, so the sum must
        // not move.
        g.out_state = 2;
        g.centre[0] = 40.0f;
        EXPECT_EQ(g.GetChecksum(), sum);
        struct Change {
            const char* what;
            std::function<void(full_group&)> change;
        };
        const Change changes[] = {
            {"type id", [](full_group& x) { x.type_id = 1204; }},
            {"index", [](full_group& x) { x.index = 9; }},
            {"initial strength", [](full_group& x) { x.initial_strength = 2; }},
            {"object name", [](full_group& x) { x.SetName("h"); }},
        };
        for (const Change& c : changes) {
            SCOPED_TRACE(c.what);
            // Each change is made to a new copy, so the group keeps its sum and the cases do not
            // add up.
            RefPtr<full_group> copy = new full_group(g);
            c.change(*copy);
            // The sum is one byte wide, so different contents can meet in the same value by
            // chance. A case added here may need another value for that reason alone.
            EXPECT_NE(copy->GetChecksum(), sum);
            EXPECT_EQ(copy->first_unit, nullptr);
            EXPECT_EQ(copy->orders.count, 0);
        }
    });
}

TEST_F(UnitsTest, AwardsMoveTheMoraleBaseByTheirValue) {
    InGameBattle([&] {
        soldier u;
        u.facts.skills[1] = 600;
        // An award counts for more the further the man is from 1000: its value is multiplied by
        // the distance left and divided by 1000. From 600 that distance is 400, and from 640 it is
        // 360.
        u.add_award(0);  // 100 x 400 / 1000
        EXPECT_EQ(u.facts.awards[0], 1);
        EXPECT_EQ(u.facts.last_award, 40);
        EXPECT_EQ(u.morale_base(), 640);
        u.add_award(3);  // 30 x 360 / 1000
        // 30 x 360 / 1000 is 10.8, which is cut to 10.
        EXPECT_EQ(u.morale_base(), 650);
        // Taking the award back costs the same 10 that it brought.
        u.remove_award(3);
        EXPECT_EQ(u.facts.awards[3], 0);
        EXPECT_EQ(u.morale_base(), 640);
        // Award 5 is counted but adds nothing to the morale base.
        u.add_award(5);
        EXPECT_EQ(u.facts.awards[5], 1);
        EXPECT_EQ(u.morale_base(), 640);
        u.add_award(6);
        u.add_award(-1);
        EXPECT_EQ(u.morale_base(), 640);
    });
}

TEST_F(UnitsTest, AFitSurvivorKeepsHisIdentityAndAnyOtherIsReplacedByARecruit) {
    InGameBattle([&] {
        full_group& g = Group(101, 0);
        soldier& u = *g.first_unit;
        // The earlier man starts as a copy and then gets values of his own, so that each field
        // carried over can be told from what the unit had before.
        soldier previous(u);
        previous.set_name("Old Hand");
        previous.facts.rank = 4;
        previous.facts.skills[0] = 777;
        previous.facts.counters[3] = 9;
        previous.facts.awards[1] = 2;

        u.carry_over(&previous, false);
        EXPECT_EQ(u.name(), "Old Hand");
        EXPECT_EQ(u.facts.rank, 4);
        EXPECT_EQ(u.facts.skills[0], 777);
        EXPECT_EQ(u.facts.counters[3], 9);
        EXPECT_EQ(u.facts.awards[1], 2);
        u.facts.rank = 1;
        // With true as the second argument the earlier man's rank is not taken: the 1 stays
        // although he has 4.
        u.carry_over(&previous, true);
        EXPECT_EQ(u.facts.rank, 1);

        previous.state = kWounded;
        // A wounded man is not fit, so the call that kept his identity before now makes a recruit,
        // with counters and awards at 0.
        u.carry_over(&previous, false);
        // A recruit carries a man's name of his side, not his role's.
        EXPECT_NE(u.name(), row_text(unit_class_table->class_rows[u.facts.unit_class], 0, 25));
        EXPECT_NE(u.name(), "Old Hand");
        const std::vector<std::string>& names = names_file(u.side).names;
        EXPECT_NE(std::find(names.begin(), names.end(), u.name()), names.end()) << u.name();
        EXPECT_EQ(u.reserved, 0);
        EXPECT_EQ(u.facts.counters[3], 0);
        EXPECT_EQ(u.facts.awards[1], 0);
        EXPECT_EQ(u.state, kFit);
        // There may be no earlier man at all, and a null pointer has to leave the counters at 0
        // too.
        u.carry_over(nullptr, false);
        EXPECT_EQ(u.facts.counters[3], 0);
    });
}

TEST_F(UnitsTest, RefusalsLeaveNoUnitOutsideATeam) {
    InGameBattle([&] {
        // Fill the unit table to 5 free slots, then build a group of 9.
        for (int i = 0; i < kBattleRecords - 5; ++i) ASSERT_GE(g_scenario->add_soldier(1000, false), 0);
        // Nine members meet five free slots. Four are refused, and neither the group nor its teams
        // may count them.
        full_group& g = Group(101, 0);
        EXPECT_EQ(g.unit_count, 5);
        EXPECT_EQ(g_scenario->unit_count, kBattleRecords);
        int in_teams = 0;
        g.for_each_team([&](team& t) { in_teams += t.unit_count; });
        EXPECT_EQ(in_teams, 5);

        // A team holds 30 units; the 31st is refused and taken out again.
        NewScenario();
        full_group& h = Group(1208, 1);
        team& t = *h.first_team;
        while (t.unit_count < team::kCapacity) ASSERT_GE(add_team_unit(t.index, 12000, false, -1, nullptr), 0);
        // The table has filled from 0 without gaps, so the count is also the index of the slot
        // that the refused unit would take.
        int units = g_scenario->unit_count;
        // The capture has to stand before the refused call, or the message would go by unread.
        DebugCapture out;
        EXPECT_EQ(add_team_unit(t.index, 12000, false, -1, nullptr), -1);
        EXPECT_EQ(g_scenario->unit_count, units);
        EXPECT_EQ(g_soldiers[units], nullptr);
        EXPECT_NE(out.Get().find("holds 30 units"), std::string::npos);
        int listed = 0;
        // The list is walked as well, since the count alone would not show a refused unit that was
        // still linked in.
        for (soldier* u = g_scenario->unit_list; u; u = u->next(kScenarioLink)) ++listed;
        EXPECT_EQ(listed, units);
        // The freed slot is the first empty one again.
        EXPECT_EQ(g_scenario->add_soldier(12000, false), units);
    });
}

TEST_F(UnitsTest, SideListsChainUnitsThroughTheirSideSlot) {
    InGameBattle([&] {
        Group(101, 0);
        Group(1203, 1);
        g_scenario->build_side_list(0);
        g_scenario->build_side_list(1);
        int counts[2] = {0, 0};
        // The side's number is also the number of the link slot that its chain runs through, so
        // next(side) follows the units of that side.
        for (int side = 0; side < 2; ++side)
            for (soldier* u = g_side_units[side].head; u; u = u->next(side)) {
                EXPECT_EQ(u->side, side);
                ++counts[side];
            }
        EXPECT_EQ(counts[0], 9);
        EXPECT_EQ(counts[1], 3);
        soldier* first = g_side_units[0].head;
        // The unit is in this list already. Linking it in a second time could close the chain into
        // a ring.
        EXPECT_FALSE(g_side_units[0].append(first));
        EXPECT_TRUE(g_side_units[0].contains(first));
        soldier_list empty{nullptr, 2};
        // A leftover link from the unit to itself. The append has to set it to null, or a walk
        // through the new list would not end.
        first->links[2] = first;
        EXPECT_TRUE(empty.append(first));
        EXPECT_EQ(empty.head, first);
        EXPECT_EQ(first->links[2], nullptr);
    });
}

// Ammunition counts come from a table file: a count near the top of the
// range is scaled without overflowing into a negative load.
TEST_F(UnitsTest, AHugeAmmunitionCountSaturatesInsteadOfOverflowing) {
    InGameBattle([&] {
        NewScenario();
        int row = -1;
        Group(101, 0).for_each_unit([&](soldier& u) {
            if (row < 0) row = u.facts.unit_class;
        });
        ASSERT_GE(row, 0);
        int32_t& count = unit_class_table->class_rows[row][unit_word::kAmmo];
        // The count is changed in the shared class table, so the old value has to be put back
        // before the test ends, and nothing in between may return early.
        const int32_t kept = count;
        count = 2000000000;
        // Ammunition is handed out when a unit is set up, so a new group has to be built for the
        // changed count to show.
        NewScenario();
        bool seen = false;
        Group(101, 0).for_each_unit([&](soldier& u) {
            if (u.facts.unit_class != row || u.is_vehicle_unit()) return;
            seen = true;
            // 2000000000 at 70 per cent is 1400000000. At 110 per cent it would be 2200000000,
            // past the 2147483647 that an int32 can hold, so the result has to stop at the limit
            // and not wrap to a negative number.
            EXPECT_GE(u.initial_ammo[0][0], 1400000000);
        });
        count = kept;
        // Without this the test would also pass if no unit of the changed class had come up.
        EXPECT_TRUE(seen);
    });
}

TEST_F(UnitsTest, ANegativeUnitClassIsReportedAndArmsNobody) {
    InGameBattle([&] {
        soldier u;
        u.facts.unit_class = -1;
        // The capture covers just the set-up call; fetching the text ends it.
        testing::internal::CaptureStderr();
        u.reset_for_battle();
        std::string text = testing::internal::GetCapturedStderr();
        EXPECT_NE(text.find("FIX"), std::string::npos);
        EXPECT_NE(text.find("soldier::scen_init_unit (a) - facts.unit_class was less than zero! (used as an array index)"),
                  std::string::npos);
        // Each search begins one character past the last match, because starting on the match
        // itself would find it again without end.
        size_t b = 0, count = 0;
        while ((b = text.find("soldier::scen_init_unit (b)", b)) != std::string::npos) ++count, ++b;
        EXPECT_EQ(count, 3u);
        // The set-up still runs to its end without a class: no weapon, no ammunition, and a weapon
        // id of 1001.
        EXPECT_EQ(u.weapon_slots[0], -1);
        EXPECT_EQ(u.ammo[0][0], 0);
        EXPECT_EQ(u.weapon_id, 1001);
    });
}

TEST_F(UnitsTest, ModelClassesFollowRankAndRole) {
    InGameBattle([&] {
        struct Case {
            int kind, rider, rank, model;
        };
        // A rider's class differs below rank 7: rank 5 gives 5 where a man who is no rider gets 1.
        // At rank 7 both get 4.
        for (Case c : {Case{0, 0, 0, 0}, Case{0, 0, 5, 1}, Case{0, 0, 7, 4}, Case{0, 1, 4, 2}, Case{0, 1, 5, 5},
                       Case{0, 1, 7, 4}, Case{2, 0, 6, -1}}) {
            soldier u;
            u.kind = c.kind;
            u.rider = c.rider;
            u.facts.rank = c.rank;
            u.set_model_class();
            EXPECT_EQ(u.facts.model_class, c.model) << c.kind << " " << c.rider << " " << c.rank;
            // A unit of a kind other than 0 gets no model class, and its rank is cleared: the 6 of
            // the last case becomes 0.
            if (c.kind) {
                EXPECT_EQ(u.facts.rank, 0);
            }
        }
    });
}

}  // namespace
}  // namespace battletest
