// unit_markers.h -- SoldierDataGraphicsController: the marks under units.
//
// Each frame of a battle it stamps flat quads on the ground before the 3D
// world: a side-coloured marker at each unit of the selected group (and, as
// the options ask, at every other visible unit), a blood mark where a unit
// fell, a shadow under each vehicle that drives, and the selected group's
// current order: a symbol at its goal or target, or for a defence an arc of
// the order arrows. Units inside buildings are marked in a second pass with
// depth testing on. While Space is held the markers show the local side's
// officers and the acting unit's side instead.
//
// What is drawn is worked out first (Plan) and then drawn, so the choice can
// be checked without a device. Nothing here feeds the battle; the marks'
// random angles and variants are the units' own, drawn at their set-up.
#pragma once
#include <vector>

#include "interface/overlay.h"
#include "world/kit_types.h"
#include "world/registry.h"
#include "world/tick_priorities.h"

class soldier;

class SoldierDataGraphicsController : public Renderable {
public:
    static constexpr int kPriority = kRenderUnitMarkers;
    // Texture indexes.
    enum : int {
        kSelected = 0,         // + side
        kOtherSide = 2,        // + side
        kOwnSide = 4,          // + side: another group of the acting unit's side
        kSpaceSelected = 6,
        kSpaceOwnSide = 7,
        kDebugPoint = 8,
        kSymbolFirePoint = 9,
        kSymbolAssault = 10,    // + move style
        kSymbolAttackGroup = 13,
        kSymbolSmoke = 14,
        kVehicleShadow = 15,
        kBlood = 16,           // + the unit's mark variant 0..5
        kTextureCount = 22
    };

    // One quad to draw.
    struct Quad {
        int texture = 0;
        KitV3d at;
        KitV3d scale;
        float heading = 0.0f;  // radians about the vertical
        bool additive = false;
        bool depth = false;    // the pass of the units inside buildings
        const soldier* unit = nullptr;
    };
    struct Plan {
        std::vector<Quad> quads;
        // The selected group's defence: an arc of arrows round its centre.
        bool arc = false;
        KitV3d arc_centre, arc_vector;
    };

    // Reads the 22 textures with their masks.
    SoldierDataGraphicsController();
    ~SoldierDataGraphicsController() override;

    // What a frame draws now (nothing outside a battle).
    void MakePlan(Plan* out) const;
    void Render() override;

private:
    void PlanUnit(const soldier& u, bool inside, bool* order_placed, Plan* out) const;
    void PlanOrder(const soldier& u, Plan* out) const;

    MaskedTextures textures_;
    Plan plan_;        // kept between frames for their storage
    QuadBatch batch_;
};

// The one controller, from start-up to shutdown (nullptr outside).
extern SoldierDataGraphicsController* g_soldier_markers;
