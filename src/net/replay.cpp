// replay.cpp -- the replay recorder.
#include "net/replay.h"

#include "net/orders.h"

namespace HG_Net {

// Keeps the posted orders in one archive, which is saved, loaded and played back into a queue.
bool Replay::AddEvent(Event* event) { return archive_.Add(event); }

bool Replay::Save(const char* path, platform::PathScope scope) { return archive_.Save(path, scope); }

bool Replay::Load(const char* path, platform::PathScope scope) {
    return archive_.Load(path, &Order::classInfo, scope);
}

void Replay::FillQueue(EventQueue& queue) const {
    // Cleared first, so filling twice does not queue the orders twice.
    queue.Clear();
    for (int i = 0; i < archive_.GetCount(); ++i) queue.PushBack(GetAt(i));
}

Event* Replay::GetAt(int i) const {
    HG_Util::Object* obj = archive_.GetAt(i);
    // The kind check is what makes the downcast valid.
    return obj && obj->IsKindOf(&Event::classInfo) ? static_cast<Event*>(obj) : nullptr;
}

}  // namespace HG_Net
