// game_screen.h -- battle setup: the mission type, new or saved, the list of
// battles, operations or campaigns, the time limit, speed, experience, the
// four realism aids, the level and the side.
//
// Every choice lives in the game options, which the rest of the game reads.
// From here the player goes on to force purchase, looks at the map, or goes
// back. In a network game the host decides: its proceed sends the settings
// as one message, and the client's screen shows them with every settings
// control disabled.
#pragma once
#include <cstdint>
#include <string>

#include "ui/game_window.h"
#include "util/font.h"

class GameScreen final : public GameWindowClass {
public:
    enum Gadgets {
        kRealism, kTimeLimit, kSavedGames, kMissionType, kAlliedExperience, kGermanExperience, kBack, kProceed,
        kViewMap, kAid1, kAid2, kAid3, kAid4, kList, kSide, kLevel, kLevelPlus, kLevelMinus, kListUp, kListDown,
        kSpeed
    };
    static constexpr int kMaxEntries = 100;
    static constexpr int kVisibleRows = 15;
    static constexpr int kListLeft = 542, kListTop = 121;

    HG_SCREEN_OPERATIONS(GameScreen);

    // The network game ended: fade out to the multiplayer screen.
    void OnConnectionLost();

    // The list's row pitch: the font metric the text fields use as their line height, + 1.
    int RowPitch() const;

    bool leaving = false;
    bool goProceed = false;
    bool goBack = false;
    bool goMap = false;
    float leaveTimer = 0.0f;
    bool isClient = false;
    bool abortToLobby = false;
    int32_t selectedIndex = 0;
    int32_t firstVisibleRow = 0;
    int32_t scenarioCount = 0;
    std::string scenarioNames[kMaxEntries];
    RefPtr<HG_Util::Font> listFont;

    // Kept for the whole run: what the controls last showed and which way
    // each multi-state control steps next (0 up, 1 down).
    static int32_t timeLimitMirror;
    static int32_t speedMirror;
    enum Direction { kTimeDirection, kAlliedDirection, kGermanDirection, kSpeedDirection };
    static int32_t directions[4];

    // The time limit in ms for an index (-1 none) and the tick for a speed.
    static int32_t TimeLimitMs(int32_t index);
    static int32_t MsPerTurn(int32_t speed);
    // One step of a multi-state control with `states` states.
    static int32_t StepTimeLimit(int32_t state, int32_t* direction);
    static int32_t StepThree(int32_t state, int32_t* direction);

private:
    void FillList();
    // A client's list shows and selects the host's choice.
    void SelectHostsChoice();
    void ApplySelection();
    void SyncGadgets();
    void UpdateListButtons();
    void RebuildList();
    void StartLeaving();
    void Proceed();
    void SelectRow(int32_t row);
    void SetSessionTiming() const;
};

extern GameScreen g_game_screen;
