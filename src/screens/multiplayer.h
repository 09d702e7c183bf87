// multiplayer.h -- MultiplayerScreen: where a network game begins.
//
// The player types a name, chooses with a switch whether to host or to join,
// and to join types the host's address; hosting shows this computer's own
// address to pass on. The forward cable hosts or joins through the session
// manager in two steps (a please-wait box is drawn for one frame before it)
// and goes on to the host or join lobby; a join runs a step a frame behind
// its wait box, whose Cancel ends it and stays here. The back cable ends
// any session and returns to the main menu. Every network screen falls back
// here when a network game is aborted.
#pragma once
#include <string>

#include "ui/game_window.h"
#include "util/font.h"
#include "util/refptr.h"

class MultiplayerScreen final : public GameWindowClass {
public:
    enum Gadgets { kHostJoinSwitch = 0, kForward = 1, kBack = 2, kNameField = 3, kAddressField = 4 };
    enum Choice { kNone = -1, kToLobby = 1, kToMainMenu = 2 };

    HG_SCREEN_OPERATIONS(MultiplayerScreen);

    // The network game ended: after 0.5 s every screen goes and this one is
    // built afresh.
    void OnConnectionLost();

    bool hostMode = true;
    bool abortRequested = false;
    std::string address;
    float countdown = 1.0f;
    int32_t choice = kNone;
    RefPtr<HG_Util::Font> font;

    // The two steps of a connection: the forward click asks, the next update
    // shows the wait box, the one after it connects.
    static bool goRequested;
    static bool connectPending;
    // A join under way, stepped each update until it ends or is canceled.
    static bool joinPending;

private:
    void ShowAddressOf(bool host_mode);
};

extern MultiplayerScreen g_multiplayer_screen;

// This computer's address as dotted text: its first IPv4 address that is not
// a loopback one, "127.0.0.1" when it has only loopback, else "".
std::string GetLocalAddress();
