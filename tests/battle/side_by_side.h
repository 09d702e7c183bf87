// Battle objects of one scenario and seed, stepped side by side in one
// process: Crossroads from seed 4242, each loaded and started at game time 0.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/battle_object.h"
#include "battle/bound_state.h"
#include "battle/scenario.h"
#include "crossroads_world.h"
#include "util/random_draws.h"

namespace battletest {

class SideBySideTest : public CrossroadsWorldTest {
protected:
    void TearDown() override {
        for (std::unique_ptr<Battle>& b : battles_) {
            if (b) b->End({});
            b.reset();
        }
        CrossroadsWorldTest::TearDown();
    }

    Battle& Start() {
        seed_random_draws(4242);
        battles_.push_back(std::make_unique<Battle>());
        Battle& b = *battles_.back();
        std::string failure;
        EXPECT_TRUE(b.Load("Crossroads", &failure, {})) << failure;
        b.ApplyOrder(BattleTurn{}, [] {
            ASSERT_NE(g_scenario, nullptr);
            g_scenario->start_battle();
        });
        return b;
    }

    std::vector<std::unique_ptr<Battle>> battles_;
};

}  // namespace battletest
