// unit_markers.cpp -- markers, blood marks, shadows and the group's order.
#include "interface/unit_markers.h"

#include <algorithm>
#include <cstring>

#include "battle/battle_view.h"
#include "battle/databases.h"
#include "battle/unit_models.h"
#include "interface/camera.h"
#include "interface/input_controller.h"
#include "interface/order_arrows.h"
#include "interface/order_builder.h"
#include "interface/unit_place.h"
#include "platform/kit/engine.h"
#include "platform/mathf.h"
#include "ui/direct_input.h"
#include "world/math_helpers.h"

// Draws the flat marks on the ground that go with the units: vehicle shadows, blood beside the
// fallen, markers for selection and side, and the current order of the selected unit's group.
// Render first has MakePlan walk the scenario's unit list; PlanUnit adds each unit's quads to the
// plan and calls PlanOrder at most once per plan. The quads are then batched by depth and
// blending, with one texture atlas serving them all, while a defence order goes to the arrow
// graphics as an arc. The plan is rebuilt on every Render and keeps pointers to units, so it
// should not be held across changes to the unit list.
SoldierDataGraphicsController* g_soldier_markers = nullptr;

namespace {

// Rows are reached by arithmetic as well as by name: a side is added to a marker's row, a variant
// to the first blood row and an order type to the assault symbol's row. Rows of such a run must
// stay together and in order. A picture may appear twice with different masks.
constexpr MaskedTextures::Name kMarkerNames[SoldierDataGraphicsController::kTextureCount] = {
    {"Mark0", "US_M_0"},
    {"Mark3", "GE_M_0"},
    {"Mark1", "US_M_0"},
    {"Mark4", "GE_M_0"},
    {"Mark2", "US_M_0"},
    {"Mark5", "GE_M_0"},
    {"Mark7", "com_0"},
    {"Mark8", "com_0"},
    {"Mark0", "US_M_2"},
    {"attackArrowTextureYellow", "mkfire"},
    {"ArrowTexturered", "mkassualt"},
    {"ArrowTextureorange", "mkmarch"},
    {"ArrowTextureyellow", "mkcaution"},
    {"attackArrowTexturered", "mkfire"},
    {"ArrowTexturegrey", "mksmoke"},
    {"veh_shadow2", "veh_shadow2mask"},
    {"BMark1", "Blood01"},
    {"BMark2", "Blood02"},
    {"BMark3", "Blood03"},
    {"BMark4", "Blood04"},
    {"BMark5", "Blood05"},
    {"BMark6", "Blood06"},
};

constexpr float kDeg = 0.017453292f;
constexpr float kRankOffset = 0.7f;        // a private's marker stands off his model
constexpr float kCrewOffset = 0.5f;        // beyond half the vehicle's length
constexpr float kMarkerTurn = 30.0f * kDeg;
constexpr float kCrewScale = 1.1f;
constexpr float kFallenScale = 0.7f;
constexpr float kOrderScale = 1.5f;
// Marks inside buildings are drawn with the depth test on, where a quad exactly level with the
// floor would flicker against it.
constexpr float kBuildingLift = 0.01f;

using Self = SoldierDataGraphicsController;

// Any side other than 1 counts as 0, which keeps the sum within a pair of texture rows.
int SideIndex(int side) { return side == 1 ? 1 : 0; }

// A float of the vehicle class of a vehicle's unit (its unit-class word
// names the vehicle class row); 0 for a unit on foot.
float VehicleWord(const soldier& u, int word) {
    // The table's words are untyped storage, so the bits are copied into a float rather than
    // converted. A missing table or a row out of range also gives 0, which shrinks a shadow to
    // nothing and leaves crew marks at kCrewOffset.
    const int row = u.facts.unit_class;
    if (u.kind == 0 || !vehicle_class_table || row < 0 || row >= vehicle_class_table->count) return 0.0f;
    float f;
    std::memcpy(&f, &vehicle_class_table->rows[row][word], sizeof f);
    return f;
}

// Within the options' view range of the camera (what is farther is not drawn).
bool WithinViewRange(const soldier& u) {
    if (!g_options) return true;
    const KitV3d eye = BattleCamera().GetPosition();
    return kit::Length(KitV3d{u.position[0], u.position[1], u.position[2]} - eye) <= g_options->view_range;
}

// The units that count as selected: the first debug selection level in use
// (unit, team, group), its index or, for -1, the acting unit's own.
struct Selection {
    int level = -1;
    int index = -1;
    bool Holds(const soldier& u) const {
        switch (level) {
            case 0: return u.index == index;
            case 1: return u.team == index;
            case 2: return u.group == index;
            default: return false;
        }
    }
};

// In the scenario's selection, -2 means that a level is not in use and -1 stands for the acting
// unit's own index. With {-2, -2, -1} and an acting unit of group 4 the result is level 2, index
// 4, so the whole group is held. With {-2, 7, -1} team 7 wins and the group level is not looked
// at.
Selection SelectionOf(const soldier* acting) {
    Selection s;
    for (int level = 0; level < 3; ++level) {
        const int index = battle_view().Scenario()->selection[level];
        if (index == -2) continue;
        s.level = level;
        if (index != -1) s.index = index;
        else if (acting) s.index = level == 0 ? acting->index : level == 1 ? acting->team : acting->group;
        else s.level = -1;  // the acting unit's own, and there is none
        break;
    }
    return s;
}

}  // namespace

SoldierDataGraphicsController::SoldierDataGraphicsController()
    : Renderable(kPriority, "SoldierMarkers"), textures_(kMarkerNames, kTextureCount) {}

SoldierDataGraphicsController::~SoldierDataGraphicsController() {
    if (g_soldier_markers == this) g_soldier_markers = nullptr;
}

// The plan is emptied before the checks, so without a loaded battle Render finds nothing to draw.
// Units outdoors come first, then those in buildings; order_placed spans both walks so that the
// order is planned once.
void SoldierDataGraphicsController::MakePlan(Plan* out) const {
    out->quads.clear();
    out->arc = false;
    if (!battle_view().Loaded() || !battle_view().Scenario()) return;
    bool order_placed = false;
    for (bool inside : {false, true})
        for (const soldier* u = battle_view().Scenario()->unit_list; u; u = u->next(kScenarioLink))
            if (!u->rider && u->visible && (u->building >= 0) == inside) PlanUnit(*u, inside, &order_placed, out);
}

void SoldierDataGraphicsController::PlanUnit(const soldier& u, bool inside, bool* order_placed, Plan* out) const {
    const soldier* acting = g_input_controller ? g_input_controller->GetSelectedUnit() : nullptr;
    const KitV3d at = UnitModelPosition(u);
    const KitV3d ahead = UnitModelForward(u);
    const float lod = CameraLodFactor;
    auto add = [&](int texture, KitV3d where, KitV3d scale, float heading, bool additive) {
        // The inside flag doubles as the quad's depth flag: indoor marks are depth tested, so that
        // walls and floors can cover them, and outdoor ones are not.
        out->quads.push_back({texture, where, scale, heading, additive, inside, &u});
    };

    // This comes before the check for fallen units, so a knocked-out vehicle keeps its shadow. The
    // quad's half-size is 1.1, so a vehicle 3 wide gets scale 1.5 and a shadow 3.3 across, a
    // little wider than itself.
    if (!inside && u.kind == 2 && WithinViewRange(u)) {
        const KitV3d scale{VehicleWord(u, vehicle_word::kWidth) * 0.5f, 1.0f,
                           VehicleWord(u, vehicle_word::kLength) * 0.5f};
        add(kVehicleShadow, at, scale, u.heading, false);
    }
    if (u.state >= kDown) {
        // Only men bleed, unless the unit lies inside a building.
        if (g_options && g_options->mark_fallen_soldiers && (u.kind == 0 || inside)) {
            KitV3d off;
            // The angle is stored in steps of 30 degrees from the unit's facing, so step 3 puts
            // the blood 90 degrees round.
            RotateVectorY(&off, &ahead, float(u.anim.mark_angle_step) * 30.0f * kDeg);
            // Six blood textures exist; the clamp keeps a bad variant from reaching a row outside
            // them.
            const int variant = std::clamp(u.anim.mark_variant, 0, 5);
            add(kBlood + variant, at + off * u.anim.mark_distance, {kFallenScale * lod, 1.0f, kFallenScale * lod},
                u.heading, false);
        }
        return;
    }

    const bool space = g_markers_key_held != 0;
    int texture = -1;
    // Selection outranks the other marks and needs no acting unit when the scenario names an index
    // outright. After it the held key marks the acting unit's side alone, and the option to mark
    // all soldiers counts just while the key is up.
    if (SelectionOf(acting).Holds(u)) {
        texture = space ? kSpaceSelected : kSelected + SideIndex(u.side);
        // The first selected unit outdoors stands for its group, so a group wholly inside
        // buildings shows no order. The order is also left out while the player is building a new
        // one.
        if (!inside && !*order_placed) {
            *order_placed = true;
            if (!g_order_builder || !g_order_builder->IsActive()) PlanOrder(u, out);
        }
    } else if (!acting) {
        return;  // the other marks say how a unit stands to the acting unit
    } else if (space) {
        if (u.side == acting->side) texture = kSpaceOwnSide;
    } else if (g_options && g_options->mark_all_soldiers) {
        texture = (u.side == acting->side ? kOwnSide : kOtherSide) + SideIndex(u.side);
    }
    if (texture < 0) return;

    const int rank = u.facts.rank;
    const bool crew = u.kind != 0;
    // The size of a man's marker grows with rank: 0.3 at rank 0, 0.6 at rank 3. The camera's
    // factor applies to the two ground axes.
    KitV3d scale = crew ? KitV3d{kCrewScale * lod, kCrewScale, kCrewScale * lod}
                        : KitV3d{(float(rank) * 0.1f + 0.3f) * lod, 1.0f, (float(rank) * 0.1f + 0.3f) * lod};
    // With the key held, ranked units of this machine's side get far larger marks that ignore the
    // camera's factor: rank 2 gives scale 20, a quad 44 units across.
    if (space && u.side == this_machine_side() && rank > 0) scale = {10.0f * float(rank), 1.0f, 10.0f * float(rank)};
    const KitV3d lift{0.0f, inside ? kBuildingLift : 0.0f, 0.0f};
    if (rank > 0) {
        add(texture, at + lift, scale, u.heading, true);
        return;
    }
    // A private stands off his marker; a crew's marks flank their vehicle.
    const float distance = crew ? VehicleWord(u, vehicle_word::kLength) * 0.5f + kCrewOffset : kRankOffset;
    KitV3d off;
    RotateVectorY(&off, &ahead, kMarkerTurn);
    add(texture, at + off * distance + lift, scale, u.heading, true);
    if (crew) {
        RotateVectorY(&off, &ahead, -kMarkerTurn);
        add(texture, at + off * distance + lift, scale, u.heading, true);
    }
}

void SoldierDataGraphicsController::PlanOrder(const soldier& u, Plan* out) const {
    const full_group* g = battle_view().Group(u.group);
    if (!g) return;
    const AIGroupOrder order = g->orders.get_current();
    if (!order.set) return;
    const KitV3d centre{g->centre[0], g->centre[1], g->centre[2]};
    if (order.type == kOrderDefend) {
        out->arc = true;
        out->arc_centre = centre;
        // The heading is in degrees with 0 towards -z, so 90 gives +x. The vector's length carries
        // the order's distance.
        const float h = float(order.heading) * kDeg;
        out->arc_vector = KitV3d{hgm::sin(h), 0.0f, -hgm::cos(h)} * float(order.distance);
        return;
    }
    KitV3d point{order.point_a[0], order.point_a[1], order.point_a[2]};
    int texture = -1;
    if (is_move_type(order.type)) {
        // The order type itself is the offset, so the numbering of the move types and the order of
        // the symbol rows have to change together.
        texture = kSymbolAssault + order.type;
    } else if (order.type == kOrderAreaFire) {
        texture = kSymbolSmoke;
    } else if (order.type == kOrderAttackGroup || order.type == kOrderFirePoint) {
        texture = kSymbolFirePoint;
        // The target's centre is looked up afresh for each plan, so the symbol follows a moving
        // group. If the group is not found, the fire point symbol at the order's own point is used
        // instead.
        const full_group* target = order.type == kOrderAttackGroup ? battle_view().Group(order.target_group) : nullptr;
        if (target) {
            texture = kSymbolAttackGroup;
            point = {target->centre[0], target->centre[1], target->centre[2]};
        }
    }
    if (texture < 0) return;
    // The symbol is turned to point away from the group, along the line from its centre to the
    // target.
    const KitV3d towards = point - centre;
    out->quads.push_back({texture, point, {kOrderScale, 1.0f, kOrderScale}, GetHeading(&towards), false, false, &u});
}

void SoldierDataGraphicsController::Render() {
    MakePlan(&plan_);
    gfx::Device* dev = kit::EngineDevice();
    if (!dev || (plan_.quads.empty() && !plan_.arc)) return;
    {
        // Each pass in two draws: the shadows, blood and symbols laid over
        // the ground, then the markers added to it.
        OverlayPass pass(dev);
        pass.SetTexture(textures_.AtlasSurface());
        // Marks without depth go first, then the depth-tested ones indoors. Both states are set
        // again for each batch, since the pass starts with no destination blend of its own.
        for (bool depth : {false, true}) {
            for (bool additive : {false, true}) {
                batch_.Clear();
                for (const Quad& q : plan_.quads)
                    if (q.depth == depth && q.additive == additive)
                        batch_.Add(GroundQuadMatrix(q.scale, q.heading, q.at), textures_.TileOf(q.texture));
                if (batch_.Empty()) continue;
                pass.SetDepth(depth);
                pass.SetAdditive(additive);
                batch_.Draw(pass);
            }
        }
    }
    // The debug points (the debug point switch) are drawn here -- with the debug keys.
    // The defence's arc is laid anew each frame and freed after its one draw.
    if (plan_.arc && g_arrow_graphics) {
        int32_t arrows[8];
        for (int32_t& a : arrows) {
            a = g_arrow_graphics->Allocate();
            g_arrow_graphics->SetAdditive(a, false);
        }
        LayDefendArc(plan_.arc_centre, plan_.arc_vector, arrows);
        // The count must match the arrows allocated above; asking for fewer would leave some
        // behind on every frame.
        g_arrow_graphics->RequestClear(8);
    }
}
