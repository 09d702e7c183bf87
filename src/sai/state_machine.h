// state_machine.h -- the integer state machines the computer player runs on.
//
// An owner keeps an input and applies it once per tick; an input without a
// transition keeps the state, so an input stays in force until replaced.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace SAI {

class CState {
public:
    // A slot count of 0 is taken as 1.
    CState(int32_t id, int32_t slots);

    int32_t GetId() const { return id_; }
    int32_t GetSlotCount() const { return int32_t(inputs_.size()); }
    // Stores the pair in the first free slot and returns its index; when
    // every slot is taken it stores nothing and returns the slot count.
    int32_t AddTransition(int32_t input, int32_t next);
    // The next state of the first slot whose input matches, scanning up to
    // the first free slot; the state's own id when none does.
    int32_t Next(int32_t input) const;

private:
    int32_t id_;
    std::vector<int32_t> inputs_;
    std::vector<int32_t> nexts_;  // 0: a free slot
};

class CStateMachine {
public:
    explicit CStateMachine(int32_t initial) : current_(initial) {}

    // Takes the state unless one with its id is held; a refused state stays
    // with the caller.
    bool AddState(std::unique_ptr<CState>& state);
    // 0 once the current id is 0 or names no state; otherwise the current
    // state's next state for the input, which becomes current.
    int32_t Apply(int32_t input);

    int32_t GetCurrent() const { return current_; }

    // A state of `id` with a slot for each (input, next) pair, taken as
    // AddState takes it.
    void AddState(int32_t id, std::initializer_list<std::pair<int32_t, int32_t>> moves);

private:
    std::map<int32_t, std::unique_ptr<CState>> states_;  // ordered by id
    int32_t current_;
};

}  // namespace SAI
