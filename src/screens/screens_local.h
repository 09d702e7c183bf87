// screens_local.h -- what several front-end screens share: the session, the
// players and options they show, and the group-type columns and the title
// font of the soldiers' screens.
#pragma once
#include <string>

#include "battle/options.h"
#include "battle/roster.h"
#include "net/session_manager.h"

namespace screens_local {

inline HG_Net::SessionManager* Session() { return HG_Net::g_session_manager; }

// The players of the session when there is one, else the single-player ones.
inline HG_Battle::CPlayerManager* Players() {
    if (HG_Net::SessionManager* s = Session()) return &s->Players();
    return HG_Battle::g_player_manager;
}

// The player manager of the battle setup screens (a session's game runs on it too).
inline HG_Battle::CPlayerManager* PlayerManager() { return HG_Battle::g_player_manager; }
inline bool Networked() { return PlayerManager() && PlayerManager()->IsNetworked(); }

inline AIOptionsC& Options() {
    static AIOptionsC fallback;
    return g_options ? *g_options : fallback;
}

// A failed host's box: the screen's text, and why when another program
// holds the session's port (a second copy of the game hosting, say), which
// the player can do something about.
inline HG_Util::String HostFailedText(const HG_Util::String& text) {
    const HG_Net::SessionManager* s = Session();
    const int port = s ? s->GetTransport().HostPortInUse() : 0;
    if (port == 0) return text;
    return text + HG_Util::String(" Port " + std::to_string(port) + " is in use by another program.");
}

// A failed join's box: the screen's text, and whether the address answered
// at all, so that the player knows whether to look at the address or to
// try again; unanswered, the port it was asked on (an install may move it).
inline HG_Util::String JoinFailedText(const HG_Util::String& text, const std::string& address) {
    const HG_Net::SessionManager* s = Session();
    if (s && s->JoinAnswered())
        return text + HG_Util::String(" The game at " + address + " answered, but the join did not complete: try again.");
    const int port = s ? s->GetTransport().SessionPort() : HG_Net::kSessionPort;
    return text + HG_Util::String(" No game answered at " + address + " on port " + std::to_string(port) + ".");
}

// Group-type columns the soldiers' screens read beyond the ones the battle names.
inline constexpr int kThumbnailWord = 18;
inline constexpr int kSizeWord = 39;

inline constexpr const char* kTitleFont = "Cornerstone_AA_14";

// "Connection lost. Press OK to abort."
inline constexpr int kTextConnectionLost = 64;
// A running game's answer to a join.
inline constexpr const char* kGameStartedText = "The game has already started.";
// " has left the game." after a player's name.
inline constexpr int kTextPlayerLeft = 67;

}  // namespace screens_local
