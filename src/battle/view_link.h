// view_link.h -- what the battle tells the battle interface, and its one way
// to the camera.
//
// The camera and the order builder live above the battle model, yet a load
// places the camera, a followed unit's tick steers it, the computer player's
// set-up jumps it and the game update steps it, and an unload must leave
// nothing of the interface holding a unit, a model or an order of the battle
// that goes. The interface registers itself here when it starts (the golden
// runner registers its own camera); with nothing registered these calls do
// nothing. Nothing here feeds the battle: the camera and the orders being
// built are this machine's alone.
#pragma once

class soldier;

class BattleViewLink {
public:
    virtual ~BattleViewLink() = default;

    // A load's camera: the place (x and z kept within the map's margin) and
    // the angles (yaw, pitch, roll in radians).
    virtual void PlaceCamera(const float position[3], const float angles[3]) = 0;
    // The camera follows no unit (the end of every load).
    virtual void ClearFollow() = 0;
    // The battle's units and models are about to go: the builder drops what
    // it builds and holds, the camera its followed unit and its foci, the
    // input controller its selected unit.
    virtual void ForgetBattle() = 0;
    // The unit the player has in hand: a load hands over the first unit of
    // the table, the map's load none (nullptr).
    virtual void SelectUnit(soldier* unit) {}
    // The camera's heading and pitch (radians, the pitch positive looking
    // down) for what the battle hides from it: a building's walls whose
    // facing lies within pi/2 of the heading. False without a camera, and
    // then nothing is hidden.
    virtual bool CameraAngles(float* heading, float* pitch) const { return false; }
    // The close follow: whether the camera follows this unit close, and the
    // eye and the angles that unit's tick steers it to.
    virtual bool FollowsClose(int unit) const { return false; }
    virtual void MoveCameraTo(const float point[3], float seconds) {}
    virtual void TurnCameraTo(float heading, float pitch, float seconds) {}
    // The jump to the next unit of the local side that each of the computer
    // player's set-ups asks for last.
    virtual void JumpToNextUnit() {}
    // The game update's camera step (RunBattleTick, game/battle_tick.h):
    // advances the camera and gives its eye; false without a camera.
    virtual bool StepCamera(float seconds, float eye[3]) { return false; }
};

// Not owned; nullptr withdraws.
void SetBattleViewLink(BattleViewLink* link);
BattleViewLink* GetBattleViewLink();
