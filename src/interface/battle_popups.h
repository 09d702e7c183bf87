// battle_popups.h -- the three small screens pushed over the battle screen:
// the orders menu (seven order buttons that start an order mode for the
// acting unit), the in-battle briefing (the local side's briefing while the
// session is paused) and the surrender box ("Charge" or "Surrender"; the
// battle goes on behind it).
#pragma once
#include <cstdint>

#include "ui/game_window.h"

class soldier;

class OrdersMenu final : public GameWindowClass {
public:
    static constexpr int kButtons = 7;
    static constexpr int kLeft = 50, kTop = 50, kRight = 160, kBattleBottom = 234, kDeploymentBottom = 261;

    OrdersMenu();
    bool HandleInput(float seconds) override;
    void Update(float seconds) override;
    void Open() override;
    void Close() override;
    bool Activate() override;

    const soldier* acting_unit = nullptr;  // the input controller keeps it here too
    uint8_t deployment = 0;
    uint8_t shown_deployment = 0;

private:
    // Background, deploy button and remembered value by the phase.
    void ApplyPhase();
    bool Inside(int x, int y) const;
    void Choose(int mode);
};

class InGameBriefingScreen final : public GameWindowClass {
public:
    InGameBriefingScreen();
    bool HandleInput(float seconds) override;
    void Update(float seconds) override;
    void Open() override;
    bool Activate() override;

    static constexpr int kBoxLeft = 251, kBoxTop = 259, kBoxRight = 773, kBoxBottom = 509;

    int choice = -1;    // 1 OK
    int countdown = 1;  // whole units
};

class SurrenderPopUpScreen final : public GameWindowClass {
public:
    SurrenderPopUpScreen();
    bool HandleInput(float seconds) override;
    void Update(float seconds) override;
    void Open() override;

    int choice = -1;  // 0 charge, 1 surrender
    float delay = 1.0f;
};

extern OrdersMenu g_orders_menu;
extern InGameBriefingScreen g_in_game_briefing;
extern SurrenderPopUpScreen g_surrender_box;
