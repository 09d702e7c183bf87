// roster.h -- the two players of a game: names, sides, group lists and
// purchase points; single player, host or client; which player is local.
//
// The roster sits with the battle model because the battle creates its
// groups from the players' lists and the sessions (below the computer
// player) ask it who plays what. What a computer player does in a battle
// hangs off each player as its mind (strategic_link.h).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/group_list.h"
#include "battle/strategic_link.h"
#include "util/archive.h"
#include "util/hgstring.h"
#include "util/object.h"
#include "util/refptr.h"

class ParserClass;

namespace HG_Battle {

class CPlayer : public HG_Util::Object {
    HG_DECLARE_CLASS(CPlayer)
public:
    CPlayer() = default;
    ~CPlayer() override;

    // Index, name "PLAYER", side -1, purchase points 0, and a fresh mind.
    void Init(int index);
    void SetName(const HG_Util::String& name) { name_ = name; }
    void SetSide(int side) { side_ = side; }
    void SetGroups(const GroupList& list) { groups_.CopyFrom(list); }
    void SetReserve(const GroupList& list) { reserve_.CopyFrom(list); }
    void SetPurchasePoints(int points) { purchase_points_ = points; }

    // Adds the groups, reserve and purchase points a parsed scenario gives
    // this player's side; false without a parsed file or for a side other
    // than 0 and 1. The lists are added to, not cleared.
    bool LoadFromScenario(ParserClass& parser);

    int GetIndex() const { return index_; }
    int GetSide() const { return side_; }
    const HG_Util::String& GetPlayerName() const { return name_; }
    GroupList& GetGroups() { return groups_; }
    GroupList& GetReserve() { return reserve_; }
    int GetPurchasePoints() const { return purchase_points_; }
    PlayerMind* GetMind() const { return mind_.get(); }

    // Players arrive from saves and from the peer: an index other than 0 or
    // 1, a side outside -1..1, or an embedded list that is not a valid
    // "GroupList" fails the read.
    void Read(HG_Util::Archive& ar) override;
    void Write(HG_Util::Archive& ar) const override;
    int MemSize() const override;
    int StreamSize() const override;

private:
    int32_t index_ = 0;
    int32_t side_ = -1;
    HG_Util::String name_ = "PLAYER";
    GroupList groups_;
    GroupList reserve_;
    int32_t purchase_points_ = 0;
    std::unique_ptr<PlayerMind> mind_;
};

// 1 for 0, 0 for 1, any other side unchanged.
int GetOtherSide(int side);

class CPlayerManager {
public:
    static constexpr int kMaxPlayers = 2;

    CPlayerManager() = default;
    CPlayerManager(const CPlayerManager&) = delete;
    CPlayerManager& operator=(const CPlayerManager&) = delete;

    // Players 0 (the options' player name, side 0) and 1 ("HAL2000", side 1),
    // each with result level -1.
    void CreatePlayers();
    void DropPlayers();
    void SetSinglePlayerMode();
    void SetHostMode();
    void SetClientMode();
    // The session ended and this machine plays on alone: single player from
    // the seat it had, so that its side, its surrender and its results stay
    // its own and the departed player's seat is the computer's.
    void KeepSeatAlone();
    void SetFirstPlayer(const HG_Util::String& name, int side);
    void SetSecondPlayer(const HG_Util::String& name);

    int GetLocalPlayerIndex() const { return networked_ ? (host_ ? 0 : 1) : seat_; }
    int GetLocalSide() const { return GetPlayerSide(GetLocalPlayerIndex()); }
    int GetRemotePlayerIndex() const { return 1 - GetLocalPlayerIndex(); }
    int GetComputerPlayerIndex() const { return 1 - seat_; }
    bool IsNetworked() const { return networked_; }
    bool IsHost() const { return host_; }
    bool IsComputerPlayer(int i) const { return !networked_ && i == 1 - seat_; }
    bool IsHumanPlayer(int i) const { return !IsComputerPlayer(i); }
    int GetNumPlayers() const { return int(players_.size()); }
    // The players of another side than `side`, in index order.
    std::vector<CPlayer*> GetOpposingPlayers(int side) const;
    int FindPlayerBySide(int side) const;

    // Player accessors. Indexes arrive in network messages, so each is
    // checked: a bad one reads as nothing (nullptr, "", -1, 0) and changes
    // nothing.
    CPlayer* GetPlayer(int i) const;
    HG_Util::String GetPlayerName(int i) const;
    bool SetPlayerName(int i, const HG_Util::String& name);
    int GetPlayerSide(int i) const;
    bool SetPlayerSide(int i, int side);
    GroupList* GetPlayerGroups(int i) const;
    bool SetPlayerGroups(int i, const GroupList& list);
    GroupList* GetPlayerReserve(int i) const;
    bool SetPlayerReserve(int i, const GroupList& list);
    int GetPurchasePoints(int i) const;
    bool SetPurchasePoints(int i, int points);
    int GetResultLevel(int i) const;
    bool SetResultLevel(int i, int level);

    // Parses a scenario file and lets every player take its groups from it;
    // the parse result.
    bool LoadScenario(const HG_Util::String& file);
    // Replaces the players with those of an object archive (other objects
    // are skipped); the number of players, 0 when the file does not exist.
    // An archive whose players are not exactly players 0, 1 in order is
    // refused and the current players stay.
    int LoadPlayers(const HG_Util::String& file);
    // Adds every player to an archive being written; false at the first failure.
    bool SavePlayers(HG_Util::Archive& ar) const;

private:
    std::vector<RefPtr<CPlayer>> players_;
    std::vector<int32_t> result_levels_;
    bool networked_ = false;
    bool host_ = true;
    int seat_ = 0;  // the local player's index outside a session
};

// The one roster of the process.
extern CPlayerManager* g_player_manager;

}  // namespace HG_Battle
