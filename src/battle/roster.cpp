// roster.cpp -- players, modes and their files.
#include "battle/roster.h"

#include <algorithm>
#include <string>

#include "battle/databases.h"
#include "battle/options.h"
#include "platform/msgbox.h"
#include "util/parser.h"

// Keeps the players of a game with their sides, group lists and purchase points, and works out
// which of them is local. The manager creates the players, a mode call sets the names and the
// network flags, and a scenario or an archive then fills or replaces what the players hold. A
// scenario is matched to a player by side, so sides must be set before it is loaded. Players and
// result levels sit in two parallel vectors that are filled and cleared together, so one index
// serves both. Calls made before the players exist find no player and change nothing.
HG_DEFINE_CLASS(HG_Battle::CPlayer, HG_Util::Object, "CPlayer")

namespace HG_Battle {

namespace {

CPlayerManager g_manager_instance;

// The first group type in table order whose key is `id`.
void AddByKey(GroupList& list, int id) {
    // A key that matches no group type gives a negative index and is dropped silently, so a list
    // can end up shorter than the scenario's count.
    int type = group_type_index_from_key(id);
    if (type >= 0) list.Add(type);
}

}  // namespace

CPlayerManager* g_player_manager = &g_manager_instance;

CPlayer::~CPlayer() = default;

void CPlayer::Init(int index) {
    index_ = index;
    name_ = "PLAYER";
    side_ = -1;
    // The old mind goes before a new one is asked for; without a strategic link the player has
    // none and GetMind returns nullptr. The new mind is handed a player whose side is still -1.
    // The group and reserve lists are not touched here.
    mind_.reset();
    if (StrategicLink* link = GetStrategicLink()) mind_ = link->CreatePlayerMind(*this);
    purchase_points_ = 0;
}

bool CPlayer::LoadFromScenario(ParserClass& parser) {
    if (!parser.IsLoaded()) return false;
    const char* section = side_ == 0 ? "GROUPS_0" : side_ == 1 ? "GROUPS_1" : nullptr;
    if (!section) return false;
    if (parser.SelectSection(section)) {
        // The section's key total caps both lists: NUM_GROUPS = 1000 in a section of 12 keys tries
        // ids 0 to 11. A missing or negative count adds nothing.
        int keys = int(parser.FindSection(section)->keys.size());
        struct {
            const char* count;
            const char* prefix;
            GroupList& list;
        } parts[] = {{"NUM_GROUPS", "GROUP_ID_", groups_}, {"NUM_RESERVE", "RESERVE_ID_", reserve_}};
        for (auto& part : parts) {
            const ParserKey* n = parser.GetKey(part.count);
            // The file may come from the peer: no more ids than it holds keys.
            int count = std::min(n ? n->intValue : 0, keys);
            for (int i = 0; i < count; ++i) {
                std::string key = part.prefix + std::to_string(i);
                // A gap in the numbering is skipped and does not end the list.
                if (const ParserKey* k = parser.GetKey(key.c_str())) AddByKey(part.list, k->intValue);
            }
        }
    }
    // Unlike the lists, the points are replaced: a scenario without the section or the key leaves
    // 0.
    purchase_points_ = 0;
    if (parser.SelectSection("MISCELLANEOUS")) {
        const ParserKey* k = parser.GetKey(side_ == 0 ? "PURCHASE_POINTS_0" : "PURCHASE_POINTS_1");
        if (k) purchase_points_ = k->intValue;
    }
    return true;
}

void CPlayer::Read(HG_Util::Archive& ar) {
    Object::Read(ar);
    int32_t index = ar.ReadInt32();
    HG_Util::String name;
    ar.ReadString(name);
    int32_t side = ar.ReadInt32();
    // The index and side are checked before any of the player's own fields change, so a bad value
    // leaves them as they were.
    if (ar.Failed()) return;
    if (index < 0 || index >= CPlayerManager::kMaxPlayers) return ar.Fail("player: index out of range");
    if (side < -1 || side > 1) return ar.Fail("player: side out of range");
    // Init resets the name, side and points, so it has to run before the values read are stored.
    Init(index);
    name_ = name;
    side_ = side;
    groups_.ReadEmbedded(ar);
    reserve_.ReadEmbedded(ar);
    purchase_points_ = ar.ReadInt32();
}

// The order of the fields must match Read: index, name, side, groups, reserve, points.
void CPlayer::Write(HG_Util::Archive& ar) const {
    Object::Write(ar);
    ar.WriteInt32(index_);
    ar.WriteString(name_);
    ar.WriteInt32(side_);
    groups_.Write(ar);
    reserve_.Write(ar);
    ar.WriteInt32(purchase_points_);
}

int CPlayer::MemSize() const { return Object::MemSize() + name_.Length() + 348; }

int CPlayer::StreamSize() const {
    return Object::StreamSize() + 16 + name_.Length() + groups_.StreamSize() + reserve_.StreamSize();
}

int GetOtherSide(int side) {
    if (side == 0) return 1;
    if (side == 1) return 0;
    return side;
}

void CPlayerManager::CreatePlayers() {
    DropPlayers();
    seat_ = 0;
    for (int i = 0; i < kMaxPlayers; ++i) {
        RefPtr<CPlayer> p = new CPlayer;
        p->Init(i);
        players_.push_back(p);
        result_levels_.push_back(-1);
    }
    players_[0]->SetName(g_options ? g_options->player_name : HG_Util::String("Player"));
    players_[0]->SetSide(0);
    players_[1]->SetName("HAL2000");
    players_[1]->SetSide(1);
}

void CPlayerManager::DropPlayers() {
    players_.clear();
    result_levels_.clear();
}

void CPlayerManager::SetSinglePlayerMode() {
    seat_ = 0;
    networked_ = false;
    host_ = true;
    SetPlayerName(0, g_options ? g_options->player_name : HG_Util::String("Player"));
    SetPlayerName(1, "COMPUTER");
}

void CPlayerManager::SetHostMode() {
    seat_ = 0;
    networked_ = true;
    host_ = true;
    SetPlayerName(0, g_options ? g_options->player_name : HG_Util::String("Player"));
    SetPlayerName(1, "UNINITIALIZED");
}

void CPlayerManager::SetClientMode() {
    // GetLocalPlayerIndex ignores the seat while networked and gives 1 for a client, which is why
    // this machine's name goes to player 1 below.
    seat_ = 0;
    networked_ = true;
    host_ = false;
    SetPlayerName(0, "UNINITIALIZED");
    SetPlayerName(1, g_options ? g_options->player_name : HG_Util::String("Player"));
}

void CPlayerManager::KeepSeatAlone() {
    // Must come before the flags change. A client gets 1 here; with networked_ already cleared it
    // would get the old seat, 0, and take over the other player's place.
    seat_ = GetLocalPlayerIndex();
    networked_ = false;
    host_ = true;
}

void CPlayerManager::SetFirstPlayer(const HG_Util::String& name, int side) {
    SetPlayerName(0, name);
    SetPlayerSide(0, side);
    // The second player gets the opposite side: 1 when the first has 0, and 0 for any other value.
    SetPlayerSide(1, GetPlayerSide(0) == 0 ? 1 : 0);
}

void CPlayerManager::SetSecondPlayer(const HG_Util::String& name) {
    SetPlayerName(1, name);
    SetPlayerSide(1, GetPlayerSide(0) != 0 ? 0 : 1);
}

std::vector<CPlayer*> CPlayerManager::GetOpposingPlayers(int side) const {
    std::vector<CPlayer*> out;
    // A player whose side is still -1 counts as opposing both sides. The pointers are borrowed
    // from the roster, so they should not be kept across DropPlayers.
    for (const auto& p : players_)
        if (p->GetSide() != side) out.push_back(p.Get());
    return out;
}

int CPlayerManager::FindPlayerBySide(int side) const {
    for (int i = 0; i < GetNumPlayers(); ++i)
        if (players_[size_t(i)]->GetSide() == side) return i;
    return -1;
}

CPlayer* CPlayerManager::GetPlayer(int i) const {
    return i >= 0 && i < GetNumPlayers() ? players_[size_t(i)].Get() : nullptr;
}

HG_Util::String CPlayerManager::GetPlayerName(int i) const {
    CPlayer* p = GetPlayer(i);
    return p ? p->GetPlayerName() : HG_Util::String();
}

bool CPlayerManager::SetPlayerName(int i, const HG_Util::String& name) {
    CPlayer* p = GetPlayer(i);
    if (p) p->SetName(name);
    return p != nullptr;
}

int CPlayerManager::GetPlayerSide(int i) const {
    CPlayer* p = GetPlayer(i);
    return p ? p->GetSide() : -1;
}

bool CPlayerManager::SetPlayerSide(int i, int side) {
    CPlayer* p = GetPlayer(i);
    if (p) p->SetSide(side);
    return p != nullptr;
}

GroupList* CPlayerManager::GetPlayerGroups(int i) const {
    CPlayer* p = GetPlayer(i);
    // This is the player's own list, not a copy: edits through it change the player directly.
    return p ? &p->GetGroups() : nullptr;
}

bool CPlayerManager::SetPlayerGroups(int i, const GroupList& list) {
    CPlayer* p = GetPlayer(i);
    if (p) p->SetGroups(list);
    return p != nullptr;
}

GroupList* CPlayerManager::GetPlayerReserve(int i) const {
    CPlayer* p = GetPlayer(i);
    return p ? &p->GetReserve() : nullptr;
}

bool CPlayerManager::SetPlayerReserve(int i, const GroupList& list) {
    CPlayer* p = GetPlayer(i);
    if (p) p->SetReserve(list);
    return p != nullptr;
}

int CPlayerManager::GetPurchasePoints(int i) const {
    CPlayer* p = GetPlayer(i);
    return p ? p->GetPurchasePoints() : 0;
}

bool CPlayerManager::SetPurchasePoints(int i, int points) {
    CPlayer* p = GetPlayer(i);
    if (p) p->SetPurchasePoints(points);
    return p != nullptr;
}

int CPlayerManager::GetResultLevel(int i) const {
    return i >= 0 && i < int(result_levels_.size()) ? result_levels_[size_t(i)] : -1;
}

bool CPlayerManager::SetResultLevel(int i, int level) {
    if (i < 0 || i >= int(result_levels_.size())) return false;
    result_levels_[size_t(i)] = level;
    return true;
}

bool CPlayerManager::LoadScenario(const HG_Util::String& file) {
    ParserClass parser;
    if (!parser.ParseFile(file.c_str(), scope_for_game_path(file))) return false;
    // The players' own results are ignored, so one without side 0 or 1 takes nothing and the load
    // still succeeds. Loading twice adds the groups twice.
    for (auto& p : players_) p->LoadFromScenario(parser);
    return true;
}

int CPlayerManager::LoadPlayers(const HG_Util::String& file) {
    platform::PathScope scope = scope_for_game_path(file);
    if (!platform::PathExists(file.str(), scope)) return 0;
    HG_Util::Archive ar;
    if (!ar.Load(file.c_str(), &HG_Util::Object::classInfo, scope)) return 0;
    std::vector<RefPtr<CPlayer>> read;
    for (int i = 0; i < ar.GetCount(); ++i) {
        HG_Util::Object* obj = ar.GetAt(i);
        if (obj->IsKindOf(&CPlayer::classInfo)) read.push_back(static_cast<CPlayer*>(obj));
    }
    // Both players or none: a file with one would leave the battle a side short.
    bool ordered = int(read.size()) == kMaxPlayers;
    // Position must equal index: players stored as 1, 0 are refused although both are there.
    for (size_t i = 0; ordered && i < read.size(); ++i) ordered = read[i]->GetIndex() == int(i);
    if (!ordered) {
        platform::DebugPrintf("CPlayerManager::LoadPlayers() - %s: the players are not players 0 and 1, ignored\n",
                              file.c_str());
        return 0;
    }
    // The current players are dropped after every check has passed. Result levels are not in the
    // archive and restart at -1; seat and network flags stay as they are.
    DropPlayers();
    for (auto& p : read) {
        players_.push_back(p);
        result_levels_.push_back(-1);
    }
    return GetNumPlayers();
}

bool CPlayerManager::SavePlayers(HG_Util::Archive& ar) const {
    // Players go in by roster order, which LoadPlayers relies on. After a failure, those already
    // added stay in the archive.
    for (const auto& p : players_)
        if (!ar.Add(p.Get())) return false;
    return true;
}

}  // namespace HG_Battle
