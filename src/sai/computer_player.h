// computer_player.h -- the player manager's part in a battle: it drives every
// player once per tick, starts the computer's players, buys their groups and
// turns the end of a battle into result levels.
//
// The roster (battle/roster.h) knows who plays what; this is the manager's
// machine on top of it. Inputs stand until replaced.
#pragma once
#include <cstdint>
#include <memory>

#include "net/links.h"
#include "sai/state_machine.h"

class Battle;
class BattleStateVisitor;
struct TableRecords;

namespace HG_Battle {
class CPlayer;
}

namespace SAI {

class CComputerPlayer final : public HG_Net::ComputerPlayerLink {
public:
    CComputerPlayer() = default;

    // The manager's machine: waiting until the battle screen opens, then
    // one tick setting every player up, then updating the players each tick
    // until stopped; a shut-down waits again. kStop comes with the load, a
    // training battle's start and the battle's end; the battle and the
    // screen give their inputs by number through the strategic link.
    enum State : int32_t { kSettingUp = 1, kRunning = 2, kWaiting = 3, kStopped = 4 };
    enum Input : int32_t { kScreenOpens = 5, kPlayersSetUp = 6, kShutDown = 7, kStop = 8 };

    // Every call that may start or read the players' timers is handed `now`,
    // the game time its caller was handed (the battle's load or unload, the
    // turn being run, the executed start of the game).
    //
    // A battle loads: kWaiting, input kStop; every player's home cell and
    // attack direction.
    void Init(uint32_t now);
    void Shutdown(uint32_t now);
    // Once per game update that advances time, after the map manager's: the
    // players plan on `battle`, which they read through its face (bound
    // while they run) and change only by the orders they post.
    void Update(const ::Battle& battle, uint32_t now);
    void SetInput(int32_t in) { input_ = in; }
    int32_t GetInput() const { return input_; }
    int32_t GetState() const { return state_; }
    bool IsActive() const { return active_; }

    // ComputerPlayerLink.
    void StartComputerPlayers(uint32_t now) override;
    void HideControlAreas() override;

    // Every computer player buys from its reserve.
    void PurchaseComputerGroups();
    // Player i's force value, which the end of the battle scores (0 without
    // a mind).
    int32_t ForceValue(int player) const;
    // The battle screen closes: input kStop. The end's bookkeeping is the
    // battle's own (Battle::Finish).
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
    int32_t state_ = kWaiting;
    int32_t input_ = kStop;
    bool active_ = false;
    bool all_computer_ = false;
};

CComputerPlayer& TheComputerPlayer();

// A player's purchase from its reserve (at most 20 bought groups in its
// list, and with `room` no group its whole list would not fit); a player
// left with none gets one of the fallback type.
void AutoPurchase(HG_Battle::CPlayer& player, const TableRecords* room = nullptr);

}  // namespace SAI
