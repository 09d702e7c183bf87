// messages.h -- the events with fields that the sessions queue themselves:
// chat lines, the host's welcome to a joining client, and the client's
// data-file checksums.
//
// Stream forms after the event part:
//   Chat           u32 n, text, i32 target (-2 every player)
//   ClientWelcome  u32 n, host name, i32 host side
//   DataChecksum   i32 k, k bytes (the 13 data-file checksums in table order)
#pragma once
#include <cstdint>
#include <vector>

#include "net/event.h"
#include "util/hgstring.h"

namespace HG_Net {

inline constexpr int32_t kChatEveryPlayer = -2;

class Chat final : public Event {
    HG_DECLARE_CLASS(Chat)
public:
    Chat() = default;
    // Queue 0, turn -1. Typed lines go with the local player and target -2.
    Chat(int32_t player, const HG_Util::String& text, int32_t target)
        : Event(0, kNoTurn, player), text(text), target(target) {}

    void Read(HG_Util::Archive& ar) override;
    void Write(HG_Util::Archive& ar) const override;
    int MemSize() const override;
    int StreamSize() const override;
    // Kept in the chat log of the player it targets.
    void Execute(SessionManager& session) override;

    const HG_Util::String& GetText() const { return text; }

    HG_Util::String text;
    int32_t target = 0;
};

class ClientWelcome final : public Event {
    HG_DECLARE_CLASS(ClientWelcome)
public:
    ClientWelcome() = default;
    // Queue 1, turn -1, player -1.
    ClientWelcome(const HG_Util::String& host_name, int32_t host_side)
        : Event(1, kNoTurn, kNoPlayer), hostName(host_name), hostSide(host_side) {}

    void Read(HG_Util::Archive& ar) override;
    void Write(HG_Util::Archive& ar) const override;
    int MemSize() const override;
    int StreamSize() const override;
    // On the client: player 0 takes the host's name and side, player 1 the
    // other side. A side other than 0 or 1 is refused.
    void Execute(SessionManager& session) override;

    HG_Util::String hostName;
    int32_t hostSide = 0;
};

class DataChecksum final : public Event {
    HG_DECLARE_CLASS(DataChecksum)
public:
    DataChecksum() = default;
    // Queue 0, turn -1, player -1, with the sender's checksums.
    DataChecksum(const uint8_t* checksums, int count);

    void Read(HG_Util::Archive& ar) override;
    void Write(HG_Util::Archive& ar) const override;
    int MemSize() const override;
    int StreamSize() const override;
    // On the host: checksums that differ from its own (or not 13 of them)
    // queue the file-mismatch event, which ends the session on both machines.
    void Execute(SessionManager& session) override;

    std::vector<uint8_t> bytes;  // its size is the count on the wire
};

}  // namespace HG_Net
