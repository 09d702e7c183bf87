// orders.h -- the orders given to groups, as events.
//
// Every order to a group (move, defend, fire or smoke at a group or a place)
// and every request for off-map support is an Order. The order builder makes
// them for the player and the computer player for its groups; both post them
// with SessionManager::PostOrder, and on their frame they go to the battle
// the session's order link names (net/links.h), whose ApplyOrder door
// changes the group's order list or queues the strike. The objects only carry data.
//
// Stream form after the event part: i32 group, u8 append, then
//   move, attack location, support: i32 kind, f32 x, y, z
//   attack group:                   i32 kind, i32 target group
//   defend:                         f32 x, y, z
#pragma once
#include <cstdint>

#include "net/event.h"

struct unit_order;

namespace HG_Net {

class SessionManager;

struct Point3 {
    float x = 0.0f;  // world units: x, height y, z
    float y = 0.0f;
    float z = 0.0f;
    friend bool operator==(const Point3&, const Point3&) = default;
};

class Order : public Event {
    HG_DECLARE_CLASS(Order)
public:
    // A creator's start: group -1.
    Order() = default;
    Order(int32_t queue, int64_t turn, int32_t player, int32_t group, bool append)
        : Event(queue, turn, player), group(group), append(append ? 1 : 0) {}
    Order(const Order& other) = default;
    ~Order() override = 0;

    void Read(HG_Util::Archive& ar) override;
    void Write(HG_Util::Archive& ar) const override;
    int MemSize() const override;
    int StreamSize() const override;
    // Hands the order to the battle model (or the machine's stand-in for
    // it); the result is not used.
    void Execute(SessionManager& session) override;
    // The battle's form of the order; false when a point in it is unusable.
    virtual bool ToUnitOrder(unit_order* out) const;

    // The session's next frame turn when its phase is the order's queue, else 0.
    void StampTurn(const SessionManager& session);

    int32_t group = -1;   // -1 for support orders
    uint8_t append = 0;   // 0 replaces the group's orders, else appends
};

enum MoveKind : int32_t { kMoveAssault = 0, kMoveMarch = 1, kMoveCautious = 2, kMoveDeploy = 3 };
enum AttackKind : int32_t { kAttackFire = 0, kAttackSmoke = 1 };
enum SupportKind : int32_t { kSupportArtillery = 0, kSupportAir = 1, kSupportNaval = 2 };

// A move; a deployment placement (kind 3) belongs to the deployment queue.
class OrderMove final : public Order {
    HG_DECLARE_CLASS(OrderMove)
public:
    OrderMove() = default;
    OrderMove(const SessionManager& session, int32_t player, int32_t group, int32_t kind, bool append,
              const Point3& position);

    void Read(HG_Util::Archive& ar) override;
    void Write(HG_Util::Archive& ar) const override;
    int MemSize() const override;
    int StreamSize() const override;
    bool ToUnitOrder(unit_order* out) const override;

    int32_t kind = 0;
    Point3 position;
};

// Defend, facing toward the position. Built through the order constructor
// (queue 4), then stamped and filled.
class OrderDefend final : public Order {
    HG_DECLARE_CLASS(OrderDefend)
public:
    OrderDefend() = default;
    OrderDefend(int32_t queue, int64_t turn, int32_t player, int32_t group, bool append)
        : Order(queue, turn, player, group, append) {}

    void Read(HG_Util::Archive& ar) override;
    void Write(HG_Util::Archive& ar) const override;
    int MemSize() const override;
    int StreamSize() const override;
    bool ToUnitOrder(unit_order* out) const override;

    Point3 position;
};

// Fire at, or smoke, another group.
class OrderAttackGroup final : public Order {
    HG_DECLARE_CLASS(OrderAttackGroup)
public:
    OrderAttackGroup() = default;
    OrderAttackGroup(const SessionManager& session, int32_t player, int32_t group, int32_t kind, bool append,
                     int32_t target_group);

    void Read(HG_Util::Archive& ar) override;
    void Write(HG_Util::Archive& ar) const override;
    int MemSize() const override;
    int StreamSize() const override;
    bool ToUnitOrder(unit_order* out) const override;

    int32_t kind = -1;
    int32_t targetGroup = -1;
};

// Fire at, or smoke, a place.
class OrderAttackLocation final : public Order {
    HG_DECLARE_CLASS(OrderAttackLocation)
public:
    OrderAttackLocation() = default;
    OrderAttackLocation(const SessionManager& session, int32_t player, int32_t group, int32_t kind, bool append,
                        const Point3& position);

    void Read(HG_Util::Archive& ar) override;
    void Write(HG_Util::Archive& ar) const override;
    int MemSize() const override;
    int StreamSize() const override;
    bool ToUnitOrder(unit_order* out) const override;

    int32_t kind = 0;
    Point3 position;
};

// Artillery, air or naval support at a place; it names no group.
class OrderSupport final : public Order {
    HG_DECLARE_CLASS(OrderSupport)
public:
    OrderSupport() = default;
    OrderSupport(const SessionManager& session, int32_t player, int32_t kind, bool append, const Point3& position);

    void Read(HG_Util::Archive& ar) override;
    void Write(HG_Util::Archive& ar) const override;
    int MemSize() const override;
    int StreamSize() const override;
    bool ToUnitOrder(unit_order* out) const override;

    int32_t kind = 0;
    Point3 position;
};

}  // namespace HG_Net
