// map_screen.h -- the look over the chosen battle's ground before it is
// fought.
//
// Battle setup loads the scenario's world and map and pushes this screen.
// The 3D world is drawn behind it and the battle camera takes the player's
// controls; a panel along the bottom shows the local side's briefing with
// arrows to scroll it. The back cable unloads the battle and returns to
// battle setup.
#pragma once
#include <cstdint>

#include "ui/game_window.h"
#include "util/font.h"

class MapScreen final : public GameWindowClass {
public:
    enum Gadgets { kBack, kBriefing, kUp, kDown };

    HG_SCREEN_OPERATIONS(MapScreen);

    void OnConnectionLost();

    float countdown = 1.0f;
    int32_t choice = -1;  // 0 back
    bool abortRequested = false;
    RefPtr<HG_Util::Font> font;
};

// The first shown line of the briefing.
extern int32_t briefingScrollLine;

extern MapScreen g_map_screen;
