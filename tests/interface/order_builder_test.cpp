// The order builder on a generated world, against a real session manager
// with an order recorder: clicks picked through the camera become orders of
// the right class, queue, turn, player, group, kind and append flag at the
// clicked place, posted once Shift is up, and answered by one radio call.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/bound_state.h"
#include "battle/databases.h"
#include "battle/group.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "battle/team.h"
#include "battle/unit_models.h"
#include "game/battle_life.h"
#include "interface/camera.h"
#include "interface/input_controller.h"
#include "interface/order_arrows.h"
#include "interface/order_builder.h"
#include "interface_rig.h"
#include "net/net.h"
#include "net/session_manager.h"
#include "net_support.h"
#include "platform/input.h"
#include "ui/interface_controller.h"
#include "world/collideable.h"

namespace {

using namespace HG_Net;
using platform::key::kLeftShift;

struct Sound {
    int kind, side;
};
std::vector<Sound> g_sounds;
bool g_own_area = true;

// What a posted order carries.
struct Posted {
    std::string what;  // class
    int queue;
    int64_t turn;
    int player, group, kind;
    int append;
};

class OrderBuilding : public testing::Test {
protected:
    static constexpr float kX = 180.0f, kZ = 200.0f;

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(rig_.Start(false, &error)) << error;
        ASSERT_TRUE(rig_.LoadBattle("StAubin"));
        RegisterClasses();
        machine_ = std::make_unique<nettest::TestMachine>();
        session_ = machine_->session.get();
        session_->EnterPhase(kPhaseBattle);
        g_sounds.clear();
        g_own_area = true;
        OrderBuilderLinks links;
        links.session = session_;
        links.play_sound = [](int kind, int side, const float*) { g_sounds.push_back({kind, side}); };
        links.in_own_area = [](const KitV3d&) { return g_own_area; };
        g_order_builder->SetLinks(links);
        // Our men stand in a line south of the ground we click on.
        men_ = itest::UnitsOf(0);
        for (size_t i = 0; i < men_.size(); ++i) {
            const float at[3] = {kX - 8.0f + 2.0f * float(i), rig_.Ground(kX, kZ + 40.0f), kZ + 40.0f};
            men_[i]->set_position(at, 0.0f);
        }
        acting_ = men_[0];
        g_input_controller->SetSelectedUnit(acting_);
        rig_.Look({kX, rig_.Ground(kX, kZ + 80.0f) + 40.0f, kZ + 80.0f}, 0.0f, 0.5f);
        rig_.Device().MoveTo(512, 300);
        rig_.Tick();
    }
    void TearDown() override {
        g_order_builder->ForgetBattle();
        g_order_builder->SetLinks({});
    }

    // The cursor over a ground point, one tick to pick it.
    void Hover(float x, float z) {
        int px = 0, py = 0;
        ASSERT_TRUE(rig_.Project({x, rig_.Ground(x, z), z}, &px, &py)) << x << " " << z;
        ASSERT_LT(py, 553);
        rig_.Device().MoveTo(px, py);
        rig_.Tick();
    }
    void Click(float x, float z, int button = 0) {
        Hover(x, z);
        rig_.Device().Click(button);
        rig_.Tick();
    }
    void Shift(bool down) {
        if (down) rig_.Device().KeyDown(kLeftShift);
        else rig_.Device().KeyUp(kLeftShift);
        rig_.Tick();
    }

    std::vector<Posted> PostedOrders() const {
        std::vector<Posted> out;
        for (int i = 0; i < session_->GetReplay().Count(); ++i) {
            const auto* o = dynamic_cast<const Order*>(session_->GetReplay().GetAt(i));
            if (!o) continue;
            Posted p{o->GetClassInfo()->name, o->queue, o->turn, o->player, o->group, -1, o->append};
            if (o->Is<OrderMove>()) p.kind = static_cast<const OrderMove*>(o)->kind;
            if (o->Is<OrderAttackLocation>()) p.kind = static_cast<const OrderAttackLocation*>(o)->kind;
            if (o->Is<OrderAttackGroup>()) p.kind = static_cast<const OrderAttackGroup*>(o)->targetGroup;
            if (o->Is<OrderSupport>()) p.kind = static_cast<const OrderSupport*>(o)->kind;
            out.push_back(p);
        }
        return out;
    }
    // Where an order posted at i points.
    Point3 PositionOf(int i) const {
        const Event* e = session_->GetReplay().GetAt(i);
        if (e->Is<OrderMove>()) return static_cast<const OrderMove*>(e)->position;
        if (e->Is<OrderAttackLocation>()) return static_cast<const OrderAttackLocation*>(e)->position;
        if (e->Is<OrderDefend>()) return static_cast<const OrderDefend*>(e)->position;
        if (e->Is<OrderSupport>()) return static_cast<const OrderSupport*>(e)->position;
        return {};
    }
    int QueueCount(int q) const { return session_->Queue(q).Count(); }
    // A click that gave nothing: no order, no call, the mode left for the
    // next click (then cancelled).
    void ExpectNothingGiven() {
        EXPECT_TRUE(PostedOrders().empty());
        EXPECT_TRUE(g_sounds.empty());
        EXPECT_TRUE(g_order_builder->IsActive()) << "the mode stays for the next click";
        EXPECT_EQ(g_order_builder->PendingCount(), 0);
        g_order_builder->Cancel();
    }

    itest::InterfaceRig rig_;
    std::unique_ptr<nettest::TestMachine> machine_;
    SessionManager* session_ = nullptr;
    std::vector<soldier*> men_;
    soldier* acting_ = nullptr;
};

struct ClickCase {
    const char* name;
    int mode;
    int phase;
    bool with_unit;
    std::vector<Posted> posted;
    std::vector<int> sounds;
};

TEST_F(OrderBuilding, EachModeBuildsItsOrderForTheGroupAtTheClickedPlace) {
    const ClickCase cases[] = {
        {"assault", kModeAssault, 4, true, {{"OrderMove", 4, 10, 0, 0, 0, 0}}, {1}},
        {"march", kModeMarch, 4, true, {{"OrderMove", 4, 10, 0, 0, 1, 0}}, {2}},
        {"caution", kModeCaution, 4, true, {{"OrderMove", 4, 10, 0, 0, 2, 0}}, {3}},
        {"fire at the ground", kModeFire, 4, true, {{"OrderAttackLocation", 4, 10, 0, 0, 0, 0}}, {5}},
        {"smoke", kModeSmoke, 4, true, {{"OrderAttackLocation", 4, 10, 0, 0, 1, 0}}, {6}},
        {"defend", kModeDefend, 4, true, {{"OrderDefend", 4, 10, 0, 0, -1, 0}}, {4}},
        {"artillery without a unit", kModeArtillery, 4, false, {{"OrderSupport", 4, 10, 0, -1, 0, 0}}, {28}},
        {"air", kModeAir, 4, false, {{"OrderSupport", 4, 10, 0, -1, 1, 0}}, {30}},
        {"naval", kModeNaval, 4, true, {{"OrderSupport", 4, 10, 0, -1, 2, 0}}, {32}},
        {"a move in deployment acts there and at the start",
         kModeAssault, 3, true, {{"OrderMove", 4, 1, 0, 0, 0, 0}, {"OrderMove", 3, 10, 0, 0, 0, 0}}, {1}},
        {"a defence in deployment too",
         kModeDefend, 3, true, {{"OrderDefend", 4, 1, 0, 0, -1, 0}, {"OrderDefend", 3, 10, 0, 0, -1, 0}}, {4}},
        {"a deployment move is never copied and says nothing",
         kModeDeploy, 3, true, {{"OrderMove", 3, 10, 0, 0, 3, 0}}, {}},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        session_->GetReplay().Clear();
        for (int q = 0; q < HG_Net::kQueueCount; ++q) session_->Queue(q).Clear();
        g_sounds.clear();
        session_->EnterPhase(c.phase);
        g_order_builder->Begin(c.mode, c.with_unit ? acting_ : nullptr);
        Click(kX + 5.0f, kZ - 10.0f);
        EXPECT_FALSE(g_order_builder->IsActive());
        EXPECT_EQ(g_order_builder->PendingCount(), 0);
        const std::vector<Posted> got = PostedOrders();
        ASSERT_EQ(got.size(), c.posted.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].what, c.posted[i].what);
            EXPECT_EQ(got[i].queue, c.posted[i].queue);
            EXPECT_EQ(got[i].turn, c.posted[i].turn);
            EXPECT_EQ(got[i].player, c.posted[i].player);
            EXPECT_EQ(got[i].group, c.posted[i].group);
            if (c.posted[i].kind >= 0) {
                EXPECT_EQ(got[i].kind, c.posted[i].kind);
            }
            EXPECT_EQ(got[i].append, c.posted[i].append);
            const Point3 at = PositionOf(int(i));
            EXPECT_NEAR(at.x, kX + 5.0f, 1.0f);
            EXPECT_NEAR(at.z, kZ - 10.0f, 1.0f);
            EXPECT_NEAR(at.y, rig_.Ground(at.x, at.z), 0.3f);
        }
        // Posted means queued for its phase and kept for the replay.
        EXPECT_EQ(QueueCount(3) + QueueCount(4), int(c.posted.size()));
        ASSERT_EQ(g_sounds.size(), c.sounds.size());
        for (size_t i = 0; i < c.sounds.size(); ++i) {
            EXPECT_EQ(g_sounds[i].kind, c.sounds[i]);
            EXPECT_EQ(g_sounds[i].side, 0);
        }
    }
}

// A click where no ground lies under the cursor (beyond the map's ground,
// or the sky) builds nothing, though the cursor crossed the ground before:
// the mode stays for the next click.
TEST_F(OrderBuilding, AClickWithNoGroundUnderTheCursorBuildsNoOrder) {
    const struct {
        const char* name;
        int mode;
        int level;
    } cases[] = {
        {"assault", kModeAssault, 2}, {"march", kModeMarch, 2},   {"caution", kModeCaution, 2},
        {"fire", kModeFire, 2},       {"defend", kModeDefend, 2}, {"smoke", kModeSmoke, 2},
        {"artillery", kModeArtillery, 2}, {"a man's march", kModeMarch, 0}, {"a man's fire", kModeFire, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_scenario->selection_level = c.level;
        const float goal = acting_->move_goal[0];
        acting_->fire_delay = -1;
        g_order_builder->Begin(c.mode, acting_);
        Hover(kX + 5.0f, kZ - 10.0f);
        rig_.Device().MoveTo(512, 2);  // above the horizon
        rig_.Tick();
        rig_.Device().Click(0);
        rig_.Tick();
        EXPECT_TRUE(g_order_builder->IsActive());
        EXPECT_EQ(g_order_builder->PendingCount(), 0);
        EXPECT_TRUE(PostedOrders().empty());
        EXPECT_EQ(acting_->move_goal[0], goal);
        EXPECT_EQ(acting_->find_action(UNIT_ACT_FIRE), -1);
        g_order_builder->Cancel();
    }
    g_scenario->selection_level = 2;
}

TEST_F(OrderBuilding, ShiftQueuesWaypointsThatGoTogetherWithOneCall) {
    g_order_builder->Begin(kModeMarch, acting_);
    rig_.Device().KeyDown(kLeftShift);
    const float xs[3] = {kX - 10.0f, kX, kX + 10.0f};
    for (int i = 0; i < 3; ++i) {
        Click(xs[i], kZ - 5.0f * float(i));
        EXPECT_TRUE(g_order_builder->IsActive());
        EXPECT_EQ(g_order_builder->PathCount(), i + 2);
        // Each new segment starts where the last one ended.
        EXPECT_EQ(g_order_builder->Path(i + 1)->start, g_order_builder->Path(i)->end);
    }
    EXPECT_EQ(g_order_builder->PendingCount(), 3);
    EXPECT_TRUE(PostedOrders().empty());
    EXPECT_TRUE(g_sounds.empty());
    Shift(false);
    const std::vector<Posted> got = PostedOrders();
    ASSERT_EQ(got.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(got[size_t(i)].what, "OrderMove");
        EXPECT_EQ(got[size_t(i)].kind, 1);
        EXPECT_EQ(got[size_t(i)].append, i == 0 ? 0 : 1);
        EXPECT_NEAR(PositionOf(i).x, xs[i], 1.0f);
    }
    ASSERT_EQ(g_sounds.size(), 1u);
    EXPECT_EQ(g_sounds[0].kind, 2);
    EXPECT_FALSE(g_order_builder->IsActive());
    EXPECT_EQ(g_order_path_pool->InUse(), 0);
    EXPECT_EQ(g_arrow_graphics->InUse(), 0);
}

TEST_F(OrderBuilding, AnOrderGivenUnderShiftWaitsForShiftOverTheBattlefield) {
    rig_.Device().KeyDown(kLeftShift);
    g_order_builder->Begin(kModeDefend, acting_);
    Click(kX, kZ);
    // The mode ends at once, the order waits.
    EXPECT_FALSE(g_order_builder->IsActive());
    EXPECT_EQ(g_order_builder->PendingCount(), 1);
    // Shift let go over the HUD: the builder is not asked.
    rig_.Device().MoveTo(500, 700);
    rig_.Device().KeyUp(kLeftShift);
    rig_.Tick();
    rig_.Tick();
    EXPECT_TRUE(PostedOrders().empty());
    // Back over the battlefield it goes.
    Hover(kX, kZ);
    ASSERT_EQ(PostedOrders().size(), 1u);
    EXPECT_EQ(PostedOrders()[0].what, "OrderDefend");
    EXPECT_EQ(g_sounds.size(), 1u);
}

TEST_F(OrderBuilding, ARightClickDiscardsThePendingOrders) {
    rig_.Device().KeyDown(kLeftShift);
    g_order_builder->Begin(kModeAssault, acting_);
    Click(kX - 5.0f, kZ);
    Click(kX + 5.0f, kZ);
    EXPECT_EQ(g_order_builder->PendingCount(), 2);
    Click(kX, kZ, 1);
    EXPECT_FALSE(g_order_builder->IsActive());
    EXPECT_EQ(g_order_builder->PendingCount(), 0);
    Shift(false);
    EXPECT_TRUE(PostedOrders().empty());
    EXPECT_TRUE(g_sounds.empty());
    EXPECT_EQ(g_arrow_graphics->InUse(), 0);
}

TEST_F(OrderBuilding, FireAtAUnitAttacksItsGroupUnlessTraining) {
    soldier* enemy = nullptr;
    for (soldier* u = g_scenario->unit_list; u && !enemy; u = u->next(kScenarioLink))
        if (u->side == 1 && u->kind == 0) enemy = u;
    ASSERT_TRUE(enemy && enemy->models);
    const float at[3] = {kX, rig_.Ground(kX, kZ), kZ};
    enemy->set_position(at, 0.0f);
    rig_.Tick();  // the model takes its place
    for (bool training : {false, true}) {
        SCOPED_TRACE(training);
        session_->GetReplay().Clear();
        g_scenario->training = training;
        g_order_builder->Begin(kModeFire, acting_);
        int px = 0, py = 0;
        ASSERT_TRUE(rig_.Project({kX, at[1] + 1.0f, kZ}, &px, &py));
        rig_.Device().MoveTo(px, py);
        rig_.Tick();
        rig_.Device().Click(0);
        rig_.Tick();
        const std::vector<Posted> got = PostedOrders();
        ASSERT_EQ(got.size(), 1u);
        if (training) {
            EXPECT_EQ(got[0].what, "OrderAttackLocation");
            EXPECT_EQ(got[0].kind, 0);
            // The place is where the pick met the man.
            EXPECT_NEAR(PositionOf(0).x, kX, 1.5f);
        } else {
            EXPECT_EQ(got[0].what, "OrderAttackGroup");
            EXPECT_EQ(got[0].kind, enemy->group);
        }
    }
    g_scenario->training = false;
}

// Fire clicks on men: an enemy met by the line stands in for the ground the
// line never reaches (it leaves the land past the map's edge); one of our
// own men is no target, and the ground the line reaches past him is where
// he stands, so the click builds nothing and says nothing.
TEST_F(OrderBuilding, AFireClickFiresAtTheEnemyItMeetsAndPassesOurOwnMen) {
    soldier* enemy = nullptr;
    for (soldier* u = g_scenario->unit_list; u && !enemy; u = u->next(kScenarioLink))
        if (u->side == 1 && u->kind == 0) enemy = u;
    ASSERT_TRUE(enemy && enemy->models);
    soldier* own = men_[3];
    const float far_away[3] = {kX + 300.0f, rig_.Ground(kX + 300.0f, kZ + 300.0f), kZ + 300.0f};
    enum Where { kAtTheEdge, kOnTheField };
    const struct {
        const char* name;
        soldier* man;
        Where where;
        bool training;
        std::string order;  // "" for none
        int sounds;
    } cases[] = {
        {"an enemy with no ground beyond", enemy, kAtTheEdge, false, "OrderAttackGroup", 1},
        {"an enemy with no ground beyond, in training", enemy, kAtTheEdge, true, "OrderAttackLocation", 1},
        {"an enemy on the field", enemy, kOnTheField, false, "OrderAttackGroup", 1},
        {"our man with no ground beyond", own, kAtTheEdge, false, "", 0},
        {"our man on the field", own, kOnTheField, false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        session_->GetReplay().Clear();
        g_sounds.clear();
        g_scenario->training = c.training;
        // Only the man of the case stands where the click goes.
        enemy->set_position(far_away, 0.0f);
        own->set_position(far_away, 0.0f);
        KitV3d foot;
        if (c.where == kAtTheEdge) {
            // One step in from the map's southern edge, seen level from the north.
            foot = {kX, rig_.Ground(kX, 1.0f), 1.0f};
            float top = foot.y;
            for (float z = 0.0f; z <= 14.0f; z += 1.0f) top = std::max(top, rig_.Ground(kX, z));
            rig_.Look({kX, top + 1.2f, 14.0f}, 0.0f, 0.0f);
        } else {
            foot = {kX + 2.0f, rig_.Ground(kX + 2.0f, kZ), kZ};
            rig_.Look({kX, rig_.Ground(kX, kZ + 80.0f) + 40.0f, kZ + 80.0f}, 0.0f, 0.5f);
        }
        const float at[3] = {foot.x, foot.y, foot.z};
        c.man->set_position(at, 0.0f);
        rig_.Tick();  // the model takes its place
        g_order_builder->Begin(kModeFire, acting_);
        int px = 0, py = 0;
        ASSERT_TRUE(rig_.Project({foot.x, foot.y + 1.0f, foot.z}, &px, &py));
        rig_.Device().MoveTo(px, py);
        rig_.Tick();
        // What the line through that pixel meets: the man, and ground or none.
        KitV3d start, end;
        ASSERT_TRUE(BattleCamera().PixelRay(px, py, &start, &end));
        ASSERT_TRUE(Collideable::FindAllAgainstLine(&start, &end, collide::kModel));
        ASSERT_EQ(Collideable::FindAllAgainstLine(&start, &end, collide::kTerrain), c.where == kOnTheField);
        KitV3d ground{};
        if (c.where == kOnTheField) {
            float nearest = -1.0f;
            for (int i = 0; i < Collideable::HitCount(); ++i) {
                const CollisionHit& h = Collideable::Hit(i);
                const float d = kit::Length(KitV3d{h.x, h.y, h.z} - start);
                if (nearest < 0.0f || d < nearest) nearest = d, ground = {h.x, h.y, h.z};
            }
        }
        rig_.Device().Click(0);
        rig_.Tick();
        const std::vector<Posted> got = PostedOrders();
        EXPECT_EQ(int(g_sounds.size()), c.sounds);
        if (c.order.empty()) {
            ExpectNothingGiven();
            continue;
        }
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].what, c.order);
        EXPECT_EQ(got[0].group, acting_->group);
        if (c.order == "OrderAttackGroup") {
            EXPECT_EQ(got[0].kind, enemy->group);
        } else {
            // Training fires where the line met the man.
            EXPECT_NEAR(PositionOf(0).x, foot.x, 1.5f);
            EXPECT_NEAR(PositionOf(0).z, foot.z, 1.5f);
        }
        EXPECT_FALSE(g_order_builder->IsActive());
    }
    g_scenario->training = false;
}

// The line of a refused order: red and black stripes from end to end.
void ExpectRefusedLook(const OrderPath& path) {
    ASSERT_EQ(path.arrow_count, OrderPath::kRefusedPieces);
    for (int i = 0; i < path.arrow_count; ++i) {
        const ArrowGraphicsClass::Arrow& a = g_arrow_graphics->At(path.arrows[i]);
        EXPECT_EQ(a.texture, i % 2 ? kArrowBlack : kArrowRed) << i;
        EXPECT_EQ(a.additive, 0) << i;
    }
    const ArrowGraphicsClass::Arrow& last = g_arrow_graphics->At(path.arrows[path.arrow_count - 1]);
    EXPECT_NEAR(last.end.x, path.end.x, 0.01f);
    EXPECT_NEAR(last.end.z, path.end.z, 0.01f);
}

// No line of an order the battle takes has a red and black stripe.
void ExpectAcceptedLook(const OrderPath& path) {
    EXPECT_EQ(path.refused, 0);
    bool red = false;
    for (int i = 0; i < path.arrow_count; ++i) red = red || g_arrow_graphics->At(path.arrows[i]).texture == kArrowRed;
    EXPECT_FALSE(red && path.kind != kPathAssault);
}

std::string GroupName(const soldier* u) { return Group_data_base::get_name(g_groups[u->group]->type_row); }

// Fire clicks in close fighting: an enemy is a target wherever he stands,
// among our own men too, and the ground is the player's choice; only a
// click on one of our own men with no enemy on the line, or from a group
// that takes no fire orders, gives nothing, shown before the click by the
// striped line and said after it.
TEST_F(OrderBuilding, AFireClickAtAnEnemyAmongOurMenFiresOnlyOurOwnManIsRefused) {
    soldier* enemy = nullptr;
    for (soldier* u = g_scenario->unit_list; u && !enemy; u = u->next(kScenarioLink))
        if (u->side == 1 && u->kind == 0) enemy = u;
    ASSERT_TRUE(enemy && enemy->models);
    // A man of another group with three friends round him, and one of the
    // acting group's own.
    std::vector<soldier*> friends;
    soldier* own_group_man = nullptr;
    for (soldier* u = g_scenario->unit_list; u; u = u->next(kScenarioLink)) {
        if (u->side != 0 || u->kind != 0) continue;
        if (u->group != acting_->group && friends.size() < 4) friends.push_back(u);
        else if (u->group == acting_->group && u != acting_ && !own_group_man) own_group_man = u;
    }
    ASSERT_EQ(friends.size(), 4u);
    ASSERT_TRUE(own_group_man);
    const KitV3d far_away{kX + 300.0f, rig_.Ground(kX + 300.0f, kZ + 300.0f), kZ + 300.0f};
    auto place = [&](soldier* u, float x, float z) {
        const float at[3] = {x, rig_.Ground(x, z), z};
        u->set_position(at, 0.0f);
    };
    full_group& g = *g_groups[acting_->group];
    enum Aim { kOnTheMan, kAtTheGround };
    const struct {
        const char* name;
        soldier* clicked;  // the man the cursor is on, or none
        float x, z;        // where the cursor goes (the man stands there)
        Aim aim;
        bool takes_fire;
        std::string order;  // "" for none
        int refusal;
    } cases[] = {
        {"an enemy among our men", enemy, kX + 1.0f, kZ - 2.0f, kOnTheMan, true, "OrderAttackGroup", kRefusalNone},
        {"our own man with nothing beyond", friends[0], kX, kZ, kOnTheMan, true, "", kRefusalOwnMen},
        {"a man of the firing group, alone", own_group_man, kX + 40.0f, kZ - 10.0f, kOnTheMan, true, "",
         kRefusalOwnMen},
        {"the ground beside our men", nullptr, kX, kZ, kAtTheGround, true, "OrderAttackLocation", kRefusalNone},
        {"30 m past them, on the ground", nullptr, kX, kZ - 30.0f, kAtTheGround, true, "OrderAttackLocation",
         kRefusalNone},
        {"30 m past them, on an enemy", enemy, kX, kZ - 30.0f, kOnTheMan, true, "OrderAttackGroup", kRefusalNone},
        {"a group that takes no fire orders, at an enemy among our men", enemy, kX + 1.0f, kZ - 2.0f, kOnTheMan,
         false, "", kRefusalFire},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        session_->GetReplay().Clear();
        g_sounds.clear();
        g_order_builder->ForgetBattle();
        g.may_attack0 = c.takes_fire ? 1 : 0;
        // The friends stand round (kX, kZ); the case's man where the cursor goes.
        for (size_t i = 0; i < friends.size(); ++i)
            place(friends[i], kX + (i % 2 ? 2.0f : -2.0f), kZ + (i < 2 ? 2.0f : -2.0f));
        place(own_group_man, far_away.x, far_away.z);
        place(enemy, far_away.x, far_away.z + 10.0f);
        if (c.clicked) place(c.clicked, c.x, c.z);
        rig_.Tick();  // the models take their places
        g_order_builder->Begin(kModeFire, acting_);
        int px = 0, py = 0;
        const float lift = c.aim == kOnTheMan ? 1.0f : 0.0f;
        ASSERT_TRUE(rig_.Project({c.x, rig_.Ground(c.x, c.z) + lift, c.z}, &px, &py));
        rig_.Device().MoveTo(px, py);
        rig_.Tick();
        // The line shows what the click would do.
        ASSERT_EQ(g_order_builder->PathCount(), 1);
        const OrderPath* path = g_order_builder->Path(0);
        if (c.order.empty()) ExpectRefusedLook(*path);
        else ExpectAcceptedLook(*path);
        rig_.Device().Click(0);
        rig_.Tick();
        const std::vector<Posted> got = PostedOrders();
        if (c.order.empty()) {
            EXPECT_EQ(g_order_builder->Notice(), OrderBuilderClass::RefusalText(GroupName(acting_), c.refusal));
            ExpectNothingGiven();
            continue;
        }
        EXPECT_EQ(g_order_builder->Notice(), "");
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].what, c.order);
        EXPECT_EQ(got[0].group, acting_->group);
        EXPECT_EQ(g_sounds.size(), 1u);
        if (c.order == "OrderAttackGroup") {
            EXPECT_EQ(got[0].kind, enemy->group);
        } else {
            EXPECT_NEAR(PositionOf(0).x, c.x, 1.5f);
            EXPECT_NEAR(PositionOf(0).z, c.z, 1.5f);
        }
    }
    g.may_attack0 = 1;
}

// A group the battle would not let fire, smoke or move (a vehicle class
// without its vehicle takes no such orders) gets no order and no call for
// those clicks; its line is striped before the click and the HUD's word
// names it and the reason after. A defence it takes.
TEST_F(OrderBuilding, AGroupTheBattleRefusesGetsNoOrderAndNoCall) {
    full_group& g = *g_groups[acting_->group];
    g.may_attack0 = g.may_attack1 = g.takes_moves = 0;
    const struct {
        int mode;
        int refusal;  // kRefusalNone: taken
    } cases[] = {
        {kModeFire, kRefusalFire},    {kModeSmoke, kRefusalSmoke},   {kModeAssault, kRefusalMove},
        {kModeMarch, kRefusalMove},   {kModeCaution, kRefusalMove},  {kModeDefend, kRefusalNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        session_->GetReplay().Clear();
        g_sounds.clear();
        g_order_builder->ForgetBattle();
        g_order_builder->Begin(c.mode, acting_);
        Hover(kX + 5.0f, kZ - 60.0f);
        const bool taken = c.refusal == kRefusalNone;
        // Before the click, the line says it.
        if (taken) ExpectAcceptedLook(*g_order_builder->Path(0));
        else ExpectRefusedLook(*g_order_builder->Path(0));
        rig_.Device().Click(0);
        rig_.Tick();
        EXPECT_EQ(PostedOrders().size(), taken ? 1u : 0u);
        EXPECT_EQ(g_sounds.size(), taken ? 1u : 0u);
        EXPECT_EQ(g_order_builder->IsActive(), !taken);
        // After it, the word names the group and the reason.
        EXPECT_EQ(g_order_builder->Notice(), OrderBuilderClass::RefusalText(GroupName(acting_), c.refusal));
        g_order_builder->Cancel();
    }
    g.may_attack0 = g.may_attack1 = g.takes_moves = 1;
    EXPECT_EQ(OrderBuilderClass::RefusalText("Heavy Mortar Section", kRefusalMove), "Heavy Mortar Section cannot move");
}

// A mortar fires nothing inside its least range: a fire or smoke order
// there is refused before the click by the striped line and said after it,
// and one just beyond it is taken.
TEST_F(OrderBuilding, AFireOrSmokeOrderInsideTheMortarsLeastRangeIsRefused) {
    soldier* mortar = nullptr;
    int least = 0, reach = 0;
    for (soldier* u = g_scenario->unit_list; u && !mortar; u = u->next(kScenarioLink)) {
        const team* t = u->side == 0 && u->kind == 0 ? g_teams[u->team] : nullptr;
        if (t && t->get_support_weapon_range(&least, &reach) && least > 0) mortar = u;
    }
    ASSERT_TRUE(mortar) << "St. Aubin's Americans have a light mortar";
    ASSERT_LT(least, 60) << "the cases' points lie in view";
    // Where our men stand, south of the ground clicked on.
    const float at[3] = {kX, rig_.Ground(kX, kZ + 40.0f), kZ + 40.0f};
    mortar->set_position(at, 0.0f);
    rig_.Tick();
    acting_ = mortar;
    full_group& g = *g_groups[mortar->group];
    g.may_attack0 = g.may_attack1 = 1;
    const float mx = mortar->position[0], mz = mortar->position[2];
    const struct {
        const char* name;
        int mode;
        float distance;
        bool taken;
    } cases[] = {
        {"fire at half the least range", kModeFire, 0.5f * float(least), false},
        {"fire 3 m inside it", kModeFire, float(least) - 3.0f, false},
        {"fire 10 m beyond it", kModeFire, float(least) + 10.0f, true},
        {"smoke at half the least range", kModeSmoke, 0.5f * float(least), false},
        {"smoke 10 m beyond it", kModeSmoke, float(least) + 10.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        session_->GetReplay().Clear();
        g_sounds.clear();
        g_order_builder->ForgetBattle();
        g_order_builder->Begin(c.mode, acting_);
        Hover(mx, mz - c.distance);
        ASSERT_EQ(g_order_builder->PathCount(), 1);
        if (c.taken) ExpectAcceptedLook(*g_order_builder->Path(0));
        else ExpectRefusedLook(*g_order_builder->Path(0));
        rig_.Device().Click(0);
        rig_.Tick();
        const std::vector<Posted> got = PostedOrders();
        if (!c.taken) {
            EXPECT_EQ(g_order_builder->Notice(),
                      OrderBuilderClass::RefusalText(GroupName(acting_), kRefusalTooClose));
            ExpectNothingGiven();
            continue;
        }
        EXPECT_EQ(g_order_builder->Notice(), "");
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].what, "OrderAttackLocation");
        EXPECT_EQ(got[0].kind, c.mode == kModeFire ? kAttackFire : kAttackSmoke);
    }
    EXPECT_EQ(OrderBuilderClass::RefusalText("Heavy Mortar Section", kRefusalTooClose),
              "Heavy Mortar Section: the target is too close for the mortar");
}

// The eye behind the acting man, as when it follows him: the line to the
// ground ahead passes him near the eye, and a fire click there is the
// player's choice of ground, not a click on our own man.
TEST_F(OrderBuilding, InTheEyeViewBehindTheActingManAFireClickAheadIsTaken) {
    const float x = acting_->position[0], z = acting_->position[2];
    for (const float ahead : {12.0f, 25.0f, 40.0f}) {
        SCOPED_TRACE(ahead);
        session_->GetReplay().Clear();
        g_sounds.clear();
        g_order_builder->ForgetBattle();
        rig_.Look({x, rig_.Ground(x, z + 2.5f) + 2.0f, z + 2.5f}, 0.0f, 0.12f);
        rig_.Tick();
        g_order_builder->Begin(kModeFire, acting_);
        Hover(x + 3.0f, z - ahead);
        ExpectAcceptedLook(*g_order_builder->Path(0));
        rig_.Device().Click(0);
        rig_.Tick();
        EXPECT_EQ(g_order_builder->Notice(), "");
        ASSERT_EQ(PostedOrders().size(), 1u);
        EXPECT_EQ(PostedOrders()[0].what, "OrderAttackLocation");
    }
}

TEST_F(OrderBuilding, ADeploymentClickOutsideTheOwnAreaDoesNothing) {
    session_->EnterPhase(kPhaseDeployment);
    g_own_area = false;
    g_order_builder->Begin(kModeDeploy, acting_);
    Hover(kX, kZ);
    ExpectRefusedLook(*g_order_builder->Path(0));
    Click(kX, kZ);
    EXPECT_TRUE(g_order_builder->IsActive());
    EXPECT_EQ(g_order_builder->PendingCount(), 0);
    EXPECT_TRUE(PostedOrders().empty());
    EXPECT_EQ(g_order_builder->Notice(), OrderBuilderClass::RefusalText(GroupName(acting_), kRefusalOutside));
    g_own_area = true;
    Hover(kX, kZ);
    ExpectAcceptedLook(*g_order_builder->Path(0));
    Click(kX, kZ);
    ASSERT_EQ(PostedOrders().size(), 1u);
    EXPECT_EQ(PostedOrders()[0].kind, kMoveDeploy);
}

TEST_F(OrderBuilding, InBattleABusyGroupAnswersInItsOwnWords) {
    const int states[] = {0, 1, 2, 3, 4, 5, 7};
    const int sounds[] = {5, 33, 35, 34, 16, 16, 15};
    for (size_t i = 0; i < std::size(states); ++i) {
        g_sounds.clear();
        g_groups[0]->orders.state = states[i];
        g_order_builder->Begin(kModeFire, acting_);
        Click(kX, kZ - 10.0f);
        ASSERT_EQ(g_sounds.size(), 1u);
        EXPECT_EQ(g_sounds[0].kind, sounds[i]) << states[i];
    }
    // Outside the battle phase the state does not speak.
    session_->EnterPhase(kPhaseDeployment);
    g_sounds.clear();
    g_order_builder->Begin(kModeFire, acting_);
    Click(kX, kZ - 10.0f);
    ASSERT_EQ(g_sounds.size(), 1u);
    EXPECT_EQ(g_sounds[0].kind, 5);
    g_groups[0]->orders.state = 0;
}

TEST_F(OrderBuilding, ANetworkClientsOrdersCarryItsPlayer) {
    machine_->players.SetClientMode();
    g_order_builder->Begin(kModeCaution, acting_);
    Click(kX, kZ);
    ASSERT_EQ(PostedOrders().size(), 1u);
    EXPECT_EQ(PostedOrders()[0].player, 1);
    // The call is in the voice of the order's player's side.
    ASSERT_EQ(g_sounds.size(), 1u);
    EXPECT_EQ(g_sounds[0].side, machine_->players.GetPlayerSide(1));
}

TEST_F(OrderBuilding, TheFortyFirstSegmentEndsTheBuildButNotTheOrders) {
    rig_.Device().KeyDown(kLeftShift);
    g_order_builder->Begin(kModeAssault, acting_);
    for (int i = 0; i < 40; ++i) {
        Click(kX - 20.0f + float(i), kZ - float(i % 5));
        if (i < 39) {
            ASSERT_EQ(g_order_builder->PathCount(), i + 2) << i;
        }
    }
    EXPECT_FALSE(g_order_builder->IsActive());
    EXPECT_EQ(g_order_builder->PendingCount(), 40);
    Shift(false);
    const std::vector<Posted> got = PostedOrders();
    ASSERT_EQ(got.size(), 40u);
    EXPECT_EQ(got.front().append, 0);
    EXPECT_EQ(got.back().append, 1);
}

TEST_F(OrderBuilding, ThePathFollowsTheManAndTheCursorAndShowsItsLength) {
    g_order_builder->Begin(kModeAssault, acting_);
    Hover(kX + 10.0f, kZ);
    ASSERT_EQ(g_order_builder->PathCount(), 1);
    const OrderPath* path = g_order_builder->Path(0);
    EXPECT_NEAR(path->end.x, kX + 10.0f, 1.0f);
    EXPECT_NEAR(path->end.z, kZ, 1.0f);
    const KitV3d model = acting_->models->instance()->GetPosition();
    EXPECT_EQ(path->start, model);
    EXPECT_TRUE(g_order_builder->DistanceShown());
    EXPECT_NEAR(g_order_builder->OrderDistance(), kit::Length(path->end - path->start), 1e-4f);
    // The arrow lies on the ground between them.
    const ArrowGraphicsClass::Arrow& a = g_arrow_graphics->At(path->arrows[0]);
    EXPECT_NEAR(a.vertices[4].y, rig_.Ground((a.vertices[4].x + a.vertices[13].x) * 0.5f,
                                             (a.vertices[4].z + a.vertices[13].z) * 0.5f), 0.05f);
    // The man moves: the path's start goes with his model.
    const float there[3] = {kX + 30.0f, rig_.Ground(kX + 30.0f, kZ + 30.0f), kZ + 30.0f};
    acting_->set_position(there, 0.0f);
    rig_.Tick();
    EXPECT_NEAR(g_order_builder->Path(0)->start.x, kX + 30.0f, 1e-3f);
    // Support shows no distance; switching mode keeps the build going.
    g_order_builder->SetMode(kModeArtillery);
    g_order_builder->HideDistance();
    Hover(kX, kZ);
    EXPECT_EQ(g_order_builder->Mode(), kModeArtillery);
    EXPECT_EQ(g_order_builder->PathCount(), 1);
    EXPECT_FALSE(g_order_builder->DistanceShown());
    g_order_builder->Cancel();
    EXPECT_EQ(g_order_path_pool->InUse(), 0);
}

// Selecting another group, a man or a support button cancels the build the
// panel's distance belongs to: no "94 METERS" stays over the next group.
TEST_F(OrderBuilding, ACancelledBuildTakesItsDistanceWithIt) {
    for (const int mode : {kModeAssault, kModeMarch, kModeCaution}) {
        SCOPED_TRACE(mode);
        g_order_builder->Begin(mode, acting_);
        Hover(kX + 10.0f, kZ);
        ASSERT_TRUE(g_order_builder->DistanceShown());
        g_order_builder->Cancel();
        EXPECT_FALSE(g_order_builder->DistanceShown());
    }
}

TEST_F(OrderBuilding, TheDebugLevelsOrderTheBattleDirectlyButNeverOverTheNetwork) {
    g_scenario->selection_level = 1;  // the team level
    team* t = g_teams[acting_->team];
    ASSERT_TRUE(t);
    // In a network game nothing happens at this level.
    machine_->players.SetHostMode();
    g_order_builder->Begin(kModeAssault, acting_);
    const float goal_before = t->goal[0];
    Click(kX, kZ);
    EXPECT_TRUE(g_order_builder->IsActive());
    EXPECT_EQ(t->goal[0], goal_before);
    g_order_builder->Cancel();
    // Alone, a move with a waypoint: the team goes to the first point.
    machine_->players.SetSinglePlayerMode();
    g_order_builder->Begin(kModeAssault, acting_);
    rig_.Device().KeyDown(kLeftShift);
    Click(kX - 10.0f, kZ);
    rig_.Device().KeyUp(kLeftShift);
    Click(kX + 10.0f, kZ - 10.0f);
    EXPECT_FALSE(g_order_builder->IsActive());
    EXPECT_TRUE(PostedOrders().empty());
    EXPECT_EQ(t->waypoint_count, 2);
    EXPECT_NEAR(t->waypoints[0].point[0], kX - 10.0f, 1.0f);
    EXPECT_NEAR(t->waypoints[1].point[0], kX + 10.0f, 1.0f);
    EXPECT_EQ(t->waypoints[0].style, 0);
    EXPECT_NEAR(t->goal[0], kX - 10.0f, 1.0f);
    EXPECT_EQ(acting_->waypoint_count, 2);
    EXPECT_EQ(g_groups[acting_->group]->waypoint_count, 2);
    // At the unit level the acting man alone marches to a spot near the
    // click, or is put down near it.
    g_scenario->selection_level = 0;
    const float other_goal = men_[1]->move_goal[0];
    g_order_builder->Begin(kModeMarch, acting_);
    Click(kX + 10.0f, kZ);
    EXPECT_FALSE(g_order_builder->IsActive());
    EXPECT_TRUE(PostedOrders().empty());
    EXPECT_EQ(acting_->move_style, 1);
    EXPECT_GE(acting_->find_action(UNIT_ACT_MOVE_AVG), 0);
    EXPECT_NEAR(acting_->move_goal[0], kX + 10.0f, 10.0f);
    EXPECT_NEAR(acting_->move_goal[2], kZ, 10.0f);
    EXPECT_EQ(men_[1]->move_goal[0], other_goal) << "his team stays";
    g_order_builder->Begin(kModeDeploy, acting_);
    Click(kX - 10.0f, kZ);
    EXPECT_FALSE(g_order_builder->IsActive());
    EXPECT_EQ(acting_->find_action(UNIT_ACT_MOVE_AVG), -1) << "deployment clears the move";
    EXPECT_NEAR(acting_->position[0], kX - 10.0f, 10.0f);
    EXPECT_NEAR(acting_->position[2], kZ, 10.0f);
    EXPECT_TRUE(PostedOrders().empty());
    g_scenario->selection_level = 2;
}

// A fire click at the unit level: the acting man alone fires at the clicked
// ground, told directly; in a network game the click does nothing.
TEST_F(OrderBuilding, AtTheUnitLevelTheActingManAloneFiresAtTheClick) {
    g_scenario->selection_level = 0;
    for (soldier* u : men_) u->fire_delay = -1;  // ready to fire
    const struct {
        const char* what;
        bool networked;
        bool fires;
    } cases[] = {{"a network game", true, false}, {"alone", false, true}};
    for (const auto& c : cases) {
        if (c.networked) machine_->players.SetHostMode();
        else machine_->players.SetSinglePlayerMode();
        g_order_builder->Begin(kModeFire, acting_);
        Click(kX + 5.0f, kZ);
        EXPECT_EQ(g_order_builder->IsActive(), !c.fires) << c.what;
        EXPECT_EQ(acting_->find_action(UNIT_ACT_FIRE) >= 0, c.fires) << c.what;
        EXPECT_EQ(acting_->firing, c.fires ? 1 : 0) << c.what;
        if (c.fires) {
            EXPECT_NEAR(acting_->target_point[0], kX + 5.0f, 1.0f) << c.what;
            EXPECT_NEAR(acting_->target_point[2], kZ, 1.0f) << c.what;
            EXPECT_EQ(acting_->target_unit, -1) << c.what;
        }
        for (size_t i = 1; i < men_.size(); ++i) EXPECT_EQ(men_[i]->firing, 0) << c.what << ": man " << i;
        EXPECT_TRUE(PostedOrders().empty()) << c.what;
        g_order_builder->Cancel();
    }
    g_scenario->selection_level = 2;
}

TEST_F(OrderBuilding, AnUnloadDropsTheBuildAndItsOrders) {
    rig_.Device().KeyDown(kLeftShift);
    g_order_builder->Begin(kModeAssault, acting_);
    Click(kX, kZ);
    EXPECT_EQ(g_order_builder->PendingCount(), 1);
    EndGameBattle({});
    EXPECT_FALSE(g_order_builder->IsActive());
    EXPECT_EQ(g_order_builder->Unit(), nullptr);
    EXPECT_EQ(g_order_builder->PendingCount(), 0);
    EXPECT_EQ(g_arrow_graphics->InUse(), 0);
}

}  // namespace
