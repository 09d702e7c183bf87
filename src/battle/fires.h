// fires.h -- the battle's smoke clouds and fires.
//
// An emitter launches a puff every lifetime / n seconds (strictly after the
// interval has passed) until its launches run out; each puff lives one
// lifetime, moves and animates by its kind. Launches and frame jumps draw
// from the battle's generator, so the emitters are lockstep state: the
// battle steps them after its own step, with the tick's seconds, and walks
// them in a part of their own. The world's smoke only draws them.
//
// While a cloud exists the cells under it carry a smoke level that blocks
// sight, and the marks always equal the union of the active emitters'
// circles (every change takes all marks away and puts back those of the
// emitters that remain). A fire damages the nearest building when it starts
// and with each launch, hurts the men around it when it starts, and marks its
// cells as burning until it stops; a fire that stops re-marks the fires that
// remain, whose cells it may have cleared.
#pragma once
#include "world/effects/smoke_emitter.h"

class BattleStateVisitor;

// What the fires reach in the battle. The battle's own routines unless a
// test hands the fires another.
class FireReach {
public:
    virtual ~FireReach() = default;
    // The map grid's smoke marks around a point (levels that block sight).
    virtual void AddSmokeMarks(const KitV3d& point, float radius) = 0;
    virtual void ClearSmokeMarks(const KitV3d& point, int radius) = 0;
    // Sets or clears the burning mark of the cells around a point.
    virtual void MarkFireCells(const KitV3d& point, float radius, bool burning) = 0;
    // The nearest building that covers the point takes the damage.
    virtual void DamageBuildingAt(const KitV3d& point, float damage, bool fire) = 0;
    // Fire hurts the men and vehicles within the radius.
    virtual void ApplyFireDamage(const KitV3d& point, float radius) = 0;
};

class BattleFires {
public:
    BattleFires() = default;
    BattleFires(const BattleFires&) = delete;
    BattleFires& operator=(const BattleFires&) = delete;

    // Starts a cloud in the first free emitter, or restarts emitter 0 when
    // all are busy; its slot. A cloud of no puffs, of a lifetime that is not
    // positive and finite, or of a kind outside 0..4 starts nothing and
    // answers -1.
    int AddSmoke(int puffs, float x, float y, float z, float lifetime, int launches, float start_size, float end_size,
                 int kind);
    // Stops the emitter; a slot outside the pool only puts the marks back.
    void RemoveSmoke(int slot);
    void Clear();
    // One tick of `seconds`: puffs age and move, emitters launch, and the
    // ones that finished stop.
    void Step(float seconds);

    int ActiveCount() const { return active_count_; }
    const SmokeEmitter& Emitter(int slot) const { return pool_[slot]; }
    SmokeEmitter& Emitter(int slot) { return pool_[slot]; }
    SmokeView View() const { return {pool_, smoke::kPool}; }
    void Walk(BattleStateVisitor& v) const;

    // nullptr: the battle's own routines.
    void SetReach(FireReach* reach) { reach_ = reach; }

private:
    void ClearMarks();
    void PutMarksBack();
    void RemarkFires();
    void Start(SmokeEmitter& e, int puffs, const KitV3d& at, float lifetime, int launches, float start_size,
               float end_size, int kind);
    void Stop(SmokeEmitter& e);
    void StepEmitter(SmokeEmitter& e, float seconds);
    void Launch(SmokeEmitter& e, SmokePuff& p);
    static void StepPuff(SmokePuff& p, float seconds);
    // Through the reach a test handed, else the battle's routines.
    void AddSmokeMarks(const KitV3d& point, float radius);
    void ClearSmokeMarks(const KitV3d& point, int radius);
    void MarkFireCells(const KitV3d& point, float radius, bool burning);
    void DamageBuildingAt(const KitV3d& point, float damage);
    void ApplyFireDamage(const KitV3d& point, float radius);

    SmokeEmitter pool_[smoke::kPool];
    int active_count_ = 0;
    FireReach* reach_ = nullptr;
};
