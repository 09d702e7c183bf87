// Group lists and the player roster: list arithmetic, the stream forms and
// their checks, modes, scenario groups and player archives.
#include <gtest/gtest.h>

#include "battle/group_list.h"
#include "battle/options.h"
#include "battle/roster.h"
#include "battle_support.h"
#include "util/parser.h"
#include "util/refptr.h"

namespace battletest {
namespace {

using HG_Battle::GroupList;

// These tests drive group lists and players directly, then through the bytes of an archive, a
// scenario file and a saved roster. A player owns two lists, its groups and its reserve, and each
// list entry holds a type, a bought count and a free count. The stream tests write a good object,
// read it back and then spoil single fields to see the read refused. The tables and classes are
// loaded once for the suite, while the player manager is shared and is emptied after each test.
class RosterTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterBattleClasses();
        LoadDataFrom(DataDir());
    }
    // The manager is a global, so players left in it would show up in the next test.
    void TearDown() override { HG_Battle::g_player_manager->DropPlayers(); }
};

// The stream bytes of an object held by the caller.
std::vector<uint8_t> BytesOf(HG_Util::Object* obj) {
    HG_Util::Archive ar;
    ar.Add(obj);
    std::vector<uint8_t> out;
    // A fatal ASSERT is not possible in a function that returns a value, so a failed write is
    // recorded and the bytes are returned as they are.
    EXPECT_TRUE(ar.WriteObjects(out));
    return out;
}

// Writes v over four bytes, lowest byte first: 281 becomes 19 01 00 00 in hex. The cast to
// unsigned makes -1 four bytes of FF. The caller must leave room for four bytes at the offset.
void PutInt(std::vector<uint8_t>& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
}

TEST_F(RosterTest, RemovalTakesFreeGroupsFirstAndErasesEmptyEntries) {
    GroupList list;
    ASSERT_TRUE(list.Add(2));
    ASSERT_TRUE(list.Add(2));
    // The free group joins the entry of type 2 instead of opening a second one, so the list holds
    // two entries: types 2 and 5.
    ASSERT_TRUE(list.AddFree(2));
    ASSERT_TRUE(list.Add(5));
    EXPECT_EQ(list.GetCount(2), 2);
    EXPECT_EQ(list.GetFreeCount(2), 1);
    EXPECT_TRUE(list.Remove(2));
    EXPECT_EQ(list.GetFreeCount(2), 0);
    EXPECT_EQ(list.GetCount(2), 2);
    EXPECT_TRUE(list.Remove(2));
    // The first removal took the free group and these two the bought ones; with both counts at
    // zero the entry goes.
    EXPECT_TRUE(list.Remove(2));
    EXPECT_EQ(list.GetSize(), 1);
    EXPECT_EQ(list.GetEntry(0).type, 5);  // the later entry moved up
    EXPECT_FALSE(list.Remove(2));
    EXPECT_FALSE(list.Remove(9));
    EXPECT_FALSE(list.Add(-1));
    // Types run from 0 to count() - 1, so count() itself is the first one refused.
    EXPECT_FALSE(list.Add(Group_data_base::count()));
    EXPECT_FALSE(list.AddFree(Group_data_base::count()));
    // An index past the end yields an entry of type -1 instead of reading outside the list.
    EXPECT_EQ(list.GetEntry(3).type, -1);
}

TEST_F(RosterTest, TotalsCountBoughtGroupsOnly) {
    GroupList list;
    list.AddFree(0);
    list.AddFree(0);
    list.AddFree(0);
    // Three free groups of type 0 are in the list, yet they add nothing to the count or the cost.
    EXPECT_EQ(list.GetTotalCount(), 0);
    EXPECT_EQ(list.GetTotalCost(), 0);
    list.Add(1);
    list.Add(1);
    list.Add(3);
    EXPECT_EQ(list.GetTotalCount(), 3);
    EXPECT_EQ(list.GetTotalCost(), 2 * GroupList::GetGroupCost(1) + GroupList::GetGroupCost(3));
    EXPECT_EQ(GroupList::GetGroupCost(-1), 0);

    GroupList copy;
    copy.CopyFrom(list);
    // The copy keeps the entry of type 0 but not its free count, so it has three entries, one of
    // them with both counts at zero.
    EXPECT_EQ(copy.GetSize(), 3);
    EXPECT_EQ(copy.GetFreeCount(0), 0);
    EXPECT_EQ(copy.GetCount(0), 0);
    // Copying a list onto itself must not empty it first.
    copy.CopyFrom(copy);
    EXPECT_EQ(copy.GetSize(), 3);
    list.ClearFree();
    // Type 0 had nothing but free groups, so its entry disappears and type 1 moves to the front.
    EXPECT_EQ(list.GetSize(), 2);
    EXPECT_EQ(list.GetEntry(0).type, 1);
}

TEST_F(RosterTest, APlayerStreamsItsListsWithTheirFreeCounts) {
    RefPtr<HG_Battle::CPlayer> p = new HG_Battle::CPlayer;
    p->Init(1);
    p->SetName("Hauptmann Weber");
    p->SetSide(1);
    p->GetGroups().Add(3);
    p->GetGroups().AddFree(3);
    p->GetGroups().Add(7);
    p->GetReserve().AddFree(4);
    p->SetPurchasePoints(275);
    std::vector<uint8_t> bytes = BytesOf(p.Get());
    // StreamSize has to agree with the bytes really written, both lists included.
    EXPECT_EQ(bytes.size(), size_t(p->StreamSize()));
    // A list of three entries is 57 bytes of stream: class name, empty name, count, entries.
    GroupList three;
    three.Add(0);
    three.Add(1);
    three.Add(2);
    // The class name takes 4 + 9 bytes, the empty name 4, the count 4 and three entries 12 each:
    // 13 + 4 + 4 + 36 = 57.
    EXPECT_EQ(three.StreamSize(), 57);

    HG_Util::Archive in;
    ASSERT_TRUE(in.ReadObjects(bytes.data(), bytes.size(), 0, &HG_Battle::CPlayer::classInfo)) << in.GetError();
    auto* q = static_cast<HG_Battle::CPlayer*>(in.GetAt(0));
    EXPECT_EQ(q->GetIndex(), 1);
    EXPECT_EQ(q->GetPlayerName(), HG_Util::String("Hauptmann Weber"));
    EXPECT_EQ(q->GetSide(), 1);
    // Type 3 was added once bought and once free; both counts must come back separately.
    EXPECT_EQ(q->GetGroups().GetCount(3), 1);
    EXPECT_EQ(q->GetGroups().GetFreeCount(3), 1);
    EXPECT_EQ(q->GetGroups().GetCount(7), 1);
    EXPECT_EQ(q->GetReserve().GetFreeCount(4), 1);
    EXPECT_EQ(q->GetPurchasePoints(), 275);
}

TEST_F(RosterTest, PlayersFromThePeerAreChecked) {
    RefPtr<HG_Battle::CPlayer> p = new HG_Battle::CPlayer;
    p->Init(0);
    // The name must stay four letters long, or the offsets below no longer hit their fields.
    p->SetName("Able");
    p->SetSide(0);
    p->GetGroups().Add(2);
    const std::vector<uint8_t> good = BytesOf(p.Get());
    // Offsets: class name (4 + 7), object name (4), index, name (4 + 4), side,
    // then the groups: class name (4 + 9), object name (4), count, entries.
    const size_t index_at = 11 + 4, side_at = index_at + 4 + 8, list_name_at = side_at + 4,
                 count_at = list_name_at + 13 + 4, type_at = count_at + 4;
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
    };
    // Each case spoils one integer of a good stream, so a refusal is due to that field. With this
    // player the index is at byte 15, the side at 27, the list count at 48 and the first type at
    // 52. An entry is 12 bytes, with the count at +4 and the free count at +8.
    const Case cases[] = {
        {"player index 2", index_at, 2},
        {"player index -1", index_at, -1},
        {"side 5", side_at, 5},
        {"a list count the bytes cannot hold", count_at, 100000},
        {"a negative list count", count_at, -3},
        {"a group type past the table", type_at, Group_data_base::count()},
        {"a negative group type", type_at, -1},
        {"a count past the group slots", type_at + 4, 281},
        {"a negative free count", type_at + 8, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = good;
        PutInt(bad, c.at, c.value);
        HG_Util::Archive in;
        EXPECT_FALSE(in.ReadObjects(bad.data(), bad.size(), 0, &HG_Battle::CPlayer::classInfo));
        // A refused read leaves no half-read player in the archive.
        EXPECT_EQ(in.GetCount(), 0);
    }
    // An embedded object that is not a group list.
    std::vector<uint8_t> bad = good;
    // Skips the four length bytes and changes the first letter of the class name; the length stays
    // right, so only the name is wrong.
    bad[list_name_at + 4] = 'X';
    HG_Util::Archive in;
    EXPECT_FALSE(in.ReadObjects(bad.data(), bad.size(), 0, &HG_Battle::CPlayer::classInfo));
    // A type listed twice.
    RefPtr<HG_Battle::CPlayer> twice = new HG_Battle::CPlayer;
    twice->Init(0);
    twice->SetName("Able");
    twice->GetGroups().Add(2);
    twice->GetGroups().Add(3);
    std::vector<uint8_t> dup = BytesOf(twice.Get());
    // The second entry starts 12 bytes after the first, so its type 3 turns into another 2.
    PutInt(dup, type_at + 12, 2);
    HG_Util::Archive in2;
    EXPECT_FALSE(in2.ReadObjects(dup.data(), dup.size(), 0, &HG_Battle::CPlayer::classInfo));
}

TEST_F(RosterTest, ModesNameThePlayers) {
    HG_Battle::CPlayerManager& m = *HG_Battle::g_player_manager;
    AIOptionsC options;
    options.player_name = "Miller";
    AIOptionsC* saved = g_options;
    // The manager takes the local player's name from g_options, so the test points it at its own
    // options and puts the old pointer back at the end.
    g_options = &options;
    m.CreatePlayers();
    EXPECT_EQ(m.GetNumPlayers(), 2);
    EXPECT_EQ(m.GetPlayerName(0), HG_Util::String("Miller"));
    EXPECT_EQ(m.GetPlayerName(1), HG_Util::String("HAL2000"));
    EXPECT_EQ(m.GetPlayerSide(1), 1);
    EXPECT_EQ(m.GetResultLevel(0), -1);

    m.SetSinglePlayerMode();
    EXPECT_EQ(m.GetPlayerName(1), HG_Util::String("COMPUTER"));
    EXPECT_TRUE(m.IsComputerPlayer(1));
    EXPECT_FALSE(m.IsComputerPlayer(0));
    EXPECT_EQ(m.GetLocalPlayerIndex(), 0);

    // The host sits at index 0; the other seat has a placeholder name until the second player is
    // set.
    m.SetHostMode();
    EXPECT_EQ(m.GetPlayerName(1), HG_Util::String("UNINITIALIZED"));
    EXPECT_EQ(m.GetLocalPlayerIndex(), 0);
    EXPECT_FALSE(m.IsComputerPlayer(1));

    // The client sits at index 1, so the local name moves there and the placeholder to index 0.
    m.SetClientMode();
    EXPECT_EQ(m.GetPlayerName(0), HG_Util::String("UNINITIALIZED"));
    EXPECT_EQ(m.GetPlayerName(1), HG_Util::String("Miller"));
    EXPECT_EQ(m.GetLocalPlayerIndex(), 1);
    EXPECT_EQ(m.GetRemotePlayerIndex(), 0);
    EXPECT_TRUE(m.IsHumanPlayer(1));

    // The first player takes side 1, which leaves side 0 to the second; naming the second player
    // afterwards does not change that.
    m.SetFirstPlayer("Host", 1);
    EXPECT_EQ(m.GetPlayerSide(1), 0);
    m.SetSecondPlayer("Client");
    EXPECT_EQ(m.GetPlayerSide(1), 0);
    EXPECT_EQ(m.GetLocalSide(), 0);
    EXPECT_EQ(m.FindPlayerBySide(1), 0);
    EXPECT_EQ(m.FindPlayerBySide(3), -1);
    ASSERT_EQ(m.GetOpposingPlayers(1).size(), 1u);
    // The argument is a side, not a player index: against side 1 stands the player of side 0,
    // whose index is 1.
    EXPECT_EQ(m.GetOpposingPlayers(1)[0]->GetIndex(), 1);
    EXPECT_EQ(HG_Battle::GetOtherSide(0), 1);
    EXPECT_EQ(HG_Battle::GetOtherSide(1), 0);
    EXPECT_EQ(HG_Battle::GetOtherSide(2), 2);

    // Indexes from the network are checked.
    EXPECT_EQ(m.GetPlayer(2), nullptr);
    // Indexes out of range get an empty name, side -1 or a null list, and the setters return false
    // without storing.
    EXPECT_EQ(m.GetPlayerName(-1), HG_Util::String(""));
    EXPECT_EQ(m.GetPlayerSide(5), -1);
    EXPECT_EQ(m.GetPlayerGroups(2), nullptr);
    EXPECT_FALSE(m.SetPlayerName(2, "x"));
    EXPECT_FALSE(m.SetPurchasePoints(-1, 10));
    EXPECT_FALSE(m.SetResultLevel(2, 1));
    g_options = saved;
}

TEST_F(RosterTest, ScenarioGroupsComeByGroupTypeKey) {
    std::string path = ScratchDir() + "/groups.scn";
    // The counts do not match the entries on purpose: GROUP_ID_1 is left out of the first section,
    // and the second claims two billion groups but lists two.
    WriteFile(path,
              "[GROUPS_0]\nNUM_GROUPS = 3\nGROUP_ID_0 = 101\nGROUP_ID_2 = 103\n"
              "NUM_RESERVE = 2\nRESERVE_ID_0 = 999\nRESERVE_ID_1 = 110\n"
              "[GROUPS_1]\nNUM_GROUPS = 2000000000\nGROUP_ID_0 = 1201\nGROUP_ID_1 = 1201\n"
              "[MISCELLANEOUS]\nPURCHASE_POINTS_0 = 350\n");
    ParserClass parser;
    ASSERT_TRUE(parser.ParseFile(path.c_str()));
    HG_Battle::CPlayer p0, p1, nobody;
    p0.Init(0);
    p0.SetSide(0);
    p1.Init(1);
    p1.SetSide(1);
    // The file has no points for player 1, so this 99 shows that loading sets them to 0 rather
    // than leaving the old value.
    p1.SetPurchasePoints(99);
    nobody.Init(0);
    EXPECT_TRUE(p0.LoadFromScenario(parser));
    EXPECT_TRUE(p1.LoadFromScenario(parser));
    // This player has an index but was given no side, and loading needs one.
    EXPECT_FALSE(nobody.LoadFromScenario(parser));
    EXPECT_EQ(p0.GetGroups().GetSize(), 2);  // GROUP_ID_1 is missing
    // The file holds group type keys such as 101, while the lists hold table indexes, so the key
    // is translated before the lookup.
    EXPECT_EQ(p0.GetGroups().GetCount(group_type_index_from_key(101)), 1);
    EXPECT_EQ(p0.GetGroups().GetCount(group_type_index_from_key(103)), 1);
    EXPECT_EQ(p0.GetReserve().GetSize(), 1);  // 999 is no group type
    EXPECT_EQ(p0.GetPurchasePoints(), 350);
    EXPECT_EQ(p1.GetGroups().GetCount(group_type_index_from_key(1201)), 2);
    EXPECT_EQ(p1.GetPurchasePoints(), 0);
    ParserClass empty;
    EXPECT_FALSE(p0.LoadFromScenario(empty));
}

TEST_F(RosterTest, PlayerArchivesReplaceTheRosterOnlyWhenWellFormed) {
    HG_Battle::CPlayerManager& m = *HG_Battle::g_player_manager;
    m.CreatePlayers();
    m.SetPlayerName(0, "First");
    m.GetPlayerGroups(0)->Add(4);
    m.GetPlayerReserve(1)->AddFree(6);
    m.SetPurchasePoints(1, 120);
    // Saved files go to the scratch folder for this test; the last line points the save folder
    // back at the data.
    platform::SetSaveFolder(ScratchDir());
    ASSERT_TRUE(platform::MakeFolders("game\\save\\campaigns", platform::PathScope::Save));
    const std::string path = "game\\save\\campaigns\\players.sav";
    {
        HG_Util::Archive ar;
        AIOptionsC o;
        ASSERT_TRUE(o.WriteScenarioOptions(ar));  // other objects are skipped
        ASSERT_TRUE(m.SavePlayers(ar));
        ASSERT_TRUE(ar.Save(path.c_str(), platform::PathScope::Save));
    }
    // Makes the players anew, so the names, groups and points checked below can only come from the
    // file.
    m.CreatePlayers();
    EXPECT_EQ(m.LoadPlayers(path), 2);
    EXPECT_EQ(m.GetPlayerName(0), HG_Util::String("First"));
    EXPECT_EQ(m.GetPlayerGroups(0)->GetCount(4), 1);
    EXPECT_EQ(m.GetPlayerReserve(1)->GetFreeCount(6), 1);
    EXPECT_EQ(m.GetPurchasePoints(1), 120);
    EXPECT_EQ(m.GetResultLevel(1), -1);
    // A missing file loads 0 players and leaves the two already there alone.
    EXPECT_EQ(m.LoadPlayers("game\\save\\campaigns\\missing.sav"), 0);
    EXPECT_EQ(m.GetNumPlayers(), 2);

    // Two players that both claim index 0 are refused.
    {
        HG_Util::Archive ar;
        RefPtr<HG_Battle::CPlayer> a = new HG_Battle::CPlayer, b = new HG_Battle::CPlayer;
        a->Init(0);
        b->Init(0);
        ar.Add(a.Get());
        ar.Add(b.Get());
        ASSERT_TRUE(ar.Save(path.c_str(), platform::PathScope::Save));
    }
    // The file replaces the roster as a whole or not at all, so the names from the good file are
    // still there.
    EXPECT_EQ(m.LoadPlayers(path), 0);
    EXPECT_EQ(m.GetPlayerName(0), HG_Util::String("First"));

    // A file with one player is refused too: the two already there stay.
    {
        HG_Util::Archive ar;
        RefPtr<HG_Battle::CPlayer> a = new HG_Battle::CPlayer;
        a->Init(0);
        ar.Add(a.Get());
        ASSERT_TRUE(ar.Save(path.c_str(), platform::PathScope::Save));
    }
    EXPECT_EQ(m.LoadPlayers(path), 0);
    EXPECT_EQ(m.GetNumPlayers(), 2);
    EXPECT_EQ(m.GetPlayerName(0), HG_Util::String("First"));
    platform::SetSaveFolder(DataDir());
}

TEST_F(RosterTest, InitialisingAPlayerGivesItAFreshMind) {
    // The link must exist before Init, because it records the call by which the player gets its
    // mind; exactly one is expected.
    RecordingLink link;
    HG_Battle::CPlayer p;
    p.Init(0);
    EXPECT_NE(p.GetMind(), nullptr);
    EXPECT_EQ(link.Calls("CreatePlayerMind").size(), 1u);
}

}  // namespace
}  // namespace battletest
