// Any bytes as the peer's force: through the packet reader as a
// TaskForceData (or, so that forces worth accepting come often, as counts
// and points read straight from the bytes) into the check force purchase
// makes. Every accepted force must be one the screen's own buying and
// selling reach from the scenario's lists.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "battle/databases.h"
#include "battle/group_list.h"
#include "net/event.h"
#include "net/messages.h"
#include "net/net.h"
#include "platform/msgbox.h"
#include "screens/force_lists.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

constexpr int kTypes = 6;
constexpr int kStartPoints = 300;

// Six group types, costs 40 .. 240.
void MakeTable() {
    static GroupTypeTable table{};
    table.count = kTypes;
    for (int t = 0; t < kTypes; ++t) table.rows[t][group_word::kCost] = 40 * (t + 1);
    group_type_table = &table;
}

// The scenario's lists: two of type 0 and one of type 1 given; one of 0,
// one of 2 and two of 3 in reserve.
void Scenario(HG_Battle::GroupList* given, HG_Battle::GroupList* reserve) {
    for (int t : {0, 0, 1}) given->Add(t);
    for (int t : {0, 2, 3, 3}) reserve->Add(t);
}

// The force the screen reaches: sell what was given beyond the target,
// then buy up to it; every step must be allowed.
void Replay(const HG_Battle::GroupList& given, const HG_Battle::GroupList& reserve,
            const HG_Battle::GroupList& available, const HG_Battle::GroupList& purchased, int points) {
    front::ForceLists f = front::StartingForce(given, reserve, kStartPoints);
    for (int t = 0; t < kTypes; ++t)
        while (f.purchased.GetCount(t) > purchased.GetCount(t)) Check(front::SellGroup(f, given, t));
    for (int t = 0; t < kTypes; ++t)
        while (f.purchased.GetCount(t) < purchased.GetCount(t)) Check(front::BuyGroup(f, t));
    Check(f.points == points);
    for (int t = 0; t < kTypes; ++t) {
        Check(f.purchased.GetCount(t) == purchased.GetCount(t));
        Check(f.available.GetCount(t) == available.GetCount(t));
    }
    const int total = f.purchased.GetTotalCount();
    Check(total >= 1 && total <= front::kMaxForceGroups);
}

void Try(const HG_Battle::GroupList& available, const HG_Battle::GroupList& purchased, int points) {
    HG_Battle::GroupList given, reserve;
    Scenario(&given, &reserve);
    if (front::ForceIsPossible(given, reserve, kStartPoints, available, purchased, points))
        Replay(given, reserve, available, purchased, points);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        HG_Net::RegisterClasses();
        MakeTable();
        platform::SetDebugHook([](const char*) {});
        return true;
    }();
    (void)ready;
    std::vector<uint8_t> bytes(data, data + size);

    HG_Net::Packet packet;
    if (packet.Parse(bytes.data(), bytes.size()))
        if (HG_Net::Event* event = packet.GetObject(); event && event->Is<HG_Net::TaskForceData>()) {
            const auto& force = static_cast<const HG_Net::TaskForceData&>(*event);
            Try(force.available, force.purchased, force.points);
        }

    // The same check on counts taken straight from the bytes: a count a
    // type, available then purchased (0..7 each), then the points.
    if (size >= 2 * kTypes + 2) {
        HG_Battle::GroupList available, purchased;
        for (int t = 0; t < kTypes; ++t) {
            for (int n = 0; n < (bytes[size_t(t)] & 7); ++n) available.Add(t);
            for (int n = 0; n < (bytes[size_t(kTypes + t)] & 7); ++n) purchased.Add(t);
        }
        int16_t points;
        std::memcpy(&points, &bytes[2 * kTypes], sizeof points);
        Try(available, purchased, points);
    }
    return 0;
}
