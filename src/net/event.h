// event.h -- events, event queues, frames, packets, pings and seeds.
//
// Every scheduled action and every message between the two machines is an
// Event: a streamable, counted object with the queue (the phase) it belongs
// to, the turn it was scheduled for and the player who sent it. Events wait
// in EventQueues, are gathered into frames, and a frame executes its events
// in order on every machine at the same turn. One network message carries
// exactly one top-level object (a HostFrame, a ClientFrame or a Ping) in a
// Packet, with no framing of its own.
//
// Stream form after the object part: i32 queue, i64 turn, i32 player, then
// the class's fields (a frame: i32 count and the complete events; a client
// frame one more byte, of the battle's digest; a ping i32 counter; a seed
// i32 seed).
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "util/archive.h"
#include "util/object.h"
#include "util/refptr.h"

namespace HG_Net {

class SessionManager;

// The sending player of an event: 0 the host or a single player, 1 a
// network client, -1 none. Frames made locally carry -3.
inline constexpr int32_t kNoPlayer = -1;
inline constexpr int64_t kNoTurn = -1;

class Event : public HG_Util::Object {
    HG_DECLARE_CLASS(Event)
public:
    // What a creator starts from before Read: queue -1, turn -2, player -3.
    Event() = default;
    Event(int32_t queue, int64_t turn, int32_t player) : queue(queue), turn(turn), player(player) {}
    // Copies the header; the copy has no references.
    Event(const Event& other) : HG_Util::Object(), queue(other.queue), turn(other.turn), player(other.player) {}
    ~Event() override = 0;

    void Read(HG_Util::Archive& ar) override;
    void Write(HG_Util::Archive& ar) const override;
    int MemSize() const override;
    int StreamSize() const override;

    // Does the event's work on the machine whose session executes it.
    virtual void Execute(SessionManager& session);

    // True when the event is exactly of class T (handlers never act on subclasses).
    template <class T>
    bool Is() const { return GetClassInfo() == &T::classInfo; }

    int32_t queue = -1;
    int64_t turn = -2;
    int32_t player = -3;
};

// An ordered list of counted events.
class EventQueue {
public:
    // Appends and adds a reference; nullptr is ignored (and returned).
    Event* PushBack(Event* event);
    Event* Front() const { return events_.empty() ? nullptr : events_.front().Get(); }
    // Removes and releases the first event; false when empty.
    bool PopFront();
    void Clear();
    int Count() const { return int(events_.size()); }
    // The i-th event, nullptr when i is not below the count.
    Event* GetAt(int i) const;

private:
    std::deque<RefPtr<Event>> events_;
};

// An event that carries events. Frames never hold frames.
class Frame : public Event {
    HG_DECLARE_CLASS(Frame)
public:
    Frame() = default;
    ~Frame() override = 0;

    // Appends and adds a reference; nullptr is ignored.
    void AddEvent(Event* event);
    Event* Front() const { return events_.Front(); }
    bool PopFront() { return events_.PopFront(); }
    void Clear() { events_.Clear(); }
    int Count() const { return events_.Count(); }
    Event* GetAt(int i) const { return events_.GetAt(i); }

    // The header, the count (bounded by the bytes left) and the events. An
    // unknown class, a class that is not an event, or a frame inside the
    // frame fails the read.
    void Read(HG_Util::Archive& ar) override;
    void Write(HG_Util::Archive& ar) const override;
    int MemSize() const override;
    int StreamSize() const override;

private:
    EventQueue events_;
};

// The frame every machine executes: the host's merge, or a single player's own.
class HostFrame final : public Frame {
    HG_DECLARE_CLASS(HostFrame)
};

// What a client sends the host after each frame it executed.
class ClientFrame final : public Frame {
    HG_DECLARE_CLASS(ClientFrame)
public:
    void Read(HG_Util::Archive& ar) override;
    void Write(HG_Util::Archive& ar) const override;
    int MemSize() const override;
    int StreamSize() const override;

    // One byte of the battle's digest taken after the frame this one answers
    // (0 where no battle is compared). One byte in 256 digests that differ
    // matches; a desync persists, so the next frame or the one after finds it.
    uint8_t spare = 0;
};

// A ping carries the ping timer's count; -1 marks the reply.
class Ping final : public Event {
    HG_DECLARE_CLASS(Ping)
public:
    Ping() = default;
    Ping(int32_t queue, int64_t turn, int32_t player, int32_t counter)
        : Event(queue, turn, player), counter(counter) {}

    void Read(HG_Util::Archive& ar) override;
    void Write(HG_Util::Archive& ar) const override;
    int MemSize() const override;
    int StreamSize() const override;

    int32_t counter = -1;
};

// The host found the client's battle digest unlike its own: both machines
// end the game at the frame that carries it. The turn is the digests'.
class OutOfStep final : public Event {
    HG_DECLARE_CLASS(OutOfStep)
public:
    OutOfStep() = default;
    OutOfStep(int32_t queue, int64_t turn, int32_t player) : Event(queue, turn, player) {}
    void Execute(SessionManager& session) override;
};

// Reseeds both random generators and zeroes the draw counters, at the same
// frame position on every machine.
class SeedRandom final : public Event {
    HG_DECLARE_CLASS(SeedRandom)
public:
    SeedRandom() = default;
    SeedRandom(int32_t queue, int64_t turn, int32_t player, int32_t seed) : Event(queue, turn, player), seed(seed) {}

    void Read(HG_Util::Archive& ar) override;
    void Write(HG_Util::Archive& ar) const override;
    int MemSize() const override;
    int StreamSize() const override;
    void Execute(SessionManager& session) override;

    int32_t seed = 0;
};

// One network message: the objects it carries, and its bytes.
class Packet {
public:
    Packet() = default;
    // A packet carrying one object (none for nullptr).
    explicit Packet(Event* object);

    // Parses received bytes (the caller keeps them). Only events are built;
    // false when the bytes hold an unknown class, a class that is not an
    // event, or run short: the objects read completely before stay.
    bool Parse(const uint8_t* bytes, size_t size);
    const std::string& GetError() const { return archive_.GetError(); }

    // The one object the packet holds; nullptr when it holds none or several.
    Event* GetObject() const;
    // The bytes of every held object, in order; empty when an object does
    // not write what it claims.
    const std::vector<uint8_t>& Serialize();

private:
    HG_Util::Archive archive_;
    std::vector<uint8_t> buffer_;
};

}  // namespace HG_Net
