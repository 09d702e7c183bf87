// The pool of the men's names on its own: a names file read without the
// tables, the draws from it, and a side without a file.
#include <gtest/gtest.h>

#include <set>

#include "battle/person_names.h"
#include "battle_support.h"
#include "game_battle_bound.h"
#include "platform/paths.h"
#include "util/random_draws.h"

namespace battletest {
namespace {

class PersonNames : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = ScratchDir() + "/data";
        WriteFile(data_ + "/Data/Base/Few.txt", "3\nAnton\nBerthold\nCaesar\n");
        platform::SetDataFolder(data_);
    }
    void TearDown() override {
        game_battle().ClearNameMarks();
        platform::SetDataFolder(DataDir());
    }
    std::string data_;
};

TEST_F(PersonNames, AFileAloneFillsTheSidesPool) {
    read_person_names(1, "Few.txt");
    const NamesFile& n = names_file(1);
    EXPECT_TRUE(n.loaded);
    EXPECT_EQ(n.count, 3);
    EXPECT_EQ(n.names, (std::vector<std::string>{"Anton", "Berthold", "Caesar"}));
    game_battle().ClearNameMarks();
    seed_random_draws(3);
    std::set<std::string> drawn;
    // A draw marks the name as carried by a man of the game's battle.
    for (int i = 0; i < 3; ++i) drawn.insert(InGameBattle([] { return pick_person_name(1); }));
    EXPECT_EQ(drawn, (std::set<std::string>{"Anton", "Berthold", "Caesar"}));
}

TEST_F(PersonNames, ASideWithoutItsFileDrawsUnknown) {
    read_person_names(0, "Missing.txt");
    EXPECT_FALSE(names_file(0).loaded);
    EXPECT_TRUE(names_file(0).names.empty());
    EXPECT_EQ(InGameBattle([] { return pick_person_name(0); }), "Unknown");
}

}  // namespace
}  // namespace battletest
