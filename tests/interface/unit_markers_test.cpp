// The unit markers worked out from the units' states on a generated battle,
// and the craters: the table's textures, sizes and counted draws, and the
// paint of both that leaves the device as it found it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "battle/bound_state.h"
#include "battle/databases.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "battle/shell_holes.h"
#include "battle/unit_models.h"
#include "game/battle_life.h"
#include "interface/camera.h"
#include "interface/crater_decals.h"
#include "interface/input_controller.h"
#include "interface/order_arrows.h"
#include "interface/order_builder.h"
#include "interface/unit_markers.h"
#include "interface_rig.h"
#include "platform/gfx/device.h"
#include "platform/kit/engine.h"
#include "platform/rand.h"
#include "ui/direct_input.h"
#include "util/random_draws.h"
#include "platform/mathf.h"

namespace {

using Markers = SoldierDataGraphicsController;

// Each test writes unit fields, options or globals directly and then asks for a fresh plan. The
// markers depend on that state alone, so no tick or frame is needed between a change and its
// check.
class UnitMarkers : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(rig_.Start(false, &error)) << error;
        ASSERT_TRUE(rig_.LoadBattle("StAubin"));
        rig_.Options().mark_all_soldiers = 0;
        rig_.Options().mark_fallen_soldiers = 1;
        rig_.Options().view_range = 1000.0f;
        // Every unit on its own spot, facing north, in plain sight.
        int n = 0;
        // Thirty units to a row, 6 apart, with rows 8 apart: unit 31 has n % 30 = 1 and n / 30 = 1
        // and stands at x 26, z 68. No two units share a spot.
        for (soldier* u = g_scenario->unit_list; u; u = u->next(kScenarioLink), ++n) {
            const float x = 20.0f + 6.0f * float(n % 30), z = 60.0f + 8.0f * float(n / 30);
            const float at[3] = {x, rig_.Ground(x, z), z};
            u->set_position(at, 0.0f);
            // Any rank above zero keeps a marker centred on its man; rank 0 would shift it, as the
            // private's case below shows.
            u->facts.rank = 2;
        }
        ours_ = itest::UnitsOf(0);
        acting_ = ours_[0];
        g_input_controller->SetSelectedUnit(acting_);
        for (soldier* u = g_scenario->unit_list; u; u = u->next(kScenarioLink)) {
            // The friend must come from outside group 0, because that group is the selected one
            // and its men wear the selected marker instead of the own-side one. The null checks
            // keep the first match of each sort.
            if (u->side == 0 && u->group != 0 && !friend_) friend_ = u;
            if (u->side == 1 && !enemy_) enemy_ = u;
            if (u->kind == 2 && !tank_) tank_ = u;
        }
        ASSERT_TRUE(friend_ && enemy_ && tank_);
        // These two are globals that outlive the fixture, so they are set here and put back in
        // TearDown; otherwise one test's zoom or held key would reach the next.
        CameraLodFactor = 1.0f;
        g_markers_key_held = 0;
    }
    void TearDown() override {
        g_markers_key_held = 0;
        CameraLodFactor = 1.0f;
    }

    // Plans the whole battle anew and copies out the quads of one unit in plan order, so callers
    // may index them (a vehicle's shadow comes before its crew marks). The copies stay valid when
    // the next call refills plan_.
    std::vector<Markers::Quad> QuadsOf(const soldier* u) {
        g_soldier_markers->MakePlan(&plan_);
        std::vector<Markers::Quad> out;
        for (const Markers::Quad& q : plan_.quads)
            if (q.unit == u) out.push_back(q);
        return out;
    }
    // The one marker of a unit, or texture -1 without one.
    int MarkerOf(const soldier* u) {
        const std::vector<Markers::Quad> q = QuadsOf(u);
        // Several quads give -2, which equals no expected texture, so a unit marked twice fails
        // instead of passing on its first quad. A vehicle with shadow and crew marks needs
        // QuadsOf.
        return q.size() == 1 ? q[0].texture : q.empty() ? -1 : -2;
    }
    // The reference point is the model's position, not the unit's own field, so the unit must have
    // a model instance.
    static KitV3d At(const soldier* u) { return u->models->instance()->GetPosition(); }

    itest::InterfaceRig rig_;
    Markers::Plan plan_;
    std::vector<soldier*> ours_;
    soldier* acting_ = nullptr;
    soldier* friend_ = nullptr;
    soldier* enemy_ = nullptr;
    soldier* tank_ = nullptr;
};

TEST_F(UnitMarkers, WhoIsMarkedAndHow) {
    // The last three columns are the texture expected on each man of the acting group, on the
    // friend and on the enemy; -1 stands for no marker.
    struct Case {
        const char* name;
        bool mark_all, space;
        int selected, friendly, enemy;
    } cases[] = {
        {"the selected group alone", false, false, Markers::kSelected, -1, -1},
        {"all: own side blue, the other red", true, false, Markers::kSelected, Markers::kOwnSide,
         Markers::kOtherSide + 1},
        {"Space: the acting side in gold, the rest unmarked", true, true, Markers::kSpaceSelected,
         Markers::kSpaceOwnSide, -1},
        {"Space without all", false, true, Markers::kSpaceSelected, Markers::kSpaceOwnSide, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig_.Options().mark_all_soldiers = c.mark_all;
        g_markers_key_held = c.space;
        for (soldier* u : ours_) EXPECT_EQ(MarkerOf(u), c.selected);
        EXPECT_EQ(MarkerOf(friend_), c.friendly);
        EXPECT_EQ(MarkerOf(enemy_), c.enemy);
        for (const Markers::Quad& q : QuadsOf(acting_)) EXPECT_TRUE(q.additive);
    }
    // Seen from the other side, the Germans are the friends.
    rig_.Options().mark_all_soldiers = 1;
    g_markers_key_held = 0;
    g_input_controller->SetSelectedUnit(enemy_);
    // The texture is a base plus the marked man's own side: side 1 selected gives kSelected + 1,
    // while a side 0 man seen as the other side gives kOtherSide + 0.
    EXPECT_EQ(MarkerOf(enemy_), Markers::kSelected + 1);
    EXPECT_EQ(MarkerOf(friend_), Markers::kOtherSide);
    // Without an acting unit nothing says how a unit stands to it.
    g_input_controller->SetSelectedUnit(nullptr);
    // With this slot cleared as well as the selected unit, even the option to mark all leaves
    // everyone bare.
    g_scenario->selection[2] = -1;
    EXPECT_EQ(MarkerOf(friend_), -1);
    EXPECT_EQ(MarkerOf(enemy_), -1);
    // The debug selection of one unit, then of a team.
    g_input_controller->SetSelectedUnit(acting_);
    // A unit index in the first slot narrows the marking to that man; the rest of his group lose
    // theirs.
    g_scenario->selection[0] = ours_[2]->index;
    rig_.Options().mark_all_soldiers = 0;
    EXPECT_EQ(MarkerOf(ours_[2]), Markers::kSelected);
    EXPECT_EQ(MarkerOf(ours_[1]), -1);
    g_scenario->selection[0] = -2;
    g_scenario->selection[1] = -1;
    EXPECT_EQ(MarkerOf(acting_), Markers::kSelected);
    // The comparison works both ways: a teammate without the marker fails, and so does a man of
    // another team who has it.
    for (soldier* u : ours_) EXPECT_EQ(MarkerOf(u) == Markers::kSelected, u->team == acting_->team);
}

TEST_F(UnitMarkers, MarkersGrowWithRankAndTheCameraAndStandOffAPrivate) {
    for (int rank : {1, 4, 7}) {
        acting_->facts.rank = rank;
        for (float lod : {1.0f, 5.0f}) {
            CameraLodFactor = lod;
            const std::vector<Markers::Quad> q = QuadsOf(acting_);
            ASSERT_EQ(q.size(), 1u);
            // Rank 4 at a camera factor of 5 gives (0.4 + 0.3) * 5 = 3.5 across; the height stays
            // 1 whatever the two are.
            EXPECT_FLOAT_EQ(q[0].scale.x, (float(rank) * 0.1f + 0.3f) * lod);
            EXPECT_FLOAT_EQ(q[0].scale.z, (float(rank) * 0.1f + 0.3f) * lod);
            EXPECT_FLOAT_EQ(q[0].scale.y, 1.0f);
            EXPECT_EQ(q[0].at, At(acting_));
        }
    }
    // Space: the local side's officers at ten times their rank, whatever the camera.
    g_markers_key_held = 1;
    // The camera factor is still 5 from the loop's last round, so a size of exactly 30 for rank 3
    // shows that the camera plays no part here.
    acting_->facts.rank = 3;
    const Markers::Quad officer = QuadsOf(acting_)[0];
    EXPECT_FLOAT_EQ(officer.scale.x, 30.0f);
    EXPECT_FLOAT_EQ(officer.scale.y, 1.0f);
    g_markers_key_held = 0;
    // A private's marker stands 0.7 off, his facing turned 30 degrees.
    acting_->facts.rank = 0;
    CameraLodFactor = 1.0f;
    const Markers::Quad p = QuadsOf(acting_)[0];
    EXPECT_FLOAT_EQ(p.scale.x, 0.3f);
    const KitV3d off = p.at - At(acting_);
    // Facing north is towards negative z, so the offset comes to about x +0.35, z -0.61.
    EXPECT_NEAR(off.x, 0.7f * std::sin(30.0f * hgm::kRadiansPerDegreeF), 1e-5f);
    EXPECT_NEAR(off.z, -0.7f * std::cos(30.0f * hgm::kRadiansPerDegreeF), 1e-5f);
}

TEST_F(UnitMarkers, TheFallenBleedUnlessTheyAreVehicles) {
    soldier* dead = ours_[3];
    dead->state = kDead;
    dead->anim.mark_variant = 4;
    dead->anim.mark_angle_step = 3;  // 90 degrees: east of a man facing north
    dead->anim.mark_distance = 0.6f;
    CameraLodFactor = 2.0f;
    std::vector<Markers::Quad> q = QuadsOf(dead);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].texture, Markers::kBlood + 4);
    EXPECT_FALSE(q[0].additive);
    // Blood follows the camera but not the rank: 0.7 * 2 = 1.4, where a rank 2 marker would be 0.5
    // * 2 = 1.0.
    EXPECT_FLOAT_EQ(q[0].scale.x, 0.7f * 2.0f);
    // Three steps of 30 degrees turn the offset fully onto x, so the whole 0.6 shows there and z
    // does not move.
    EXPECT_NEAR(q[0].at.x - At(dead).x, 0.6f, 1e-5f);
    EXPECT_NEAR(q[0].at.z - At(dead).z, 0.0f, 1e-5f);
    // The fallen get no marker even in the selected group.
    dead->state = kDown;
    EXPECT_EQ(MarkerOf(dead), Markers::kBlood + 4);
    // With the option off the dead man has no quad at all; he does not fall back to the selected
    // marker.
    rig_.Options().mark_fallen_soldiers = 0;
    EXPECT_TRUE(QuadsOf(dead).empty());
    rig_.Options().mark_fallen_soldiers = 1;
    // A knocked-out tank keeps its shadow and sheds no blood.
    tank_->state = kDead;
    q = QuadsOf(tank_);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].texture, Markers::kVehicleShadow);
    // Inside a building the fallen vehicle's mark is drawn, with depth.
    tank_->building = 0;
    q = QuadsOf(tank_);
    ASSERT_EQ(q.size(), 1u);
    // The tank's mark variant was never set by this test, so only the lower bound of the blood
    // textures is checked.
    EXPECT_GE(q[0].texture, Markers::kBlood);
    EXPECT_TRUE(q[0].depth);
}

TEST_F(UnitMarkers, AVehicleCastsItsShadowAndItsCrewFlankIt) {
    const int32_t* row = vehicle_class_table->rows[tank_->facts.unit_class];
    float width, length;
    // The table holds plain 32-bit words, and these two carry the bits of a float. Copying the
    // bytes keeps the value; a cast from int32_t would convert the bit pattern as a number.
    std::memcpy(&width, &row[vehicle_word::kWidth], 4);
    std::memcpy(&length, &row[vehicle_word::kLength], 4);
    ASSERT_GT(width, 0.0f);
    ASSERT_GT(length, width);
    tank_->facts.rank = 0;
    g_input_controller->SetSelectedUnit(tank_);
    std::vector<Markers::Quad> q = QuadsOf(tank_);
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].texture, Markers::kVehicleShadow);
    EXPECT_FLOAT_EQ(q[0].scale.x, width * 0.5f);
    EXPECT_FLOAT_EQ(q[0].scale.z, length * 0.5f);
    EXPECT_FALSE(q[0].additive);
    // Two crew marks, mirrored at half the length and half a unit on.
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(q[size_t(i)].texture, Markers::kSelected);
        EXPECT_FLOAT_EQ(q[size_t(i)].scale.x, 1.1f);
        EXPECT_FLOAT_EQ(q[size_t(i)].scale.y, 1.1f);
        const KitV3d off = q[size_t(i)].at - At(tank_);
        // For a vehicle 6 long each mark stands 3.5 from the centre, and since sin 30 is 0.5 the
        // two lie 1.75 to either side.
        EXPECT_NEAR(kit::Length(off), length * 0.5f + 0.5f, 1e-4f);
        EXPECT_NEAR(off.x, (i == 1 ? 1.0f : -1.0f) * (length * 0.5f + 0.5f) * std::sin(30.0f * hgm::kRadiansPerDegreeF), 1e-4f);
    }
    // Beyond the view range no shadow.
    rig_.Options().view_range = 1.0f;
    q = QuadsOf(tank_);
    // The crew marks remain; the view range cuts the shadow only.
    EXPECT_EQ(q.size(), 2u);
}

TEST_F(UnitMarkers, TheSelectedGroupShowsItsOrderWhileNoneIsBeingBuilt) {
    full_group* g = g_groups[0];
    // The expected heading and the arc's centre below are read from this centre, so it must be
    // current before the plan is made.
    g->update_centre();
    const float goal[3] = {150.0f, rig_.Ground(150.0f, 20.0f), 20.0f};
    g->orders.add_move(false, 1, 0, goal);
    // Picks the order symbols by their texture range, which leaves out the men's markers and the
    // vehicles' shadows in the same plan.
    auto symbols = [&] {
        g_soldier_markers->MakePlan(&plan_);
        std::vector<Markers::Quad> out;
        for (const Markers::Quad& q : plan_.quads)
            if (q.texture >= Markers::kSymbolFirePoint && q.texture <= Markers::kSymbolSmoke) out.push_back(q);
        return out;
    };
    std::vector<Markers::Quad> s = symbols();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].texture, Markers::kSymbolAssault + 1);
    EXPECT_EQ(s[0].at, (KitV3d{goal[0], goal[1], goal[2]}));
    EXPECT_FLOAT_EQ(s[0].scale.x, 1.5f);
    const KitV3d towards = KitV3d{goal[0], goal[1], goal[2]} - KitV3d{g->centre[0], g->centre[1], g->centre[2]};
    // atan2 gives a negative angle for a goal to the west, so a full turn is added to bring it
    // into 0 to 2 pi: due west is -1.571 + 6.283 = 4.712.
    EXPECT_NEAR(s[0].heading, std::atan2(towards.x, -towards.z) + (towards.x < 0 ? 2.0f * 3.14159265f : 0.0f), 1e-4f);
    // Hidden while the player builds an order.
    g_order_builder->Begin(kModeFire, acting_);
    EXPECT_TRUE(symbols().empty());
    // The order must be cancelled, or the symbols would stay hidden for the checks that follow.
    g_order_builder->Cancel();
    // An attack on a group: at that group's centre; with no such group at the point.
    full_group* target = g_groups[enemy_->group];
    target->update_centre();
    g->orders.add_attack_group(false, kOrderAttackGroup, 0, enemy_->group);
    s = symbols();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].texture, Markers::kSymbolAttackGroup);
    EXPECT_EQ(s[0].at, (KitV3d{target->centre[0], target->centre[1], target->centre[2]}));
    g->orders.add_attack_point(false, kOrderAreaFire, 0, goal);
    EXPECT_EQ(symbols().at(0).texture, Markers::kSymbolSmoke);
    g->orders.add_attack_point(false, kOrderFirePoint, 0, goal);
    EXPECT_EQ(symbols().at(0).texture, Markers::kSymbolFirePoint);
    // A defence: an arc of arrows, laid for one draw.
    g->orders.add_defend(false, kOrderDefend, 0, 90, 25, 90);
    EXPECT_TRUE(symbols().empty());
    EXPECT_TRUE(plan_.arc);
    EXPECT_EQ(plan_.arc_centre, (KitV3d{g->centre[0], g->centre[1], g->centre[2]}));
    // A direction of 90 degrees at radius 25 gives (25 sin 90, -25 cos 90) = (25, 0), due east.
    EXPECT_NEAR(plan_.arc_vector.x, 25.0f, 1e-4f);
    EXPECT_NEAR(plan_.arc_vector.z, 0.0f, 1e-4f);
    g_soldier_markers->Render();
    // The marker pass only lays the arc's eight arrows in the arrow pool; the arrows' own Render,
    // called after it, draws them and empties the pool.
    EXPECT_EQ(g_arrow_graphics->InUse(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(g_arrow_graphics->At(i).additive);
    g_arrow_graphics->Render();
    EXPECT_EQ(g_arrow_graphics->InUse(), 0);
}

TEST_F(UnitMarkers, RidersTheUnseenAndTheSheltered) {
    // With everyone marked, a missing quad can only come from the rider or visibility field.
    rig_.Options().mark_all_soldiers = 1;
    ours_[1]->rider = 1;
    EXPECT_TRUE(QuadsOf(ours_[1]).empty());
    friend_->visible = 0;
    EXPECT_TRUE(QuadsOf(friend_).empty());
    // Inside a building: the second pass, with depth, lifted a little.
    acting_->building = 3;
    const std::vector<Markers::Quad> q = QuadsOf(acting_);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_TRUE(q[0].depth);
    EXPECT_NEAR(q[0].at.y - At(acting_).y, 0.01f, 1e-5f);
    // The first pass comes first.
    g_soldier_markers->MakePlan(&plan_);
    // The acting unit is the only one sheltered, so its quad must end the list and the others
    // precede it.
    EXPECT_TRUE(plan_.quads.back().depth);
    EXPECT_FALSE(plan_.quads.front().depth);
    // Outside a battle nothing at all.
    EndGameBattle({});
    // plan_ still holds the quads of the call above, so an empty list also shows that MakePlan
    // clears what it is given.
    g_soldier_markers->MakePlan(&plan_);
    EXPECT_TRUE(plan_.quads.empty());
}

TEST_F(UnitMarkers, PaintingLeavesTheDeviceAsItFoundIt) {
    rig_.Options().mark_all_soldiers = 1;
    // A fallen man, the living and a crater give both painters something to draw; with nothing to
    // paint the comparison would prove little.
    ours_[2]->state = kDead;
    const float at[3] = {100.0f, 10.0f, 100.0f};
    g_shell_hole->AddHole(at, 0, 0.5f, 10.0f, false);
    gfx::Device* dev = kit::EngineDevice();
    dev->SetRenderState(gfx::RenderState::DestBlend, gfx::Blend::Zero);
    dev->SetRenderState(gfx::RenderState::ZEnable, 1u);
    dev->SetRenderState(gfx::RenderState::CullMode, gfx::Cull::CounterClockwise);
    // This is a copy, while the later one is a reference to the live state; two references would
    // compare the state with itself.
    const gfx::DeviceState before = dev->State();
    g_soldier_markers->Render();
    g_shell_hole_decals->Render();
    const gfx::DeviceState& after = dev->State();
    EXPECT_EQ(std::memcmp(before.render, after.render, sizeof before.render), 0);
    EXPECT_EQ(before.world, after.world);
    EXPECT_EQ(before.texture[0], after.texture[0]);
}

// ---- craters ---------------------------------------------------------------------

TEST(Craters, ABlastOrAShellLeavesItsKindOfMarkWithCountedDraws) {
    ShellHole table;
    platform::KitGenerator().Seed(1);
    g_random_draws = RandomDrawCounters{};
    // A second generator with the same seed runs beside the table's own and foretells each draw.
    platform::Lcg expected(1);
    struct Case {
        int kind;
        bool blast;
        int draws;
        int first, second;  // the textures a draw may give
    } cases[] = {
        {0, false, 1, 0, 1}, {2, false, 1, 0, 1}, {2, true, 1, 3, 4}, {0, true, 0, 2, 2}, {3, true, 0, 2, 2},
    };
    const float at[3] = {10.0f, 2.0f, 30.0f};
    int n = 0;
    for (const Case& c : cases) {
        const int64_t kit_draws = g_random_draws.kit;
        const int index = table.AddHole(at, c.kind, 1.25f, 4.7f, c.blast);
        EXPECT_EQ(index, n++);
        EXPECT_EQ(g_random_draws.kit - kit_draws, c.draws);
        // Craters may draw from the kit's stream alone; the other two counters must stay at zero.
        EXPECT_EQ(g_random_draws.first + g_random_draws.second, 0);
        const ShellHole::Hole& h = table.At(index);
        // The twin advances only for cases that draw, which keeps the two in step: a blast of kind
        // 2 gives 3 + 0 or 3 + 1, while a case without a draw has texture 2.
        const int want = c.draws ? c.first + expected.Next() % 2 : c.first;
        EXPECT_EQ(h.texture, want);
        // The factor is 1 / 4.7, so this hole's size comes out as 1.
        EXPECT_FLOAT_EQ(h.size, 4.7f * 0.21276596f);
        EXPECT_FLOAT_EQ(h.rotation, 1.25f);
        EXPECT_EQ(h.in_use, 1);
        EXPECT_EQ(h.position[2], 30.0f);
    }
    // Equal end states show that the table took exactly the foretold number of draws.
    EXPECT_EQ(platform::KitGenerator().State(), expected.State());
    // The 2001st is refused without a draw.
    while (table.Count() < ShellHole::kMaxHoles) ASSERT_GE(table.AddHole(at, 0, 0.0f, 1.0f, false), 0);
    // Counted afresh, since filling the table has drawn many times. A refused hole that still drew
    // would shift every later random result.
    const int64_t kit_draws = g_random_draws.kit;
    EXPECT_EQ(table.AddHole(at, 0, 0.0f, 1.0f, false), -1);
    EXPECT_EQ(g_random_draws.kit, kit_draws);
    EXPECT_EQ(table.Count(), ShellHole::kMaxHoles);
}

TEST_F(UnitMarkers, EachBattleHasItsOwnCraters) {
    ASSERT_TRUE(g_shell_hole);
    const float at[3] = {1.0f, 0.0f, 1.0f};
    g_shell_hole->AddHole(at, 0, 0.0f, 1.0f, true);
    EXPECT_EQ(g_shell_hole->Count(), 1);
    EndGameBattle({});
    // The table ends with its battle, so the pointer must be checked again after the next load
    // before it is used.
    EXPECT_EQ(g_shell_hole, nullptr);
    ASSERT_TRUE(rig_.LoadBattle("Crossroads"));
    ASSERT_TRUE(g_shell_hole);
    EXPECT_EQ(g_shell_hole->Count(), 0);
}

}  // namespace
