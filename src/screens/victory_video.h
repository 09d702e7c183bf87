// victory_video.h -- VictoryVideoScreen: the short film of the battle's
// result for the local side, then back to the debriefing.
//
// Only the debriefing's push (the screen type is still the debriefing's)
// chooses a film; from anywhere else, or without one, the debriefing comes
// back at once. A skip key or the left button stops the film, and the black
// background stays 4 s before the debriefing returns.
#pragma once
#include <string>

#include "ui/game_window.h"
#include "util/refptr.h"
#include "util/video.h"

class VictoryVideoScreen final : public GameWindowClass {
public:
    static constexpr float kPause = 4.0f;

    HG_SCREEN_OPERATIONS(VictoryVideoScreen);

    float pauseTimer = kPause;
    bool playing = true;
    RefPtr<HG_Util::Video> video;
};

extern VictoryVideoScreen g_victory_video_screen;

// The film of a local side (0 or 1) for a result level 0..4; "" otherwise.
std::string ResultVideoFor(int side, int level);
