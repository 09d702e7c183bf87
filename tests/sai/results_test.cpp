// The computer's purchases from its reserve and the result levels and
// bookkeeping at the end of a battle.
#include <gtest/gtest.h>

#include <memory>

#include "battle/battle_end.h"
#include "battle/roster.h"
#include "sai/map_link.h"
#include "sai_fixture.h"

namespace {

using HG_Battle::GroupList;
using saitest::SaiTest;

// A group-type table of its own: types 0..4 cost 500, type 5 (key 1001) and
// type 6 (key 12001) are the fallbacks.
class Purchases : public SaiTest {
protected:
    void SetUp() override {
        SaiTest::SetUp();
        saved_ = group_type_table;
        table_ = std::make_unique<GroupTypeTable>();
        table_->count = 7;
        for (int t = 0; t < 7; ++t) {
            table_->rows[t][group_word::kKey] = t < 5 ? 500 + t : t == 5 ? 1001 : 12001;
            table_->rows[t][group_word::kCost] = 500;
        }
        group_type_table = table_.get();
    }
    void TearDown() override {
        group_type_table = saved_;
        SaiTest::TearDown();
    }
    HG_Battle::CPlayer& Computer() { return *HG_Battle::g_player_manager->GetPlayer(1); }
    static std::vector<std::vector<int>> Entries(const HG_Battle::GroupList& l) {
        std::vector<std::vector<int>> out;
        for (int i = 0; i < l.GetSize(); ++i) out.push_back({l.GetEntry(i).type, l.GetEntry(i).count, l.GetEntry(i).free});
        return out;
    }

    GroupTypeTable* saved_ = nullptr;
    std::unique_ptr<GroupTypeTable> table_;
};

TEST_F(Purchases, TheComputerBuysInReserveOrderUntilItsPointsRunOut) {
    HG_Battle::CPlayer& p = Computer();
    for (int t = 0; t < 5; ++t) {
        p.GetReserve().Add(t);
        p.GetReserve().Add(t);
    }
    p.SetPurchasePoints(3000);
    SAI::TheComputerPlayer().PurchaseComputerGroups();
    EXPECT_EQ(Entries(p.GetGroups()), (std::vector<std::vector<int>>{{0, 2, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}}));
    EXPECT_EQ(p.GetPurchasePoints(), 0);
    EXPECT_EQ(Entries(p.GetReserve()), (std::vector<std::vector<int>>{{1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}}));
    // The human's player buys nothing.
    EXPECT_TRUE(HG_Battle::g_player_manager->GetPlayer(0)->GetGroups().IsEmpty());
}

TEST_F(Purchases, TwentyBoughtGroupsAreTheLimit) {
    struct Case {
        int already, reserve, points, bought;
    } cases[] = {{20, 3, 100000, 0}, {19, 3, 100000, 1}, {0, 30, 100000, 20}, {0, 3, 999, 1}, {0, 3, 0, 0}};
    for (const Case& c : cases) {
        HG_Battle::CPlayer& p = Computer();
        p.GetGroups().Clear();
        p.GetReserve().Clear();
        for (int i = 0; i < c.already; ++i) p.GetGroups().Add(0);
        for (int i = 0; i < c.reserve; ++i) p.GetReserve().Add(1);
        p.SetPurchasePoints(c.points);
        SAI::AutoPurchase(p);
        EXPECT_EQ(p.GetGroups().GetCount(1), c.bought) << c.already << " " << c.reserve << " " << c.points;
    }
}

TEST_F(Purchases, NothingToBuyGivesOneGroupOfTheSidesFallbackType) {
    struct Case {
        int side, type;
    } cases[] = {{1, 6}, {0, 5}};
    for (const Case& c : cases) {
        HG_Battle::CPlayer& p = Computer();
        p.GetGroups().Clear();
        p.GetReserve().Clear();
        p.SetSide(c.side);
        p.SetPurchasePoints(5000);
        SAI::AutoPurchase(p);
        EXPECT_EQ(Entries(p.GetGroups()), (std::vector<std::vector<int>>{{c.type, 1, 0}})) << c.side;
    }
}

TEST_F(Purchases, AnEmptyReserveEntryIsNeverPaidFor) {
    // A reserve entry {t, 0, 0} arrives from a save or the peer: removing
    // from it fails, so nothing may be paid for it.
    RefPtr<HG_Battle::CPlayer> sent = new HG_Battle::CPlayer;
    sent->Init(1);
    sent->SetSide(1);
    sent->GetReserve().Add(2);
    sent->SetPurchasePoints(5000);
    HG_Util::Archive out;
    out.Add(sent.Get());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(out.WriteObjects(bytes));
    // The stream ends with the reserve's entry (type, count, free) and the points.
    bytes[bytes.size() - 12] = 0;
    HG_Util::Archive in;
    ASSERT_TRUE(in.ReadObjects(bytes.data(), bytes.size(), 0, &HG_Battle::CPlayer::classInfo)) << in.GetError();
    auto* p = static_cast<HG_Battle::CPlayer*>(in.GetAt(0));
    ASSERT_EQ(Entries(p->GetReserve()), (std::vector<std::vector<int>>{{2, 0, 0}}));
    SAI::AutoPurchase(*p);
    EXPECT_EQ(p->GetPurchasePoints(), 5000);
    EXPECT_EQ(p->GetGroups().GetCount(2), 0);
    // It still gets the fallback group, for free.
    EXPECT_EQ(Entries(p->GetGroups()), (std::vector<std::vector<int>>{{6, 1, 0}}));
}

// ---------------------------------------------------------------- results

class Results : public SaiTest {
protected:
    // Each side's one group worth `value`; the victory points of each side.
    void Score(int value0, int value1, int points0 = 0, int points1 = 0) {
        battle.groups.clear();
        AddGroup(0, 0);
        AddGroup(1, 0);
        battle.groups[0].value = value0;
        battle.groups[1].value = value1;
        SAI::g_map_manager->Init(clock.time);
        SAI::g_map_manager->SetMapSize(36, 36);
        SAI::g_map_manager->SetCellControl({0, 0, 1, 0}, 0);
        SAI::g_map_manager->SetCellControl({9, 9, 1, 1}, 0);
        if (points0) SAI::g_map_manager->AddVictoryLocation({0, 0}, {0, points0});
        if (points1) SAI::g_map_manager->AddVictoryLocation({9, 9}, {1, points1});
        for (int i : {0, 1}) HG_Battle::g_player_manager->SetResultLevel(i, -1);
        Load();
        OpenBattleScreen();
    }
    // The levels the end of the battle settles from what the computer's
    // link scores (Battle::Finish's tallies).
    static std::pair<int, int> Levels(int experience0 = 1, int defeated = -1) {
        StrategicLink& link = SAI::GetMapLink();
        HG_Battle::CPlayerManager& roster = *HG_Battle::g_player_manager;
        std::vector<PlayerTally> tallies;
        std::vector<int> levels;
        for (int p : {0, 1}) {
            PlayerTally t;
            t.side = roster.GetPlayerSide(p);
            t.victory_points = link.VictoryPoints(t.side);
            t.force_value = link.ForceValue(p);
            t.experience = t.side == 0 ? experience0 : 1;
            tallies.push_back(t);
            levels.push_back(roster.GetResultLevel(p));
        }
        settle_result_levels(tallies, defeated, levels);
        return {levels[0], levels[1]};
    }
};

TEST_F(Results, LevelsComeFromTheRatioOfTheScores) {
    struct Case {
        int v0, v1, p0, p1;
        int experience0;
        std::pair<int, int> levels;
    } cases[] = {
        {1000, 400, 0, 0, 1, {4, 0}},
        {1000, 700, 0, 0, 1, {3, 1}},
        {1000, 950, 0, 0, 1, {2, 2}},
        {1000, 500, 0, 0, 1, {3, 1}},   // exactly 0.5
        {1000, 900, 0, 0, 1, {2, 2}},   // exactly 0.9
        {400, 1000, 0, 0, 1, {0, 4}},
        {100, 100, 2, 4, 1, {1, 3}},    // 200 + 100 against 100 + 200... points x 50
        // Experience 2 shrinks side 0's score by a quarter: 750 against 700.
        {1000, 700, 0, 0, 2, {2, 2}},
        // Experience 0 grows it by a quarter: 1250 against 700.
        {1000, 700, 0, 0, 0, {3, 1}},
        // 0 : 0 would leave -1 for the debriefing: both draw.
        {0, 0, 0, 0, 1, {2, 2}},
    };
    for (const Case& c : cases) {
        Score(c.v0, c.v1, c.p0, c.p1);
        EXPECT_EQ(Levels(c.experience0), c.levels) << c.v0 << ":" << c.v1 << " points " << c.p0 << ":" << c.p1 << " exp "
                                      << c.experience0;
    }
}

TEST_F(Results, ASurrenderDecidesWhateverTheScores) {
    Score(1000, 10);
    EXPECT_EQ(Levels(1, 0), std::make_pair(0, 4));
}

// The screen's close stops the players; the bookkeeping is the battle's.
TEST_F(Results, EndBattleStopsThePlayers) {
    Score(1000, 100);
    SAI::TheComputerPlayer().EndBattle();
    EXPECT_EQ(SAI::TheComputerPlayer().GetInput(), SAI::CComputerPlayer::kStop);
}

// The computer plays the players it is given: their medals are handed out.
TEST_F(Results, TheLinkTellsWhichPlayersTheComputerPlays) {
    Score(1000, 100);
    StrategicLink& link = SAI::GetMapLink();
    for (bool all : {false, true}) {
        SAI::TheComputerPlayer().SetComputerPlaysAll(all);
        for (int p : {0, 1})
            EXPECT_EQ(link.PlaysPlayer(p), SAI::TheComputerPlayer().IsComputerPlayer(p)) << all << " " << p;
    }
    SAI::TheComputerPlayer().SetComputerPlaysAll(false);
}

}  // namespace
