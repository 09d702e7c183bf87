// input_controller.h -- InputControllerClass: hands each tick's input to the
// top screen and, when the screen leaves it, picks the unit under the mouse.
//
// It runs at priority -5000, after the devices have been read and before the
// one-tick key states are cleared. A left click that no screen consumed, in
// the battle or the map preview and while the session runs, casts a ray from
// the battle camera through the cursor; in the battle a model instance hit
// within 2000 units that belongs to a unit of the local side selects it.
#pragma once
#include "platform/kit/math.h"
#include "world/registry.h"
#include "world/tick_priorities.h"

class InputClass;
class soldier;

// One object a line query hit: the object and its type mask (8: a model
// instance), and where.
struct PickHit {
    const void* object = nullptr;
    int type_mask = 0;
    kit::V3d point;
};

// What the pick needs of the layers above it: the battle interface
// registers it (the camera's ray, the collision queries, the battle screen's
// selection) while it runs. Without it there is no ray and nothing is
// picked.
class PickLink {
public:
    virtual ~PickLink() = default;
    // The battle camera's ray through a pixel: its start and end points.
    virtual bool PixelRay(int x, int y, kit::V3d* start, kit::V3d* end) = 0;
    // The objects of the mask's types that the segment touches, in the
    // query's order; returns their count (at most max).
    virtual int LineQuery(const kit::V3d& start, const kit::V3d& end, int mask, PickHit* hits, int max) = 0;
    // The current scenario's unit whose model instance is the object (null:
    // none), and the battle screen's selection of a unit by its table index.
    virtual soldier* UnitOfInstance(const void* instance) = 0;
    virtual void SelectSoldier(int unit_index) = 0;
    // The side this machine shows and commands (-1 until the battle set-up chooses).
    virtual int LocalSide() = 0;
};

// Not owned; nullptr withdraws.
void SetPickLink(PickLink* link);
PickLink* GetPickLink();

class InputControllerClass : public Updateable {
public:
    static constexpr int kPriority = kTickInputHandling;
    static constexpr float kRayLength = 1000.0f;
    static constexpr float kPickRange = 2000.0f;

    explicit InputControllerClass(InputClass* input);
    ~InputControllerClass() override;

    void Update(float seconds) override;
    // The unit the player last selected (null clears it).
    void SetSelectedUnit(soldier* unit);
    soldier* GetSelectedUnit() const { return selected_unit_; }

    int mode = 0;  // the unit markers read it

private:
    void Pick();

    InputClass* input_;
    soldier* selected_unit_ = nullptr;
};

// The one instance, from start-up to shutdown (nullptr outside).
extern InputControllerClass* g_input_controller;
