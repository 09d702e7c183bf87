// input_controller.cpp -- the tick's input to the top screen, and the pick.
#include "ui/input_controller.h"

#include <cmath>

#include "battle/records.h"
#include "battle/scenario.h"
#include "ui/direct_input.h"
#include "ui/interface_controller.h"
#include "util/session_link.h"

// Offers each tick's input to the screen stack first; only when no screen consumes it and the
// session is not paused may a left press become a unit selection. The pick turns the cursor
// position into a ray, has the registered PickLink report what it touches and keeps the nearest
// hit. In the battle, a hit unit of the local side is then stored here and passed to the link.
// Without a registered link a pick ends before it reads the mouse position.
InputControllerClass* g_input_controller = nullptr;

namespace {
constexpr int kMaxHits = 500;
constexpr int kModelInstanceMask = 8;
PickLink* g_pick_link = nullptr;
}  // namespace

void SetPickLink(PickLink* link) { g_pick_link = link; }
PickLink* GetPickLink() { return g_pick_link; }

InputControllerClass::InputControllerClass(InputClass* input) : Updateable(kPriority, "InputController"), input_(input) {}

InputControllerClass::~InputControllerClass() {
    mode = 0;
    selected_unit_ = nullptr;
    if (g_input_controller == this) g_input_controller = nullptr;
}

// For a unit, also sets the first scenario selection slot that is not -2 to -1 and stops there:
// {-2, 5, 7} becomes {-2, -1, 7}. Null changes the stored pointer alone.
void InputControllerClass::SetSelectedUnit(soldier* unit) {
    selected_unit_ = unit;
    if (!unit || !g_scenario) return;
    for (int32_t& slot : g_scenario->selection) {
        if (slot != -2) {
            slot = -1;
            break;
        }
    }
}

void InputControllerClass::Update(float seconds) {
    if (g_interface_controller && g_interface_controller->HandleInput(seconds)) return;
    if (SessionLink* session = GetSessionLink(); session && session->Paused()) return;
    if (ScreenType == kScreenTypeBattle || ScreenType == kScreenTypeMapPreview) Pick();
}

void InputControllerClass::Pick() {
    if (!g_direct_input || g_direct_input->CountButtonPresses(0) <= 0) return;
    PickLink* link = g_pick_link;
    if (!link) return;
    int x = 0, y = 0;
    g_direct_input->GetMousePosition(&x, &y);
    kit::V3d start, end;
    if (!link->PixelRay(x, y, &start, &end)) return;
    const kit::V3d dir{end.x - start.x, end.y - start.y, end.z - start.z};
    const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    // A ray without length has no direction, and the next step divides by len.
    if (len <= 0.0f) return;
    end = {start.x + dir.x / len * kRayLength, start.y + dir.y / len * kRayLength, start.z + dir.z / len * kRayLength};

    // Static keeps the 500 entries off the stack. Old hits stay in it between picks, so only the
    // first count entries are valid.
    static PickHit hits[kMaxHits];
    const int count = link->LineQuery(start, end, kModelInstanceMask, hits, kMaxHits);
    const PickHit* nearest = nullptr;
    // Starting at the limit lets one comparison both reject hits at 2000 or beyond and find the
    // minimum; of equal distances the earlier hit stays.
    float nearest_distance = kPickRange;
    for (int i = 0; i < count; ++i) {
        const float dx = hits[i].point.x - start.x, dy = hits[i].point.y - start.y, dz = hits[i].point.z - start.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (d < nearest_distance) {
            nearest_distance = d;
            nearest = &hits[i];
        }
    }
    // Only the nearest hit is judged: if its mask is not exactly 8, the pick ends rather than
    // trying an object behind it.
    if (!nearest || nearest->type_mask != kModelInstanceMask) return;

    // Only the battle selects what it picked.
    if (ScreenType != kScreenTypeBattle) return;
    soldier* unit = link->UnitOfInstance(nearest->object);
    if (!unit) return;
    if (unit->side != link->LocalSide()) return;
    SetSelectedUnit(unit);
    link->SelectSoldier(unit->index);
}
