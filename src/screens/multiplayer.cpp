// multiplayer.cpp -- the name, the host/join switch, the address and the
// two-step connection.
#include "screens/multiplayer.h"

#include "battle/options.h"
#include "battle/roster.h"
#include "net/checksums.h"
#include "net/net.h"
#include "net/session_manager.h"
#include "platform/local_address.h"
#include "screens/front_end.h"
#include "screens/lobbies.h"
#include "screens/message_box.h"
#include "screens/network_abort.h"
#include "screens/screen_parts.h"
#include "screens/screens_local.h"
#include "ui/interface_controller.h"
#include "util/audio.h"

// Collects a player name and a host address, then hosts or joins through the session manager and
// moves on to the matching lobby. HandleInput records a click in goRequested or choice, and Update
// carries it out over the following frames: the wait box, the connection, then the countdown that
// swaps screens. A join stays marked in joinPending while Update steps it, and the wait box's
// Cancel clears that flag. An abort sets abortRequested and leaves through the same countdown,
// after which this screen is pushed again.
MultiplayerScreen g_multiplayer_screen;
// Static so that CancelJoin, a plain callback with no screen pointer, can clear joinPending. Open
// resets these three flags, so a half-made request does not survive a reopening.
bool MultiplayerScreen::goRequested = false;
bool MultiplayerScreen::connectPending = false;
bool MultiplayerScreen::joinPending = false;

namespace {

using screens::Rect;

constexpr int kTextEnterAddress = 50, kTextEnterName = 51, kTextWait = 52, kTextHostFailed = 53,
              kTextGameFull = 54, kTextJoinFailed = 55;
constexpr const char* kMultiplayerFont = "Times_AA_14";
// The halves meet at x = (718 + 802) / 2 = 760: a click at 759 chooses host, one at 760 chooses
// join.
constexpr Rect kSwitchRect{718, 180, 802, 296};
// HOST is written over the switch's left half, JOIN over its right.
constexpr int kJoinHalfLeft = (kSwitchRect.left + kSwitchRect.right) / 2;
constexpr Rect kForwardRect{908, 655, 991, 739};
constexpr Rect kMultiplayerBackRect{33, 658, 110, 737};
constexpr Rect kPlayerNameRect{355, 422, 670, 474};
constexpr Rect kAddressRect{355, 625, 670, 675};

// The cast is unchecked, so index must be kNameField or kAddressField. A null gadget stays null,
// and the callers test for it.
HG_UI::TextEdit* Field(const GameWindowClass& w, unsigned index) {
    return static_cast<HG_UI::TextEdit*>(w.GetGadget(index));
}

// The join wait's Cancel: the join under way ends, and the screen stays.
void CancelJoin() {
    // Clearing joinPending below is what stops Update from calling StepJoinSession on the canceled
    // join.
    if (HG_Net::SessionManager* session = HG_Net::g_session_manager) session->CancelJoinSession();
    MultiplayerScreen::joinPending = false;
}

}  // namespace

std::string GetLocalAddress() { return platform::LocalIPv4Address(); }

MultiplayerScreen::MultiplayerScreen() : GameWindowClass(false) {
    window_flags = kFlagOpaque | kFlagCursor;
}

MultiplayerScreen::~MultiplayerScreen() = default;

void MultiplayerScreen::Open() {
    if (set_up) return;
    GameWindowClass::Open();
    // ConnectionLostDispatcher switches on ScreenType, so the checksum box's OK reaches this
    // screen's OnConnectionLost through this value.
    ScreenType = kScreenTypeMultiplayer;
    HG_Net::SessionManager* session = HG_Net::g_session_manager;
    if (session) {
        // Coming back from a game may leave a live connection; the players are made anew and the
        // connection dropped before another can start.
        session->Players().CreatePlayers();
        session->SetPhase(HG_Net::kPhaseOutside);
        if (session->GetTransport().IsConnected()) session->Disconnect();
    }
    font = HG_Util::Font::Load(kMultiplayerFont);
    goRequested = false;
    connectPending = false;
    joinPending = false;
    // The last choice stands, after a game as after the main menu.
    countdown = 1.0f;
    choice = kNone;

    screens::SetFullScreenBackground(*this, "Multiplayer\\Multiplayer_Screen.bmp");
    SetGadget(screens::MakeSwitch(kSwitchRect, {{0, "Gizmos\\Basic_Switch_L.bmp"}, {1, "Gizmos\\Basic_Switch_R.bmp"}},
                                  "ClickD.wav", hostMode ? 0 : 1)
                  .Get(),
              kHostJoinSwitch);
    SetGadget(screens::MakeButton(kForwardRect, {{2, "Gizmos\\B_cable_1.bmp"}, {1, "Gizmos\\B_Cable_1.bmp"}},
                                  "highbeep.wav", "ClickD.wav")
                  .Get(),
              kForward);
    SetGadget(screens::MakeButton(kMultiplayerBackRect, {{2, "Gizmos\\A_cable_1.bmp"}, {1, "Gizmos\\A_Cable_1.bmp"}},
                                  "highbeep.wav", "ClickD.wav")
                  .Get(),
              kBack);
    RefPtr<HG_UI::TextEdit> name = screens::MakeField(kPlayerNameRect, kMultiplayerFont, 10, 2.0f, 0, 0, 0, 255);
    name->SetText(g_options ? g_options->player_name : HG_Util::String(), true);
    SetGadget(name.Get(), kNameField);
    RefPtr<HG_UI::TextEdit> address_field = screens::MakeField(kAddressRect, kMultiplayerFont, 16, 2.0f, 0, 0, 0, 255);
    SetGadget(address_field.Get(), kAddressField);
    // Has to follow SetGadget for the address field: ShowAddressOf looks the field up by its
    // number and does nothing when it is not there.
    ShowAddressOf(hostMode);

    // The checksums are computed once a run; a file that cannot be read is
    // named in a box whose OK aborts this screen, which then opens afresh.
    HG_Net::DataFileChecksums& sums = session ? session->Checksums() : HG_Net::GetDataFileChecksums();
    if (!sums.IsComputed() && !sums.Compute())
        ShowMessageBox(HG_Net::MakeFileErrorText(sums.GetErrorText()), kMessageBoxOk, ConnectionLostDispatcher,
                       nullptr);
    StartFade(false, 0.4f);
    set_up = 1;
}

void MultiplayerScreen::Close() {
    GameWindowClass::Close();
    font.Release();
}

// One field serves both modes. Hosting shows this computer's address and locks the field; joining
// puts back the stored host address and unlocks it. The old text is overwritten either way, so a
// typed address must be saved before the call.
void MultiplayerScreen::ShowAddressOf(bool host_mode) {
    HG_UI::TextEdit* field = Field(*this, kAddressField);
    if (!field) return;
    if (host_mode) {
        field->SetText(GetLocalAddress(), true);
        screens::Disable(*field);
    } else {
        field->SetText(g_options ? g_options->host_address : HG_Util::String(), true);
        screens::Enable(*field);
    }
}

bool MultiplayerScreen::HandleInput(float seconds) {
    // Once a way out is chosen, further clicks are ignored until Update has changed the screen.
    if (IsFading() || choice != kNone) return false;
    const bool result = GameWindowClass::HandleInput(seconds);
    HG_UI::TextEdit* name = Field(*this, kNameField);
    HG_UI::TextEdit* address_field = Field(*this, kAddressField);
    if (!name || !address_field) return result;
    if (screens::Clicked(*this, kHostJoinSwitch)) {
        // A click chooses the half it lands on; on the lit half it changes nothing.
        const bool host = last_mouse_x < kJoinHalfLeft;
        HG_UI::Gadget* lever = GetGadget(kHostJoinSwitch);
        // The state is set from the half clicked, not toggled, so it agrees with hostMode even
        // when the lit half is clicked again.
        lever->state = host ? 0 : 1;
        lever->left_clicked = 0;  // the switch's own update would flip it
        if (host != hostMode) {
            // hostMode already holds the new mode in the test below, so the address is saved on a
            // change from join to host. The field still has the typed text then, because
            // ShowAddressOf replaces it only afterwards.
            hostMode = host;
            // A host address typed in join mode stays in the options.
            if (hostMode && g_options) g_options->host_address = address_field->GetText();
            ShowAddressOf(hostMode);
        }
    }
    if (screens::Clicked(*this, kForward)) {
        // Kept in a member because the join starts in a later Update, which passes it to
        // BeginJoinSession.
        address = address_field->GetText().str();
        if (address.empty()) {
            ShowMessageBox(screens::Text(kTextEnterAddress), kMessageBoxOk, nullptr, nullptr);
        } else if (name->GetText().IsEmpty()) {
            ShowMessageBox(screens::Text(kTextEnterName), kMessageBoxOk, nullptr, nullptr);
        } else {
            if (g_options) {
                g_options->player_name = name->GetText();
                // In host mode the field shows this computer's own address, which must not replace
                // the stored address of a host to join.
                if (!hostMode) g_options->host_address = address_field->GetText();
            }
            // The host's player carries the name into the session and the chat.
            if (HG_Net::SessionManager* session = HG_Net::g_session_manager)
                session->Players().SetPlayerName(session->LocalPlayer(), name->GetText());
            goRequested = true;
        }
    }
    if (screens::Clicked(*this, kBack)) {
        if (g_options) {
            g_options->player_name = name->GetText();
            if (!hostMode) g_options->host_address = address_field->GetText();
        }
        // Leaving is left to Update: the 0.5 s countdown outlasts the 0.4 s fade, so the swap
        // comes after the picture has faded.
        choice = kToMainMenu;
        countdown = 0.5f;
        StartFade(true, 0.4f);
    }
    return result;
}

void MultiplayerScreen::Update(float seconds) {
    GameWindowClass::Update(seconds);
    keep_music_playing();
    // Connecting and counting down wait for the fade in to end. A fade out must let them run,
    // since the countdown that ends the screen runs beside it.
    if (fade_running && !fade_out) return;
    HG_Net::SessionManager* session = HG_Net::g_session_manager;
    if (goRequested) {
        // A join waits on the line: its box has a way out.
        ShowMessageBox(screens::Text(kTextWait), hostMode ? 0 : kMessageBoxCancel, nullptr,
                       hostMode ? nullptr : CancelJoin);
        // Returning here lets the box be drawn before the next update connects; hosting is a
        // single call that gives no frame in between.
        goRequested = false;
        connectPending = true;
        return;
    }
    // Pending also stands for "nothing to report", so an update with no connection under way falls
    // through to the countdown.
    HG_Net::SessionManager::JoinProgress progress = HG_Net::SessionManager::JoinProgress::Pending;
    if (connectPending) {
        connectPending = false;
        if (session) HG_Net::dp_startup();
        // Hosting is settled within this update, as Joined or Failed. With no session either mode
        // fails here, which also keeps the join branch from using a null pointer.
        if (hostMode || !session) {
            progress = session && session->HostSession() ? HG_Net::SessionManager::JoinProgress::Joined
                                                          : HG_Net::SessionManager::JoinProgress::Failed;
        } else if (session->BeginJoinSession(address)) {
            // From the next update on, the joinPending branch steps the join until it is no longer
            // Pending.
            joinPending = true;
            return;
        } else {
            progress = HG_Net::SessionManager::JoinProgress::Failed;
        }
    } else if (joinPending) {
        progress = session ? session->StepJoinSession() : HG_Net::SessionManager::JoinProgress::Failed;
        if (progress == HG_Net::SessionManager::JoinProgress::Pending) return;
        joinPending = false;
    }
    if (progress != HG_Net::SessionManager::JoinProgress::Pending) {
        // A data file that cannot be read is named in the box that stands.
        if (session && !session->Checksums().IsComputed()) return;
        // The wait box goes first, so that a failure box does not open on top of it.
        g_message_box.CloseIfTop();
        if (progress != HG_Net::SessionManager::JoinProgress::Joined) {
            int text = kTextHostFailed;
            if (!hostMode)
                text = session && session->LastConnectError() == HG_Net::kErrorSessionFull ? kTextGameFull
                                                                                           : kTextJoinFailed;
            HG_Util::String shown = hostMode ? screens_local::HostFailedText(screens::Text(text)) : screens::Text(text);
            // The started game is tested apart from the text number: text is kTextJoinFailed by
            // then, and this branch keeps the address from being worked into the wrong message. A
            // full session keeps kTextGameFull as it is.
            if (!hostMode && session && session->LastConnectError() == HG_Net::kErrorGameStarted)
                shown = screens_local::kGameStartedText;
            else if (!hostMode && text == kTextJoinFailed)
                shown = screens_local::JoinFailedText(shown, address);
            // choice stays kNone after a failure, so the player can correct the address and press
            // forward again.
            ShowMessageBox(shown, kMessageBoxOk, nullptr, nullptr);
        } else {
            choice = kToLobby;
            countdown = 0.5f;
            StartFade(true, 0.4f);
        }
        return;
    }
    // This runs down on an idle screen too, without effect: past zero, nothing happens while
    // choice is kNone and abortRequested is false. Whatever sets one of them also sets the
    // countdown back to 0.5.
    countdown -= seconds;
    if (countdown > 0.0f) return;
    if (choice == kToMainMenu) {
        screens::PopScreen();
        if (session) session->Disconnect();
        screens::PushScreen(ScreenOrMenu(FrontScreen::MainMenu));
    } else if (choice == kToLobby) {
        screens::PopScreen();
        // hostMode cannot have changed since the connection, because HandleInput returns early
        // once choice is set.
        screens::PushScreen(hostMode ? static_cast<GameWindowClass*>(&g_host_lobby) : &g_join_lobby);
    } else if (abortRequested) {
        screens::PopEveryScreen();
        // Open does not reset this flag, so it is cleared here; otherwise the reopened screen
        // would abort again when its countdown ran out.
        abortRequested = false;
        screens::PushScreen(this);
    }
}

void MultiplayerScreen::Render() { GameWindowClass::Render(); }

// Only starts the exit; Update does the popping and reopening once the 0.5 s have passed. A choice
// already made is tested first there and wins over the abort.
void MultiplayerScreen::OnConnectionLost() {
    countdown = 0.5f;
    StartFade(true, 0.4f);
    abortRequested = true;
}
