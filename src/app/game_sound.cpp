// game_sound.cpp
#include "app/game_sound.h"

#include "battle/battle_view.h"
#include "interface/camera.h"
#include "ui/interface_controller.h"
#include "util/audio.h"

// Without a scenario the clock counts as stopped.
bool GameSound::BattleClockRunning() const {
    const scenario* s = battle_view().Scenario();
    return s && s->clock_running;
}
KitV3d GameSound::CameraPosition() const { return BattleCamera().GetPosition(); }
float GameSound::CameraYaw() const { return BattleCamera().GetOrientation().x; }
bool GameSound::InBattleScreen() const { return ScreenType == kScreenTypeBattle; }
// Until the options exist this answers -1, and MusicOn answers false, so both can be asked at any
// time.
int GameSound::AmbientSound() const { return g_options ? g_options->ambient_sound : -1; }
bool GameSound::MusicOn() const { return g_options && g_options->music_on; }

void GameSound::StopMusic() { stop_music(); }
void GameSound::StopAllSounds() { stop_all_sounds(); }
bool GameSound::IsMusicPlaying() { return is_music_playing(); }
void GameSound::PlayMusic(const std::string& file) { play_music(file.c_str()); }
void GameSound::PlayGadgetSound(const char* file_name) { play_2d_sound(file_name); }

// The object is built on the first call and lasts until the program exits. Start-up registers this
// same object as sound listener, session audio link and gadget sound link, and shutdown clears
// those three before it returns.
GameSound& TheGameSound() {
    static GameSound sound;
    return sound;
}
