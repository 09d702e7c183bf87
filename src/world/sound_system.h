// sound_system.h -- SoundSystemClass: battle events as positioned sounds.
//
// A sound is a number (its file follows from the number) or a kind of sound
// for a side (one of three variants), placed at a world position. The front
// end works out the distance and the left-right pan from the battle camera
// and hands the file to the audio module (util/audio.h), which plays it on
// one of the positioned slots. It keeps no state of its own; the camera,
// the battle clock, the screen and the options come from the layers above
// through a SoundListenerLink.
//
// Sounds decide nothing in the battle: the variant of a kind is drawn from a
// generator of this machine alone, never from the lockstep generators,
// because some sounds play on one machine only.
#pragma once
#include <string>

#include "world/kit_types.h"

// What the front end reads of the layers above the world.
class SoundListenerLink {
public:
    virtual ~SoundListenerLink() = default;
    virtual bool BattleClockRunning() const = 0;
    virtual KitV3d CameraPosition() const = 0;
    virtual float CameraYaw() const = 0;  // radians, as GetHeading measures
    virtual bool InBattleScreen() const = 0;
    virtual int AmbientSound() const = 0;  // the options' battle ambience: 0 birds, 1 distant fire
    virtual bool MusicOn() const = 0;
};
// Not owned; nullptr withdraws (no clock runs, the camera stands at the origin).
void SetSoundListenerLink(SoundListenerLink* link);
SoundListenerLink* GetSoundListenerLink();

class SoundSystemClass {
public:
    static constexpr int kKindRows = 75;
    static constexpr int kKindsPerSide = 36;
    static constexpr int kLastNumber = 12205;
    static constexpr int kMaxOneShotDistance = 500;

    // Only while the battle clock runs (else 0): the slot, 30 when the sound
    // was dropped or no slot was free, -1 for a number outside 1 .. 12205.
    int PlayNumberedSound(int number, const float position[3], bool loop, bool steal);
    // Row kind + 36 x side (outside 0 .. 74: -1), one of its three numbers,
    // stealing allowed.
    int PlaySoundOfKind(int kind, int side, const float position[3], bool loop);
    // A playing positioned sound follows its position; keep false stops it
    // at the next beat.
    void UpdateSound(int slot, const float position[3], bool keep);
    int StopSound(int slot);
    bool IsSoundPlaying(int slot);
    // DirectSound pan of a position seen from the camera: 16 sectors.
    int GetPan(const float position[3]) const;
    // Loss of the focus (or a pause): music and sounds stop.
    void Pause();
    // The battle ambience in the battle screen, else the menu music.
    void Resume();

    // "Snd042.wav" for 1 .. 999, "1000.wav" for 1000 .. 12205, "" otherwise.
    static std::string FileNameOf(int number);
    // The three numbers of a row of the kind table (0 .. 74).
    static const int* KindRow(int row);
};
