// game_sound.h -- what the sound needs of the game: the sound front end's
// listener (camera, battle clock, screen, options), the sessions' audio
// link (a pause silences, an unpause brings back the ambience) and the
// gadgets' sounds.
#pragma once
#include "net/links.h"
#include "ui/gadget.h"
#include "world/sound_system.h"

class GameSound final : public SoundListenerLink, public HG_Net::SessionAudioLink, public HG_UI::GadgetSoundLink {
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

    void PlayGadgetSound(const char* file_name) override;
};

// The program's one, registered at start-up.
GameSound& TheGameSound();
