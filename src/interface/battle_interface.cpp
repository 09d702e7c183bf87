// battle_interface.cpp -- the interface's objects and links.
#include "interface/battle_interface.h"

#include "battle/battle_view.h"
#include "battle/view_link.h"
#include "interface/battle_screen.h"
#include "interface/camera.h"
#include "interface/crater_decals.h"
#include "interface/input_controller.h"
#include "interface/order_arrows.h"
#include "interface/order_builder.h"
#include "interface/unit_markers.h"
#include "sai/map_manager.h"
#include "ui/direct_input.h"

namespace {

// A deployment click counts only in the local side's own area of the
// strategic map.
bool InOwnArea(const KitV3d& p) {
    const float point[3] = {p.x, p.y, p.z};
    // The map's cells are laid over the battle's extents, which it reads.
    bool inside = false;
    // The lambda writes its answer through a reference and the result is returned straight after,
    // so it has to have run by the time Read returns. Without a map manager the answer stays
    // false, and the click counts as outside the area.
    if (SAI::g_map_manager) battle_view().Read([&] { inside = SAI::g_map_manager->IsInOwnArea(point); });
    return inside;
}

// Passes the battle's requests on to the camera, the order builder and the input controller, and
// keeps no state of its own. The builder and the controller are looked up on each call and skipped
// when null.
class InterfaceViewLink final : public BattleViewLink {
public:
    void PlaceCamera(const float position[3], const float angles[3]) override {
        CameraClass& camera = BattleCamera();
        camera.SetPosition(position[0], position[1], position[2]);
        camera.SetOrientation(angles[0], angles[1], angles[2]);
    }
    void ClearFollow() override { BattleCamera().ClearFollow(); }
    // Clears the pending order, the camera and the selection together, so that none of the three
    // carries over from the battle being unloaded.
    void ForgetBattle() override {
        if (g_order_builder) g_order_builder->ForgetBattle();
        BattleCamera().ForgetBattle();
        if (g_input_controller) g_input_controller->SetSelectedUnit(nullptr);
    }
    void SelectUnit(soldier* unit) override {
        if (g_input_controller) g_input_controller->SetSelectedUnit(unit);
    }
    // Gives the first two view angles only; the third is left out.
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
    // The caller gives no third angle, so the camera's present one is passed back in to keep it
    // through the turn.
    void TurnCameraTo(float heading, float pitch, float seconds) override {
        BattleCamera().TurnTo(heading, pitch, BattleCamera().GetOrientation().z, seconds);
    }
    void JumpToNextUnit() override { BattleCamera().JumpToNextUnit(); }
    // Steps the camera first and reads it afterwards, so eye holds the position after this step.
    // It needs room for three floats.
    bool StepCamera(float seconds, float eye[3]) override {
        CameraClass& camera = BattleCamera();
        camera.Update(seconds);
        const kit::V3d at = camera.GetPosition();
        eye[0] = at.x, eye[1] = at.y, eye[2] = at.z;
        return true;
    }
};

InterfaceViewLink g_view_link;

// The battle screen's own answers; the program registers wider ones.
class InterfaceInputLink final : public InputLink {
public:
    bool DragScreenOpen() override { return g_in_game_screen.set_up != 0; }
    bool Chatting() override { return BattleChatOpen(); }
    float* TreeDistanceSquared() override { return nullptr; }
};

InterfaceInputLink g_input_link;

// Set as the last step of start-up and cleared as the first of shutdown, so it is true only while
// the objects and links are in place.
bool g_up = false;

}  // namespace

// Objects are made only where the pointer is null, so a repeated call keeps those in place. The
// links are set again each time, which puts this input link back over one the program registered
// in between.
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
    // The camera is handed the pointer itself, so the arrows must exist by now, and shutdown has
    // to take them back from the camera before deleting them.
    BattleCamera().SetArrowRenderable(g_arrow_graphics);
    SetBattleViewLink(&g_view_link);
    SetInputLink(&g_input_link);  // start-up registers the program's over it
    g_up = true;
}

bool BattleInterfaceUp() { return g_up; }

// A chat_open flag counts only while the battle screen is set up.
bool BattleChatOpen() { return g_in_game_screen.set_up && g_in_game_screen.chat_open; }

void StopBattleInterface() {
    g_up = false;
    // Each link is withdrawn only if it is still the one registered; a link the program has put
    // over it stays.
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
