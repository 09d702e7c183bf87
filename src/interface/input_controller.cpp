// input_controller.cpp -- the tick's input to the top screen, and the pick.
#include "interface/input_controller.h"

#include <cmath>

#include "battle/battle_view.h"
#include "battle/unit_models.h"
#include "interface/battle_interface.h"
#include "interface/battle_screen.h"
#include "interface/camera.h"
#include "ui/direct_input.h"
#include "ui/interface_controller.h"
#include "util/session_link.h"
#include "world/collideable.h"

// Takes the tick's input in stages: Update offers it to the interface controller first, and Pick
// runs when that leaves it, the session isn't paused and a battle or map preview screen is up.
// Pick turns a click into a ray, keeps the closest hit, maps the hit object back to its unit and
// stores that as the selection. The battle screen is then told by index, so both hold the same
// unit.
InputControllerClass* g_input_controller = nullptr;

namespace {

constexpr int kMaxHits = 500;
constexpr int kModelInstanceMask = 8;

// The current scenario's unit whose model instance is the object (null: none).
const soldier* UnitOfInstance(const Collideable* instance) {
    if (!instance) return nullptr;
    for (const soldier* u = battle_view().FirstUnit(); u; u = u->next(kScenarioLink)) {
        // A unit may have no models or no instance yet; both count as no match. The comparison is
        // made on the Collideable base, the type in which a hit names its owner.
        const ClumpWrapperClass* model = u->models ? u->models->instance() : nullptr;
        if (model && static_cast<const Collideable*>(model) == instance) return u;
    }
    return nullptr;
}

int LocalSide() { return this_machine_side(); }

}  // namespace

void SelectOnBattleScreen(int unit_index) {
    if (g_in_game_screen.set_up) g_in_game_screen.SelectSoldier(unit_index);
}

InputControllerClass::InputControllerClass(InputClass* input) : Updateable(kPriority, "InputController"), input_(input) {}

InputControllerClass::~InputControllerClass() {
    mode = 0;
    selected_unit_ = nullptr;
    if (g_input_controller == this) g_input_controller = nullptr;
}

void InputControllerClass::SetSelectedUnit(const soldier* unit) {
    selected_unit_ = unit;
    // Clearing the selection with null leaves the mark alone.
    if (unit) clear_selection_mark();
}

void InputControllerClass::Update(float seconds) {
    if (g_interface_controller && g_interface_controller->HandleInput(seconds)) return;
    if (SessionLink* session = GetSessionLink(); session && session->Paused()) return;
    if (ScreenType == kScreenTypeBattle || ScreenType == kScreenTypeMapPreview) Pick();
}

void InputControllerClass::Pick() {
    if (!g_direct_input || g_direct_input->CountButtonPresses(0) <= 0) return;
    if (!BattleInterfaceUp()) return;
    int x = 0, y = 0;
    g_direct_input->GetMousePosition(&x, &y);
    kit::V3d start, end;
    if (!BattleCamera().PixelRay(x, y, &start, &end)) return;
    const kit::V3d dir{end.x - start.x, end.y - start.y, end.z - start.z};
    const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    if (len <= 0.0f) return;
    // The ray keeps its direction but gets a fixed length of 1000 units, however far apart
    // PixelRay put the two points. The zero-length test above guards this division.
    end = {start.x + dir.x / len * kRayLength, start.y + dir.y / len * kRayLength, start.z + dir.z / len * kRayLength};

    if (!Collideable::FindAllAgainstLine(&start, &end, kModelInstanceMask)) return;
    const Collideable* nearest = nullptr;
    int nearest_mask = 0;
    // Starting at the range limit makes it double as "nothing found": a hit at 2000 or beyond
    // never replaces it, and the test after the loop catches that.
    float nearest_distance = kPickRange;
    for (int i = 0; i < Collideable::HitCount() && i < kMaxHits; ++i) {
        const CollisionHit& h = Collideable::Hit(i);
        const float dx = h.x - start.x, dy = h.y - start.y, dz = h.z - start.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (d < nearest_distance) {
            nearest_distance = d;
            nearest = h.owner;
            // A hit without an owner still counts as the nearest, with mask 0, so it ends the pick
            // instead of letting a unit behind it through.
            nearest_mask = h.owner ? h.owner->TypeMask() : 0;
        }
    }
    if (nearest_distance >= kPickRange || nearest_mask != kModelInstanceMask) return;

    // Only the battle selects what it picked.
    if (ScreenType != kScreenTypeBattle) return;
    const soldier* unit = UnitOfInstance(nearest);
    if (!unit) return;
    // Another side's unit in front stops the pick and leaves the earlier selection standing.
    if (unit->side != LocalSide()) return;
    SetSelectedUnit(unit);
    SelectOnBattleScreen(unit->index);
}
