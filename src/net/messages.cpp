// messages.cpp -- chat lines, the welcome, the data-file checksums, forces,
// the final unit states and medals.
#include "net/messages.h"

#include "battle/battle_object.h"
#include "battle/battle_view.h"
#include "battle/bound_state.h"
#include "battle/roster.h"
#include "battle/scenario.h"
#include "battle/soldier.h"
#include "net/checksums.h"
#include "net/session_events.h"
#include "net/session_manager.h"
#include "platform/msgbox.h"

namespace HG_Net {

// Gives six event classes their wire form and their effect. Each Read takes the Event header first
// and then the fields in exactly the order the matching Write puts them, while StreamSize has to
// equal the bytes Write emits, or Packet::Serialize comes back empty. Execute then decides by role
// or sender which machine acts: the welcome and the final states on the client, the checksums on
// the host, a medal on the machine that did not award it.
HG_DEFINE_CLASS(Chat, Event, "Chat")
HG_DEFINE_CLASS(ClientWelcome, Event, "ClientWelcome")
HG_DEFINE_CLASS(DataChecksum, Event, "DataChecksum")
HG_DEFINE_CLASS(TaskForceData, Event, "TaskForceData")
HG_DEFINE_CLASS(DataSync, Event, "DataSync")
HG_DEFINE_CLASS(MedalData, Event, "MedalData")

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

// The 8 is the text's 4-byte length prefix plus the 4-byte target, so a five-letter line adds 13
// bytes to the event part.
int Chat::MemSize() const { return Event::MemSize() + text.Length() + 8; }
int Chat::StreamSize() const { return Event::StreamSize() + text.Length() + 8; }

// A line for one player is dropped on the other machine. TakeOwnLineShown is asked only about
// lines this machine sent, so another player's identical text is still logged.
void Chat::Execute(SessionManager& session) {
    if (target != kChatEveryPlayer && target != session.LocalPlayer()) return;
    // The writer's own line is in the log already, since it was typed.
    if (player == session.LocalPlayer() && session.TakeOwnLineShown(text.str())) return;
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

// Read accepts whatever side arrives, so the range is tested here: a side of 2 leaves both players
// as they were. The host skips its own copy.
void ClientWelcome::Execute(SessionManager& session) {
    // A side is an index into the battle's tables: only 0 and 1 are taken.
    if (session.IsClient() && (hostSide == 0 || hostSide == 1)) session.Players().SetFirstPlayer(hostName, hostSide);
}

// When digests is given it must point to count values, one for each checksum; when null, the
// member stays empty. The parameter hides the member, hence this->.
DataChecksum::DataChecksum(const uint8_t* checksums, int count, const uint64_t* digests)
    : Event(0, kNoTurn, kNoPlayer), bytes(checksums, checksums + count) {
    if (digests) this->digests.assign(digests, digests + count);
}

DataChecksum::DataChecksum(const DataFileChecksums& sums)
    : DataChecksum(sums.GetBytes(), DataFileCount, sums.GetDigests()) {
    // Set in the body because a delegating constructor cannot also initialise members.
    extras = sums.GetExtras();
}

void DataChecksum::Read(HG_Util::Archive& ar) {
    Event::Read(ar);
    bytes.assign(size_t(ar.ReadCount(1)), 0);
    if (!bytes.empty()) ar.ReadBytes(bytes.data(), bytes.size());
    digests.assign(size_t(ar.ReadCount(8)), 0);
    for (uint64_t& d : digests) d = uint64_t(ar.ReadInt64());
    // 12 is the least an entry takes on the wire: 4 bytes of name length and 8 of digest, with an
    // empty name.
    extras.assign(size_t(ar.ReadCount(12)), NamedDigest());
    for (NamedDigest& e : extras) {
        HG_Util::String name;
        ar.ReadString(name);
        e.name = name.str();
        e.digest = uint64_t(ar.ReadInt64());
    }
}

void DataChecksum::Write(HG_Util::Archive& ar) const {
    Event::Write(ar);
    ar.WriteInt32(int32_t(bytes.size()));
    if (!bytes.empty()) ar.WriteBytes(bytes.data(), bytes.size());
    ar.WriteInt32(int32_t(digests.size()));
    for (uint64_t d : digests) ar.WriteInt64(int64_t(d));
    ar.WriteInt32(int32_t(extras.size()));
    for (const NamedDigest& e : extras) {
        ar.WriteString(HG_Util::String(e.name));
        ar.WriteInt64(int64_t(e.digest));
    }
}

int DataChecksum::MemSize() const { return StreamSize() + 16; }
int DataChecksum::StreamSize() const {
    // The 12 is the three 4-byte counts, and each extra below adds 4 for its name length and 8 for
    // its digest. With 13 checksums, 13 digests and no extras that is 12 + 13 + 104 = 129 bytes;
    // an extra with a ten-letter name adds 22.
    size_t size = 12 + bytes.size() + 8 * digests.size();
    for (const NamedDigest& e : extras) size += 12 + e.name.size();
    return Event::StreamSize() + int(size);
}

void DataChecksum::Execute(SessionManager& session) {
    if (session.IsClient()) return;
    const DataFileChecksums& own = session.Checksums();
    // A negative index together with an empty name means that everything matches, and the event
    // then ends without a trace. Table files and extras are compared separately, so a difference
    // in either is enough to go on.
    const int first = own.FirstDiffering(bytes, digests);
    const std::string extra = own.FirstDifferingExtra(extras);
    if (first < 0 && extra.empty()) return;
    if (bytes.size() != size_t(DataFileCount) || digests.size() != size_t(DataFileCount))
        platform::DebugPrintf("DataChecksum::Execute() - The client sent %d checksums and %d digests, not %d.\n",
                              int(bytes.size()), int(digests.size()), DataFileCount);
    for (const std::string& name : own.Differing(bytes, digests))
        platform::DebugPrintf("DataChecksum::Execute() - The client's %s differs from the host's.\n", name.c_str());
    if (!extra.empty())
        platform::DebugPrintf("DataChecksum::Execute() - %s is not the same on both machines.\n", extra.c_str());
    // Both boxes name the first file that differs, so that either player can mend it.
    const std::string named = first >= 0 && first < DataFileCount ? DataFilePath(first) : extra;
    // Queued for the next frame instead of acted on here, because this point is reached on the
    // host alone and the client has to get the event too.
    session.Enqueue(new EventFileMismatch(session.CurrentPhase(), session.NextFrameTurn(), kNoPlayer, named));
}

TaskForceData::TaskForceData(const HG_Battle::GroupList& available, const HG_Battle::GroupList& purchased,
                             int32_t points, int32_t sender)
    : Event(1, kNoTurn, kNoPlayer), available(available), purchased(purchased), points(points), sender(sender) {}

void TaskForceData::Read(HG_Util::Archive& ar) {
    Event::Read(ar);
    // The purchased groups come first on the wire although available is declared first; Write
    // keeps the same order.
    purchased.ReadEmbedded(ar);
    available.ReadEmbedded(ar);
    points = ar.ReadInt32();
    sender = ar.ReadInt32();
}

void TaskForceData::Write(HG_Util::Archive& ar) const {
    Event::Write(ar);
    purchased.Write(ar);
    available.Write(ar);
    ar.WriteInt32(points);
    ar.WriteInt32(sender);
}

int TaskForceData::MemSize() const { return Event::MemSize() + available.MemSize() + purchased.MemSize() + 8; }
int TaskForceData::StreamSize() const {
    return Event::StreamSize() + available.StreamSize() + purchased.StreamSize() + 8;
}

// Runs on both machines, but only the receiver passes the force to its screen.
// MarkTaskForceExchanged is called with or without a screen, so the exchange is tracked in a
// headless session as well.
void TaskForceData::Execute(SessionManager& session) {
    const bool local = sender == session.LocalPlayer();
    if (!local)
        if (SessionScreenLink* screens = session.Screens()) screens->SetRemoteTaskForce(available, purchased, points);
    if (!session.MarkTaskForceExchanged(local)) return;
    if (SessionScreenLink* screens = session.Screens()) screens->OnTaskForcesExchanged();
}

// The arrays have no initialisers of their own, so they are zeroed here; otherwise Write could
// send indeterminate bytes.
DataSync::DataSync() : Event(4, kNoTurn, 0) {
    for (int i = 0; i < kBattleRecords; ++i) {
        soldierKills[i] = officerKills[i] = vehicleKills1[i] = vehicleKills2[i] = vehicleKills3[i] = 0;
        state[i] = lost[i] = 0;
    }
}

DataSync::DataSync(Battle& battle) : DataSync() {
    // The men's records, read through the battle's face: nothing is bound.
    const BattleView view(battle);
    for (int i = 0; i < kBattleRecords; ++i) {
        const soldier* s = view.Unit(i);
        // An empty slot keeps the zeros from the delegated constructor, and its record is still
        // sent, so a record's position is the unit's index.
        if (!s) continue;
        const int32_t* c = s->facts.counters;
        // The counters hold vehicles at 0 to 2, soldiers at 3 and officers at 4, and Execute puts
        // them back the same way. The cast keeps the low 8 bits: a count of 300 travels as 44.
        vehicleKills1[i] = uint8_t(c[0]);
        vehicleKills2[i] = uint8_t(c[1]);
        vehicleKills3[i] = uint8_t(c[2]);
        soldierKills[i] = uint8_t(c[3]);
        officerKills[i] = uint8_t(c[4]);
        state[i] = uint8_t(s->state);
        lost[i] = uint8_t(s->out_of_play);
    }
}

void DataSync::Read(HG_Util::Archive& ar) {
    Event::Read(ar);
    for (int i = 0; i < kBattleRecords; ++i) {
        uint8_t r[kFields];
        ar.ReadBytes(r, kFields);
        // The wire order differs from the counter order: soldier and officer kills come before the
        // three vehicle counts. Write fills its record with the same indices, so change both
        // together.
        soldierKills[i] = r[0];
        officerKills[i] = r[1];
        vehicleKills1[i] = r[2];
        vehicleKills2[i] = r[3];
        vehicleKills3[i] = r[4];
        state[i] = r[5];
        lost[i] = r[6];
    }
}

void DataSync::Write(HG_Util::Archive& ar) const {
    Event::Write(ar);
    for (int i = 0; i < kBattleRecords; ++i) {
        const uint8_t r[kFields] = {soldierKills[i],  officerKills[i], vehicleKills1[i], vehicleKills2[i],
                                    vehicleKills3[i], state[i],        lost[i]};
        ar.WriteBytes(r, kFields);
    }
}

int DataSync::MemSize() const { return Event::MemSize() + kFields * kBattleRecords; }
// The size is fixed at 7 * 280 = 1960 bytes after the event part, however many units exist.
int DataSync::StreamSize() const { return Event::StreamSize() + kFields * kBattleRecords; }

void DataSync::Execute(SessionManager& session) {
    if (!session.IsClient()) return;
    // The host's final states overwrite a battle only once its own step has
    // ended play, as the host's did on the same turn.
    ::Battle& battle = session.PlayedBattle();
    // If play has not ended here, the whole event is dropped, with no screen call and no states
    // taken.
    if (!battle.state().play_ended) return;
    if (SessionScreenLink* screens = session.Screens()) screens->OnEndBattle();
    std::vector<FinalUnitState> states(kBattleRecords);
    for (int i = 0; i < kBattleRecords; ++i) {
        FinalUnitState& f = states[size_t(i)];
        f.counters[0] = vehicleKills1[i];
        f.counters[1] = vehicleKills2[i];
        f.counters[2] = vehicleKills3[i];
        f.counters[3] = soldierKills[i];
        f.counters[4] = officerKills[i];
        f.state = state[i];
        f.lost = lost[i];
    }
    const BattleTurn now{session.CurrentTurn(), session.GameTimeMs(), 0};
    // The states go in before Finish, so that the battle closes on the host's numbers and not on
    // the client's own.
    battle.TakeFinalStates(states, now);
    // A client's battle ends here, on the host's final states.
    battle.Finish(now);
}

void MedalData::Read(HG_Util::Archive& ar) {
    Event::Read(ar);
    soldierIndex = ar.ReadInt32();
    medal = ar.ReadInt32();
}

void MedalData::Write(HG_Util::Archive& ar) const {
    Event::Write(ar);
    ar.WriteInt32(soldierIndex);
    ar.WriteInt32(medal);
}

int MedalData::MemSize() const { return Event::MemSize() + 8; }
int MedalData::StreamSize() const { return Event::StreamSize() + 8; }

void MedalData::Execute(SessionManager& session) {
    // The sender gave it already on its own machine.
    if (player == session.LocalPlayer()) return;
    // Quotas count by side, not by player: a host may play side 1.
    const int side = session.Players().GetPlayerSide(player);
    session.PlayedBattle().AwardMedal(side, soldierIndex, medal, {session.CurrentTurn(), session.GameTimeMs(), 0});
}

}  // namespace HG_Net
