// battle_access.h -- what the computer player reads of the battle and asks of it.
//
// The strategic map, the players and their task forces see the battle only
// through this interface: the world's size and ground, the influence and
// cover grids, the groups' records and the scenario's end-of-battle steps.
// The program's own answers from the loaded battle, read through the
// battle's face and writing nothing of it; a test installs a small fake in
// its place. Nothing here is machine-local except LocalSide and the
// line pool, which only the outlines and the own-area test of the order
// builder read; no decision does.
#pragma once
#include <cstdint>

class LineClass;

namespace SAI {

class BattleAccess {
public:
    virtual ~BattleAccess() = default;

    // The loaded world's size along x and z in world units (0 with none).
    virtual float WorldExtentX() const = 0;
    virtual float WorldExtentZ() const = 0;
    virtual float GroundHeight(float x, float z) const = 0;
    // The signed owner byte of the fine influence grid's element (x, y);
    // -1 outside the grid or with none.
    virtual int InfluenceOwner(int x, int y) const = 0;
    // The cover score of the coarse cover record under strategic cell (x, y):
    // its first sector's blocked share and distance, its cover and its
    // concealment; 0 without one.
    virtual int CoverScore(int x, int y) const = 0;
    // Display only.
    virtual int LocalSide() const = 0;
    virtual LineClass* Lines() const = 0;

    // The battle's group table by index.
    virtual int GroupCount() const = 0;
    virtual bool GroupExists(int group) const = 0;
    virtual int GroupSide(int group) const = 0;
    virtual int GroupPlayer(int group) const = 0;
    // The computer player's class of the group's type.
    virtual int GroupClass(int group) const = 0;
    virtual bool GroupOut(int group) const = 0;
    virtual int GroupValue(int group) const = 0;
    virtual int GroupFullValue(int group) const = 0;
    // The group's centre as its teams stand now, the computer's own
    // reckoning: the group's record is left as it is.
    virtual void GroupCentre(int group, float out[3]) = 0;
    // The computer player's update begins and ends: nothing in the battle
    // moves in between, so a centre reckoned once serves until the end.
    virtual void BeginUpdate() {}
    virtual void EndUpdate() {}
    // A point on the group's way toward the target, from the two centres
    // as GroupCentre reckons them; false when none.
    virtual bool PointToward(int group, int target, float out[3]) = 0;

    // The game time the battle was last handed (its load, its step, an
    // executed order): what its own calls into the computer player (the load,
    // the unload, a player's new mind) start the players' timers from. The
    // computer player never reads the session's clock.
    virtual uint32_t HandedGameTime() const = 0;

    // The scenario.
    virtual bool ScenarioLoaded() const = 0;
    // Kind 0 artillery, 1 air, 2 naval: the player still has some.
    virtual bool HasSupport(int player, int kind) const = 0;
};

// The group classes that a support mission and an armour hunt take for a
// target: classes 9 to 16 and 18 to 20.
inline bool ArmourTargetClass(int32_t c) { return (c >= 9 && c <= 16) || c == 18 || c == 19 || c == 20; }

// The battle access in force: a test's, else the program's.
BattleAccess& Battle();
// nullptr goes back to the program's.
void SetBattleAccess(BattleAccess* access);

}  // namespace SAI
