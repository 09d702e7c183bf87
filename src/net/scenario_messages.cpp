// scenario_messages.cpp -- the battle setup and the scenario file it may need.
//
// The host's settings arrive with the scenario's name and the checksums (a
// byte and a 64-bit digest each) of what the battle load reads: the scenario
// file, its companion (whose console lines can change the battle, so it
// travels with it) and the world. A client
// without the scenario or the companion, or with other ones, asks for both;
// the host sends its own, once for each settings message, and the client
// writes them only as the files it asked for, into the received folder, never
// over its own: the battle of this game is read from there. The settings come
// from the battle setup, and again from the debriefing before every next
// battle of an operation or campaign. A world that differs is too large to
// send, and a file that comes other than the host's setup said cannot be
// played: the game ends on both machines with the file's name. The name comes
// from the peer, so it never enters a path unless it is a plain file name.
#include <cctype>

#include "battle/options.h"
#include "battle/scenario_files.h"
#include "net/checksums.h"
#include "net/messages.h"
#include "net/session_events.h"
#include "net/session_manager.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "util/parser.h"

namespace HG_Net {

HG_DEFINE_CLASS(ScenarioData, Event, "ScenarioData")
HG_DEFINE_CLASS(FileXfer, Event, "FileXfer")

namespace {

constexpr int32_t kTimeLimitMs[4] = {900000, 1800000, 2700000, -1};
constexpr int32_t kMsPerTurn[3] = {50, 67, 100};

bool InRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }
int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// A name that names a file of the scenario folder and nothing else.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name.find_first_of(std::string("\\/:\0", 4)) == std::string::npos &&
           name.find("..") == std::string::npos;
}

// The text after the last backslash, slash or colon.
std::string FileNamePart(const std::string& path) {
    size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
    return true;
}

// The settings name no operation or campaign folder and no save: a client
// finds them so that it reads the files the host reads. A new operation's
// folder is its name; a saved one is the client's own first save of the
// same battle. False, with the session ended, when it has none.
bool TakeOperationFiles(SessionManager& session, AIOptionsC& options) {
    const int32_t type = options.mission_type;
    if (type != 1 && type != 2) {
        options.campaign_name = HG_Util::String();
        options.save_name = "default";
        return true;
    }
    if (!options.saved_game) {
        options.campaign_name = options.scenario_name + "\\";
        options.save_name = "default";
        return true;
    }
    const HG_Util::String pattern = options.GetSearchPattern();
    for (const std::string& file : platform::ListFolder(pattern.str(), scope_for_game_path(pattern))) {
        AIOptionsC save = options;
        const size_t dot = file.rfind('.');
        save.save_name = dot == std::string::npos ? file : file.substr(0, dot);
        const HG_Util::String path = save.GetSaveFileName();
        if (!save.LoadScenarioOptions(path.c_str()) || save.scenario_name != options.scenario_name) continue;
        options.campaign_name = save.campaign_name;
        options.save_name = dot == std::string::npos ? file : file.substr(0, dot);
        return true;
    }
    const std::string missing = options.GetSaveFolder().str() + "*.sav (" + options.scenario_name.str() + ")";
    session.EndGameForFault(MakeFileErrorText(missing));
    return false;
}


// The companion the battle load reads for the options' scenario: the
// scenario folder's own, else the default one. False when neither reads.
bool ReadCompanion(const AIOptionsC& options, std::string* bytes) {
    const HG_Util::String own = options.GetScenarioFolder() + options.scenario_name + ".ext";
    for (const HG_Util::String& path : {own, HG_Util::String(kDefaultCompanion)})
        if (platform::ReadWholeFile(path.str(), bytes, scope_for_game_path(path))) return true;
    bytes->clear();
    return false;
}

// The world file the options' scenario file names ("" when none).
std::string WorldOf(const AIOptionsC& options) {
    const HG_Util::String path = options.GetScenarioFileName();
    ParserClass p;
    p.SetQuiet(true);
    if (!p.ParseFile(path.c_str(), scope_for_game_path(path)) || !p.SelectSection("ENVIRONMENT")) return std::string();
    const ParserKey* key = p.GetKey("WORLDFILE");
    return key && key->text ? *key->text : std::string();
}

// This machine's companion is the one the host's setup summed.
bool CompanionMatches(const AIOptionsC& options, const SessionManager::HostFiles& host) {
    std::string bytes;
    const bool has = ReadCompanion(options, &bytes);
    if (has != ((host.flags & ScenarioData::kHasCompanion) != 0)) return false;
    return !has || SumBytes(bytes) == FileSums{host.companion, host.companion_digest};
}

// The game cannot go on with this file: the client tells the host, and the
// mismatch ends the game on both machines with the file named.
void EndGameOver(SessionManager& session, const std::string& file, const char* why) {
    platform::DebugPrintf("Net: %s %s: the game ends.\n", file.c_str(), why);
    session.AwaitScenarioFile(std::string(), 0);
    session.EndGameForFault(FilesDifferText(file), file);
}

// The scenario's files are in place on this machine: the world it names
// must be the host's, or the two would fight different battles. False, with
// the game ending and the world named to both players, when it is not.
bool WorldMatches(SessionManager& session, const AIOptionsC& options) {
    const SessionManager::HostFiles& host = session.AwaitedHostFiles();
    if (!session.IsClient() || !(host.flags & ScenarioData::kHasWorld)) return true;
    const std::string world = WorldOf(options);
    FileSums sums;
    if (!world.empty() && SumFile(world, &sums, platform::PathScope::Data) &&
        sums == FileSums{host.world, host.world_digest})
        return true;
    EndGameOver(session, world.empty() ? options.GetScenarioFileName().str() : world, "is not the host's");
    return false;
}

// Writes a received file into the received folder; false, said, when it cannot.
bool WriteReceived(const std::string& file, const std::vector<uint8_t>& data) {
    const std::string path = std::string(kReceivedFolder) + file;
    std::string error;
    if (platform::MakeFolders(kReceivedFolder, platform::PathScope::Save) &&
        platform::WriteWholeFile(path, data.data(), data.size(), platform::PathScope::Save, &error))
        return true;
    platform::DebugPrintf("FileXfer::Execute() - %s cannot be written: %s\n", path.c_str(), error.c_str());
    return false;
}

}  // namespace

void EnqueueScenarioFiles(SessionManager& session, const AIOptionsC& options) {
    session.Enqueue(new FileXfer(session, options.GetScenarioFileName()));
    std::string companion;
    if (!ReadCompanion(options, &companion)) return;
    if (companion.size() > kMaxScenarioFileBytes) {
        // Sent empty: the client, whose setup named it, must not wait for it.
        platform::DebugPrintf("FileXfer::FileXfer() - %s.ext is larger than a transfer takes: sent empty.\n",
                              options.scenario_name.c_str());
        companion.clear();
    }
    session.Enqueue(new FileXfer(options.scenario_name + ".ext", companion));
}

ScenarioData::ScenarioData(const AIOptionsC& options, uint8_t checksum)
    : Event(1, kNoTurn, kNoPlayer),
      missionType(options.mission_type),
      timeLimitIndex(options.time_limit),
      speedIndex(options.game_speed),
      experience0(options.GetExperience(0)),
      experience1(options.GetExperience(1)),
      aidFlags{options.morale_off, options.fixed_skills, options.show_all_units, options.victory_hold},
      side(options.local_side),
      level(options.combat_level),
      savedGames(options.saved_game),
      scenarioName(options.scenario_name),
      scenarioChecksum(checksum) {
    const HG_Util::String path = options.GetScenarioFileName();
    FileSums sums;
    if (SumFile(path.str(), &sums, scope_for_game_path(path))) scenarioDigest = sums.digest;
    std::string companion;
    if (ReadCompanion(options, &companion)) {
        fileFlags |= kHasCompanion;
        sums = SumBytes(companion);
        companionChecksum = sums.byte;
        companionDigest = sums.digest;
    }
    const std::string world = WorldOf(options);
    if (!world.empty() && SumFile(world, &sums, platform::PathScope::Data)) {
        fileFlags |= kHasWorld;
        worldChecksum = sums.byte;
        worldDigest = sums.digest;
    }
}

void ScenarioData::Read(HG_Util::Archive& ar) {
    Event::Read(ar);
    missionType = ar.ReadInt32();
    timeLimitIndex = ar.ReadInt32();
    speedIndex = ar.ReadInt32();
    experience0 = ar.ReadInt32();
    experience1 = ar.ReadInt32();
    ar.ReadBytes(aidFlags, sizeof(aidFlags));
    side = ar.ReadInt32();
    level = ar.ReadInt32();
    savedGames = ar.ReadByte();
    companionChecksum = ar.ReadByte();
    fileFlags = ar.ReadByte();
    worldChecksum = ar.ReadByte();
    ar.ReadString(scenarioName);
    scenarioChecksum = ar.ReadByte();
    scenarioDigest = uint64_t(ar.ReadInt64());
    companionDigest = uint64_t(ar.ReadInt64());
    worldDigest = uint64_t(ar.ReadInt64());
}

void ScenarioData::Write(HG_Util::Archive& ar) const {
    Event::Write(ar);
    ar.WriteInt32(missionType);
    ar.WriteInt32(timeLimitIndex);
    ar.WriteInt32(speedIndex);
    ar.WriteInt32(experience0);
    ar.WriteInt32(experience1);
    ar.WriteBytes(aidFlags, sizeof(aidFlags));
    ar.WriteInt32(side);
    ar.WriteInt32(level);
    ar.WriteByte(savedGames);
    ar.WriteByte(companionChecksum);
    ar.WriteByte(fileFlags);
    ar.WriteByte(worldChecksum);
    ar.WriteString(scenarioName);
    ar.WriteByte(scenarioChecksum);
    ar.WriteInt64(int64_t(scenarioDigest));
    ar.WriteInt64(int64_t(companionDigest));
    ar.WriteInt64(int64_t(worldDigest));
}

int ScenarioData::MemSize() const { return Event::MemSize() + 72 + scenarioName.Length(); }
int ScenarioData::StreamSize() const { return Event::StreamSize() + scenarioName.Length() + 41 + 24; }

void ScenarioData::Execute(SessionManager& session) {
    if (InRange(timeLimitIndex, 0, 3)) session.SetTimeLimit(kTimeLimitMs[timeLimitIndex]);
    if (InRange(speedIndex, 0, 2)) session.SetMsPerTurn(kMsPerTurn[speedIndex]);
    // The client plays the other side.
    const int32_t local_side = session.IsClient() ? (side != 0 ? 0 : 1) : side;
    const bool plain = IsPlainName(scenarioName.str());
    AIOptionsC* options = session.Options();
    if (options) {
        options->mission_type = InRange(missionType, 0, 3) ? missionType : 0;
        options->time_limit = InRange(timeLimitIndex, 0, 3) ? timeLimitIndex : 3;
        options->game_speed = Clamp(speedIndex, 0, 2);
        options->SetExperience(0, experience0);
        options->SetExperience(1, experience1);
        options->morale_off = aidFlags[0];
        options->fixed_skills = aidFlags[1];
        options->show_all_units = aidFlags[2];
        options->victory_hold = aidFlags[3];
        // This machine's side; a side indexes the battle's tables: only 0
        // and 1 are taken.
        if (local_side == 0 || local_side == 1) options->local_side = local_side;
        options->combat_level = Clamp(level, 0, 9);
        options->saved_game = savedGames;
        options->scenario_name = plain ? scenarioName : HG_Util::String();
        // Sent from the debriefing, the settings name the next battle of the
        // operation both play: the client keeps its own folder and save.
        const bool next_battle = session.CurrentPhase() == kPhaseDebriefing;
        if (session.IsClient() && plain && !next_battle && !TakeOperationFiles(session, *options)) return;
    }
    // Each battle's files may be asked for once: an operation can come back
    // to a battle whose files went before.
    if (!session.IsClient()) session.ForgetFileRequests();

    SessionManager::HostFiles& host = session.AwaitedHostFiles();
    host = SessionManager::HostFiles();
    host.flags = fileFlags;
    host.companion = companionChecksum;
    host.world = worldChecksum;
    host.scenario_digest = scenarioDigest;
    host.companion_digest = companionDigest;
    host.world_digest = worldDigest;
    FileSums local;
    bool ready = false;
    if (options && plain) {
        // The player's own files first: what came for an earlier game may be stale.
        options->received_scenario = "";
        const HG_Util::String path = options->GetScenarioFileName();
        ready = session.Checksums().ComputeFile(path.str(), &local, scope_for_game_path(path)) &&
                local == FileSums{scenarioChecksum, scenarioDigest} && CompanionMatches(*options, host);
    }
    session.AwaitScenarioFile(ready || !plain ? std::string() : scenarioName.str(), scenarioChecksum);
    if (ready && !WorldMatches(session, *options)) return;
    session.SetScenarioFileReady(ready);
    if (!ready) session.Enqueue(new EventFileMissing(session.CurrentPhase(), session.NextFrameTurn(), kNoPlayer));
}

FileXfer::FileXfer(const SessionManager& session, const HG_Util::String& file_name)
    : Event(0, kNoTurn, kNoPlayer), fileName(file_name) {
    if (session.IsClient()) return;
    std::string bytes, error;
    if (!platform::ReadWholeFile(file_name.str(), &bytes, scope_for_game_path(file_name), &error)) {
        platform::DebugPrintf("FileXfer::FileXfer() - %s\n", error.c_str());
        return;
    }
    // More than a client takes would only make the frame too large to send.
    if (bytes.size() > kMaxScenarioFileBytes) {
        platform::DebugPrintf("FileXfer::FileXfer() - %s is larger than a transfer takes.\n", file_name.c_str());
        return;
    }
    data.assign(bytes.begin(), bytes.end());
}

void FileXfer::Read(HG_Util::Archive& ar) {
    Event::Read(ar);
    ar.ReadString(fileName);
    data.assign(size_t(ar.ReadCount(1)), 0);
    if (!data.empty()) ar.ReadBytes(data.data(), data.size());
}

void FileXfer::Write(HG_Util::Archive& ar) const {
    Event::Write(ar);
    ar.WriteString(fileName);
    ar.WriteInt32(int32_t(data.size()));
    if (!data.empty()) ar.WriteBytes(data.data(), data.size());
}

int FileXfer::MemSize() const { return Event::MemSize() + fileName.Length() + 8 + int(data.size()); }
int FileXfer::StreamSize() const { return Event::StreamSize() + fileName.Length() + 8 + int(data.size()); }

void FileXfer::Execute(SessionManager& session) {
    if (!session.IsClient()) return;
    // The peer names a file to write: only the scenario this machine asked
    // for, or its companion, whole, with the checksum the host's settings gave.
    const std::string& awaited = session.AwaitedScenarioFile();
    SessionManager::HostFiles& host = session.AwaitedHostFiles();
    AIOptionsC* options = session.Options();
    const std::string file = FileNamePart(fileName.str());
    const bool companion = !awaited.empty() && EqualNoCase(file, awaited + ".ext");
    const char* refusal = nullptr;   // not a file this machine awaits
    const char* unusable = nullptr;  // the awaited file, but it cannot be used
    if (awaited.empty() || session.ScenarioFileReady() || !options) refusal = "no scenario file is awaited";
    else if (!companion && !EqualNoCase(file, awaited + ".scn")) refusal = "not the awaited scenario";
    else if (companion && !(host.flags & ScenarioData::kHasCompanion)) refusal = "the host's setup named no companion";
    // A companion may be empty (its digest is then the host's); a scenario may not.
    else if (data.empty() && !companion) unusable = "could not be sent";
    else if (data.size() > kMaxScenarioFileBytes) unusable = "came with too much data";
    if (refusal) {
        platform::DebugPrintf("FileXfer::Execute() - %s refused: %s.\n", fileName.c_str(), refusal);
        return;
    }
    const FileSums expected = companion ? FileSums{host.companion, host.companion_digest}
                                        : FileSums{session.AwaitedScenarioChecksum(), host.scenario_digest};
    if (unusable || SumBytes(data.data(), data.size()) != expected) {
        // The host sends a game's files once: without them this game has no battle.
        EndGameOver(session, options->GetScenarioFolder().str() + awaited + (companion ? ".ext" : ".scn"),
                    unusable ? unusable : "came other than the host's setup said");
        return;
    }
    if (!WriteReceived(awaited + (companion ? ".ext" : ".scn"), data)) return;
    (companion ? host.companion_in : host.scenario_in) = true;
    const bool needs_companion = host.flags & ScenarioData::kHasCompanion;
    if (!host.scenario_in || (needs_companion && !host.companion_in)) return;
    // The host read no companion: an empty one here keeps this machine's
    // default out of the battle.
    if (!needs_companion && !WriteReceived(awaited + ".ext", {})) return;
    options->received_scenario = awaited;
    session.AwaitScenarioFile(std::string(), 0);
    if (!WorldMatches(session, *options)) return;
    session.SetScenarioFileReady(true);
}

}  // namespace HG_Net
