// intro_screens.cpp -- the start-up videos and the still logos.
#include "screens/intro_screens.h"

#include "battle/options.h"
#include "screens/screen_kit.h"
#include "util/audio.h"

IntroVideoScreen g_intro_video_screen;
NGLogoScreen g_ng_logo_screen;
LarkspurLogoScreen g_larkspur_logo_screen;
HGRLogoScreen g_hgr_logo_screen;

int32_t introVideoStage = 0;

namespace {

constexpr const char* kPublisherVideo = "ngi-logo long.avi";
constexpr const char* kIntroVideo = "HGRIntro.avi";
constexpr HG_Util::Rect kFullScreen{0, 0, 1024, 768};

void SetBackgroundPicture(GameWindowClass& w, const char* file) {
    w.SetPicture(0, file, 0);
    if (HG_Util::Bitmap* b = w.pictures[0].Get()) {
        b->dest = kFullScreen;
        b->dirty = 1;
    }
}

}  // namespace

IntroVideoScreen::IntroVideoScreen() : GameWindowClass(false) { window_flags = kFlagOpaque; }

IntroVideoScreen::~IntroVideoScreen() = default;

void IntroVideoScreen::Open() {
    if (set_up) return;
    GameWindowClass::Open();
    video = HG_Util::Video::Open(kPublisherVideo);
    SetBackgroundPicture(*this, "Common\\BlackFade.bmp");
    skipping = false;
    introVideoStage = 0;
    countdown = 4.0f;
    set_up = 1;
}

void IntroVideoScreen::Close() {
    GameWindowClass::Close();
    video.Release();
}

void IntroVideoScreen::Render() {
    GameWindowClass::Render();
    if (!video || skipping) return;
    // A false return is taken as the end of the stream. After the second video countdown still
    // holds its 4 s, so the start screen follows 4 s later.
    if (video->Update()) return;
    // The stream ended.
    if (introVideoStage == 0) {
        introVideoStage = 1;
        video = HG_Util::Video::Open(kIntroVideo);
    } else {
        skipping = true;
    }
}

void IntroVideoScreen::Update(float seconds) {
    GameWindowClass::Update(seconds);
    // Null here means the file did not open. At stage 1 the first video has had its turn, so the
    // logos begin with the second one.
    if (!video) {
        SwitchScreen(introVideoStage == 0 ? FrontScreen::NGLogo : FrontScreen::LarkspurLogo);
        return;
    }
    if (!skipping && front::SkipInputHeld()) {
        skipping = true;
        countdown = 0.2f;
    }
    if (skipping) countdown -= seconds;
    if (countdown <= 0.0f) {
        SwitchScreen(StartScreen());
        return;
    }
    video->Advance(seconds);
}

LogoScreen::LogoScreen(const char* picture, FrontScreen next, bool starts_music)
    : GameWindowClass(false), picture_(picture), next_(next), starts_music_(starts_music) {
    window_flags = kFlagOpaque;
}

void LogoScreen::Open() {
    if (set_up) return;
    GameWindowClass::Open();
    if (starts_music_ && g_options && g_options->music_on) play_music("music0.wav");
    SetBackgroundPicture(*this, picture_);
    fading_out = false;
    StartFade(false, 0.4f);
    countdown = 4.0f;
    set_up = 1;
}

void LogoScreen::Update(float seconds) {
    GameWindowClass::Update(seconds);
    countdown -= seconds;
    if (!fading_out && front::SkipInputHeld()) {
        fading_out = true;
        countdown = 0.2f;
        StartFade(true, 0.18f);
    }
    // The fade ends 0.1 s before the switch: at countdown 0.95 it lasts 0.85 s. Once fading_out is
    // set, a skip no longer restarts it.
    if (countdown <= 1.0f && !fading_out) {
        fading_out = true;
        StartFade(true, countdown - 0.1f);
    }
    // kCount marks a logo without a fixed successor; StartScreen() is then asked at the moment of
    // leaving.
    if (countdown <= 0.0f) SwitchScreen(next_ == FrontScreen::kCount ? StartScreen() : next_);
}

void LogoScreen::Render() {
    GameWindowClass::Render();
    if (IsFading()) DrawFade();
}
