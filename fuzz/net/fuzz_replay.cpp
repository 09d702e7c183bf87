// Any bytes as a replay file, its header and orders: the load refuses it and
// keeps what it held, or keeps orders only, which save and load back to the
// same file and go into a queue.
#include <cstdint>
#include <string>

#include "net/net.h"
#include "net/orders.h"
#include "net/replay.h"
#include "scratch_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using fuzzcheck::Check;
    static const fuzzcheck::ScratchFolder scratch("replay", false);
    static const bool ready = [] {
        HG_Net::RegisterClasses();
        return true;
    }();
    (void)ready;
    scratch.Write("in.rpl", std::string_view(reinterpret_cast<const char*>(data), size));

    HG_Net::Replay replay;
    RefPtr<HG_Net::Order> kept = new HG_Net::OrderDefend;
    replay.AddEvent(kept.Get());
    if (!replay.Load(scratch.Path("in.rpl").c_str())) {
        Check(replay.Count() == 1 && replay.GetAt(0) == kept.Get());
        return 0;
    }
    for (int i = 0; i < replay.Count(); ++i) Check(replay.GetAt(i) && replay.GetAt(i)->IsKindOf(&HG_Net::Order::classInfo));
    HG_Net::EventQueue queue;
    replay.FillQueue(queue);
    Check(queue.Count() == replay.Count());

    Check(replay.Save(scratch.Path("out.rpl").c_str()));
    HG_Net::Replay again;
    Check(again.Load(scratch.Path("out.rpl").c_str()));
    Check(again.Count() == replay.Count());
    Check(again.Save(scratch.Path("again.rpl").c_str()));
    std::string first, second;
    Check(platform::ReadWholeFile(scratch.Path("out.rpl"), &first) &&
          platform::ReadWholeFile(scratch.Path("again.rpl"), &second));
    Check(first == second);
    return 0;
}
