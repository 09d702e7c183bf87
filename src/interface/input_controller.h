// input_controller.h -- InputControllerClass: hands each tick's input to the
// top screen and, when the screen leaves it, picks the unit under the mouse.
//
// It runs at priority -5000, after the devices have been read and before the
// one-tick key states are cleared. A left click that no screen consumed, in
// the battle or the map preview and while the session runs, casts a ray from
// the battle camera through the cursor; in the battle a model instance hit
// within 2000 units that belongs to a unit of the local side selects it.
// Nothing is picked while the battle interface is down.
#pragma once
#include "world/registry.h"
#include "world/tick_priorities.h"

class InputClass;
class soldier;

class InputControllerClass : public Updateable {
public:
    static constexpr int kPriority = kTickInputHandling;
    static constexpr float kRayLength = 1000.0f;
    static constexpr float kPickRange = 2000.0f;

    explicit InputControllerClass(InputClass* input);
    ~InputControllerClass() override;

    void Update(float seconds) override;
    // The unit the player last selected (null clears it).
    void SetSelectedUnit(const soldier* unit);
    const soldier* GetSelectedUnit() const { return selected_unit_; }
    // The input it was made with.
    InputClass* GetInput() const { return input_; }

    int mode = 0;  // the unit markers read it

private:
    void Pick();

    InputClass* input_;
    const soldier* selected_unit_ = nullptr;
};

// The one instance, from start-up to shutdown (nullptr outside).
extern InputControllerClass* g_input_controller;

// The battle screen's selection of a unit by its table index, while the
// screen is set up; the pick and the camera's next-group key select through it.
void SelectOnBattleScreen(int unit_index);
