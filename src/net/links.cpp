// links.cpp -- the links the sessions call up through, as start-up registers them.
#include "net/links.h"

namespace HG_Net {

namespace {

// Four process-wide pointers, each null until its setter runs. A setter replaces the pointer and
// deletes nothing, so whoever registers a link keeps it alive and withdraws it with nullptr before
// destroying it. The getters hand out the bare pointer, so a caller tests it before use.
SessionScreenLink* g_session_screen_link = nullptr;
ComputerPlayerLink* g_computer_player_link = nullptr;
SessionAudioLink* g_session_audio_link = nullptr;
BattleOrderLink* g_battle_order_link = nullptr;

}  // namespace

void SetSessionScreenLink(SessionScreenLink* link) { g_session_screen_link = link; }
SessionScreenLink* GetSessionScreenLink() { return g_session_screen_link; }
void SetComputerPlayerLink(ComputerPlayerLink* link) { g_computer_player_link = link; }
ComputerPlayerLink* GetComputerPlayerLink() { return g_computer_player_link; }
void SetSessionAudioLink(SessionAudioLink* link) { g_session_audio_link = link; }
SessionAudioLink* GetSessionAudioLink() { return g_session_audio_link; }
void SetBattleOrderLink(BattleOrderLink* link) { g_battle_order_link = link; }
BattleOrderLink* GetBattleOrderLink() { return g_battle_order_link; }

}  // namespace HG_Net
