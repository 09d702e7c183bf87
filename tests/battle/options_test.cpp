// The options: defaults, the options file and its checks, the scenario
// options of saved games, and the folders by mission type.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "battle/options.h"
#include "battle_support.h"
#include "platform/kit/texture.h"
#include "util/refptr.h"
#include "world/texture_manager.h"
#include "world/trees.h"

namespace battletest {
namespace {

// Tests AIOptionsC by filling an options object, writing it to a scratch folder and loading it
// back into another object, in places after changing the bytes on disk. Two formats are covered:
// the preferences that Save and Load handle, and the scenario options that pass through a
// ScenarioOptionsStreamer inside an archive. Other tests check what the options drive, namely the
// texture folders, the trees and the paths for a mission type. Several tests change global state
// such as g_options, the current folder or the save folder, and put it back before they end. The
// fixture registers the battle classes before each test.
class OptionsTest : public testing::Test {
protected:
    void SetUp() override { RegisterBattleClasses(); }
};

// Compares the fourteen fields the options file carries, in the order in which the file stores
// them. The checks are EXPECTs, so one run reports all the fields that differ. A preference added
// to the file needs a line here too, or its loss in a round trip goes unnoticed.
void ExpectPreferencesEqual(const AIOptionsC& a, const AIOptionsC& b) {
    EXPECT_EQ(a.player_name, b.player_name);
    EXPECT_EQ(a.host_address, b.host_address);
    EXPECT_EQ(a.view_range, b.view_range);
    EXPECT_EQ(a.high_detail_textures, b.high_detail_textures);
    EXPECT_EQ(a.show_trees, b.show_trees);
    EXPECT_EQ(a.mark_all_soldiers, b.mark_all_soldiers);
    EXPECT_EQ(a.mark_fallen_soldiers, b.mark_fallen_soldiers);
    EXPECT_EQ(a.show_minimap, b.show_minimap);
    EXPECT_EQ(a.auto_orders_menu, b.auto_orders_menu);
    EXPECT_EQ(a.camera_min_height, b.camera_min_height);
    EXPECT_EQ(a.camera_max_height, b.camera_max_height);
    EXPECT_EQ(a.music_on, b.music_on);
    EXPECT_EQ(a.sound_on, b.sound_on);
    EXPECT_EQ(a.ambient_sound, b.ambient_sound);
}

TEST_F(OptionsTest, DefaultsStandWhenTheFileIsMissing) {
    AIOptionsC o;
    // This relies on there being no options.sav in the scratch folder; the values below are then
    // the ones the constructor set.
    o.Load((ScratchDir() + "/options.sav").c_str());
    EXPECT_EQ(o.player_name, HG_Util::String("Player"));
    EXPECT_EQ(o.host_address, HG_Util::String("0.0.0.0"));
    EXPECT_EQ(o.view_range, 100.0f);
    EXPECT_EQ(o.camera_min_height, 2);
    EXPECT_EQ(o.camera_max_height, 300);
    EXPECT_EQ(o.ambient_sound, 1);
    // Index 3 is the last of the four sides, and 1 is the middle one of the levels 0 to 2.
    EXPECT_EQ(o.experience[3], 1);
    EXPECT_EQ(o.combat_level, 5);
    EXPECT_EQ(o.game_speed, 1);
    EXPECT_EQ(o.mission_type, 0);
    EXPECT_EQ(o.scenario_name, HG_Util::String(""));
}

TEST_F(OptionsTest, TheFileRoundTripsThePreferencesAndLeavesTheBattleSettings) {
    std::string path = ScratchDir() + "/options.sav";
    AIOptionsC saved;
    saved.player_name = "Sgt Rock";
    saved.host_address = "192.168.1.20";
    // 250.5 has an exact float form and lies within 0 to 300, so it must come back bit for bit.
    // The heights below are also inside their ranges, so the checks in Load leave them alone.
    saved.view_range = 250.5f;
    saved.high_detail_textures = 0;
    saved.show_trees = 0;
    saved.mark_fallen_soldiers = 0;
    saved.camera_min_height = 7;
    saved.camera_max_height = 220;
    saved.music_on = 0;
    saved.ambient_sound = -1;
    // A battle setting, given a value other than its default 0 so that the test can tell whether
    // the file carries it.
    saved.mission_type = 2;
    ASSERT_TRUE(saved.Save(path.c_str()));
    // Header, class name, object name, reserved word, two strings, the range,
    // six switches, two heights, two switches, the ambience.
    EXPECT_EQ(ReadFile(path).size(), size_t(8 + 14 + 4 + 4 + 12 + 16 + 4 + 6 + 8 + 2 + 4));
    // The stream size leaves out the eight header bytes: the file has 82 bytes, the stream 74. A
    // string takes four bytes plus its characters, so "Sgt Rock" needs 4 + 8 = 12 and the address
    // 4 + 12 = 16.
    EXPECT_EQ(saved.StreamSize(), 8 + 14 + 4 + 4 + 12 + 16 + 4 + 6 + 8 + 2 + 4 - 8);

    AIOptionsC loaded;
    // 8 differs from the default 5, so a Load that reset the battle settings would show.
    loaded.combat_level = 8;
    loaded.Load(path.c_str());
    ExpectPreferencesEqual(saved, loaded);
    EXPECT_EQ(loaded.mission_type, 0);
    EXPECT_EQ(loaded.combat_level, 8);
}

TEST_F(OptionsTest, LoadedPreferencesAreBroughtIntoTheirRanges) {
    struct Case {
        float view_range;
        int32_t min_height, max_height, ambient;
        float want_range;
        int32_t want_min, want_max, want_ambient;
    };
    // NaN compares false with every number, so a plain pair of less-than and greater-than checks
    // would let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The rows give the ranges: view range 0 to 300, lowest height 2 to 25, highest height 100 to
    // 300. Values outside go to the nearer end, so a lowest height of 40 becomes 25. The ambience
    // differs: 2 becomes -1, not the nearer end. The last row holds values that must pass
    // unchanged.
    const Case cases[] = {
        {500.0f, 1, 50, 2, 300.0f, 2, 100, -1},
        {-1.0f, 40, 1000, -2, 0.0f, 25, 300, -1},
        {nan, 25, 100, -1, 0.0f, 25, 100, -1},
        {300.0f, 2, 300, 0, 300.0f, 2, 300, 0},
    };
    std::string path = ScratchDir() + "/options.sav";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view_range);
        AIOptionsC file;
        file.view_range = c.view_range;
        file.camera_min_height = c.min_height;
        file.camera_max_height = c.max_height;
        file.ambient_sound = c.ambient;
        // An ASSERT, because after a failed save the previous row's file would still be there and
        // would be checked against this row's numbers.
        ASSERT_TRUE(file.Save(path.c_str()));
        AIOptionsC o;
        o.Load(path.c_str());
        EXPECT_EQ(o.view_range, c.want_range);
        EXPECT_EQ(o.camera_min_height, c.want_min);
        EXPECT_EQ(o.camera_max_height, c.want_max);
        EXPECT_EQ(o.ambient_sound, c.want_ambient);
    }
}

TEST_F(OptionsTest, AVersion08FileHasNoCameraHeights) {
    std::string path = ScratchDir() + "/options.sav";
    AIOptionsC file;
    // These heights are valid and differ from the defaults, so a loader that still picked them up
    // would be noticed.
    file.camera_min_height = 9;
    file.camera_max_height = 150;
    file.music_on = 0;
    file.sound_on = 0;
    file.ambient_sound = 0;
    ASSERT_TRUE(file.Save(path.c_str()));
    std::string bytes = ReadFile(path);
    // Version 0.8, and the two heights cut out of the body.
    bytes[0] = 0;
    bytes[4] = 8;
    // Counted back from the end, so the lengths of the strings don't matter: four bytes of
    // ambience, two switches, then the heights. With the default names the file has 75 bytes and
    // the heights start at 61.
    size_t heights = bytes.size() - 4 - 2 - 8;
    bytes.erase(heights, 8);
    WriteFile(path, bytes);
    AIOptionsC o;
    o.Load(path.c_str());
    EXPECT_EQ(o.camera_min_height, 2);
    EXPECT_EQ(o.camera_max_height, 300);
    // These three fields lie behind the cut. They come out right only if the loader skips the
    // heights for this version and doesn't read eight bytes out of step.
    EXPECT_EQ(o.music_on, 0);
    EXPECT_EQ(o.sound_on, 0);
    EXPECT_EQ(o.ambient_sound, 0);
}

TEST_F(OptionsTest, AFileOfAnotherClassOrCutShortChangesNothing) {
    std::string path = ScratchDir() + "/options.sav";
    {
        HG_Util::Archive ar;
        // The archive is well formed, but its one object is of a class that Load doesn't want.
        RefPtr<ScenarioOptionsStreamer> s = new ScenarioOptionsStreamer;
        ar.Add(s.Get());
        ASSERT_TRUE(ar.Save(path.c_str()));
    }
    AIOptionsC o;
    o.player_name = "Kept";
    o.Load(path.c_str());
    EXPECT_EQ(o.player_name, HG_Util::String("Kept"));

    AIOptionsC file;
    file.player_name = "Cut";
    ASSERT_TRUE(file.Save(path.c_str()));
    std::string bytes = ReadFile(path);
    // Three bytes less leaves the final four-byte ambience incomplete, while the name "Cut" is
    // still whole in the file. That "Kept" survives shows that Load takes over nothing until the
    // whole object has been read.
    WriteFile(path, bytes.substr(0, bytes.size() - 3));
    o.Load(path.c_str());
    EXPECT_EQ(o.player_name, HG_Util::String("Kept"));
}

TEST_F(OptionsTest, ShutdownSavesTheOptionsAndStartUpReadsThem) {
    std::string dir = ScratchDir();
    std::string here = platform::CurrentFolder();
    // The options file is written to and read from the current folder, as the check for it at the
    // end shows, so the test moves into the scratch folder first.
    ASSERT_TRUE(platform::ChangeFolder(dir));
    platform::SetDataFolder(DataDir());
    platform::SetSaveFolder(DataDir());
    init_game_tables();
    ASSERT_NE(g_options, nullptr);
    EXPECT_EQ(g_options->player_name, HG_Util::String("Player"));
    EXPECT_GT(unit_class_table->count, 0);
    g_options->player_name = "Lt Dan";
    // Freeing the tables writes options.sav and sets both globals to null. The name must therefore
    // be changed before this call.
    free_game_tables();
    EXPECT_EQ(g_options, nullptr);
    EXPECT_EQ(unit_class_table, nullptr);
    init_game_tables();
    EXPECT_EQ(g_options->player_name, HG_Util::String("Lt Dan"));
    free_game_tables();
    // The folder is changed back after the last free_game_tables, since that call writes the file
    // into the current folder.
    ASSERT_TRUE(platform::ChangeFolder(here));
    EXPECT_TRUE(std::filesystem::exists(dir + "/options.sav"));
    LoadDataFrom(DataDir());
}

TEST_F(OptionsTest, ScenarioOptionsTravelInSavesAndAreRangeChecked) {
    // Saved games live in the save folder and are named by game paths.
    platform::SetSaveFolder(ScratchDir());
    ASSERT_TRUE(platform::MakeFolders("game\\save\\operations", platform::PathScope::Save));
    const std::string path = "game\\save\\operations\\op.sav";
    AIOptionsC o;
    o.local_side = 1;
    o.experience[0] = 2;
    o.experience[1] = 0;
    o.time_limit = 3;
    o.morale_off = 1;
    o.victory_hold = 1;
    o.mission_type = 1;
    o.combat_level = 9;
    o.saved_game = 1;
    o.game_speed = 2;
    o.scenario_name = "Bridge";
    o.campaign_name = "Cobra\\";
    o.save_name = "slot1";
    {
        HG_Util::Archive ar;
        ASSERT_TRUE(o.WriteScenarioOptions(ar));
        ASSERT_TRUE(ar.Save(path.c_str(), platform::PathScope::Save));
    }
    AIOptionsC back;
    // The loader gets the path without a scope, so the path itself has to lead it to the save
    // folder.
    ASSERT_TRUE(back.LoadScenarioOptions(path.c_str()));
    EXPECT_EQ(back.local_side, 1);
    EXPECT_EQ(back.experience[0], 2);
    EXPECT_EQ(back.experience[1], 0);
    EXPECT_EQ(back.time_limit, 3);
    EXPECT_EQ(back.morale_off, 1);
    EXPECT_EQ(back.victory_hold, 1);
    EXPECT_EQ(back.mission_type, 1);
    EXPECT_EQ(back.combat_level, 9);
    EXPECT_EQ(back.saved_game, 1);
    EXPECT_EQ(back.game_speed, 2);
    EXPECT_EQ(back.scenario_name, HG_Util::String("Bridge"));
    EXPECT_EQ(back.campaign_name, HG_Util::String("Cobra\\"));
    EXPECT_EQ(back.save_name, HG_Util::String("slot1"));

    // A setting that indexes a table and lies outside it refuses the lot.
    struct Bad {
        const char* what;
        void (*spoil)(ScenarioOptionsStreamer&);
    };
    // Each row puts one field just outside its table. The good object above holds the top values
    // for game speed, 2, and combat level, 9, so both sides of those limits are covered.
    const Bad bad[] = {
        {"game speed 3", [](ScenarioOptionsStreamer& s) { s.game_speed = 3; }},
        {"time limit -1", [](ScenarioOptionsStreamer& s) { s.time_limit = -1; }},
        {"mission type 4", [](ScenarioOptionsStreamer& s) { s.mission_type = 4; }},
        {"combat level 10", [](ScenarioOptionsStreamer& s) { s.combat_level = 10; }},
        {"side 2", [](ScenarioOptionsStreamer& s) { s.local_side = 2; }},
        {"experience 3", [](ScenarioOptionsStreamer& s) { s.experience1 = 3; }},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        // A fresh copy of the good options per row, so that one bad value alone causes the
        // refusal.
        ScenarioOptionsStreamer s(o);
        b.spoil(s);
        AIOptionsC target;
        EXPECT_FALSE(target.TakeScenarioOptions(s));
        // The streamer carries mission type 1, yet the target keeps its default 0: the checks come
        // before the first assignment.
        EXPECT_EQ(target.game_speed, 1);
        EXPECT_EQ(target.mission_type, 0);
    }
    // A save without scenario options.
    {
        // Overwrites the good save with an archive that holds an AIOptionsC but no
        // ScenarioOptionsStreamer.
        HG_Util::Archive ar;
        RefPtr<AIOptionsC> other = new AIOptionsC;
        ar.Add(other.Get());
        ASSERT_TRUE(ar.Save(path.c_str(), platform::PathScope::Save));
    }
    EXPECT_FALSE(back.LoadScenarioOptions(path.c_str()));
    EXPECT_FALSE(back.LoadScenarioOptions((path + ".missing").c_str()));
    // A name that leaves the save folder is not read.
    EXPECT_FALSE(back.LoadScenarioOptions("game\\save\\..\\..\\..\\op.sav"));
    platform::SetSaveFolder(DataDir());
}

TEST_F(OptionsTest, TheTextureDetailChoosesTheFolders) {
    AIOptionsC options;
    // The global is pointed at a local object, so it must be put back before that object goes out
    // of scope. The checks between are EXPECTs, which don't return early.
    AIOptionsC* saved = g_options;
    g_options = &options;
    options.high_detail_textures = 0;
    apply_texture_detail();
    EXPECT_EQ(TextureManager::SearchPath(0), "textureslr\\");
    // rfind with position 0 matches at the start alone, so 0 means that the image path begins with
    // this folder.
    EXPECT_EQ(kit::Texture::ImagePath().rfind("textureslr\\", 0), 0u);
    options.high_detail_textures = 1;
    apply_texture_detail();
    EXPECT_EQ(TextureManager::SearchPath(6), "textures\\Sky\\");
    g_options = saved;
}

TEST_F(OptionsTest, TheTreesSwitchShowsOrHidesTheTrees) {
    AIOptionsC options;
    AIOptionsC* saved = g_options;
    g_options = &options;
    options.show_trees = 0;
    apply_tree_switch();
    EXPECT_FALSE(TreesShown());
    // Switching the trees back on last also leaves them shown for the tests that follow.
    options.show_trees = 1;
    apply_tree_switch();
    EXPECT_TRUE(TreesShown());
    g_options = saved;
}

TEST_F(OptionsTest, FoldersAndFilesFollowTheMissionType) {
    struct Case {
        int mission;
        bool saved;
        const char *folder, *save_folder, *pattern;
    };
    // For mission type 0 the saved flag changes the scenario folder; for 1 and 2 it changes just
    // the search pattern. Type 3 has a folder but no saves or pattern, and an unknown type such as
    // 7 gives empty strings.
    const Case cases[] = {
        {0, false, "game\\battles\\", "", "game\\battles\\*.scn"},
        {0, true, "game\\save\\custombattles\\", "", "game\\save\\custombattles\\*.scn"},
        {1, false, "game\\operations\\Cobra", "game\\save\\operations\\", "game\\operations\\*."},
        {1, true, "game\\operations\\Cobra", "game\\save\\operations\\", "game\\save\\operations\\*.sav"},
        {2, false, "game\\campaigns\\Cobra", "game\\save\\campaigns\\", "game\\campaigns\\*."},
        {2, true, "game\\campaigns\\Cobra", "game\\save\\campaigns\\", "game\\save\\campaigns\\*.sav"},
        {3, false, "game\\Basic\\", "", ""},
        {7, false, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mission);
        AIOptionsC o;
        o.mission_type = c.mission;
        o.saved_game = c.saved;
        o.campaign_name = "Cobra";
        o.scenario_name = "Hill";
        o.save_name = "slot";
        EXPECT_EQ(o.GetScenarioFolder(), HG_Util::String(c.folder));
        // The parts are joined without a separator: campaign "Cobra" and scenario "Hill" give
        // "game\operations\CobraHill.scn". The campaign name has to bring its own backslash.
        EXPECT_EQ(o.GetScenarioFileName(), HG_Util::String(std::string(c.folder) + "Hill.scn"));
        EXPECT_EQ(o.GetSaveFolder(), HG_Util::String(c.save_folder));
        EXPECT_EQ(o.GetSaveFileName(), HG_Util::String(std::string(c.save_folder) + "slot.sav"));
        EXPECT_EQ(o.GetSearchPattern(), HG_Util::String(c.pattern));
    }
    EXPECT_EQ(scope_for_game_path("game\\save\\operations\\x.sav"), platform::PathScope::Save);
    // Letter case and the kind of slash make no difference to the scope.
    EXPECT_EQ(scope_for_game_path("Game/Save/x.sav"), platform::PathScope::Save);
    EXPECT_EQ(scope_for_game_path("game\\battles\\x.scn"), platform::PathScope::Data);
}

TEST_F(OptionsTest, ExperienceIsKeptForFourSidesInThreeLevels) {
    AIOptionsC o;
    o.SetExperience(0, 2);
    o.SetExperience(3, 0);
    o.SetExperience(1, 3);   // no such level
    o.SetExperience(2, -1);
    o.SetExperience(4, 0);   // no such side
    o.SetExperience(-1, 0);
    EXPECT_EQ(o.GetExperience(0), 2);
    // A refused level leaves the default 1 in place, while reading a side that doesn't exist gives
    // -1.
    EXPECT_EQ(o.GetExperience(1), 1);
    EXPECT_EQ(o.GetExperience(2), 1);
    EXPECT_EQ(o.GetExperience(3), 0);
    EXPECT_EQ(o.GetExperience(4), -1);
    EXPECT_EQ(o.GetExperience(-1), -1);
}

}  // namespace
}  // namespace battletest
