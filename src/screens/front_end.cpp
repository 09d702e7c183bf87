// front_end.cpp -- the registry of the front end's screens.
#include "screens/front_end.h"

#include <array>

#include "ui/interface_controller.h"

namespace {

// Keeps one window pointer per screen name and changes the interface controller's stack through
// that table. The switches look a name up with ScreenOrMenu, so an empty slot leads to the main
// menu, and they do nothing without a controller.
std::array<GameWindowClass*, size_t(FrontScreen::kCount)> g_screens{};
FrontScreen g_start_screen = FrontScreen::MainMenu;

}  // namespace

void RegisterScreen(FrontScreen which, GameWindowClass* screen) {
    // The bound keeps kCount itself from writing past the table.
    if (which < FrontScreen::kCount) g_screens[size_t(which)] = screen;
}

GameWindowClass* FindScreen(FrontScreen which) {
    return which < FrontScreen::kCount ? g_screens[size_t(which)] : nullptr;
}

GameWindowClass* ScreenOrMenu(FrontScreen which) {
    if (GameWindowClass* s = FindScreen(which)) return s;
    return FindScreen(FrontScreen::MainMenu);
}

void SwitchScreen(FrontScreen which) {
    InterfaceControllerClass* stack = g_interface_controller;
    if (!stack) return;
    // The pop comes before the lookup, so with neither the screen nor the main menu registered the
    // stack just ends one screen shorter.
    stack->Pop();
    if (GameWindowClass* next = ScreenOrMenu(which)) stack->Push(next, 0);
}

void PushScreen(FrontScreen which) {
    if (InterfaceControllerClass* stack = g_interface_controller)
        if (GameWindowClass* next = ScreenOrMenu(which)) stack->Push(next, 0);
}

void ResetScreens(FrontScreen which) {
    InterfaceControllerClass* stack = g_interface_controller;
    if (!stack) return;
    while (stack->Top()) stack->Pop();
    if (GameWindowClass* next = ScreenOrMenu(which)) stack->Push(next, 0);
}

void SetStartScreen(FrontScreen which) { g_start_screen = which; }
FrontScreen StartScreen() { return g_start_screen; }
