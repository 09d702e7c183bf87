// event.cpp -- events, queues, frames, pings, seeds and packets.
#include "net/event.h"

#include "net/session_manager.h"

namespace HG_Net {
namespace {

// The least an event takes in a stream: two empty names and the header.
constexpr size_t kMinEventBytes = 8 + 16;

}  // namespace

// Defines the events two machines exchange, how they are stored in a stream, and what some of them
// do to the session. Each Read and Write handles the base class first and then its own fields in
// the same order, so a new field has to go into both and into the size methods. A Frame carries a
// queue of other events, and a Packet wraps a single event to turn it into bytes and back.
HG_DEFINE_CLASS(Event, HG_Util::Object, "Event")
HG_DEFINE_CLASS(Frame, Event, "Frame")
HG_DEFINE_CLASS(HostFrame, Frame, "HostFrame")
HG_DEFINE_CLASS(ClientFrame, Frame, "ClientFrame")
HG_DEFINE_CLASS(Ping, Event, "Ping")
HG_DEFINE_CLASS(SeedRandom, Event, "SeedRandom")
HG_DEFINE_CLASS(OutOfStep, Event, "OutOfStep")

Event::~Event() = default;

void Event::Read(HG_Util::Archive& ar) {
    Object::Read(ar);
    queue = ar.ReadInt32();
    turn = ar.ReadInt64();
    player = ar.ReadInt32();
}

void Event::Write(HG_Util::Archive& ar) const {
    Object::Write(ar);
    ar.WriteInt32(queue);
    ar.WriteInt64(turn);
    ar.WriteInt32(player);
}

// The 16 bytes are queue (4), turn (8) and player (4).
int Event::MemSize() const { return Object::MemSize() + 16; }
int Event::StreamSize() const { return Object::StreamSize() + 16; }
// An event type without its own Execute leaves the session unchanged.
void Event::Execute(SessionManager&) {}

Event* EventQueue::PushBack(Event* event) {
    // A null event is not queued, so entries within the count are never null and the loops over
    // them need no check.
    if (event) events_.emplace_back(event);
    return event;
}

bool EventQueue::PopFront() {
    if (events_.empty()) return false;
    // Drops the queue's reference; a caller that still needs the event must hold one of its own.
    events_.pop_front();
    return true;
}

void EventQueue::Clear() {
    // Taken out first: a release may run a destructor that looks at the queue.
    std::deque<RefPtr<Event>> held;
    held.swap(events_);
}

Event* EventQueue::GetAt(int i) const {
    // The pointer is borrowed: it carries no reference for the caller.
    return i >= 0 && i < Count() ? events_[size_t(i)].Get() : nullptr;
}

Frame::~Frame() = default;

void Frame::AddEvent(Event* event) { events_.PushBack(event); }

void Frame::Read(HG_Util::Archive& ar) {
    Event::Read(ar);
    int32_t count = ar.ReadCount(kMinEventBytes);
    events_.Clear();
    // Stops at the first archive failure instead of running through a count the data does not
    // back.
    for (int32_t i = 0; i < count && !ar.Failed(); ++i) {
        Event* event = static_cast<Event*>(ar.ReadObject(&Event::classInfo));
        if (!event) break;
        // Holds the event during this pass, so one that is refused below is released on the way
        // out, while a queued one lives on through the queue.
        RefPtr<Event> held(event);
        // HostFrame and ClientFrame derive from Frame and are refused as well.
        if (event->IsKindOf(&Frame::classInfo)) {
            ar.Fail("a frame inside a frame");
            break;
        }
        events_.PushBack(event);
    }
}

void Frame::Write(HG_Util::Archive& ar) const {
    Event::Write(ar);
    ar.WriteInt32(events_.Count());
    for (int i = 0; i < events_.Count(); ++i) events_.GetAt(i)->Write(ar);
}

int Frame::MemSize() const {
    int total = Event::MemSize() + 8;
    for (int i = 0; i < events_.Count(); ++i) total += events_.GetAt(i)->MemSize();
    return total;
}

int Frame::StreamSize() const {
    // The 4 bytes are the event count that Write puts before the events.
    int total = Event::StreamSize() + 4;
    for (int i = 0; i < events_.Count(); ++i) total += events_.GetAt(i)->StreamSize();
    return total;
}

void ClientFrame::Read(HG_Util::Archive& ar) {
    Frame::Read(ar);
    // Stored after the frame's events, so it can only be read once they have been.
    spare = ar.ReadByte();
}

void ClientFrame::Write(HG_Util::Archive& ar) const {
    Frame::Write(ar);
    ar.WriteByte(spare);
}

int ClientFrame::MemSize() const { return Frame::MemSize() + 1; }
int ClientFrame::StreamSize() const { return Frame::StreamSize() + 1; }

void Ping::Read(HG_Util::Archive& ar) {
    Event::Read(ar);
    counter = ar.ReadInt32();
}

void Ping::Write(HG_Util::Archive& ar) const {
    Event::Write(ar);
    ar.WriteInt32(counter);
}

int Ping::MemSize() const { return Event::MemSize() + 4; }
int Ping::StreamSize() const { return Event::StreamSize() + 4; }

void SeedRandom::Read(HG_Util::Archive& ar) {
    Event::Read(ar);
    seed = ar.ReadInt32();
}

void SeedRandom::Write(HG_Util::Archive& ar) const {
    Event::Write(ar);
    ar.WriteInt32(seed);
}

int SeedRandom::MemSize() const { return Event::MemSize() + 4; }
int SeedRandom::StreamSize() const { return Event::StreamSize() + 4; }
void SeedRandom::Execute(SessionManager& session) { session.Reseed(seed); }

// Hands over the turn stored in the event itself.
void OutOfStep::Execute(SessionManager& session) { session.EndOutOfStep(turn); }

Packet::Packet(Event* object) { archive_.Add(object); }

bool Packet::Parse(const uint8_t* bytes, size_t size) {
    return archive_.ReadObjects(bytes, size, 0, &Event::classInfo);
}

Event* Packet::GetObject() const {
    // Anything but exactly one object gives null, so callers have to check the result.
    return archive_.GetCount() == 1 ? static_cast<Event*>(archive_.GetAt(0)) : nullptr;
}

const std::vector<uint8_t>& Packet::Serialize() {
    // A failed write leaves an empty buffer, not a partial one. The returned reference is to the
    // packet's own buffer, which the next call rewrites.
    if (!archive_.WriteObjects(buffer_)) buffer_.clear();
    return buffer_;
}

}  // namespace HG_Net
