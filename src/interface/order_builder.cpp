// order_builder.cpp -- orders from the player's clicks on the battlefield.
#include "interface/order_builder.h"

#include <cmath>

#include "battle/battle_view.h"
#include "battle/databases.h"
#include "battle/decisions.h"
#include "battle/roster.h"
#include "battle/team.h"
#include "battle/unit_models.h"
#include "interface/camera.h"
#include "interface/input_controller.h"
#include "interface/order_arrows.h"
#include "interface/unit_place.h"
#include "net/session_manager.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "ui/direct_input.h"
#include "ui/input_state.h"
#include "ui/interface_controller.h"
#include "world/collideable.h"
#include "world/environment.h"
#include "world/sound_system.h"
#include "interface/letter_keys.h"

OrderBuilderClass* g_order_builder = nullptr;

namespace {

using namespace HG_Net;

constexpr int kGroupLevel = 2;
constexpr int kTeamLevel = 1;
constexpr int kUnitLevel = 0;

namespace code {
using letter_key::kA, letter_key::kS, letter_key::kD;
inline constexpr int kZ = 0x2C, kX = 0x2D, kC = 0x2E;
}

// The arrow kind a mode draws; 0 for a mode that draws none.
int ArrowKindOf(int mode) {
    switch (mode) {
        case kModeAssault: return kPathAssault;
        case kModeMarch: return kPathMarch;
        case kModeCaution: return kPathCaution;
        case kModeFire: return kPathFire;
        case kModeDefend: return kPathDefend;
        case kModeSmoke: return kPathSmoke;
        case kModeDeploy: return kPathDeploy;
        case kModeArtillery:
        case kModeAir:
        case kModeNaval: return kPathSupport;
        default: return 0;
    }
}

bool IsMoveMode(int mode) { return mode >= kModeAssault && mode <= kModeCaution; }

bool KeyHeld(int key) { return g_direct_input && (g_direct_input->keyboard_state[key] & 0x80) != 0; }

bool ShiftDown() { return KeyHeld(platform::key::kLeftShift) || KeyHeld(platform::key::kRightShift); }

bool KeyPressed(int key) { return g_input && g_input->Keyboard() && g_input->Keyboard()->WasKeyPressed(key); }

Point3 AsPoint(const KitV3d& v) { return {v.x, v.y, v.z}; }

// A copy of the order for another queue (the deployment phase's second post).
Order* CopyForQueue(const Order& o, int32_t queue) {
    Order* copy = nullptr;
    if (o.Is<OrderMove>()) copy = new OrderMove(static_cast<const OrderMove&>(o));
    else if (o.Is<OrderDefend>()) copy = new OrderDefend(static_cast<const OrderDefend&>(o));
    else if (o.Is<OrderAttackGroup>()) copy = new OrderAttackGroup(static_cast<const OrderAttackGroup&>(o));
    else if (o.Is<OrderAttackLocation>()) copy = new OrderAttackLocation(static_cast<const OrderAttackLocation&>(o));
    else if (o.Is<OrderSupport>()) copy = new OrderSupport(static_cast<const OrderSupport&>(o));
    if (copy) copy->queue = queue;
    return copy;
}

// The radio sound kind that answers an order; -1 for none.
int AcknowledgementKind(const Order& o) {
    if (o.Is<OrderMove>()) {
        switch (static_cast<const OrderMove&>(o).kind) {
            case kMoveAssault: return 1;
            case kMoveMarch: return 2;
            case kMoveCautious: return 3;
            case kMoveDeploy: return -1;
            default: return 1;
        }
    }
    if (o.Is<OrderDefend>()) return 4;
    int kind = -1;
    if (o.Is<OrderAttackGroup>()) kind = static_cast<const OrderAttackGroup&>(o).kind;
    else if (o.Is<OrderAttackLocation>()) kind = static_cast<const OrderAttackLocation&>(o).kind;
    if (kind == kAttackFire) return 5;
    if (kind == kAttackSmoke) return 6;
    if (o.Is<OrderSupport>()) {
        switch (static_cast<const OrderSupport&>(o).kind) {
            case kSupportArtillery: return 28;
            case kSupportAir: return 30;
            case kSupportNaval: return 32;
            default: break;
        }
    }
    return 1;
}

// How far past a man the ground under him may lie along the line: the
// line through his feet meets the ground just behind them.
constexpr float kFootReach = 0.5f;
// How near the eye our own men stand when it follows one of them from
// behind (2.5 back, 2 up, his neighbours a few paces round him).
constexpr float kNearEye = 6.0f;

// In battle a group that is busy answers in its own words.
int GroupStateKind(int state, int kind) {
    switch (state) {
        case 0: return kind;
        case 1: return 33;
        case 2: return 35;
        case 3: return 34;
        case 4:
        case 5: return 16;
        default: return 15;
    }
}

}  // namespace

OrderBuilderClass::OrderBuilderClass() = default;

OrderBuilderClass::~OrderBuilderClass() {
    mode_ = kModeNone;
    pending_.clear();
    if (g_order_builder == this) g_order_builder = nullptr;
}

SessionManager* OrderBuilderClass::Session() const { return links_.session ? links_.session : g_session_manager; }

int OrderBuilderClass::SelectionLevel() const {
    const scenario* s = battle_view().Scenario();
    return s ? s->selection_level : kGroupLevel;
}

void OrderBuilderClass::Begin(int mode, const soldier* unit) {
    if (unit) unit_ = unit;
    mode_ = mode;
    StartSegment(mode);
}

void OrderBuilderClass::SetMode(int mode) {
    if (!IsActive()) return;
    if (path_count_ > 0) {
        if (g_order_path_pool) g_order_path_pool->Free(paths_[path_count_ - 1]);
        paths_[--path_count_] = nullptr;
    }
    mode_ = mode;
    StartSegment(mode);
}

void OrderBuilderClass::Cancel() {
    if (IsMoveMode(mode_) && unit_ && unit_->models) {
        CameraClass& camera = BattleCamera();
        camera.RemoveFocus(unit_->models->instance());
        camera.EnableFoci(false);
    }
    unit_ = nullptr;
    for (int i = 0; i < path_count_; ++i) {
        if (g_order_path_pool) g_order_path_pool->Free(paths_[i]);
        paths_[i] = nullptr;
    }
    path_count_ = 0;
    mode_ = kModeNone;
    // The distance is the build's: the panel never shows it over another group.
    distance_shown_ = false;
}

void OrderBuilderClass::ClearPending() { pending_.clear(); }

void OrderBuilderClass::ForgetBattle() {
    HideDistance();
    Cancel();
    ClearPending();
    notice_.clear();
    notice_ms_ = 0;
}

bool OrderBuilderClass::StartSegment(int mode) {
    if (path_count_ >= kMaxSegments) {
        Cancel();
        return false;
    }
    const int kind = ArrowKindOf(mode);
    if (kind == 0) return false;
    OrderPath* path = g_order_path_pool ? g_order_path_pool->Allocate(unit_, kind) : nullptr;
    if (!path) return false;
    // A group that takes no order of the kind shows it from the first tick.
    path->refused = GroupRefusal(mode) != kRefusalNone ? 1 : 0;
    if (path_count_ > 0) path->start = path->end = paths_[path_count_ - 1]->end;
    paths_[path_count_++] = path;
    path->BuildArrows();
    return true;
}

void OrderBuilderClass::ReadInput() {
    if (g_direct_input) g_direct_input->GetMousePosition(&mouse_x_, &mouse_y_);
    const MouseStateClass* mouse = g_input ? g_input->Mouse() : nullptr;
    left_click_ = mouse && mouse->WasButtonPressed(0);
    right_click_ = mouse && mouse->WasButtonPressed(1);
    BattleCamera().PixelRay(mouse_x_, mouse_y_, &ray_start_, &ray_end_);
}

bool OrderBuilderClass::PickGround() {
    ground_distance_ = -1.0f;
    if (!Collideable::FindAllAgainstLine(&ray_start_, &ray_end_, collide::kTerrain)) return false;
    float nearest = -1.0f;
    for (int i = 0; i < Collideable::HitCount(); ++i) {
        const CollisionHit& h = Collideable::Hit(i);
        const float d = kit::Length(KitV3d{h.x, h.y, h.z} - ray_start_);
        if (nearest < 0.0f || d < nearest) {
            nearest = d;
            picked_ = {h.x, h.y, h.z};
        }
    }
    ground_distance_ = nearest;
    return true;
}

// The hit nearest the ray's far end: a camera behind its own men meets them
// first, and the fire order is for the ones beyond. The local side's own men
// are no target at all (the battle refuses an attack on its own group): the
// line passes them as if they were not there, and notes that it met one
// short of the ground (the last ground pick's).
const soldier* OrderBuilderClass::PickUnit() {
    own_man_met_ = false;
    if (!Collideable::FindAllAgainstLine(&ray_start_, &ray_end_, collide::kModel) || !battle_view().Scenario())
        return nullptr;
    const int own_side = LocalSide();
    const CollisionHit* best = nullptr;
    const soldier* best_unit = nullptr;
    float nearest = 0.0f;
    for (int i = 0; i < Collideable::HitCount(); ++i) {
        const CollisionHit& h = Collideable::Hit(i);
        const soldier* unit = UnitOfModel(h.owner);
        if (unit && unit->side == own_side) {
            const float from_eye = kit::Length(KitV3d{h.x, h.y, h.z} - ray_start_);
            // A man at the eye (the one it follows, those beside him) is
            // no click on him: every line from there passes him.
            if (from_eye > kNearEye && (ground_distance_ < 0.0f || from_eye <= ground_distance_ + kFootReach))
                own_man_met_ = true;
            continue;
        }
        const float d = kit::Length(KitV3d{h.x, h.y, h.z} - ray_end_);
        if (!best || d < nearest) {
            best = &h;
            best_unit = unit;
            nearest = d;
        }
    }
    if (!best) return nullptr;
    picked_ = {best->x, best->y, best->z};
    return best_unit;
}

const soldier* OrderBuilderClass::UnitOfModel(const Collideable* owner) const {
    for (const soldier* u = battle_view().FirstUnit(); u; u = u->next(kScenarioLink)) {
        const ClumpWrapperClass* model = u->models ? u->models->instance() : nullptr;
        if (model && static_cast<const Collideable*>(model) == owner) return u;
    }
    return nullptr;
}

int OrderBuilderClass::LocalSide() const { return this_machine_side(); }

void OrderBuilderClass::FollowUnit(float seconds) {
    if (!unit_ || path_count_ == 0) return;
    paths_[0]->start = UnitModelPosition(*unit_);
    paths_[0]->UpdateArrows(seconds);
}

bool OrderBuilderClass::Update(float seconds) {
    bool consumed = false;
    if (IsActive()) {
        ReadInput();
        if (SelectionLevel() == kGroupLevel) {
            FollowUnit(seconds);
            if (right_click_) {
                HideDistance();
                Cancel();
                ClearPending();
                consumed = true;
            } else if (left_click_) {
                // A click with no ground under the cursor (the skirt beyond
                // the map, the sky) builds no order, unless it fires at a
                // man the line meets on its way there.
                const bool ground = PickGround();
                if (mode_ == kModeFire) CommitFire(ground);
                else if (ground) Commit();
                consumed = true;
            }
            if (IsActive() && PickGround() && path_count_ > 0) {
                OrderPath* last = paths_[path_count_ - 1];
                last->end = picked_;
                // The line shows an order the click would not give.
                last->SetRefused(RefusalAtCursor() != kRefusalNone);
                last->UpdateArrows(seconds);
                if (mode_ <= kModeDeploy && ScreenType == kScreenTypeBattle) {
                    order_distance_ = kit::Length(last->end - paths_[0]->start);
                    distance_shown_ = true;
                }
            }
        } else {
            DirectOrder(seconds);
        }
    }
    // Orders left pending once the mode has ended go as soon as Shift is up.
    shift_held_ = ShiftDown();
    if (!shift_held_ && !pending_.empty()) {
        Acknowledge(*pending_.front());
        HideDistance();
        Cancel();
        PostPendingOrders();
    }
    return consumed;
}

void OrderBuilderClass::Commit() {
    if (const int refusal = GroupRefusal(mode_)) {
        Refuse(refusal);
        return;
    }
    switch (mode_) {
        case kModeFire: CommitFire(true); break;
        case kModeSmoke:
            if (InsideLeastRange()) Refuse(kRefusalTooClose);
            else IssueAttackLocation(kAttackSmoke);
            break;
        case kModeDefend: IssueDefend(); break;
        case kModeDeploy:
            if (!links_.in_own_area || links_.in_own_area(picked_)) IssueMove(kMoveDeploy);
            else Refuse(kRefusalOutside);
            break;
        case kModeAssault:
        case kModeMarch:
        case kModeCaution: IssueMove(mode_ - kModeAssault); break;
        case kModeArtillery:
        case kModeAir:
        case kModeNaval: IssueSupport(mode_ - kModeArtillery); break;
        default: break;
    }
}

// A man hit stands in for the ground; a training battle fires at the place
// where the line met him. An enemy is a target wherever he stands, among our
// own men too (the battle takes the attack, and close fighting needs it),
// and the ground is the player's choice. Only a click on one of our own men
// with no enemy on the line is refused: the player cannot mean it.
void OrderBuilderClass::CommitFire(bool ground) {
    if (const int refusal = GroupRefusal(kModeFire)) {
        Refuse(refusal);
        return;
    }
    const soldier* target = PickUnit();
    if (const int refusal = FireRefusal(target)) {
        Refuse(refusal);
        return;
    }
    if (!target && !ground) return;
    if (InsideLeastRange()) {
        Refuse(kRefusalTooClose);
        return;
    }
    const scenario* s = battle_view().Scenario();
    if (target && !(s && s->training)) IssueAttackGroup(target->group);
    else IssueAttackLocation(kAttackFire);
}

int OrderBuilderClass::FireRefusal(const soldier* target) const {
    if (const int refusal = GroupRefusal(kModeFire)) return refusal;
    return own_man_met_ && !target ? kRefusalOwnMen : kRefusalNone;
}

int OrderBuilderClass::GroupRefusal(int mode) const {
    if (GroupTakes(mode)) return kRefusalNone;
    if (IsMoveMode(mode)) return kRefusalMove;
    return mode == kModeFire ? kRefusalFire : kRefusalSmoke;
}

// The ground pick is fresh; a fire mode's pick of a man is undone after.
int OrderBuilderClass::RefusalAtCursor() {
    if (const int refusal = GroupRefusal(mode_)) return refusal;
    if (mode_ == kModeFire) {
        const KitV3d ground_point = picked_;
        const int refusal = FireRefusal(PickUnit());
        picked_ = ground_point;
        if (refusal) return refusal;
    }
    if ((mode_ == kModeFire || mode_ == kModeSmoke) && InsideLeastRange()) return kRefusalTooClose;
    if (mode_ == kModeDeploy && links_.in_own_area && !links_.in_own_area(picked_)) return kRefusalOutside;
    return kRefusalNone;
}

std::string OrderBuilderClass::RefusalText(const std::string& group_name, int refusal) {
    switch (refusal) {
        case kRefusalMove: return group_name + " cannot move";
        case kRefusalFire: return group_name + " cannot fire";
        case kRefusalSmoke: return group_name + " has no smoke";
        case kRefusalOwnMen: return group_name + " will not fire on our own men";
        case kRefusalOutside: return group_name + " cannot deploy outside our area";
        case kRefusalTooClose: return group_name + ": the target is too close for the mortar";
        case kRefusalOut: return group_name + " is out of the battle";
        default: return std::string();
    }
}

void OrderBuilderClass::Refuse(int refusal) { RefuseFor(unit_ ? unit_->group : -1, refusal); }

void OrderBuilderClass::RefuseFor(int group, int refusal) {
    const full_group* g = group >= 0 ? battle_view().Group(group) : nullptr;
    const std::string name = g ? Group_data_base::get_name(g->type_row) : std::string();
    notice_ = RefusalText(name.empty() ? std::string("The group") : name, refusal);
    notice_ms_ = platform::GetClock().TimeMs();
}

void OrderBuilderClass::RefuseOutGroup(int group) { RefuseFor(group, kRefusalOut); }

// The same measure as the line's (start of the segment to the point under
// the cursor), so a black line and a refused click always go together.
bool OrderBuilderClass::InsideLeastRange() const {
    if (!unit_ || path_count_ == 0) return false;
    const team* t = battle_view().Team(unit_->team);
    int least = 0, reach = 0;
    if (!t || !shown_support_range(*t, &least, &reach) || least <= 0) return false;
    return kit::Length(picked_ - paths_[path_count_ - 1]->start) < float(least);
}

// The battle refuses, without a word, a move from a group that takes none
// and an attack of a kind the group may not make: such a click gives no
// order and no call.
bool OrderBuilderClass::GroupTakes(int mode) const {
    const full_group* g = unit_ ? battle_view().Group(unit_->group) : nullptr;
    if (!g) return true;
    if (IsMoveMode(mode)) return g->takes_moves != 0;
    if (mode == kModeFire) return g->may_attack0 != 0;
    if (mode == kModeSmoke) return g->may_attack1 != 0;
    return true;
}

void OrderBuilderClass::Issue(Order* order) {
    SessionManager* session = Session();
    pending_.emplace_back(order);
    const bool deploy_move = order->Is<OrderMove>() && static_cast<OrderMove*>(order)->kind == kMoveDeploy;
    // Given in deployment, an order acts there and again when the battle starts.
    if (session->CurrentPhase() == kPhaseDeployment && !deploy_move)
        pending_.emplace_back(CopyForQueue(*order, kPhaseDeployment));
    if (order->Is<OrderMove>() && ShiftDown()) {
        // Another waypoint: the next click adds a segment from here.
        StartSegment(mode_);
    } else {
        HideDistance();
        Cancel();
    }
}

void OrderBuilderClass::IssueMove(int kind) {
    SessionManager* s = Session();
    if (!s || !unit_ || SelectionLevel() != kGroupLevel) return;
    if (!GroupTakes(mode_)) return;
    Issue(new OrderMove(*s, s->LocalPlayer(), unit_->group, kind, false, AsPoint(picked_)));
}

void OrderBuilderClass::IssueAttackGroup(int target_group) {
    SessionManager* s = Session();
    if (!s || !unit_ || SelectionLevel() != kGroupLevel) return;
    if (!GroupTakes(mode_)) return;
    Issue(new OrderAttackGroup(*s, s->LocalPlayer(), unit_->group, kAttackFire, false, target_group));
}

void OrderBuilderClass::IssueAttackLocation(int kind) {
    SessionManager* s = Session();
    if (!s || !unit_ || SelectionLevel() != kGroupLevel) return;
    if (!GroupTakes(mode_)) return;
    Issue(new OrderAttackLocation(*s, s->LocalPlayer(), unit_->group, kind, false, AsPoint(picked_)));
}

void OrderBuilderClass::IssueDefend() {
    SessionManager* s = Session();
    if (!s || !unit_ || SelectionLevel() != kGroupLevel) return;
    auto* order = new OrderDefend(kPhaseBattle, s->CurrentPhase() == kPhaseBattle ? s->NextFrameTurn() : 0,
                                  s->LocalPlayer(), unit_->group, false);
    order->position = AsPoint(picked_);
    Issue(order);
}

// Support names no group, so it needs no acting unit.
void OrderBuilderClass::IssueSupport(int kind) {
    SessionManager* s = Session();
    if (!s || SelectionLevel() != kGroupLevel) return;
    Issue(new OrderSupport(*s, s->LocalPlayer(), kind, false, AsPoint(picked_)));
}

void OrderBuilderClass::PostPendingOrders() {
    SessionManager* s = Session();
    if (!s) {
        pending_.clear();
        return;
    }
    bool first_of_queue[kQueueCount] = {true, true, true, true, true, true};
    for (RefPtr<Order>& o : pending_) {
        // An order of another phase waits in its queue for that phase.
        o->turn = o->queue == s->CurrentPhase() ? s->NextFrameTurn() : 1;
        if (o->queue == kPhaseDeployment || o->queue == kPhaseBattle) {
            o->append = first_of_queue[o->queue] ? 0 : 1;
            first_of_queue[o->queue] = false;
        }
        s->PostOrder(o.Get());
    }
    pending_.clear();
}

void OrderBuilderClass::Acknowledge(const Order& order) {
    int kind = AcknowledgementKind(order);
    if (kind < 0) return;
    SessionManager* s = Session();
    const soldier* acting = g_input_controller ? g_input_controller->GetSelectedUnit() : nullptr;
    if (s && s->CurrentPhase() == kPhaseBattle && acting)
        if (const full_group* g = battle_view().Group(acting->group)) kind = GroupStateKind(g->orders.state, kind);
    const int side = s ? s->Players().GetPlayerSide(order.player) : 0;
    const KitV3d at = BattleCamera().GetPosition();
    const float position[3] = {at.x, at.y, at.z};
    if (links_.play_sound) {
        links_.play_sound(kind, side, position);
    } else {
        EnvironmentHandles handles;
        GetEnvironmentHandles(&handles);
        if (handles.sound) handles.sound->PlaySoundOfKind(kind, side, position, false);
    }
}

// ---- the debug levels: the battle model told directly ---------------------------

namespace {

// The records a debug order's door handed, for the time it runs.
struct DoorRecords {
    explicit DoorRecords(BattleRecords& records) : previous(held) { held = &records; }
    ~DoorRecords() { held = previous; }
    DoorRecords(const DoorRecords&) = delete;
    DoorRecords& operator=(const DoorRecords&) = delete;
    static inline BattleRecords* held = nullptr;
    BattleRecords* previous;
};

}  // namespace

void OrderBuilderClass::DirectOrder(float seconds) {
    // Orders that skip the session would split the two machines of a network game.
    SessionManager* s = Session();
    if (s && s->PlayersNetworked()) return;
    // A local order to the game's battle, handed the session's turn and game
    // time.
    apply_local_order({s ? s->CurrentTurn() : 0, s ? s->GameTimeMs() : 0, 0}, [this, seconds](BattleRecords& records) {
        DoorRecords door(records);
        DirectOrderHanded(seconds);
    });
}

namespace {

// The debug orders change the unit's, team's and group's records of the
// battle the door bound, handed to them while the door runs.
soldier* DoorRecord(const soldier* u) { return u && DoorRecords::held ? DoorRecords::held->soldiers[u->index] : nullptr; }
team* DoorTeam(int i) { return DoorRecords::held ? DoorRecords::held->teams[i] : nullptr; }
full_group* DoorGroup(int i) { return DoorRecords::held ? DoorRecords::held->groups[i] : nullptr; }

}  // namespace

void OrderBuilderClass::DirectOrderHanded(float seconds) {
    FollowUnit(seconds);
    if (right_click_) {
        HideDistance();
        Cancel();
        return;
    }
    soldier* unit = DoorRecord(unit_);
    if (!unit) return;
    switch (mode_) {
        case kModeAssault:
        case kModeMarch:
        case kModeCaution:
            if (PickGround() && path_count_ > 0) {
                paths_[path_count_ - 1]->end = picked_;
                paths_[path_count_ - 1]->UpdateArrows(seconds);
            }
            if (left_click_) DirectMove();
            break;
        case kModeFire:
        case kModeDeploy: {
            if (!left_click_ || !PickGround()) break;
            const float at[3] = {picked_.x, picked_.y, picked_.z};
            team* t = DoorTeam(unit->team);
            full_group* g = DoorGroup(unit->group);
            const int level = SelectionLevel();
            if (mode_ == kModeFire) {
                if (level == kUnitLevel) {
                    unit->fire_at_point(at, false, 0);
                } else if (level == kTeamLevel) {
                    if (t) t->attack(at, nullptr);
                } else if (g) {
                    g->attack(at, nullptr);
                }
            } else if (level == kUnitLevel) {
                unit->deploy_at(at, 0);
            } else if (level == kTeamLevel) {
                if (t) {
                    std::copy(at, at + 3, t->goal);
                    t->deploy();
                }
            } else if (g) {
                std::copy(at, at + 3, g->goal);
                g->deploy_at_goal();
            }
            Cancel();
            break;
        }
        case kModeDefend:
        case kModeSmoke:
            if (left_click_) Cancel();
            break;
        default: break;
    }
}

void OrderBuilderClass::DirectMove() {
    soldier* unit = DoorRecord(unit_);
    if (!unit) return;
    if (!PickGround()) return;
    const int n = path_count_;
    if (n == 0) return;
    const int index = n - 1;
    paths_[index]->end = picked_;
    int style = index == 0 ? mode_ - kModeAssault : waypoint_styles_[index - 1];
    if (ShiftDown() && n < kMaxSegments) {
        if (KeyPressed(code::kZ)) style = 0;
        if (KeyPressed(code::kX)) style = 1;
        if (KeyPressed(code::kC)) style = 2;
        waypoint_styles_[index] = style;
        CopyWaypoint(index);
        StartSegment(mode_);
        return;
    }
    if (KeyHeld(code::kA)) style = 0;
    if (KeyHeld(code::kS)) style = 1;
    if (KeyHeld(code::kD)) style = 2;
    waypoint_styles_[index] = style;
    for (int i = 0; i < n; ++i) CopyWaypoint(i);
    unit->waypoint_count = n;
    if (team* t = DoorTeam(unit->team)) t->waypoint_count = n;
    if (full_group* g = DoorGroup(unit->group)) g->waypoint_count = n;
    const KitV3d first = paths_[0]->end;
    const float goal[3] = {first.x, first.y, first.z};
    const int move_style = mode_ - kModeAssault;
    if (SelectionLevel() == kUnitLevel) {
        unit->move_to(goal, move_style, 100, 0);
    } else if (SelectionLevel() == kTeamLevel) {
        if (team* t = DoorTeam(unit->team)) {
            t->set_soldier_waypoints();
            std::copy(goal, goal + 3, t->goal);
            t->move_in_formation(move_style, 0);
        }
    } else if (full_group* g = DoorGroup(unit->group)) {
        g->set_team_waypoints();
        std::copy(goal, goal + 3, g->goal);
        g->move_teams_to_goal(move_style);
    }
    HideDistance();
    Cancel();
}

// A segment's end as waypoint i of the unit, its team and its group.
void OrderBuilderClass::CopyWaypoint(int i) {
    soldier* unit = DoorRecord(unit_);
    if (!unit) return;
    waypoint w{};
    const KitV3d p = paths_[i]->end;
    w.point[0] = p.x;
    w.point[1] = p.y;
    w.point[2] = p.z;
    w.style = waypoint_styles_[i];
    unit->waypoints[i] = w;
    if (team* t = DoorTeam(unit->team)) t->waypoints[i] = w;
    if (full_group* g = DoorGroup(unit->group)) g->waypoints[i] = w;
}
