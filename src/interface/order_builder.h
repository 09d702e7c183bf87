// order_builder.h -- OrderBuilderClass: the player's mouse work on the
// battlefield turned into orders.
//
// The battle screen (or the orders menu) puts the builder into an order mode
// for the acting unit. While a mode is active the builder casts a ray from
// the camera through the cursor every tick, drapes the order's path from the
// unit to the ground under the cursor, and on a left click builds the order
// for the unit's group. Orders wait in a pending list and go to the session
// (and so to the replay recorder) on the first update with no Shift key
// held: holding Shift queues waypoints that are posted together, the first
// of each queue replacing the group's orders and the others appended. In the
// deployment phase every order but a deployment move is posted a second
// time for the battle phase.
//
// At the unit and team selection levels, which only debug keys select, the
// builder gives its orders to the battle model directly; in a network game
// that would split the two machines, so there it does nothing.
//
// The builder draws no random number and decides nothing of the battle: its
// orders reach the battle only through the session, on their turn.
#pragma once
#include <cstdint>
#include <deque>
#include <string>

#include "net/orders.h"
#include "util/refptr.h"
#include "world/kit_types.h"

class Collideable;
class soldier;
struct OrderPath;
namespace HG_Net {
class SessionManager;
}

// Order modes.
enum OrderMode : int32_t {
    kModeNone = 0, kModeAssault, kModeMarch, kModeCaution, kModeFire, kModeDefend, kModeSmoke, kModeDeploy,
    kModeArtillery, kModeAir, kModeNaval
};

// Why the battle would not take the order the cursor shows.
enum OrderRefusal : int32_t {
    kRefusalNone = 0,
    kRefusalMove,     // the group takes no moves
    kRefusalFire,     // the group takes no fire orders
    kRefusalSmoke,    // the group has no smoke to fire
    kRefusalOwnMen,   // the line meets our own men and no enemy
    kRefusalOutside,  // a deployment point outside our own area
    kRefusalTooClose, // a target inside the indirect weapon's least range
    kRefusalOut,      // the group is out of the battle
};

// What the builder asks of parts it does not own; unset members fall back
// on the program's own (the session manager, the sound front end). Tests
// put stand-ins here.
struct OrderBuilderLinks {
    HG_Net::SessionManager* session = nullptr;
    // The acknowledgement: a radio sound of the kind for the side, at the camera.
    void (*play_sound)(int kind, int side, const float position[3]) = nullptr;
    // Whether a deployment point lies in the local side's own area
    // (SAI::CMapManager::IsInOwnArea); unset, every point does.
    bool (*in_own_area)(const KitV3d& point) = nullptr;
};

class OrderBuilderClass {
public:
    static constexpr int kMaxSegments = 40;

    OrderBuilderClass();
    ~OrderBuilderClass();
    OrderBuilderClass(const OrderBuilderClass&) = delete;
    OrderBuilderClass& operator=(const OrderBuilderClass&) = delete;

    // Keeps the unit when one is given, sets the mode and starts the first segment.
    void Begin(int mode, const soldier* unit);
    // While a mode is active: the last segment goes, the new mode's starts
    // from the previous end.
    void SetMode(int mode);
    // Forgets the unit and every segment; mode 0. Pending orders stay.
    void Cancel();
    bool IsActive() const { return mode_ != kModeNone; }
    // The per-tick step while the cursor is over the battlefield; true when
    // it took the click.
    bool Update(float seconds);
    // Releases every pending order unposted.
    void ClearPending();
    // A battle goes: the build is cancelled, pending orders dropped.
    void ForgetBattle();

    // The order distance the battle screen shows (world units).
    bool DistanceShown() const { return distance_shown_; }
    float OrderDistance() const { return order_distance_; }
    // Clears the shown distance (the battle screen does it too).
    void HideDistance() { distance_shown_ = false; }

    int Mode() const { return mode_; }
    const soldier* Unit() const { return unit_; }
    int PathCount() const { return path_count_; }
    OrderPath* Path(int i) const { return i >= 0 && i < path_count_ ? paths_[i] : nullptr; }
    int PendingCount() const { return int(pending_.size()); }

    void SetLinks(const OrderBuilderLinks& links) { links_ = links; }

    // The word on the last refused click ("Heavy Mortar Section cannot
    // move"), empty when none since the battle began, and the program clock
    // (ms) when it was said; the HUD shows it for a while.
    const std::string& Notice() const { return notice_; }
    uint32_t NoticeMs() const { return notice_ms_; }
    // The words for a refusal by the named group.
    static std::string RefusalText(const std::string& group_name, int refusal);
    // Says that the group of the given index takes no order: it is out.
    void RefuseOutGroup(int group);

private:
    bool StartSegment(int mode);
    void ReadInput();
    bool PickGround();
    const soldier* PickUnit();
    const soldier* UnitOfModel(const Collideable* owner) const;
    int LocalSide() const;
    void FollowUnit(float seconds);
    void Commit();
    void CommitFire(bool ground);
    // Why a fire click with the last pick would give nothing (kRefusalNone
    // when it fires).
    int FireRefusal(const soldier* target) const;
    // Why the acting group would take no order of the mode at all.
    int GroupRefusal(int mode) const;
    // Whether the last segment's target point lies inside the least range
    // of the acting team's indirect weapon (fire and smoke).
    bool InsideLeastRange() const;
    // Why the click under the cursor would give no order, for the line.
    int RefusalAtCursor();
    // The word on a refused click; the mode stays for the next one.
    void Refuse(int refusal);
    void RefuseFor(int group, int refusal);
    // Whether the acting group takes an order of the mode at all.
    bool GroupTakes(int mode) const;
    void DirectOrder(float seconds);
    void DirectOrderHanded(float seconds);
    void DirectMove();
    void CopyWaypoint(int i);
    void Issue(HG_Net::Order* order);
    void IssueMove(int kind);
    void IssueAttackGroup(int target_group);
    void IssueAttackLocation(int kind);
    void IssueDefend();
    void IssueSupport(int kind);
    void PostPendingOrders();
    void Acknowledge(const HG_Net::Order& order);
    HG_Net::SessionManager* Session() const;
    int SelectionLevel() const;

    int32_t mode_ = kModeNone;
    const soldier* unit_ = nullptr;
    int32_t mouse_x_ = 0, mouse_y_ = 0;
    bool left_click_ = false, right_click_ = false;
    KitV3d ray_start_, ray_end_;
    KitV3d picked_;
    // The last ground pick's distance from the ray's start (-1: no ground).
    float ground_distance_ = -1.0f;
    // The last unit pick met one of our own men short of the ground.
    bool own_man_met_ = false;
    std::string notice_;
    uint32_t notice_ms_ = 0;
    OrderPath* paths_[kMaxSegments] = {};
    int32_t path_count_ = 0;
    std::deque<RefPtr<HG_Net::Order>> pending_;
    bool shift_held_ = false;
    bool distance_shown_ = false;
    float order_distance_ = 0.0f;
    // The move style of each waypoint the direct handlers lay.
    int32_t waypoint_styles_[kMaxSegments] = {};
    OrderBuilderLinks links_;
};

// The one builder, from start-up to shutdown (nullptr outside).
extern OrderBuilderClass* g_order_builder;
