// messages.h -- the events with fields: chat lines, the host's welcome to a
// joining client, the client's data-file checksums, the battle setup, a
// scenario file, a player's purchased force, the host's final unit states and
// a medal award. Like every event each travels inside a frame and executes on
// both machines at the same place; its Execute decides where it acts.
//
// Stream forms after the event part (little-endian, no padding):
//   Chat           u32 n, text, i32 target (-2 every player)
//   ClientWelcome  u32 n, host name, i32 host side
//   DataChecksum   i32 k, k bytes (the 13 data-file checksums in table order);
//                  i32 m, m u64 digests of the same files; i32 e, e times
//                  u32 n, the name of an animation file beyond the table,
//                  u64 its digest
//   ScenarioData   i32 mission type, time limit, speed, experience of sides 0
//                  and 1; 4 switch bytes; i32 host side, level; u8 saved
//                  games; u8 companion checksum, u8 file flags (1: the host
//                  read a companion, 2: the host read its world), u8 world
//                  checksum; u32 n, scenario name; u8 file checksum; u64
//                  digests of the scenario file, the companion and the world
//   FileXfer       u32 n, file name, i32 k, k bytes
//   TaskForceData  the purchased, then the available groups, each a complete
//                  "GroupList" object; i32 points left, i32 sender
//   DataSync       280 records of 7 bytes: soldier kills, officer kills,
//                  vehicle kills 1..3, state, lost
//   MedalData      i32 unit index, i32 medal kind
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "battle/group_list.h"
#include "battle/records.h"
#include "net/checksums.h"
#include "net/event.h"
#include "util/hgstring.h"

class AIOptionsC;
class Battle;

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
    // The name the line was said with, taken when it enters the chat log
    // (empty for the system's lines): a player who leaves later does not
    // change who said it. Not sent.
    const HG_Util::String& Speaker() const { return speaker; }

    HG_Util::String text;
    int32_t target = 0;
    HG_Util::String speaker;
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
    // Queue 0, turn -1, player -1, with the sender's checksums and, when
    // given, as many digests.
    DataChecksum(const uint8_t* checksums, int count, const uint64_t* digests = nullptr);
    // The same with all the sender's sums.
    explicit DataChecksum(const DataFileChecksums& sums);

    void Read(HG_Util::Archive& ar) override;
    void Write(HG_Util::Archive& ar) const override;
    int MemSize() const override;
    int StreamSize() const override;
    // On the host: checksums or digests that differ from its own (or not 13
    // of them) queue the file-mismatch event, which ends the session on both
    // machines and names the first file that differs.
    void Execute(SessionManager& session) override;

    std::vector<uint8_t> bytes;  // its size is the count on the wire
    std::vector<uint64_t> digests;
    std::vector<NamedDigest> extras;
};

// The most a scenario file sent to the client may hold.
inline constexpr size_t kMaxScenarioFileBytes = 1 << 20;

// The host's battle setup, for both machines.
class ScenarioData final : public Event {
    HG_DECLARE_CLASS(ScenarioData)
public:
    ScenarioData() = default;
    // Queue 1, turn -1, player -1: the options' settings and the checksum of
    // their scenario file; the checksums of the companion and the world that
    // the battle load reads with it are read here, from the options' folders.
    ScenarioData(const AIOptionsC& options, uint8_t checksum);

    void Read(HG_Util::Archive& ar) override;
    void Write(HG_Util::Archive& ar) const override;
    int MemSize() const override;
    int StreamSize() const override;
    // Both machines take the settings (the client the other side); a machine
    // without the scenario file or its companion, or with another one, asks
    // the host for both, and keeps them apart from its own files. A world
    // that differs from the host's ends the game, named.
    void Execute(SessionManager& session) override;

    static constexpr uint8_t kHasCompanion = 1;
    static constexpr uint8_t kHasWorld = 2;

    int32_t missionType = 0;
    int32_t timeLimitIndex = 0;
    int32_t speedIndex = 0;
    int32_t experience0 = 0;
    int32_t experience1 = 0;
    uint8_t aidFlags[4] = {};
    int32_t side = 0;  // the host's
    int32_t level = 0;
    uint8_t savedGames = 0;
    uint8_t companionChecksum = 0;
    uint8_t fileFlags = 0;
    uint8_t worldChecksum = 0;
    HG_Util::String scenarioName;  // without folder and ".scn"
    uint8_t scenarioChecksum = 0;
    uint64_t scenarioDigest = 0;
    uint64_t companionDigest = 0;
    uint64_t worldDigest = 0;
};

// The host's scenario file, or its companion, for a client that lacks it.
class FileXfer final : public Event {
    HG_DECLARE_CLASS(FileXfer)
public:
    FileXfer() = default;
    // Queue 0, turn -1, player -1. On the host (or without a session) it
    // holds the named file; a file that cannot be read, or one larger than a
    // client takes, leaves it empty.
    FileXfer(const SessionManager& session, const HG_Util::String& file_name);
    // The same with the bytes given.
    FileXfer(const HG_Util::String& file_name, const std::string& bytes)
        : Event(0, kNoTurn, kNoPlayer), fileName(file_name), data(bytes.begin(), bytes.end()) {}

    void Read(HG_Util::Archive& ar) override;
    void Write(HG_Util::Archive& ar) const override;
    int MemSize() const override;
    int StreamSize() const override;
    // On the client, only a file its last ScenarioData asked for is
    // written (the scenario or its companion): the same name and checksum,
    // some bytes, at most 1 MiB, into the received folder.
    void Execute(SessionManager& session) override;

    HG_Util::String fileName;
    std::vector<uint8_t> data;  // its size is the size on the wire
};

// The host's answer to a missing scenario: its scenario file and the
// companion its battle load reads, each a FileXfer (host side).
void EnqueueScenarioFiles(SessionManager& session, const AIOptionsC& options);

// A player's force, sent from force purchase.
class TaskForceData final : public Event {
    HG_DECLARE_CLASS(TaskForceData)
public:
    TaskForceData() = default;
    // Queue 1, turn -1, player -1: the sender's groups and points left.
    TaskForceData(const HG_Battle::GroupList& available, const HG_Battle::GroupList& purchased, int32_t points,
                  int32_t sender);

    // An embedded list that is not a "GroupList" or not a valid one fails the read.
    void Read(HG_Util::Archive& ar) override;
    void Write(HG_Util::Archive& ar) const override;
    int MemSize() const override;
    int StreamSize() const override;
    // The other player's force goes to force purchase; once both are known
    // it hears so, once.
    void Execute(SessionManager& session) override;

    HG_Battle::GroupList available;
    HG_Battle::GroupList purchased;
    int32_t points = 0;
    int32_t sender = 0;
};

// The host's final unit states at the end of a network battle.
class DataSync final : public Event {
    HG_DECLARE_CLASS(DataSync)
public:
    static constexpr int kFields = 7;
    // Queue 4, turn -1, player 0: every unit's counters, state and lost flag
    // of `battle`, each as its low 8 bits (0 for an empty slot); without a
    // battle every slot is empty (a frame's copy before it is read).
    DataSync();
    explicit DataSync(::Battle& battle);

    void Read(HG_Util::Archive& ar) override;
    void Write(HG_Util::Archive& ar) const override;
    int MemSize() const override;
    int StreamSize() const override;
    // On the client: the battle ends, and every unit it has takes the host's
    // counters, a state of 1..4 and the lost flag.
    void Execute(SessionManager& session) override;

    uint8_t soldierKills[kBattleRecords];
    uint8_t officerKills[kBattleRecords];
    uint8_t vehicleKills1[kBattleRecords];
    uint8_t vehicleKills2[kBattleRecords];
    uint8_t vehicleKills3[kBattleRecords];
    uint8_t state[kBattleRecords];
    uint8_t lost[kBattleRecords];
};

// A medal one player awarded, for the other machine.
class MedalData final : public Event {
    HG_DECLARE_CLASS(MedalData)
public:
    MedalData() = default;
    // Queue 5, turn -1.
    MedalData(int32_t player, int32_t soldier_index, int32_t medal)
        : Event(5, kNoTurn, player), soldierIndex(soldier_index), medal(medal) {}

    void Read(HG_Util::Archive& ar) override;
    void Write(HG_Util::Archive& ar) const override;
    int MemSize() const override;
    int StreamSize() const override;
    // On the other machine: the award, within the sender's side's quota, to
    // a man of that side.
    void Execute(SessionManager& session) override;

    int32_t soldierIndex = 0;
    int32_t medal = 0;
};

}  // namespace HG_Net
