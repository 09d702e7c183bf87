// orders.cpp -- the order classes and their stream forms.
#include "net/orders.h"

#include <cmath>

#include "battle/group_orders.h"
#include "net/links.h"
#include "net/session_manager.h"
#include "platform/msgbox.h"

namespace HG_Net {
namespace {

// Builds the orders, moves them to and from the archive, and turns them into the battle's
// unit_order. Each class handles the Order part first and then its own fields, so Read, Write and
// StreamSize must change together. Execute passes the order to the session's battle link with the
// current turn and game time; ToUnitOrder does the conversion and refuses points the battle could
// not use.
void ReadPoint(HG_Util::Archive& ar, Point3& p) {
    p.x = ar.ReadFloat();
    p.y = ar.ReadFloat();
    p.z = ar.ReadFloat();
}

// The same x, y, z order as ReadPoint; a change to one alone would swap coordinates on the other
// side.
void WritePoint(HG_Util::Archive& ar, const Point3& p) {
    ar.WriteFloat(p.x);
    ar.WriteFloat(p.y);
    ar.WriteFloat(p.z);
}

// Move, attack location and support: i32 kind, then the point.
void ReadKindPoint(HG_Util::Archive& ar, int32_t& kind, Point3& p) {
    kind = ar.ReadInt32();
    ReadPoint(ar, p);
}

// Four bytes of kind and twelve of point make the 16 that the three classes using this add to
// their sizes.
void WriteKindPoint(HG_Util::Archive& ar, int32_t kind, const Point3& p) {
    ar.WriteInt32(kind);
    WritePoint(ar, p);
}

// Beyond any map by far, and near enough that every distance the battle
// derives from a point still fits its whole numbers.
constexpr float kFarthestCoordinate = 1.0e6f;

// A point a peer or a replay file may hold: NaN, an infinity or a point far
// off the map would poison the group's positions; such orders are refused.
bool ToBattlePoint(const Point3& p, float out[3]) {
    // All three are checked before out is touched, so a refused point leaves it as it was. The
    // limit itself passes: 1000000 is taken, 1000001 is not, and the sign does not matter.
    for (float v : {p.x, p.y, p.z})
        if (!std::isfinite(v) || std::fabs(v) > kFarthestCoordinate) return false;
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
    return true;
}

}  // namespace

HG_DEFINE_CLASS(Order, Event, "Order")
HG_DEFINE_CLASS(OrderMove, Order, "OrderMove")
HG_DEFINE_CLASS(OrderDefend, Order, "OrderDefend")
HG_DEFINE_CLASS(OrderAttackGroup, Order, "OrderAttackGroup")
HG_DEFINE_CLASS(OrderAttackLocation, Order, "OrderAttackLocation")
HG_DEFINE_CLASS(OrderSupport, Order, "OrderSupport")

Order::~Order() = default;

void Order::Read(HG_Util::Archive& ar) {
    Event::Read(ar);
    group = ar.ReadInt32();
    // Kept as the raw byte; ToUnitOrder counts anything but 0 as append.
    append = ar.ReadByte();
}

void Order::Write(HG_Util::Archive& ar) const {
    Event::Write(ar);
    ar.WriteInt32(group);
    ar.WriteByte(append);
}

// Five is the i32 group plus the append byte, so an OrderMove comes to 5 + 16 = 21 bytes beyond
// its event part.
int Order::MemSize() const { return Event::MemSize() + 5; }
int Order::StreamSize() const { return Event::StreamSize() + 5; }

void Order::Execute(SessionManager& session) {
    BattleOrderLink* battle = session.Orders();
    if (!battle) {
        // Nothing took on a battle for this session: the order goes to none,
        // least of all to whichever battle the process happens to hold.
        platform::DebugPrintf("Order::Execute - no battle takes the orders; %s of group %d dropped\n",
                              GetClassInfo()->name, int(group));
        return;
    }
    battle->ApplyOrder(*this, {session.CurrentTurn(), session.GameTimeMs()});
}

// Fills what all orders share and never fails itself. The class, kind, target and point are left
// to the overrides, which call this for the rest.
bool Order::ToUnitOrder(unit_order* out) const {
    out->group = group;
    out->append = append != 0;
    out->turn = turn;
    out->player = player;
    return true;
}

// Compares against the order's own queue, so the constructors call it in their bodies, once the
// base part is set.
void Order::StampTurn(const SessionManager& session) {
    turn = session.CurrentPhase() == queue ? session.NextFrameTurn() : 0;
}

// The kind picks the queue: 3 goes to deployment, any other value to battle. In the base
// initializer kind is the parameter, as the member is not yet set there.
OrderMove::OrderMove(const SessionManager& session, int32_t player, int32_t group, int32_t kind, bool append,
                     const Point3& position)
    : Order(kind == kMoveDeploy ? kPhaseDeployment : kPhaseBattle, 0, player, group, append),
      kind(kind),
      position(position) {
    // Replaces the 0 given to the base. A deployment move made during the battle phase keeps turn
    // 0, because its queue is not the current phase.
    StampTurn(session);
}

void OrderMove::Read(HG_Util::Archive& ar) {
    Order::Read(ar);
    ReadKindPoint(ar, kind, position);
}

void OrderMove::Write(HG_Util::Archive& ar) const {
    Order::Write(ar);
    WriteKindPoint(ar, kind, position);
}

int OrderMove::MemSize() const { return Order::MemSize() + 16; }
int OrderMove::StreamSize() const { return Order::StreamSize() + 16; }

// The point is checked last, so on false the other fields of out are already filled in; callers
// must go by the result.
bool OrderMove::ToUnitOrder(unit_order* out) const {
    out->order_class = OrderClass::Move;
    out->kind = kind;
    return Order::ToUnitOrder(out) && ToBattlePoint(position, out->point);
}

void OrderDefend::Read(HG_Util::Archive& ar) {
    Order::Read(ar);
    ReadPoint(ar, position);
}

void OrderDefend::Write(HG_Util::Archive& ar) const {
    Order::Write(ar);
    WritePoint(ar, position);
}

// Twelve is the three floats; a defend order has no kind.
int OrderDefend::MemSize() const { return Order::MemSize() + 12; }
int OrderDefend::StreamSize() const { return Order::StreamSize() + 12; }

// Leaves out->kind as the caller had it.
bool OrderDefend::ToUnitOrder(unit_order* out) const {
    out->order_class = OrderClass::Defend;
    return Order::ToUnitOrder(out) && ToBattlePoint(position, out->point);
}

OrderAttackGroup::OrderAttackGroup(const SessionManager& session, int32_t player, int32_t group, int32_t kind,
                                   bool append, int32_t target_group)
    : Order(kPhaseBattle, 0, player, group, append), kind(kind), targetGroup(target_group) {
    StampTurn(session);
}

// Kind before target: both are i32, so a swap would go unnoticed by the sizes.
void OrderAttackGroup::Read(HG_Util::Archive& ar) {
    Order::Read(ar);
    kind = ar.ReadInt32();
    targetGroup = ar.ReadInt32();
}

void OrderAttackGroup::Write(HG_Util::Archive& ar) const {
    Order::Write(ar);
    ar.WriteInt32(kind);
    ar.WriteInt32(targetGroup);
}

int OrderAttackGroup::MemSize() const { return Order::MemSize() + 8; }
int OrderAttackGroup::StreamSize() const { return Order::StreamSize() + 8; }

// With no point to check, this never refuses an order; the kind and target group pass on as they
// came.
bool OrderAttackGroup::ToUnitOrder(unit_order* out) const {
    out->order_class = OrderClass::AttackGroup;
    out->kind = kind;
    out->target_group = targetGroup;
    return Order::ToUnitOrder(out);
}

OrderAttackLocation::OrderAttackLocation(const SessionManager& session, int32_t player, int32_t group, int32_t kind,
                                         bool append, const Point3& position)
    : Order(kPhaseBattle, 0, player, group, append), kind(kind), position(position) {
    StampTurn(session);
}

void OrderAttackLocation::Read(HG_Util::Archive& ar) {
    Order::Read(ar);
    ReadKindPoint(ar, kind, position);
}

void OrderAttackLocation::Write(HG_Util::Archive& ar) const {
    Order::Write(ar);
    WriteKindPoint(ar, kind, position);
}

int OrderAttackLocation::MemSize() const { return Order::MemSize() + 16; }
int OrderAttackLocation::StreamSize() const { return Order::StreamSize() + 16; }

// Only the point can make this fail; the kind is copied unchecked.
bool OrderAttackLocation::ToUnitOrder(unit_order* out) const {
    out->order_class = OrderClass::AttackLocation;
    out->kind = kind;
    return Order::ToUnitOrder(out) && ToBattlePoint(position, out->point);
}

// Support belongs to no group, so the base gets -1, which also goes into the stream and the
// unit_order.
OrderSupport::OrderSupport(const SessionManager& session, int32_t player, int32_t kind, bool append,
                           const Point3& position)
    : Order(kPhaseBattle, 0, player, -1, append), kind(kind), position(position) {
    StampTurn(session);
}

void OrderSupport::Read(HG_Util::Archive& ar) {
    Order::Read(ar);
    ReadKindPoint(ar, kind, position);
}

void OrderSupport::Write(HG_Util::Archive& ar) const {
    Order::Write(ar);
    WriteKindPoint(ar, kind, position);
}

int OrderSupport::MemSize() const { return Order::MemSize() + 16; }
int OrderSupport::StreamSize() const { return Order::StreamSize() + 16; }

bool OrderSupport::ToUnitOrder(unit_order* out) const {
    out->order_class = OrderClass::Support;
    out->kind = kind;
    return Order::ToUnitOrder(out) && ToBattlePoint(position, out->point);
}

}  // namespace HG_Net
