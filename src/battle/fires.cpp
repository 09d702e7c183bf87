// fires.cpp -- the battle's smoke clouds and fires.
#include "battle/fires.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "battle/battle_state.h"
#include "battle/buildings.h"
#include "battle/map_grid.h"
#include "battle/wounds.h"
#include "util/random_draws.h"

namespace {


// The kinds that rise and drift downwind.
bool RisesAndDrifts(int kind) {
    return kind == smoke::kBrown || kind == smoke::kBrownColumn || kind == smoke::kWhiteColumn;
}

int FireDraw() { return counted_rand(DrawCounter::First); }

// The first emitter not in use, else the first of all.
int FreeSlot(const SmokeEmitter (&pool)[smoke::kPool]) {
    for (int i = 0; i < smoke::kPool; ++i)
        if (!pool[i].active) return i;
    // The slot handed back is still active in this case, which is how AddSmoke tells a restart
    // from a fresh start.
    return 0;
}

// Turns a point into the float array the battle's routines take. It is built as a temporary in the
// call, so the array lasts only until that call returns.
struct FirePoint {
    explicit FirePoint(const KitV3d& p) : at{p.x, p.y, p.z} {}
    float at[3];
};

}  // namespace

void BattleFires::AddSmokeMarks(const KitV3d& point, float radius) {
    if (reach_) reach_->AddSmokeMarks(point, radius);
    else add_smoke_in_radius(FirePoint(point).at, radius);
}

void BattleFires::ClearSmokeMarks(const KitV3d& point, int radius) {
    if (reach_) reach_->ClearSmokeMarks(point, radius);
    else clear_smoke_in_radius(FirePoint(point).at, radius);
}

void BattleFires::MarkFireCells(const KitV3d& point, float radius, bool burning) {
    if (reach_) reach_->MarkFireCells(point, radius, burning);
    else mark_fire_cells_in_radius(FirePoint(point).at, radius, burning);
}

void BattleFires::DamageBuildingAt(const KitV3d& point, float damage) {
    if (reach_) reach_->DamageBuildingAt(point, damage, true);
    else damage_building_at(FirePoint(point).at, damage, true);
}

void BattleFires::ApplyFireDamage(const KitV3d& point, float radius) {
    if (reach_) reach_->ApplyFireDamage(point, radius);
    else apply_fire_damage(FirePoint(point).at, radius);
}

void BattleFires::ClearMarks() {
    // The size is cut to a whole number here and in PutMarksBack, so both passes work with the
    // same radius: an end_size of 7.9 clears with 7 and marks with 7.
    for (const SmokeEmitter& e : pool_)
        if (e.active) ClearSmokeMarks(e.position, int(e.end_size));
}

void BattleFires::PutMarksBack() {
    for (const SmokeEmitter& e : pool_)
        if (e.active) AddSmokeMarks(e.position, float(int(e.end_size)));
}

int BattleFires::AddSmoke(int puffs, float x, float y, float z, float lifetime, int launches, float start_size,
                          float end_size, int kind) {
    // No puffs would divide the lifetime by nothing, and a cloud that never
    // launches would stand (and block sight) all battle.
    if (puffs <= 0 || !(lifetime > 0.0f) || !std::isfinite(lifetime) || kind < 0 || kind >= smoke::kKinds) return -1;
    // The marks come off while the pool still holds the old positions and sizes. Once Start has
    // overwritten a reused slot, its old circle could no longer be found.
    ClearMarks();
    const int slot = FreeSlot(pool_);
    SmokeEmitter& e = pool_[slot];
    if (!e.active) {
        // Only a free slot raises the count; restarting a busy one replaces one active emitter by
        // another.
        ++active_count_;
    } else if (e.kind == smoke::kFire) {
        // A fire restarted as another cloud stops burning its cells.
        MarkFireCells(e.position, e.end_size, false);
        // RemarkFires passes over inactive emitters, so the flag drops first; otherwise this fire
        // would mark its own cells as burning again.
        e.active = 0;
        RemarkFires();
    }
    Start(e, puffs, {x, y, z}, lifetime, launches, start_size, end_size, kind);
    PutMarksBack();
    return slot;
}

void BattleFires::RemoveSmoke(int slot) {
    // Taken off before the slot stops, because ClearMarks passes over inactive emitters.
    // PutMarksBack then restores the others without this one.
    ClearMarks();
    if (slot >= 0 && slot < smoke::kPool && pool_[slot].active) {
        Stop(pool_[slot]);
        --active_count_;
    }
    PutMarksBack();
}

void BattleFires::Clear() {
    for (int i = 0; i < smoke::kPool; ++i) RemoveSmoke(i);
}

void BattleFires::RemarkFires() {
    for (const SmokeEmitter& e : pool_)
        if (e.active && e.kind == smoke::kFire) MarkFireCells(e.position, e.end_size, true);
}

void BattleFires::Start(SmokeEmitter& e, int puffs, const KitV3d& at, float lifetime, int launches, float start_size,
                        float end_size, int kind) {
    SmokePuff idle;
    idle.kind = kind;
    // Puffs of an earlier cloud in this slot are replaced whole. Each puff carries the kind
    // itself, since StepPuff is not given the emitter.
    e.puffs.assign(size_t(puffs), idle);
    e.position = at;
    e.lifetime = lifetime;
    e.launches = launches;
    e.start_size = start_size;
    e.end_size = end_size;
    e.kind = kind;
    // AddSmoke has already refused a puff count below 1. Ten puffs over 5 seconds give an interval
    // of 0.5, so one puff's lifetime spans ten launches and the pool is about enough to keep the
    // cloud going.
    e.interval = lifetime / float(puffs);
    e.launch_clock = 0.0f;
    e.alive = 0;
    if (kind == smoke::kFire) {
        // For a fire end_size serves twice: as the damage to the building, and as the radius of
        // the hurt and of the burning cells.
        DamageBuildingAt(at, end_size);
        ApplyFireDamage(at, end_size);
        MarkFireCells(at, end_size, true);
    }
    e.active = 1;
    e.finished = 0;
}

// Leaves the active count and the smoke marks to RemoveSmoke, which calls it between taking the
// marks off and putting them back.
void BattleFires::Stop(SmokeEmitter& e) {
    e.launches = 0;
    const bool fire = e.kind == smoke::kFire;
    e.active = 0;
    e.finished = 0;
    if (!fire) return;
    // Clearing this fire's cells clears those of fires overlapping it too.
    MarkFireCells(e.position, e.end_size, false);
    RemarkFires();
}

void BattleFires::Step(float seconds) {
    for (int i = 0; i < smoke::kPool; ++i) {
        SmokeEmitter& e = pool_[i];
        if (!e.active || e.finished) continue;
        StepEmitter(e, seconds);
        // An emitter gives up its slot in the same tick that it finishes, so its smoke stops
        // blocking sight at once.
        if (e.finished) RemoveSmoke(i);
    }
}

void BattleFires::StepEmitter(SmokeEmitter& e, float seconds) {
    if (seconds == 0.0f) return;
    // Recounted from nothing after the puffs have aged; Launch then adds the ones it starts, so
    // the finish test at the end sees both.
    e.alive = 0;
    for (SmokePuff& p : e.puffs) {
        StepPuff(p, seconds);
        if (!p.idle) ++e.alive;
    }
    if (e.launches > 0) {
        e.launch_clock += seconds;
        // A long tick can launch several puffs: with an interval of 0.5, a clock of 1.2 launches
        // two and keeps 0.2 for the next tick.
        while (e.launch_clock > e.interval && e.launches > 0) {
            --e.launches;
            e.launch_clock -= e.interval;
            const auto idle = std::find_if(e.puffs.begin(), e.puffs.end(), [](const SmokePuff& p) { return p.idle != 0; });
            // With no idle puff the launch is spent all the same, so the emitter still runs out of
            // launches.
            if (idle != e.puffs.end()) Launch(e, *idle);
        }
    }
    if (e.launches <= 0 && e.alive <= 0) e.finished = 1;
}

void BattleFires::Launch(SmokeEmitter& e, SmokePuff& p) {
    if (e.kind == smoke::kFire) {
        p.position = e.position;
        // The number and order of draws are part of the lockstep state. Here a fire takes one draw
        // for each launch, while the other kinds take three, in the order x offset, frame, frame
        // clock.
        p.frame = FireDraw() % 16;
        p.jump = p.frame;
        p.frame_clock = 0.0f;
        // StepPuff measures the flame's sideways sway from this point.
        p.anchor = p.position;
        p.drift = smoke::kFireDrift;
        DamageBuildingAt(p.position, e.end_size);
    } else {
        p.position = e.position;
        if (e.kind != smoke::kWhite) p.position.y += 0.5f;
        // The draw of 0 to 99 shifts the start by 0 to 1.98 along x, so puffs of one cloud do not
        // rise in a single line.
        p.position.x += float(FireDraw() % 100) * 0.01f * 2.0f;
        p.frame = FireDraw() % smoke::FrameCount(e.kind);
        p.jump = p.frame;
        // Starting up to 0.99 of a step into the frame keeps puffs launched together from changing
        // frames together.
        p.frame_clock = float(FireDraw() % 100) * 0.01f * smoke::kStep;
    }
    p.idle = 0;
    p.age = 0.0f;
    p.lifetime = e.lifetime;
    ++e.alive;
}

void BattleFires::StepPuff(SmokePuff& p, float seconds) {
    if (seconds == 0.0f) return;
    p.frame_clock += seconds;
    p.age += seconds;
    if (p.age > p.lifetime) p.idle = 1;
    if (!p.idle) {
        while (p.frame_clock >= smoke::kStep) {
            p.frame_clock -= smoke::kStep;
            ++p.frame;
            if (p.kind == smoke::kFire) {
                if (p.frame >= 16) p.frame = 0;
                // The jump frame is where the loop breaks off. A flame launched on frame 5 runs 6
                // to 15, then 0 to 4, and on reaching 5 draws a new frame, which is also the next
                // one to jump at.
                if (p.frame == p.jump) p.frame = p.jump = FireDraw() % 16;
            } else if (p.frame >= smoke::FrameCount(p.kind)) {
                // With 8 frames, 7 would be followed by -6, then -5 and so on up to 0. By absolute
                // value the run goes down and up again without showing either end twice.
                p.frame = 2 - smoke::FrameCount(p.kind);  // and back again
            }
        }
    }
    // Idle puffs move as well, and Walk visits their positions, so skipping them here would change
    // the walked state. Launch sets the position afresh.
    if (RisesAndDrifts(p.kind)) {
        p.position.y += 0.35f * seconds;
        // The sideways speed grows with height up to 60: at a height of 10 it is 0.14 a second,
        // and from 60 upward 0.84.
        p.position.x += 0.35f * 0.04f * std::min(p.position.y, 60.0f) * seconds;
    } else if (p.kind == smoke::kWhite) {
        p.position.y += 0.006f;
        p.position.x += 0.35f * seconds;
    } else {
        if (std::abs(int(p.position.x - p.anchor.x)) > 0.39f) p.drift = -p.drift;
        p.position.x += 0.35f * p.drift;
    }
}

// Every slot's flags; the rest of an emitter only while it is active (a
// restart sets all of it afresh), each puff whole.
void BattleFires::Walk(BattleStateVisitor& v) const {
    v.i32("active_count", active_count_);
    for (int i = 0; i < smoke::kPool; ++i) {
        const SmokeEmitter& e = pool_[i];
        v.enter("emitter", i);
        v.u8("active", e.active);
        v.u8("finished", e.finished);
        if (e.active) {
            v.i32("kind", e.kind);
            v.f32s("position", {e.position.x, e.position.y, e.position.z});
            v.i32("launches", e.launches);
            v.f32("launch_clock", e.launch_clock);
            v.f32("interval", e.interval);
            v.f32("lifetime", e.lifetime);
            v.f32("start_size", e.start_size);
            v.f32("end_size", e.end_size);
            v.i32("alive", e.alive);
            v.i32("puffs", int(e.puffs.size()));
            for (size_t k = 0; k < e.puffs.size(); ++k) {
                const SmokePuff& p = e.puffs[k];
                v.enter("puff", int(k));
                v.u8("idle", p.idle);
                v.f32("age", p.age);
                v.f32("frame_clock", p.frame_clock);
                v.f32("lifetime", p.lifetime);
                v.f32s("position", {p.position.x, p.position.y, p.position.z});
                v.f32s("anchor", {p.anchor.x, p.anchor.y, p.anchor.z});
                v.f32("drift", p.drift);
                v.i32("jump", p.jump);
                v.i32("frame", p.frame);
                v.i32("kind", p.kind);
                v.leave();
            }
        }
        // Closes the emitter entered above whether or not it was active, so the nesting stays
        // balanced.
        v.leave();
    }
}
