// victory_hold.h -- holding every victory location in a test's battle.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "battle/bound_state.h"
#include "battle/influence.h"
#include "battle/victory_flags.h"

namespace battletest {

// Every victory location of the bound battle held by the side: the influence
// grid's owner of each location's cell, which the hold reads.
inline void HoldEveryLocation(int side) {
    ASSERT_NE(g_victory_locations, nullptr);
    ASSERT_NE(g_fine_influence, nullptr);
    ASSERT_FALSE(g_victory_locations->locations.empty());
    for (victory_location& l : g_victory_locations->locations) {
        ASSERT_GE(l.influence_cell, 0);
        g_fine_influence->at(l.influence_cell)->owner = int8_t(side);
    }
}

}  // namespace battletest
