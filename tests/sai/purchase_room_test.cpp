// The computer buys only groups that still fit the battle's tables beside
// every player's force; with the computer on both sides each buys into half
// of what the given groups leave.
#include <gtest/gtest.h>

#include <memory>

#include "battle/records.h"
#include "battle/table_room.h"
#include "sai_fixture.h"

namespace {

using saitest::SaiTest;

// Group types of their own: type 0 has 12 men, type 1 5 men, type 2 one man
// in a vehicle (two units); members of the first unit class, which has no
// weapon, and no vehicle weapons.
class PurchaseRoom : public SaiTest {
protected:
    void SetUp() override {
        SaiTest::SetUp();
        saved_groups_ = group_type_table;
        saved_vehicles_ = vehicle_class_table;
        groups_ = std::make_unique<GroupTypeTable>();
        vehicles_ = std::make_unique<VehicleClassTable>();
        vehicles_->count = 1;
        for (int w = 0; w < 4; ++w)
            vehicles_->rows[0][vehicle_word::kMount0Weapons + w] = vehicles_->rows[0][vehicle_word::kMount1Weapons + w] = -1;
        const int men[] = {12, 5, 1};
        groups_->count = 3;
        for (int t = 0; t < 3; ++t) {
            int32_t* row = groups_->rows[t];
            row[group_word::kKey] = 700 + t;
            row[group_word::kCost] = 100;
            for (int i = 0; i < group_word::kMemberCount; ++i) {
                row[group_word::kMembers + i] = i < men[t] ? 0 : -1;
                row[group_word::kMemberIds + i] = i < men[t] ? 1000 : -1;
            }
        }
        groups_->rows[2][group_word::kVehicleId] = 5000;
        groups_->rows[2][group_word::kVehicle] = 0;
        group_type_table = groups_.get();
        vehicle_class_table = vehicles_.get();
    }
    void TearDown() override {
        group_type_table = saved_groups_;
        vehicle_class_table = saved_vehicles_;
        SaiTest::TearDown();
    }
    HG_Battle::CPlayer& Player(int i) { return *HG_Battle::g_player_manager->GetPlayer(i); }
    static int Men(const HG_Battle::GroupList& l) { return group_list_records(l).units; }

    GroupTypeTable* saved_groups_ = nullptr;
    VehicleClassTable* saved_vehicles_ = nullptr;
    std::unique_ptr<GroupTypeTable> groups_;
    std::unique_ptr<VehicleClassTable> vehicles_;
};

TEST_F(PurchaseRoom, TheRecordsOfAGroupTypeAreItsMenItsTeamsAndItsVehicle) {
    EXPECT_EQ(group_type_records(0), (TableRecords{1, 1, 12, 0, 0}));
    EXPECT_EQ(group_type_records(1), (TableRecords{1, 1, 5, 0, 0}));
    EXPECT_EQ(group_type_records(2), (TableRecords{1, 1, 2, 1, 0}));
    EXPECT_EQ(group_type_records(3), TableRecords{});
}

// The human's force is fixed before the load; the computer fills what it
// leaves, skipping a group too large for what is left for a smaller one.
TEST_F(PurchaseRoom, TheComputerBuysOnlyWhatFitsBesideTheHumansForce) {
    // The computer's reserve: ten of 12 men, then four of 5; it is given
    // one group of 12. Each pass through the reserve buys at most one of
    // each entry.
    struct Case {
        int human_men;   // in groups of 12
        int bought_men;  // what the computer buys
    } cases[] = {
        {240, 12 + 5 + 5 + 5},          // room 28: a second 12 no longer fits, 5s still do
        {228, 12 + 5 + 12 + 5 + 5},     // room 40
        {120, 12 * 10 + 5 * 4},         // room to spare: the reserve runs out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.human_men);
        HG_Battle::CPlayer& human = Player(0);
        HG_Battle::CPlayer& computer = Player(1);
        human.GetGroups().Clear();
        computer.GetGroups().Clear();
        computer.GetReserve().Clear();
        for (int i = 0; i < c.human_men / 12; ++i) human.GetGroups().Add(0);
        computer.GetGroups().Add(0);
        for (int i = 0; i < 10; ++i) computer.GetReserve().Add(0);
        for (int i = 0; i < 4; ++i) computer.GetReserve().Add(1);
        computer.SetPurchasePoints(100000);
        SAI::TheComputerPlayer().PurchaseComputerGroups();
        EXPECT_EQ(Men(computer.GetGroups()) - 12, c.bought_men);
        EXPECT_LE(Men(human.GetGroups()) + Men(computer.GetGroups()), kBattleRecords);
        EXPECT_EQ(Men(human.GetGroups()), c.human_men) << "the human's force is his own";
    }
}

// Vehicles count twice: the vehicle's table and its unit among the men.
TEST_F(PurchaseRoom, AVehicleGroupNeedsRoomForItsVehicleAndItsUnit) {
    HG_Battle::CPlayer& human = Player(0);
    HG_Battle::CPlayer& computer = Player(1);
    for (int i = 0; i < 23; ++i) human.GetGroups().Add(0);  // 276 men
    computer.GetGroups().Add(2);                             // 278
    computer.GetReserve().Add(2);
    computer.GetReserve().Add(2);
    computer.SetPurchasePoints(1000);
    SAI::TheComputerPlayer().PurchaseComputerGroups();
    EXPECT_EQ(computer.GetGroups().GetCount(2), 2);
    EXPECT_EQ(Men(human.GetGroups()) + Men(computer.GetGroups()), 280);
}

// With the computer on both sides the first to buy takes no more than half
// of what the given groups leave, so the second still buys.
TEST_F(PurchaseRoom, TwoComputerPlayersShareTheRoomTheGivenGroupsLeave) {
    SAI::TheComputerPlayer().SetComputerPlaysAll(true);
    for (int p = 0; p < 2; ++p) {
        Player(p).GetGroups().Add(0);
        for (int i = 0; i < 19; ++i) Player(p).GetReserve().Add(0);
        Player(p).SetPurchasePoints(100000);
    }
    SAI::TheComputerPlayer().PurchaseComputerGroups();
    // 256 left: the first buys ten more within its 128, the second takes
    // what is left, eleven more.
    EXPECT_EQ(Player(0).GetGroups().GetCount(0), 11);
    EXPECT_EQ(Player(1).GetGroups().GetCount(0), 12);
    EXPECT_LE(Men(Player(0).GetGroups()) + Men(Player(1).GetGroups()), kBattleRecords);
}

}  // namespace
