// lobbies.h -- MPHostScreen and MPJoinScreen: where the two players meet.
//
// After the multiplayer screen has hosted or joined a session, both players
// see the last five chat lines and a chat field. The host starts the game
// (both machines go to battle setup) once a client has joined, or goes
// back; the client waits until the host proceeds and the host's scenario is
// here, or leaves. Started by the command line to host or to join, these
// screens are the first screen and open the session themselves.
#pragma once
#include <string>

#include "ui/game_window.h"
#include "util/font.h"
#include "util/refptr.h"

// What both lobbies share: the chat field and the chat log's display.
class LobbyScreen : public GameWindowClass {
public:
    static constexpr int kChatLines = 5;
    static constexpr int kNameMax = 49, kAddressMax = 15;

    bool HandleInput(float seconds) override;
    void Render() override;
    void Close() override;

    // The abort of the network game: 0.5 s, then every screen goes and the
    // multiplayer screen opens.
    void OnConnectionLost();

    float countdown = 1.0f;
    int32_t choice = -1;
    bool abortRequested = false;
    std::string name;
    std::string address;
    bool showWaitPending = true;
    bool connectPending = false;
    RefPtr<HG_Util::Font> font;

    // The chat line as shown: "<sender>: <text>", the system's lines under
    // the screen's own name for it.
    std::string ChatLineText(int index) const;

protected:
    LobbyScreen(int system_text, unsigned chat_gadget);
    // Base open, the font, the back cable, the chat field selected and the
    // chat log emptied.
    void OpenLobby(int screen_type, const char* background, unsigned back_gadget);
    // The gadgets' own clicks, after the chat.
    virtual void OnClicks() = 0;
    // The command line's two steps: the wait box drawn one frame (with a
    // Cancel calling `on_cancel` when one is given), then the connection.
    // True while a step ran.
    bool RunAutoStart(bool* automatic, int wait_text, void (*on_cancel)() = nullptr);
    virtual void StartSession() = 0;
    // The data-file checksums, computed once; false (with the error box,
    // whose OK aborts) when a file cannot be read.
    bool ChecksumsReady();

    int system_text_;
    unsigned chat_gadget_;
};

class MPHostScreen final : public LobbyScreen {
public:
    enum Gadgets { kStart = 0, kBack = 1, kChatField = 2 };
    enum Choice { kNone = -1, kToSetup = 0, kBackOut = 1 };

    MPHostScreen();
    ~MPHostScreen() override;

    void Update(float seconds) override;
    void Open() override;

    // Start-up's command line: host as this player.
    void SetSessionInfo(const std::string& player_name, const std::string& own_address);

    bool autoHost = false;

private:
    void OnClicks() override;
    void StartSession() override;
};

class MPJoinScreen final : public LobbyScreen {
public:
    enum Gadgets { kBack = 0, kChatField = 1 };
    enum Choice { kNone = -1, kBackOut = 0 };
    static constexpr int kJoinAttempts = 20;

    MPJoinScreen();
    ~MPJoinScreen() override;

    void Update(float seconds) override;
    void Open() override;

    // Start-up's command line: join the address as this player.
    void SetJoinInfo(const std::string& player_name, const std::string& host_address);
    // The host went on to battle setup.
    void OnProceedToTaskForce();

    bool autoJoin = false;
    bool proceedRequested = false;
    static bool proceedFadeStarted;
    // The command line's join: tried up to kJoinAttempts times, a step each
    // update behind the wait box, whose Cancel ends it.
    bool joinPending = false;
    int attemptsLeft = 0;
    void CancelJoin();

private:
    void OnClicks() override;
    void StartSession() override;
    // The next attempt, or the failure box when none is left.
    void NextAttempt();
    void JoinFailed();
};

extern MPHostScreen g_host_lobby;
extern MPJoinScreen g_join_lobby;
