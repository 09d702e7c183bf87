// group_orders.h -- a player's or the computer player's order reaching the
// battle on its turn, and the map and terrain questions the order code asks.
//
// The session's order classes hand their fields to the battle's door
// (Battle::ApplyOrder, battle_object.h), which writes the order into the
// lists of the group, its teams and its fit units and has the group carry
// it out. Who may command which group is checked
// where orders arrive from the peer, not here: an order's player field holds
// a side for the computer's and the deployment's orders.
#pragma once
#include <cstdint>

#include "battle/battle_turn.h"

enum class OrderClass { Move, Defend, AttackLocation, AttackGroup, Support, Other };

// What the battle reads of an order.
struct unit_order {
    OrderClass order_class = OrderClass::Other;
    int32_t group = -1;        // slot in g_groups; -1 for support orders
    bool append = false;       // after the group's queued moves instead of replacing them
    int64_t turn = 0;          // its low 32 bits become the orders' value
    int32_t kind = 0;          // move 0..2 styles, 3 deployment; attack 0 or 1; support 0..2
    float point[3] = {0.0f, 0.0f, 0.0f};
    int32_t target_group = -1; // attack group
    int32_t player = -1;       // who sent it: support orders spend his allowance
};

// The radians of a side's attack direction, as the computer player's
// manager keeps it (0 without a computer player).
float attack_direction_of_side(int side);

// The ground height at x, z; `fallback` while no height field is loaded.
float terrain_height(float x, float z, float fallback);

// The order code's ground distance: the larger of the x difference and the
// z difference cut to whole units.
float order_ground_distance(const float a[3], const float b[3]);

// The turn's low 32 bits: the value of the orders a group makes for itself.
int32_t turn_value(const BattleTurn& now);
// turn_value() of the turn the battle was last handed, for the orders made
// below the order machinery (a group's default order).
int32_t current_turn_value();

// Whole degrees of a heading in radians, cut toward zero.
int heading_degrees(float radians);
