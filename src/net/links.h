// links.h -- what the sessions call of the layers above them.
//
// The session events end in screens (the message box, the battle screen, the
// lobbies), in the computer player, in the sound and, for the executed
// orders, in the battle the game holds, all of which are built above this
// library. Each registers its own link here at start-up; with
// none registered the calls do nothing, and the sessions run headless. A
// session's Machine may carry its own (two machines in one test process),
// which it takes over the registered ones.
#pragma once
#include <string>

#include "battle/battle_turn.h"

namespace HG_Battle {
class GroupList;
}

namespace HG_Net {

class Order;

// What a message box button does when clicked.
enum class BoxAction {
    None,
    AbortNetworkGame,  // ConnectionLostDispatcher: the current network screen aborts
    CancelJoin,        // SendClientCanceled: the client leaves the host's scenario screen
    LeaveAwayPartner,  // LeaveAwayPartner: the player stops waiting for one who is away
};

// Message box styles: bit 0 OK, bit 1 Cancel, 0 no button (a please-wait box).
inline constexpr int kBoxNoButton = 0;
inline constexpr int kBoxOk = 1;
inline constexpr int kBoxCancel = 2;
// Added to a style: a wait, which a box shown over it gives back on closing.
inline constexpr int kBoxWait = 4;

class SessionScreenLink {
public:
    virtual ~SessionScreenLink() = default;
    // The one modal box over the top screen.
    virtual void ShowMessageBox(const std::string& text, int style, BoxAction on_ok, BoxAction on_cancel) = 0;
    // Pops the box when it is the top screen.
    virtual void CloseMessageBox() = 0;
    // The wait is over: it goes wherever it stands, and a box shown over it
    // stays without giving it back.
    virtual void EndMessageBoxWait() = 0;
    // The current network screen starts its abort (ConnectionLostDispatcher).
    virtual void AbortNetworkGame() = 0;
    // The battle screen.
    virtual void OnSurrender() = 0;
    virtual void StartInGameFade() = 0;  // only while the battle screen is open
    virtual void OnEndBattle() = 0;
    // Force purchase: the other player's force (its available and purchased
    // groups and the points it has left); then both forces are known.
    virtual void SetRemoteTaskForce(const HG_Battle::GroupList& available, const HG_Battle::GroupList& purchased,
                                    int points) = 0;
    virtual void OnTaskForcesExchanged() = 0;
    // Force purchase: both worlds are loaded.
    virtual void OnAllWorldsLoaded() = 0;
    // Debriefing: both players continue the operation.
    virtual void OnContinueOp() = 0;
    // The join lobby: the host went on to force purchase.
    virtual void OnProceedToTaskForce() = 0;
};

class ComputerPlayerLink {
public:
    virtual ~ComputerPlayerLink() = default;
    // The game starts at `now`, the session's game time as the start executes.
    virtual void StartComputerPlayers(uint32_t now) = 0;
    virtual void HideControlAreas() = 0;
};

class SessionAudioLink {
public:
    virtual ~SessionAudioLink() = default;
    virtual void StopMusic() = 0;
    virtual void StopAllSounds() = 0;
    virtual bool IsMusicPlaying() = 0;
    virtual void PlayMusic(const std::string& file) = 0;
};

// The battle the session's executed orders go to: the game's, which the game
// layer registers (game/battle_life.h), or a machine's own (a second machine
// in one process, a test's recorder). With none, an order is dropped, said
// so, and applied to no battle.
class BattleOrderLink {
public:
    virtual ~BattleOrderLink() = default;
    // An executed order, at the session's turn and game time `now` as its
    // frame executes; false when the battle refuses it (the result is not
    // used).
    virtual bool ApplyOrder(Order& order, const BattleTurn& now) = 0;
};

// Not owned; nullptr withdraws.
void SetSessionScreenLink(SessionScreenLink* link);
SessionScreenLink* GetSessionScreenLink();
void SetComputerPlayerLink(ComputerPlayerLink* link);
ComputerPlayerLink* GetComputerPlayerLink();
void SetSessionAudioLink(SessionAudioLink* link);
SessionAudioLink* GetSessionAudioLink();
void SetBattleOrderLink(BattleOrderLink* link);
BattleOrderLink* GetBattleOrderLink();

}  // namespace HG_Net
