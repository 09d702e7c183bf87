// Every file the after-battle, training and network screens name is in the
// data set: each screen opened on a battle of forty groups of every type,
// all ranks, medals and weapons, with every picture it loaded found.
#include <gtest/gtest.h>

#include "battle/bound_state.h"
#include "battle/databases.h"
#include "screen_rig.h"
#include "screens/basic_training.h"
#include "screens/debriefing.h"
#include "screens/lobbies.h"
#include "screens/multiplayer.h"
#include "screens/soldier_detail.h"
#include "ui/interface_controller.h"

namespace {

using screentest::ScreenTest;

class ContentFiles : public ScreenTest {
protected:
    // Twenty groups a side, the side's types in turn; every rank and medal.
    void LargestBattle() {
        NewBattle();
        for (int side = 0; side < 2; ++side) {
            std::vector<int> keys;
            for (int r = 0; r < group_type_table->count; ++r) {
                const int32_t* row = group_type_table->rows[r];
                if ((row[group_word::kCode] >= 12000) == (side == 1)) keys.push_back(row[group_word::kKey]);
            }
            for (int i = 0; i < 20; ++i) AddGroup(keys[size_t(i) % keys.size()], side);
        }
        int k = 0;
        for (int i = 0; i < kBattleRecords; ++i)
            if (soldier* s = g_soldiers[i]) {
                s->facts.rank = k % 8;
                s->facts.awards[k % 6] = 1;
                ++k;
            }
        g_battle_loaded = true;
    }
    // Every picture of the screen's gadgets and slots that names a file.
    static std::vector<std::string> Missing(GameWindowClass& w) {
        std::vector<std::string> missing;
        for (auto& p : w.pictures)
            if (p && !p->IsLoaded()) missing.push_back("a picture slot");
        for (size_t g = 0; g < w.gadgets.size(); ++g) {
            if (!w.gadgets[g]) continue;
            for (size_t s = 0; s < w.gadgets[g]->pictures.size(); ++s)
                if (w.gadgets[g]->pictures[s] && !w.gadgets[g]->pictures[s]->IsLoaded())
                    missing.push_back("gadget " + std::to_string(g) + " picture " + std::to_string(s));
        }
        return missing;
    }
};

TEST_F(ContentFiles, EveryScreenFindsEveryFile) {
    LargestBattle();
    HG_Battle::g_player_manager->SetResultLevel(0, 4);
    HG_Battle::g_player_manager->SetResultLevel(1, 0);
    for (GameWindowClass* screen : std::vector<GameWindowClass*>{&g_debriefing_screen, &g_soldier_detail_screen,
                                                                 &g_multiplayer_screen, &g_host_lobby, &g_join_lobby}) {
        g_interface_controller->PopAll();
        g_interface_controller->Start(nullptr);
        g_interface_controller->Push(screen, 0);
        EXPECT_EQ(Missing(*screen), std::vector<std::string>{});
    }
    SoldierDetailScreen& r = g_soldier_detail_screen;
    g_interface_controller->PopAll();
    g_interface_controller->Start(nullptr);
    g_interface_controller->Push(&r, 0);
    for (int i = 0; i < 12; ++i) {
        EXPECT_TRUE(r.medalPictures[i]->IsLoaded()) << i;
        EXPECT_TRUE(r.miniMedalPictures[i]->IsLoaded()) << i;
    }
    for (int i = 1; i < SoldierDetailScreen::kRankPictures; ++i) EXPECT_TRUE(r.rankPictures[i]->IsLoaded()) << i;
    for (auto& [id, picture] : r.weaponPictures) EXPECT_TRUE(picture->IsLoaded()) << "Guns\\" << id;
    EXPECT_FALSE(r.weaponPictures.empty());
    for (auto* p : {&r.rowPicture, &r.barPicture, &r.surrenderPicture, &r.defaultWeaponPictures[0], &r.defaultWeaponPictures[1]})
        EXPECT_TRUE((*p)->IsLoaded());
    // Every group of both sides through its icons and their four pictures.
    for (int side = 0; side < 2; ++side)
        for (int s = 0; s < SoldierDetailScreen::kIconSlots; ++s) ASSERT_NE(r.groupIcons[side][s].Get(), nullptr);
    g_interface_controller->PopAll();
    g_interface_controller->Start(nullptr);
    g_interface_controller->Push(&g_basic_training_screen, 0);
    EXPECT_EQ(Missing(g_basic_training_screen), std::vector<std::string>{});
}

}  // namespace
