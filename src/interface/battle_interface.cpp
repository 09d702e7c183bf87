// battle_interface.cpp -- the interface's objects and links.
#include "interface/battle_interface.h"

#include "battle/records.h"
#include "battle/scenario.h"
#include "battle/unit_models.h"
#include "battle/view_link.h"
#include "interface/battle_screen.h"
#include "interface/camera.h"
#include "interface/crater_decals.h"
#include "interface/order_arrows.h"
#include "interface/order_builder.h"
#include "interface/unit_markers.h"
#include "sai/map_manager.h"
#include "ui/direct_input.h"
#include "ui/input_controller.h"
#include "world/collideable.h"

namespace {

// A deployment click counts only in the local side's own area of the
// strategic map.
bool InOwnArea(const KitV3d& p) {
    const float point[3] = {p.x, p.y, p.z};
    return SAI::g_map_manager && SAI::g_map_manager->IsInOwnArea(point);
}

class InterfaceViewLink final : public BattleViewLink {
public:
    void PlaceCamera(const float position[3], const float angles[3]) override {
        CameraClass& camera = BattleCamera();
        camera.SetPosition(position[0], position[1], position[2]);
        camera.SetOrientation(angles[0], angles[1], angles[2]);
    }
    void ClearFollow() override { BattleCamera().ClearFollow(); }
    void ForgetBattle() override {
        if (g_order_builder) g_order_builder->ForgetBattle();
        BattleCamera().ForgetBattle();
        if (g_input_controller) g_input_controller->SetSelectedUnit(nullptr);
    }
    void SelectUnit(soldier* unit) override {
        if (g_input_controller) g_input_controller->SetSelectedUnit(unit);
    }
    bool CameraAngles(float* heading, float* pitch) const override {
        const kit::V3d view = BattleCamera().GetViewOrientation();
        *heading = view.x;
        *pitch = view.y;
        return true;
    }
    bool FollowsClose(int unit) const override { return BattleCamera().FollowsClose(unit); }
    void MoveCameraTo(const float point[3], float seconds) override {
        BattleCamera().MoveTo(point[0], point[1], point[2], seconds);
    }
    void TurnCameraTo(float heading, float pitch, float seconds) override {
        BattleCamera().TurnTo(heading, pitch, BattleCamera().GetOrientation().z, seconds);
    }
    void JumpToNextUnit() override { BattleCamera().JumpToNextUnit(); }
    bool StepCamera(float seconds, float eye[3]) override {
        CameraClass& camera = BattleCamera();
        camera.Update(seconds);
        const kit::V3d at = camera.GetPosition();
        eye[0] = at.x, eye[1] = at.y, eye[2] = at.z;
        return true;
    }
};

InterfaceViewLink g_view_link;

// The pick's ray, queries and selection.
class InterfacePickLink final : public PickLink {
public:
    bool PixelRay(int x, int y, kit::V3d* start, kit::V3d* end) override {
        return BattleCamera().PixelRay(x, y, start, end);
    }
    int LineQuery(const kit::V3d& start, const kit::V3d& end, int mask, PickHit* hits, int max) override {
        if (!Collideable::FindAllAgainstLine(&start, &end, mask)) return 0;
        int n = 0;
        for (int i = 0; i < Collideable::HitCount() && n < max; ++i) {
            const CollisionHit& h = Collideable::Hit(i);
            hits[n++] = {h.owner, h.owner ? h.owner->TypeMask() : 0, {h.x, h.y, h.z}};
        }
        return n;
    }
    soldier* UnitOfInstance(const void* instance) override {
        if (!g_scenario || !instance) return nullptr;
        for (soldier* u = g_scenario->unit_list; u; u = u->next(kScenarioLink)) {
            const ClumpWrapperClass* model = u->models ? u->models->instance() : nullptr;
            if (model && static_cast<const Collideable*>(model) == instance) return u;
        }
        return nullptr;
    }
    void SelectSoldier(int unit_index) override {
        if (g_in_game_screen.set_up) g_in_game_screen.SelectSoldier(unit_index);
    }
    // The battle screen's side while it is open, else the battle's.
    int LocalSide() override { return g_in_game_screen.set_up ? g_in_game_screen.local_side : g_local_side; }
};

InterfacePickLink g_pick_link;

// The battle screen's own answers; the program registers wider ones.
class InterfaceInputLink final : public InputLink {
public:
    bool DragScreenOpen() override { return g_in_game_screen.set_up != 0; }
    bool Chatting() override { return BattleChatOpen(); }
    float* TreeDistanceSquared() override { return nullptr; }
};

InterfaceInputLink g_input_link;

}  // namespace

void StartBattleInterface() {
    if (!g_soldier_markers) g_soldier_markers = new SoldierDataGraphicsController;
    if (!g_arrow_graphics) g_arrow_graphics = new ArrowGraphicsClass;
    if (!g_order_path_pool) g_order_path_pool = new OrderPathPool;
    if (!g_order_builder) {
        g_order_builder = new OrderBuilderClass;
        OrderBuilderLinks links;
        links.in_own_area = InOwnArea;
        g_order_builder->SetLinks(links);
    }
    if (!g_shell_hole_decals) g_shell_hole_decals = new ShellHoleDecals;
    BattleCamera().SetArrowRenderable(g_arrow_graphics);
    SetBattleViewLink(&g_view_link);
    SetPickLink(&g_pick_link);
    SetInputLink(&g_input_link);  // start-up registers the program's over it
}

bool BattleChatOpen() { return g_in_game_screen.set_up && g_in_game_screen.chat_open; }

void StopBattleInterface() {
    if (GetPickLink() == &g_pick_link) SetPickLink(nullptr);
    if (GetInputLink() == &g_input_link) SetInputLink(nullptr);
    if (GetBattleViewLink() == &g_view_link) SetBattleViewLink(nullptr);
    BattleCamera().SetArrowRenderable(nullptr);
    delete g_order_builder;
    delete g_order_path_pool;
    g_order_path_pool = nullptr;
    delete g_arrow_graphics;
    delete g_soldier_markers;
    delete g_shell_hole_decals;
}
