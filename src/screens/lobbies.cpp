// lobbies.cpp -- the chat, the host's start, the client's wait and the
// command line's own session start.
#include "screens/lobbies.h"

#include "battle/options.h"
#include "battle/roster.h"
#include "net/checksums.h"
#include "net/messages.h"
#include "net/net.h"
#include "net/session_events.h"
#include "net/session_manager.h"
#include "platform/input.h"
#include "screens/front_end.h"
#include "screens/message_box.h"
#include "screens/multiplayer.h"
#include "screens/network_abort.h"
#include "screens/screen_parts.h"
#include "ui/interface_controller.h"
#include "util/audio.h"
#include "screens/screens_local.h"

// Runs the host's and the client's waiting room around a shared chat screen, and opens the network
// session itself when the command line supplied the names. Clicks and network callbacks only set
// choice, abortRequested or proceedRequested and start a fade; Update changes screens once
// countdown has run out. An automatic start goes through RunAutoStart, which shows a wait box on
// one Update and calls the derived StartSession on the next. The host's session opens in one call,
// while the client's join is polled from Update and tried again until its attempts are used up.
MPHostScreen g_host_lobby;
MPJoinScreen g_join_lobby;
bool MPJoinScreen::proceedFadeStarted = false;

namespace {

using screens::Rect;

constexpr const char* kLobbyFont = "Times_AA_14";
constexpr Rect kStartRect{908, 655, 991, 739};
constexpr Rect kLobbyBackRect{33, 658, 110, 737};
constexpr Rect kChatRect{179, 104, 813, 146};
constexpr int kChatMax = 40;
constexpr float kChatScale = 1.25f;
constexpr int kChatX = 350, kChatY = 250, kChatStep = 50, kChatWidth = 326, kChatWrappedLines = 2;
constexpr int kTextHostSystem = 44, kTextHostWait = 45, kTextLobbyHostFailed = 46;
constexpr int kTextJoinSystem = 47, kTextJoinWait = 48, kTextLobbyJoinFailed = 49;

using screens_local::Session;

RefPtr<HG_UI::Button> BackCable() {
    return screens::MakeButton(kLobbyBackRect, {{1, "Gizmos\\A_cable_1.bmp"}, {2, "Gizmos\\A_cable_1.bmp"}},
                               "highbeep.wav", "ClickD.wav");
}

// The player's name for the session: the local player and the options.
void TakePlayerName(HG_Net::SessionManager& session, const std::string& name) {
    session.Players().SetPlayerName(session.LocalPlayer(), name);
    if (g_options) g_options->player_name = name;
}

}  // namespace

// -- both lobbies -----------------------------------------------------------

LobbyScreen::LobbyScreen(int system_text, unsigned chat_gadget)
    : GameWindowClass(false), system_text_(system_text), chat_gadget_(chat_gadget) {
    window_flags = kFlagOpaque | kFlagCursor;
}

// Common part of both Open methods. The derived Open tests set_up before calling this and sets it
// after adding its own controls and flags. The chat log is cleared here, so lines from an earlier
// lobby don't show, and the chat field is selected so that typing goes to it at once.
void LobbyScreen::OpenLobby(int screen_type, const char* background, unsigned back_gadget) {
    GameWindowClass::Open();
    ScreenType = screen_type;
    font = HG_Util::Font::Load(kLobbyFont);
    countdown = 1.0f;
    choice = -1;
    screens::SetFullScreenBackground(*this, background);
    SetGadget(BackCable().Get(), back_gadget);
    RefPtr<HG_UI::TextEdit> chat = screens::MakeField(kChatRect, kLobbyFont, kChatMax, kChatScale, 0, 0, 0, 255);
    SetGadget(chat.Get(), chat_gadget_);
    SelectGadget(RefPtr<HG_UI::Gadget>(chat.Get()));
    if (HG_Net::SessionManager* session = Session()) {
        session->ClearChatLog();
        session->SetChatLogLimit(kChatLines);
    }
}

bool LobbyScreen::HandleInput(float seconds) {
    // Once a choice is made or a fade runs, input is dropped, so a second click can't replace the
    // choice or send its event twice.
    if (IsFading() || choice != -1) return false;
    const bool result = GameWindowClass::HandleInput(seconds);
    auto* field = static_cast<HG_UI::TextEdit*>(GetGadget(chat_gadget_));
    HG_Net::SessionManager* session = Session();
    if (field) {
        if (screens::KeyPressed(platform::key::kReturn)) {
            // Return with an empty field sends nothing. The field is emptied only after a line was
            // handed to the session, so without a session the text stays.
            if (!field->GetText().IsEmpty() && session) {
                session->SayChatLine(new HG_Net::Chat(session->LocalPlayer(), field->GetText(), HG_Net::kChatEveryPlayer));
                field->SetText("", true);
            }
        } else if (screens::KeyPressed(platform::key::kEscape)) {
            field->SetText("", true);
        }
    }
    OnClicks();
    return result;
}

// An index without a log entry gives an empty string. A line from kNoPlayer has no speaker to name
// and carries the lobby's system text as its sender instead.
std::string LobbyScreen::ChatLineText(int index) const {
    HG_Net::SessionManager* session = Session();
    const HG_Net::Chat* line = session ? session->GetChatLogEntry(index) : nullptr;
    if (!line) return "";
    // Names and lines from the peer are plain text, drawn within two wrapped lines.
    std::string sender = line->player == HG_Net::kNoPlayer ? screens::Text(system_text_).str() : line->Speaker().str();
    return sender + ": " + line->GetText().str();
}

void LobbyScreen::Render() {
    GameWindowClass::Render();
    HG_Net::SessionManager* session = Session();
    if (font && session) {
        font->red = font->green = font->blue = 0;
        font->alpha = 255;
        const int lines = session->GetChatLogSize();
        // Each entry has a fixed 50-pixel slot, whether it wraps or not: entry 2 starts at y = 250
        // + 50 * 2 = 350. The two-line limit keeps a long entry from running on down the list.
        for (int i = 0; i < lines && i < kChatLines; ++i)
            font->DrawWrappedText(ChatLineText(i), kChatX, kChatY + kChatStep * i, 1.0f, kChatWidth,
                                  HG_Util::Font::kLeft, kChatWrappedLines, 0);
    }
    if (IsFading()) DrawFade();
}

void LobbyScreen::Close() {
    GameWindowClass::Close();
    font.Release();
}

// Only arms the exit. The derived Update sees abortRequested and leaves after 0.5 s, which lets
// the 0.4 s fade finish first.
void LobbyScreen::OnConnectionLost() {
    countdown = 0.5f;
    StartFade(true, 0.4f);
    abortRequested = true;
}

// Spreads the automatic start over two Updates: the first puts up the wait box, the second
// connects, so the box can be drawn before StartSession holds up the loop. True tells the caller
// to end its Update there. Without on_cancel the box has no Cancel button. Both pending flags are
// set up by Open, so a start armed earlier waits for the lobby to open.
bool LobbyScreen::RunAutoStart(bool* automatic, int wait_text, void (*on_cancel)()) {
    if (!*automatic) return false;
    if (showWaitPending) {
        ShowMessageBox(screens::Text(wait_text), on_cancel ? kMessageBoxCancel : 0, nullptr, on_cancel);
        showWaitPending = false;
        connectPending = true;
        return true;
    }
    if (connectPending) {
        connectPending = false;
        // A later visit to the lobby in this run opens no session of its own.
        *automatic = false;
        HG_Net::dp_startup();
        StartSession();
        return true;
    }
    return false;
}

// False means the error box is already up, so the caller just returns without a message of its
// own. Its OK runs ConnectionLostDispatcher, the same way out as a lost connection.
bool LobbyScreen::ChecksumsReady() {
    HG_Net::SessionManager* session = Session();
    HG_Net::DataFileChecksums& sums = session ? session->Checksums() : HG_Net::GetDataFileChecksums();
    // Read anew for each session: a file put right since counts now.
    if (sums.ComputeForJoin()) return true;
    // The wait box goes first, so that the error stands alone and stays.
    g_message_box.CloseIfTop();
    ShowMessageBox(HG_Net::MakeFileErrorText(sums.GetErrorText()), kMessageBoxOk, ConnectionLostDispatcher, nullptr);
    return false;
}

// -- the host lobby -----------------------------------------------------------

MPHostScreen::MPHostScreen() : LobbyScreen(kTextHostSystem, kChatField) {}
MPHostScreen::~MPHostScreen() = default;

// Called ahead of Open: autoHost stays set until RunAutoStart uses it. Longer strings are cut to
// their limits, shorter ones are kept whole.
void MPHostScreen::SetSessionInfo(const std::string& player_name, const std::string& own_address) {
    name = player_name.substr(0, kNameMax);
    address = own_address.substr(0, kAddressMax);
    autoHost = true;
}

void MPHostScreen::Open() {
    if (set_up) return;
    OpenLobby(kScreenTypeHostLobby, "Multiplayer\\Multiplayer_Host.bmp", kBack);
    SetGadget(screens::MakeButton(kStartRect,
                                  {{3, "Gizmos\\B_cable_2.bmp"}, {1, "Gizmos\\B_cable_1.bmp"}, {2, "Gizmos\\B_cable_1.bmp"}},
                                  "highbeep.wav", "ClickD.wav")
                  .Get(),
              kStart);
    // Start stays disabled until Update finds a connected, networked session.
    screens::Disable(*GetGadget(kStart));
    showWaitPending = true;
    connectPending = false;
    StartFade(false, 0.4f);
    set_up = 1;
}

void MPHostScreen::OnClicks() {
    HG_Net::SessionManager* session = Session();
    if (screens::Clicked(*this, kStart)) {
        choice = kToSetup;
        countdown = 0.5f;
        StartFade(true, 0.4f);
        // The event is queued at the click, while this screen is still fading, so the client hears
        // of the move before the host's own screen changes.
        if (session)
            session->Enqueue(new HG_Net::EventHostToScenario(session->CurrentPhase(), session->NextFrameTurn(),
                                                             session->LocalPlayer()));
    } else if (screens::Clicked(*this, kBack)) {
        choice = kBackOut;
        countdown = 0.5f;
        StartFade(true, 0.4f);
        // Only a networked session has a peer to tell about the quit.
        if (session && session->Networked())
            session->Enqueue(new HG_Net::EventPlayerQuit(HG_Net::kPhaseControl, HG_Net::kNoTurn, session->LocalPlayer()));
    }
}

void MPHostScreen::StartSession() {
    HG_Net::SessionManager* session = Session();
    if (!session || !ChecksumsReady()) return;
    // The command line's choice is the player's last: back on the
    // multiplayer screen after the game, the switch stands on HOST.
    g_multiplayer_screen.hostMode = true;
    session->Players().CreatePlayers();
    session->Players().SetHostMode();
    TakePlayerName(*session, name);
    // The wait box goes before HostSession is tried; otherwise the failure box would stand on top
    // of it.
    g_message_box.CloseIfTop();
    if (!session->HostSession())
        ShowMessageBox(screens_local::HostFailedText(screens::Text(kTextLobbyHostFailed)), kMessageBoxOk,
                       ConnectionLostDispatcher, nullptr);
}

void MPHostScreen::Update(float seconds) {
    GameWindowClass::Update(seconds);
    keep_music_playing();
    // The fade-in holds everything back, countdown included. A fade-out doesn't, since countdown
    // has to run out during it.
    if (fade_running && !fade_out) return;
    countdown -= seconds;
    if (RunAutoStart(&autoHost, kTextHostWait)) return;
    if (choice != kNone || abortRequested) {
        if (countdown > 0.0f) return;
        // A lost connection is tested first and wins over a click made just before it. It clears
        // the whole stack of screens, while a plain choice replaces only this one.
        if (abortRequested) {
            abortRequested = false;
            screens::PopEveryScreen();
            screens::PushScreen(&g_multiplayer_screen);
        } else if (choice == kToSetup) {
            screens::PopScreen();
            screens::PushScreen(ScreenOrMenu(FrontScreen::BattleSetup));
        } else {
            screens::PopScreen();
            screens::PushScreen(&g_multiplayer_screen);
        }
        return;
    }
    HG_Net::SessionManager* session = Session();
    HG_UI::Gadget* start = GetGadget(kStart);
    if (!start) return;
    // Checked on each Update, so Start is disabled again if the connection drops.
    if (session && session->GetTransport().IsConnected() && session->Networked()) screens::Enable(*start);
    else screens::Disable(*start);
}

// -- the join lobby -----------------------------------------------------------

MPJoinScreen::MPJoinScreen() : LobbyScreen(kTextJoinSystem, kChatField) {}
MPJoinScreen::~MPJoinScreen() = default;

void MPJoinScreen::SetJoinInfo(const std::string& player_name, const std::string& host_address) {
    name = player_name.substr(0, kNameMax);
    address = host_address.substr(0, kAddressMax);
    autoJoin = true;
}

void MPJoinScreen::Open() {
    if (set_up) return;
    OpenLobby(kScreenTypeJoinLobby, "Multiplayer\\Multiplayer_Join.bmp", kBack);
    proceedRequested = false;
    showWaitPending = true;
    connectPending = false;
    joinPending = false;
    attemptsLeft = 0;
    StartFade(false, 0.4f);
    set_up = 1;
}

void MPJoinScreen::OnClicks() {
    if (!screens::Clicked(*this, kBack)) return;
    choice = kBackOut;
    countdown = 0.5f;
    StartFade(true, 0.4f);
    if (HG_Net::SessionManager* session = Session()) session->Disconnect();
}

// Only notes the request. Update acts on it once the scenario file has arrived too, whichever of
// the two comes first.
void MPJoinScreen::OnProceedToTaskForce() { proceedRequested = true; }

void MPJoinScreen::StartSession() {
    HG_Net::SessionManager* session = Session();
    if (!session || !ChecksumsReady()) return;
    // The command line's choice is the player's last: back on the
    // multiplayer screen after the game, it stands on JOIN with this address.
    g_multiplayer_screen.hostMode = false;
    if (g_options) g_options->host_address = address;
    session->Players().CreatePlayers();
    session->Players().SetClientMode();
    TakePlayerName(*session, name);
    // A game-started error left from an earlier join would end the loop in NextAttempt before the
    // first try.
    session->ClearConnectError();
    attemptsLeft = kJoinAttempts;
    NextAttempt();
}

// Starts the next try that can be started and leaves the polling to Update, which calls this again
// when a try fails. With two attempts left, if the first can't begin, the loop goes straight to
// the second and leaves joinPending set; should that fail too, the next call finds none left and
// reports the failure.
void MPJoinScreen::NextAttempt() {
    HG_Net::SessionManager* session = Session();
    joinPending = false;
    if (!session) return;
    // A host whose game has begun says so: it is not asked again.
    while (attemptsLeft > 0 && session->LastConnectError() != HG_Net::kErrorGameStarted) {
        --attemptsLeft;
        if (session->BeginJoinSession(address)) {
            joinPending = true;
            return;
        }
        // A data file that cannot be read is named in the box that stands.
        if (!session->Checksums().IsComputed()) return;
    }
    JoinFailed();
}

void MPJoinScreen::JoinFailed() {
    HG_Net::SessionManager* session = Session();
    g_message_box.CloseIfTop();
    const bool started = session && session->LastConnectError() == HG_Net::kErrorGameStarted;
    const HG_Util::String text = started ? HG_Util::String(screens_local::kGameStartedText)
                                         : screens_local::JoinFailedText(screens::Text(kTextLobbyJoinFailed), address);
    ShowMessageBox(text, kMessageBoxOk, ConnectionLostDispatcher, nullptr);
}

// Clearing joinPending stops the polling in Update, and zero attempts keep a later NextAttempt
// from trying the host again.
void MPJoinScreen::CancelJoin() {
    joinPending = false;
    attemptsLeft = 0;
    if (HG_Net::SessionManager* session = Session()) session->CancelJoinSession();
}

void MPJoinScreen::Update(float seconds) {
    GameWindowClass::Update(seconds);
    keep_music_playing();
    if (fade_running && !fade_out) return;
    countdown -= seconds;
    if (RunAutoStart(&autoJoin, kTextJoinWait, [] {
            // The wait's Cancel: no join, and back to the multiplayer screen.
            g_join_lobby.CancelJoin();
            ConnectionLostDispatcher();
        }))
        return;
    // While a try is under way Update ends here, so neither proceeding nor leaving is looked at
    // until it has joined or failed.
    if (joinPending) {
        HG_Net::SessionManager* session = Session();
        const auto progress = session ? session->StepJoinSession() : HG_Net::SessionManager::JoinProgress::Failed;
        if (progress == HG_Net::SessionManager::JoinProgress::Pending) return;
        if (progress == HG_Net::SessionManager::JoinProgress::Joined) {
            joinPending = false;
            g_message_box.CloseIfTop();
        } else {
            NextAttempt();
        }
        return;
    }
    HG_Net::SessionManager* session = Session();
    const bool ready = proceedRequested && session && session->ScenarioFileReady();
    // Runs once per departure: it restarts countdown at 0.5 s for the fade, and proceedFadeStarted
    // lets later Updates pass on to the screen change.
    if (ready && !proceedFadeStarted) {
        countdown = 0.5f;
        StartFade(true, 0.4f);
        proceedFadeStarted = true;
        return;
    }
    if (countdown > 0.0f) return;
    if (ready) {
        // The client's wait box of the host's scenario screen goes with it.
        g_message_box.CloseIfTop();
        screens::PopScreen();
        // Both flags are cleared before the next screen is pushed, so a later visit needs a new
        // request and gets its own fade.
        proceedRequested = false;
        proceedFadeStarted = false;
        screens::PushScreen(ScreenOrMenu(FrontScreen::BattleSetup));
    } else if (abortRequested) {
        abortRequested = false;
        screens::PopEveryScreen();
        screens::PushScreen(&g_multiplayer_screen);
    } else if (choice == kBackOut) {
        screens::PopScreen();
        screens::PushScreen(&g_multiplayer_screen);
    }
}
