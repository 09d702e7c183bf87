// strategic_link.h -- what the battle model calls of the computer player.
//
// The computer player (its map manager and player manager) is built above
// the battle model, yet the battle's load and unload call into it at fixed
// points. It registers itself here when it starts; with nothing registered
// those calls do nothing, and the battle runs without a computer player.
#pragma once
#include <cstdint>
#include <memory>

class BattleStateVisitor;

namespace HG_Battle {

class CPlayer;

// The computer player's own state of one player (its state machine, task
// forces and orders), owned by the player and destroyed with it.
class PlayerMind {
public:
    virtual ~PlayerMind() = default;
};

}  // namespace HG_Battle

class StrategicLink {
public:
    virtual ~StrategicLink() = default;

    // SAI::CMapManager.
    virtual void MapInit() = 0;
    virtual void SetMapSize(int width, int height) = 0;
    // The scenario gives cell (x, z) to a side; false when the map refuses it.
    virtual bool SetCellControl(int x, int z, int strength, int side, int flag) = 0;
    // -1 when no cell has those coordinates.
    virtual int GetCellOwner(int x, int z) = 0;
    // A world point lies in the side's own area, where its groups deploy
    // (every point while the all-sides aid is on).
    virtual bool IsInSideArea(const float point[3], int side) { return true; }
    virtual void AddVictoryLocation(int x, int z, int holder, int point_value) = 0;
    virtual void ComputeCellBounds() = 0;
    virtual void BuildRegions() = 0;
    virtual void MapShutdown() = 0;
    // The battle screen switches the victory-location update on while it is open.
    virtual void EnableMapUpdates(bool enabled) {}
    // Every victory location is held by the side (lockstep state).
    virtual bool AllVictoryLocationsHeldBy(int side) { return false; }

    // The computer player's manager (SAI::CComputerPlayer).
    virtual void PlayerManagerInit() = 0;
    virtual void PlayerManagerShutdown() = 0;
    virtual void PurchaseComputerGroups() = 0;
    // An input of the manager's machine (SAI::CComputerPlayer::Input).
    virtual void SetPlayerManagerInput(int input) = 0;
    // The player's attack direction (x, z) on the ground; false when the
    // computer player keeps none for it.
    virtual bool GetAttackDirection(int player, float* x, float* z) { return false; }
    // The group finished its current order while in state 0.
    virtual void OnGroupOrderComplete(int group) {}
    // The battle screen closes: the computer's players stop.
    virtual void EndBattle() {}
    // What the end of the battle scores (Battle::Finish): the side's victory
    // points, the player's force value, and whether the computer plays the
    // player (its medals are handed out, not the player's to award).
    virtual int32_t VictoryPoints(int side) { return 0; }
    virtual int32_t ForceValue(int player) { return 0; }
    virtual bool PlaysPlayer(int player) { return false; }
    // A player was (re)initialised: its fresh state machine, input 9, active.
    virtual std::unique_ptr<HG_Battle::PlayerMind> CreatePlayerMind(HG_Battle::CPlayer& player) = 0;
    // The computer player's share of the battle state walk (its machines,
    // queues, targets, timers, holders, claims and assignments).
    virtual void WalkState(BattleStateVisitor& visitor) {}
};

// Not owned; nullptr withdraws.
void SetStrategicLink(StrategicLink* link);
StrategicLink* GetStrategicLink();
