// front_end.h -- the front end's screens by name and the switches between them.
//
// Each screen is one static object that registers itself here under its
// name at start-up (RegisterFrontEndScreens for this library's screens; the
// battle screen and the editor, built in other libraries, are registered by
// start-up). A screen leads to another by name, so a screen whose library
// is not there yet is simply absent: a switch to it returns to the main
// menu instead.
#pragma once
#include "ui/game_window.h"

enum class FrontScreen {
    IntroVideo,
    NGLogo,
    LarkspurLogo,
    HGRLogo,
    MainMenu,
    Options,
    BattleSetup,
    ForcePurchase,
    MapPreview,
    SavePopup,
    BasicTraining,
    Multiplayer,
    HostLobby,
    JoinLobby,
    Debriefing,
    SoldierRecords,
    ResultVideo,
    Editor,
    Battle,
    kCount
};

// Null unregisters.
void RegisterScreen(FrontScreen which, GameWindowClass* screen);
// The registered screen, or null.
GameWindowClass* FindScreen(FrontScreen which);
// The screen a switch to `which` reaches: the registered one, else the main
// menu.
GameWindowClass* ScreenOrMenu(FrontScreen which);

// Pops the top screen and pushes `which` (or the main menu).
void SwitchScreen(FrontScreen which);
// Pushes `which` (or the main menu) over the top screen.
void PushScreen(FrontScreen which);
// Pops every screen, then pushes `which` (or the main menu).
void ResetScreens(FrontScreen which);

// The screen the start-up sequence ends in: the main menu, or the lobby the
// command line asked for (once the lobbies are there).
void SetStartScreen(FrontScreen which);
FrontScreen StartScreen();

// Registers every screen of this library (idempotent).
void RegisterFrontEndScreens();
