// game_sound.h -- what the sound needs of the game: the sound front end's
// listener (camera, battle clock, screen, options) and the sessions' audio
// hooks (a pause silences, an unpause brings back the ambience).
#pragma once
#include "net/hooks.h"
#include "world/sound_system.h"

class GameSound final : public SoundListener, public HG_Net::AudioHooks {
public:
    bool BattleClockRunning() const override;
    KitV3d CameraPosition() const override;
    float CameraYaw() const override;
    bool InBattleScreen() const override;
    int AmbientSound() const override;
    bool MusicOn() const override;

    void StopMusic() override;
    void StopAllSounds() override;
    bool IsMusicPlaying() override;
    void PlayMusic(const std::string& file) override;
};

// The program's one, registered at start-up.
GameSound& TheGameSound();
