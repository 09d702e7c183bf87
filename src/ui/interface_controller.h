// interface_controller.h -- InterfaceControllerClass: the screen stack.
//
// Screens change by popping the current one and pushing the next; pop-ups are
// pushed over the screen they belong to. Input goes only to the top screen;
// updating and drawing reach down from the top to the first opaque screen. A
// screen's update may pop and push screens: the walk then goes on only with a
// screen still on the stack, and screens pushed during the walk are first
// updated in the next tick.
#pragma once
#include "ui/game_window.h"
#include "world/registry.h"
#include "world/tick_priorities.h"

// The kind of the current screen, written by the open of the screens that
// have one (the multiplayer screens 5 to 7, battle setup 8, briefing text 9,
// map preview 10, force purchase 11, battle 12, debriefing 13).
extern int ScreenType;
inline constexpr int kScreenTypeMultiplayer = 5;
inline constexpr int kScreenTypeHostLobby = 6;
inline constexpr int kScreenTypeJoinLobby = 7;
inline constexpr int kScreenTypeBattleSetup = 8;
inline constexpr int kScreenTypeBriefingText = 9;
inline constexpr int kScreenTypeMapPreview = 10;
inline constexpr int kScreenTypeForcePurchase = 11;
inline constexpr int kScreenTypeBattle = 12;
inline constexpr int kScreenTypeDebriefing = 13;

struct WindowNode {
    GameWindowClass* window = nullptr;  // not owned
    WindowNode* next = nullptr;
};

class InterfaceControllerClass : public Renderable, public Updateable {
public:
    static constexpr int kRenderPriority = kRenderScreens;
    static constexpr int kUpdatePriority = kTickScreens;

    InterfaceControllerClass();
    ~InterfaceControllerClass() override;

    // Opens the window unless it is set up, activates it and makes it the
    // top; returns what its activation returned. A window already on the
    // stack is not pushed again (false).
    bool Push(GameWindowClass* window, int argument);
    // Removes the top window and closes it unless it is kept loaded; null
    // when the stack is empty.
    GameWindowClass* Pop();
    // Loads the shared fade picture and pushes the first screen (none: the
    // stack stays empty).
    void Start(GameWindowClass* first);
    // Pops every window, then releases the fade picture.
    void PopAll();
    // The top window's input; false when the stack is empty.
    bool HandleInput(float seconds);
    void Update(float seconds) override;
    void Render() override;

    // Whether a screen drawn covers the whole picture: the 3D view and
    // everything drawn before the screens would not show.
    bool HidesWorld() const;

    GameWindowClass* Top() const { return top_; }
    bool Contains(const GameWindowClass* window) const;

private:
    WindowNode* head_ = nullptr;
    GameWindowClass* top_ = nullptr;
};

// The one instance, set by its constructor.
extern InterfaceControllerClass* g_interface_controller;
