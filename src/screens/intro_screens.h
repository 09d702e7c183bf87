// intro_screens.h -- what runs between start-up and the first menu.
//
// The intro video screen plays the publisher's video, then the game's own;
// a video that cannot be played hands over to the still logos (publisher,
// developer, product), the last of which starts the menu music. A skip key
// or the left mouse button held down moves on 0.2 s later. All of them end
// in the start screen (front_end.h).
#pragma once
#include <cstdint>

#include "screens/front_end.h"
#include "ui/game_window.h"
#include "util/refptr.h"
#include "util/video.h"

class IntroVideoScreen final : public GameWindowClass {
public:
    IntroVideoScreen();
    ~IntroVideoScreen() override;

    bool HandleInput(float) override { return false; }
    void Render() override;
    void Update(float seconds) override;
    void Open() override;
    void Close() override;

    float countdown = 4.0f;  // seconds, running once skipping
    bool skipping = false;
    RefPtr<HG_Util::Video> video;
};

// 0 while the publisher's video plays, 1 during the intro video.
extern int32_t introVideoStage;

// A still logo: 0.4 s fade-in, shown, faded out over its last second; 4 s
// in all, or 0.2 s once a skip input is held.
class LogoScreen : public GameWindowClass {
public:
    LogoScreen(const char* picture, FrontScreen next, bool starts_music);

    bool HandleInput(float) override { return false; }
    void Render() override;
    void Update(float seconds) override;
    void Open() override;

    float countdown = 1.0f;  // seconds
    bool fading_out = false;

private:
    const char* picture_;
    FrontScreen next_;
    bool starts_music_;
};

class NGLogoScreen final : public LogoScreen {
public:
    NGLogoScreen() : LogoScreen("Logos\\NGI-Icon.bmp", FrontScreen::LarkspurLogo, false) {}
};
class LarkspurLogoScreen final : public LogoScreen {
public:
    LarkspurLogoScreen() : LogoScreen("Logos\\Larkspur_logo_1024.bmp", FrontScreen::HGRLogo, false) {}
};
// The last logo; it starts the menu music and leads to the start screen.
class HGRLogoScreen final : public LogoScreen {
public:
    HGRLogoScreen() : LogoScreen("Logos\\HGRLogo.bmp", FrontScreen::kCount, true) {}
};

extern IntroVideoScreen g_intro_video_screen;
extern NGLogoScreen g_ng_logo_screen;
extern LarkspurLogoScreen g_larkspur_logo_screen;
extern HGRLogoScreen g_hgr_logo_screen;
