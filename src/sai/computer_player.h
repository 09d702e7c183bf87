// computer_player.h -- the player manager's part in a battle: it drives every
// player once per tick, starts the computer's players, buys their groups and
// turns the end of a battle into result levels.
//
// The roster (battle/roster.h) knows who plays what; this is the manager's
// machine on top of it (3 waiting, 1 the battle screen opened, 2 players
// updated, 4 stopped). Inputs stand until replaced: 5 the battle screen
// opens, 6 its own state-1 step, 7 shut down, 8 loaded, a training battle or
// the battle's end.
#pragma once
#include <cstdint>
#include <memory>

#include "net/links.h"
#include "sai/state_machine.h"

class BattleStateVisitor;
struct TableRecords;

namespace SAI {

class CPlayer;

class CComputerPlayer final : public HG_Net::ComputerPlayerLink {
public:
    CComputerPlayer() = default;

    // A battle loads: initial state 3, input 8; every player's home cell
    // and attack direction.
    void Init();
    void Shutdown();
    // Once per game update that advances time, after the map manager's.
    void Update();
    void SetInput(int32_t in) { input_ = in; }
    int32_t GetInput() const { return input_; }
    int32_t GetState() const { return state_; }
    bool IsActive() const { return active_; }

    // ComputerPlayerLink.
    void StartComputerPlayers() override;
    void HideControlAreas() override;

    // Every computer player buys from its reserve.
    void PurchaseComputerGroups();
    // The levels of all players (0 major defeat .. 4 major victory); player i's.
    int32_t GetBattleResult(int i);
    // Once, when the battle ends: input 8 and the bookkeeping.
    void EndBattle();
    // False, or player i's attack direction in map cells.
    bool GetAttackDirection(int i, float* x, float* y) const;
    void OnGroupOrderComplete(int32_t group);

    // The roster's computer players; with the runner's switch, a single
    // player game's player 0 too.
    bool IsComputerPlayer(int i) const;
    void SetComputerPlaysAll(bool on) { all_computer_ = on; }
    bool ComputerPlaysAll() const { return all_computer_; }

    // The battle camera's jump to the next unit of the local side, which
    // each set-up asks for last, through the battle's view link.
    void JumpCamera() const;

    void Walk(BattleStateVisitor& v) const;

private:
    std::unique_ptr<CStateMachine> machine_;
    int32_t state_ = 3;
    int32_t input_ = 8;
    bool active_ = false;
    bool all_computer_ = false;
};

CComputerPlayer& TheComputerPlayer();

// A player's purchase from its reserve (at most 20 bought groups in its
// list, and with `room` no group its whole list would not fit); a player
// left with none gets one of the fallback type.
void AutoPurchase(CPlayer& player, const TableRecords* room = nullptr);

}  // namespace SAI
