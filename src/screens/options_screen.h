// options_screen.h -- the player's display, sound and interface options.
//
// The screen edits copies of the options: three numbers stepped with minus
// and plus, two radio groups (texture detail, battle ambience) and seven
// switches. The exit cable writes them back, applies a changed texture
// level, saves "options.sav" and returns to the main menu. The music switch
// acts at once.
#pragma once
#include <cstdint>

#include "ui/game_window.h"

class OptionsScreen final : public GameWindowClass {
public:
    enum Gadgets {
        kViewRange, kViewMinus, kViewPlus, kTexturesHigh, kTexturesLow, kTrees, kMarkAll, kMarkFallen, kMusic,
        kEngines, kAmbience0, kAmbience1, kAmbience2, kJumpMap, kOrdersMenu, kMinHeight, kMinMinus, kMinPlus,
        kMaxHeight, kMaxMinus, kMaxPlus, kExit
    };

    OptionsScreen();
    ~OptionsScreen() override;

    bool HandleInput(float seconds) override;
    void Render() override;
    void Update(float seconds) override;
    void Open() override;

    float countdown = 1.0f;
    int32_t choice = -1;  // 21 once the exit cable was clicked
    // The working copies.
    int32_t viewRange = 100;
    bool textures = true, trees = true, markAll = true, markFallen = true, music = true, engines = true;
    int32_t ambience = 0;  // 0, 1, 2 on screen
    bool jumpMap = true, ordersMenu = true;
    int32_t minHeight = 2, maxHeight = 100;

    // The options' ambience (0, 1, -1) on screen and back.
    static int32_t AmbienceToScreen(int32_t value);
    static int32_t AmbienceFromScreen(int32_t value);

private:
    void SetRadios();
    void SetStepper(int display, int minus, int plus, int32_t value, const int32_t* steps);
    // Leaving: the copies go back into the options, which are saved.
    void Store();
};

extern OptionsScreen g_options_screen;
