// The computer player's state machines: transitions, standing inputs and
// the dead state 0.
#include <gtest/gtest.h>

#include "sai/state_machine.h"

namespace {

using SAI::CState;
using SAI::CStateMachine;

std::unique_ptr<CState> State(int32_t id, int32_t slots, std::vector<std::pair<int32_t, int32_t>> moves) {
    auto s = std::make_unique<CState>(id, slots);
    for (auto [input, next] : moves) s->AddTransition(input, next);
    return s;
}

TEST(StateMachineTest, SlotsFillInOrderAndAFullStateRefuses) {
    CState zero(4, 0);
    EXPECT_EQ(zero.GetSlotCount(), 1);
    EXPECT_EQ(zero.AddTransition(1, 5), 0);
    EXPECT_EQ(zero.AddTransition(2, 6), 1);  // full: stores nothing, answers the slot count
    EXPECT_EQ(zero.Next(2), 4);
    EXPECT_EQ(zero.Next(1), 5);

    CState two(3, 2);
    EXPECT_EQ(two.AddTransition(7, 8), 0);
    EXPECT_EQ(two.AddTransition(7, 9), 1);
    EXPECT_EQ(two.Next(7), 8);  // the first transition for an input wins
    EXPECT_EQ(two.Next(1), 3);  // no transition: the state stays
}

TEST(StateMachineTest, InputsStandUntilReplacedAndAnUnknownStateIsFinal) {
    CStateMachine m(1);
    auto a = State(1, 2, {{10, 2}, {11, 3}});
    auto b = State(2, 1, {{12, 1}});
    auto dup = State(1, 1, {{10, 3}});
    ASSERT_TRUE(m.AddState(a));
    ASSERT_TRUE(m.AddState(b));
    EXPECT_FALSE(m.AddState(dup));
    EXPECT_NE(dup, nullptr);  // a refused state stays with the caller
    EXPECT_EQ(a, nullptr);

    EXPECT_EQ(m.Apply(10), 2);
    EXPECT_EQ(m.Apply(10), 2);  // the same input again keeps the state
    EXPECT_EQ(m.Apply(12), 1);
    EXPECT_EQ(m.Apply(11), 3);  // state 3 is not held
    EXPECT_EQ(m.Apply(12), 0);
    EXPECT_EQ(m.Apply(10), 0);
    EXPECT_EQ(m.GetCurrent(), 0);

    CStateMachine stopped(0);
    EXPECT_EQ(stopped.Apply(1), 0);
}

}  // namespace
