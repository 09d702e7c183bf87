// messages.cpp -- chat lines, the welcome and the data-file checksums.
#include "net/messages.h"

#include "battle/roster.h"
#include "net/checksums.h"
#include "net/session_events.h"
#include "net/session_manager.h"

namespace HG_Net {

HG_DEFINE_CLASS(Chat, Event, "Chat")
HG_DEFINE_CLASS(ClientWelcome, Event, "ClientWelcome")
HG_DEFINE_CLASS(DataChecksum, Event, "DataChecksum")

void Chat::Read(HG_Util::Archive& ar) {
    Event::Read(ar);
    ar.ReadString(text);
    target = ar.ReadInt32();
}

void Chat::Write(HG_Util::Archive& ar) const {
    Event::Write(ar);
    ar.WriteString(text);
    ar.WriteInt32(target);
}

int Chat::MemSize() const { return Event::MemSize() + text.Length() + 8; }
int Chat::StreamSize() const { return Event::StreamSize() + text.Length() + 8; }

void Chat::Execute(SessionManager& session) {
    if (target != kChatEveryPlayer && target != session.LocalPlayer()) return;
    session.AddChatLine(this);
}

void ClientWelcome::Read(HG_Util::Archive& ar) {
    Event::Read(ar);
    ar.ReadString(hostName);
    hostSide = ar.ReadInt32();
}

void ClientWelcome::Write(HG_Util::Archive& ar) const {
    Event::Write(ar);
    ar.WriteString(hostName);
    ar.WriteInt32(hostSide);
}

int ClientWelcome::MemSize() const { return Event::MemSize() + hostName.Length() + 8; }
int ClientWelcome::StreamSize() const { return Event::StreamSize() + hostName.Length() + 8; }

void ClientWelcome::Execute(SessionManager& session) {
    // A side is an index into the battle's tables: only 0 and 1 are taken.
    if (session.IsClient() && (hostSide == 0 || hostSide == 1)) session.Players().SetFirstPlayer(hostName, hostSide);
}

DataChecksum::DataChecksum(const uint8_t* checksums, int count)
    : Event(0, kNoTurn, kNoPlayer), bytes(checksums, checksums + count) {}

void DataChecksum::Read(HG_Util::Archive& ar) {
    Event::Read(ar);
    bytes.assign(size_t(ar.ReadCount(1)), 0);
    if (!bytes.empty()) ar.ReadBytes(bytes.data(), bytes.size());
}

void DataChecksum::Write(HG_Util::Archive& ar) const {
    Event::Write(ar);
    ar.WriteInt32(int32_t(bytes.size()));
    if (!bytes.empty()) ar.WriteBytes(bytes.data(), bytes.size());
}

int DataChecksum::MemSize() const { return Event::MemSize() + 8 + int(bytes.size()); }
int DataChecksum::StreamSize() const { return Event::StreamSize() + 4 + int(bytes.size()); }

void DataChecksum::Execute(SessionManager& session) {
    if (session.IsClient()) return;
    if (bytes.size() == size_t(DataFileCount) && session.Checksums().Match(bytes.data())) return;
    session.Enqueue(new EventFileMismatch(session.phase, session.nextFrameTurn, kNoPlayer));
}

}  // namespace HG_Net
