// state_machine.cpp -- states, transitions and their machine.
#include "sai/state_machine.h"

namespace SAI {

// nexts_ is sized from inputs_, so inputs_ must stay declared before it.
CState::CState(int32_t id, int32_t slots)
    : id_(id), inputs_(size_t(slots > 0 ? slots : 1), 0), nexts_(inputs_.size(), 0) {}

int32_t CState::AddTransition(int32_t input, int32_t next) {
    for (size_t i = 0; i < nexts_.size(); ++i) {
        // A next of 0 marks the slot as free, so 0 cannot be a state to move to: the pair would be
        // overwritten by the next one added.
        if (nexts_[i] == 0) {
            inputs_[i] = input;
            nexts_[i] = next;
            return int32_t(i);
        }
    }
    return GetSlotCount();
}

int32_t CState::Next(int32_t input) const {
    for (size_t i = 0; i < nexts_.size() && nexts_[i] != 0; ++i)
        if (inputs_[i] == input) return nexts_[i];
    return id_;
}

bool CStateMachine::AddState(std::unique_ptr<CState>& state) {
    if (!state || states_.count(state->GetId())) return false;
    int32_t id = state->GetId();
    states_[id] = std::move(state);
    return true;
}

int32_t CStateMachine::Apply(int32_t input) {
    if (current_ == 0) return 0;
    // An id without a state turns current_ to 0, and the test above then keeps it there.
    auto it = states_.find(current_);
    current_ = it == states_.end() ? 0 : it->second->Next(input);
    return current_;
}

void CStateMachine::AddState(int32_t id, std::initializer_list<std::pair<int32_t, int32_t>> moves) {
    auto s = std::make_unique<CState>(id, int32_t(moves.size()));
    for (const auto& [in, next] : moves) s->AddTransition(in, next);
    // If the state is refused, s still owns it and frees it on return.
    AddState(s);
}

}  // namespace SAI
