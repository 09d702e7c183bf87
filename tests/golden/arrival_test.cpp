// The golden cases played in this process and watched tick by tick: at
// least nine in ten of the units sent somewhere end within 5 of their goals
// once the battle has had time to settle, and on the course the men sent
// over the low wall vault it (clip 53).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "battle/bound_state.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "battle/unit_anim_state.h"
#include "runner.h"
#include "golden_dir.h"

namespace {

using golden_files::kDir;

std::vector<RunnerOptions> Cases() {
    std::vector<RunnerOptions> cases;
    std::ifstream in(kDir + "/cases.txt");
    for (std::string line; std::getline(in, line);) {
        std::istringstream w(line);
        std::string name, mode, script;
        RunnerOptions o;
        if (!(w >> name) || name[0] == '#') continue;
        w >> o.scenario >> o.seed >> o.tick_ms >> o.ticks >> script >> mode;
        // A battle that ends early leaves its men where the end found them,
        // and the computer's battles send men after targets that move.
        bool ends = false;
        for (std::string extra; w >> extra;)
            ends = ends || extra == "--end" || extra == "--computer" || extra == "--until-end";
        // The fights send men only to close in; they are held to what they do.
        if (ends || o.scenario.rfind("Firefight", 0) == 0 || o.scenario == "Tanks" || o.scenario == "Sections")
            continue;
        if (script != "-") o.orders = kDir + "/" + script;
        o.network = mode == "network";
        o.data = HG_DATA_DIR;
        // A queued leg starts only once the group is done with the one
        // before it, and men halted short of a goal set off again only after
        // a while: the case runs on to three times its pinned length.
        o.ticks *= 3;
        cases.push_back(o);
    }
    return cases;
}

class Arrival : public testing::TestWithParam<int> {};

TEST_P(Arrival, NineInTenOfTheUnitsSentSomewhereEndNearTheirGoals) {
    const std::vector<RunnerOptions> cases = Cases();
    ASSERT_LT(size_t(GetParam()), cases.size());
    RunnerOptions o = cases[size_t(GetParam())];
    // Men who see an enemy stop to fight him: held as a training battle
    // nobody sees anybody, so only the movement can stop them.
    o.on_load = [] { g_scenario->training = 1; };
    std::set<int> vaulted;
    int sent = 0, arrived = 0;
    std::ostringstream far;
    o.on_tick = [&](int) {
        for (int i = 0; i < kBattleRecords; ++i) {
            const soldier* u = g_soldiers[i];
            if (u && u->anim.current_clip - u->get_animation_base() == clip_no::OVER_WALL) vaulted.insert(i);
        }
    };
    o.on_end = [&] {
        for (int i = 0; i < kBattleRecords; ++i) {
            const soldier* u = g_soldiers[i];
            // Sent somewhere in the battle: its goal lies away from where it deployed.
            if (!u || std::hypot(u->move_goal[0] - u->start_position[0], u->move_goal[2] - u->start_position[2]) < 5.0f)
                continue;
            ++sent;
            const float d = std::hypot(u->move_goal[0] - u->position[0], u->move_goal[2] - u->position[2]);
            if (d <= 5.0f) ++arrived;
            else far << " unit " << i << " (group " << u->group << ") " << d << " from its goal;";
        }
    };
    std::ostringstream out, err;
    ASSERT_EQ(RunBattleCase(o, out, err), 0) << err.str();
    ASSERT_GT(sent, 20);
    EXPECT_GE(arrived * 10, sent * 9) << arrived << " of " << sent << " arrived;" << far.str();
    // The course's group 0: nine men over the low wall and back.
    if (o.scenario == "Course") {
        EXPECT_GE(vaulted.size(), 8u) << "units that played clip 53: " << vaulted.size();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Arrival, testing::Range(0, int(Cases().size())));

}  // namespace
