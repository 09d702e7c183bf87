// interface_rig.cpp -- the battle interface's test rig.
#include "game/battle_life.h"
#include "interface_rig.h"

#include <cstdlib>

#include "battle/battle.h"
#include "battle/bound_state.h"
#include "battle/databases.h"
#include "battle/records.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "interface/camera.h"
#include "interface/order_arrows.h"
#include "interface/order_builder.h"
#include "models/clump_wrapper.h"
#include "picture_output.h"
#include "battle/unit_models.h"
#include "platform/kit/camera.h"
#include "platform/kit/clump.h"
#include "platform/kit/frame.h"
#include "platform/paths.h"
#include "ui/direct_input.h"
#include "ui/interface_controller.h"
#include "util/util.h"
#include "world/environment.h"
#include "world/world_load.h"
#include "world/registry.h"

namespace itest {

namespace {

// An unset variable comes back as an empty string, because a std::string must not be built from a
// null pointer. Start treats unset and empty alike.
std::string DataDir() {
    const char* env = std::getenv("HEDGEROW_DATA_DIR");
    return env ? env : "";
}

}  // namespace

// set_up makes a second call do nothing, so the base window is opened once and ScreenType is not
// overwritten again.
void BattleTestScreen::Open() {
    if (set_up) return;
    GameWindowClass::Open();
    ScreenType = kScreenTypeBattle;
    set_up = 1;
}

// The base window handles input first. With the cursor at row 553 or below, the order builder gets
// no update and the result is false; without a direct input object y stays 0, so the builder still
// runs.
bool BattleTestScreen::HandleInput(float seconds) {
    GameWindowClass::HandleInput(seconds);
    int x = 0, y = 0;
    if (g_direct_input) g_direct_input->GetMousePosition(&x, &y);
    if (y >= 553 || !g_order_builder) return false;
    return g_order_builder->Update(seconds);
}

// Brings up the kit, then the world, then input, and stops at the first failure with false. input_
// is set only after input has started, so a Stop following a failed Start leaves the interface
// controller alone.
bool InterfaceRig::Start(bool gl, std::string* error, bool test_screen) {
    const AsTheProgram program(*this);
    if (DataDir().empty()) return *error = "HEDGEROW_DATA_DIR names no data folder", false;
    platform::SetDataFolder(DataDir());
    platform::SetSaveFolder(DataDir());
    if (!stage_.StartKit(gl, "interface", kWidth, kHeight, error) || !stage_.StartWorld(false, error)) return false;
    stage_.StartInput(&device_, false);
    input_ = true;
    if (test_screen) {
        screen_ = std::make_unique<BattleTestScreen>();
        g_interface_controller->Push(screen_.get(), 0);
    }
    // The cursor rests in the middle, away from the edges that scroll.
    device_.MoveTo(kWidth / 2, kHeight / 2);
    Poll();
    return true;
}

// Takes things down in reverse. The controller holds a bare pointer to screen_, so the screens are
// popped before screen_ is freed, and the battle ends while the world is still up.
void InterfaceRig::Stop() {
    const AsTheProgram program(*this);
    if (input_) g_interface_controller->PopAll();
    if (battle_) {
        EndGameBattle({});
        HG_Battle::g_player_manager->DropPlayers();
        g_options = saved_options_;
        battle_ = false;
    }
    stage_.StopInput();
    screen_.reset();
    input_ = false;
    stage_.StopWorld();
    stage_.StopKit();
}

bool InterfaceRig::LoadBattle(const std::string& name) {
    HG_Util::RegisterClasses();
    RegisterBattleClasses();
    load_game_databases();
    // Saved on the first load only: on a second, g_options already points at options_, and saving
    // that would lose the caller's pointer.
    if (!battle_) saved_options_ = g_options;
    g_options = &options_;
    HG_Battle::g_player_manager->CreatePlayers();
    // Set before the steps that can fail, so Stop also clears up a half-loaded battle.
    battle_ = true;
    if (!HG_Battle::g_player_manager->LoadScenario(HG_Util::String("game\\battles\\" + name + ".scn"))) return false;
    LoadGameBattle(HG_Util::String(name), nullptr, {});
    if (!g_scenario || !g_world_loaded) return false;
    // Shown to the local player, as the spotting would show them: drawn.
    for (soldier* u = g_scenario->unit_list; u; u = u->next(kScenarioLink)) {
        u->visible = 1;
        if (ClumpWrapperClass* model = u->models ? u->models->instance() : nullptr)
            for (kit::Atomic* a : model->GetClump()->Atomics()) a->SetFlags(a->Flags() | kit::Atomic::kRender);
    }
    return true;
}

// Pass 0 runs before the camera moves and pass 1 after it, so pass 1 sees this tick's eye. Zero
// seconds runs both passes but leaves the camera still.
void InterfaceRig::Tick(float seconds) {
    const AsTheProgram program(*this);
    Updateable::UpdateAll(seconds, 0);
    if (seconds != 0.0f) {
        BattleCamera().Update(seconds);
        const KitV3d eye = BattleCamera().GetPosition();
        SetEnvironmentCameraPosition(eye.x, eye.y, eye.z);
    }
    Updateable::UpdateAll(seconds, 1);
}

void InterfaceRig::Poll(float seconds) {
    const AsTheProgram program(*this); Updateable::UpdateAll(seconds, 1); }

void InterfaceRig::Draw() {
    const AsTheProgram program(*this); stage_.Draw(&pixels_); }

void InterfaceRig::Submit() {
    const AsTheProgram program(*this); stage_.Submit(); }

bool InterfaceRig::Present() {
    const AsTheProgram program(*this); return BattleCamera().GetRwCamera()->ShowRaster(); }

bool InterfaceRig::Save(const std::string& name) const { return SavePicture(pixels_, kWidth, kHeight, name); }

void InterfaceRig::Look(KitV3d eye, float yaw, float pitch) {
    CameraClass& camera = BattleCamera();
    camera.SetPosition(eye.x, eye.y, eye.z);
    camera.SetOrientation(yaw, pitch, 0.0f);
    // One still tick writes the frame and settles the height band.
    const int screen = ScreenType;
    // ScreenType is 0 just for this update and is put back at once, so the battle screen's value
    // survives the call.
    ScreenType = 0;
    camera.Update(0.0f);
    ScreenType = screen;
    SetEnvironmentCameraPosition(eye.x, eye.y, eye.z);
}

// Depth is the distance along the camera's at axis; at zero or less the result is false and x and
// y stay unwritten. A point off the picture also gives false, but with both written. For example,
// depth 10, window half-width 0.5 and 2.5 along right give 1 - 0.5, so x is a quarter of kWidth.
bool InterfaceRig::Project(KitV3d p, int* x, int* y) const {
    const kit::Matrix& m = BattleCamera().GetRwCamera()->GetFrame()->Modelling();
    const KitV3d v = p - m.pos;
    const float z = kit::Dot(v, m.at);
    if (z <= 0.0f) return false;
    const kit::V2d w = BattleCamera().GetRwCamera()->ViewWindow();
    *x = int(float(kWidth) * 0.5f * (1.0f - kit::Dot(v, m.right) / (z * w.x)));
    *y = int(float(kHeight) * 0.5f * (1.0f - kit::Dot(v, m.up) / (z * w.y)));
    return *x >= 0 && *y >= 0 && *x < kWidth && *y < kHeight;
}

float InterfaceRig::Ground(float x, float z) {
    KitV3d p{x, 0.0f, z};
    GetTerrainHeight(&p);
    return p.y;
}

OrderPath* LayPath(int kind, KitV3d from, KitV3d to) {
    OrderPath* p = g_order_path_pool->Allocate(nullptr, kind);
    // Both ends are set before BuildArrows, which takes no arguments and has to find them in the
    // path.
    p->start = from;
    p->end = to;
    p->BuildArrows();
    return p;
}

// A null group entry gives an empty list, so callers that index the first unit need a group known
// to have one.
std::vector<soldier*> UnitsOf(int group) {
    std::vector<soldier*> out;
    if (const full_group* g = g_groups[group])
        for (soldier* u = g->first_unit; u; u = u->next(kGroupLink)) out.push_back(u);
    return out;
}

// Returns the lowest-numbered match, judging the whole group by its first unit: a nonzero kind
// counts as vehicles. Empty groups are passed over, and no scenario or no match gives null.
full_group* FirstGroup(int side, bool vehicles) {
    for (int i = 0; g_scenario && i < g_scenario->group_count; ++i) {
        full_group* g = g_groups[i];
        if (g && g->side == side && g->first_unit && (g->first_unit->kind != 0) == vehicles) return g;
    }
    return nullptr;
}

::testing::AssertionResult SavePicture(const std::vector<uint32_t>& px, int w, int h, const std::string& name) {
    return hgtest::SaveTestPicture(px, w, h, name);
}

}  // namespace itest
