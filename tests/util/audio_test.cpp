// The audio module on the real mixer (SDL's disk driver): the loudness and
// balance that reach the two ears, the slot choice on a fake clock, the
// module's log lines, and a module that stays closed.
#include <gtest/gtest.h>

#include <string>

#include "audio_rig.h"
#include "platform/audio.h"
#include "util/audio.h"

namespace {

using audiotest::AudioRig;

// Looks for the text plus its line break, so it must end a logged line; the start is open, and a
// longer line with the same ending matches too.
bool Logged(const std::string& line) { return AudioRig::Log().find(line + "\n") != std::string::npos; }

struct LevelCase {
    const char* what;
    // Both are in hundredths of a decibel: -1200 is 12 dB down, and a pan of 1000 takes 10 dB off
    // the left ear.
    int volume, pan;  // what the module is asked for
    enum Kind { Positioned, Interface, Music } kind;
};

// The expected levels come from audio_gains, so this ties the mixer's real output to that
// function; AudioGains below pins the function itself to fixed numbers.
TEST(AudioLevels, EachEarHearsTheGainOfTheVolumeAndPanWithinHalfADecibel) {
    const LevelCase cases[] = {
        {"positioned at the camera", 0, 0, LevelCase::Positioned},
        {"100 units away", -1200, 0, LevelCase::Positioned},
        {"to the right", -600, 1000, LevelCase::Positioned},
        {"half left", -240, -500, LevelCase::Positioned},
        {"far and right", -2400, 1000, LevelCase::Positioned},
        {"an interface sound", 0, 0, LevelCase::Interface},
        {"the music", 0, 0, LevelCase::Music},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.what);
        AudioRig rig(std::string("levels_") + std::to_string(&c - cases));
        ASSERT_TRUE(rig.Open());
        if (c.kind == LevelCase::Positioned) {
            // The call takes a distance, and each unit costs 12 hundredths of a decibel, so the
            // volume is turned back: -1200 / -12 = 100 units. A new case needs a multiple of 12,
            // or the division drops the rest.
            ASSERT_EQ(play_3d_sound("tone.wav", c.volume / -12, c.pan, 1, 0), 1);
        } else if (c.kind == LevelCase::Interface) {
            ASSERT_EQ(play_2d_sound("tone.wav"), 1);
        } else {
            ASSERT_EQ(play_music("music0.wav"), 1);
        }
        const audiotest::Levels got = rig.CloseAndMeasure();
        // With too little sound to measure, the rig returns 0 frames and -200 dB; stopping here
        // tells that apart from a wrong level.
        ASSERT_GT(got.frames, 0u);
        float left = 0, right = 0;
        audio_gains(c.volume, c.pan, &left, &right);
        // Turns the gain back into decibels: volume -600 with pan 1000 expects -16 dB on the left
        // and -6 dB on the right. A case with a silent ear would not fit, as the logarithm of 0 is
        // minus infinity.
        EXPECT_NEAR(got.left_db, 20.0 * std::log10(left), 0.5);
        EXPECT_NEAR(got.right_db, 20.0 * std::log10(right), 0.5);
    }
}

TEST(AudioLevels, ASoundAtTheCameraIsNotLeftWithTheSlotsLastAttenuation) {
    AudioRig rig("camera_after_far");
    ASSERT_TRUE(rig.Open());
    ASSERT_EQ(play_3d_sound("tone.wav", 400, 0, 1, 0), 1);  // -48 dB
    stop_3d_sound(1);
    // Clearing frees slot 1 at once, though the fake clock has not moved; the next sound must land
    // there for the old -48 dB to matter.
    clear_segment(1);
    ASSERT_EQ(play_3d_sound("tone.wav", 0, 0, 1, 0), 1);
    const audiotest::Levels got = rig.CloseAndMeasure();
    EXPECT_NEAR(got.left_db, 0.0, 0.5);
    EXPECT_NEAR(got.right_db, 0.0, 0.5);
}

TEST(AudioGains, FollowTheDecibelLawAndFallSilentBelowMinus96) {
    float l = 0, r = 0;
    audio_gains(0, 0, &l, &r);
    EXPECT_FLOAT_EQ(l, 1.0f);
    EXPECT_FLOAT_EQ(r, 1.0f);
    audio_gains(-2000, 10000, &l, &r);  // right: -20 dB; left: -120 dB
    EXPECT_FLOAT_EQ(r, 0.1f);
    EXPECT_EQ(l, 0.0f);
    // -96 dB still sounds, at 10^(-96/20) = 1.5849e-5; one hundredth of a decibel lower, the gain
    // is exactly 0.
    audio_gains(-9600, 0, &l, &r);
    EXPECT_NEAR(l, 1.5849e-5f, 1e-8f);
    audio_gains(-9601, 0, &l, &r);
    EXPECT_EQ(l, 0.0f);
    audio_gains(-60000, 0, &l, &r);
    EXPECT_EQ(r, 0.0f);
}

TEST(AudioModule, OpensItsChannelsAndSaysSoLineByLine) {
    AudioRig rig("open_lines");
    ASSERT_EQ(open_audio(nullptr, 1, "Data\\Music", "Data\\Effects", nullptr, 1), 1);
    // One channel was asked for and two are opened: slot 0 for the music and slot 1 for positioned
    // sounds. The six interface channels are not in this count.
    EXPECT_EQ(audio_channel_count(), 2);
    for (const char* line : {"Begin open_audio()", "get_number_of_music_files() located file music0.wav.",
                             "...get_number_of_music_files() located 1 music files.",
                             "open_audio() succesfully created audiopath #1.",
                             "open_audio() succesfully retrieved s3d buffer #1.", "...open_audio() succeeded.",
                             "......1 music channel available.", "......6 2d channels available.",
                             "......1 3d channels available."})
        EXPECT_TRUE(Logged(line)) << line;
    EXPECT_FALSE(Logged("open_audio() succesfully created audiopath #2."));
    ASSERT_EQ(close_audio(), 1);
    EXPECT_TRUE(Logged("Begin close_audio()."));
    EXPECT_TRUE(Logged("...close_audio() succeeded."));
    ASSERT_TRUE(rig.Open(30));
    // Thirty are cut to 24, and the music takes one of them, which leaves 23.
    EXPECT_EQ(audio_channel_count(), 24);
    EXPECT_TRUE(Logged("......23 3d channels available."));
}

TEST(AudioModule, WithoutFoldersOrMusicFilesItStaysClosedAndEveryCallIsZero) {
    {
        // The inner block ends this rig before the next begins: its destructor resets the clock,
        // the debug hook and the data folder, which would undo the setup of a second rig.
        AudioRig rig("no_paths");
        EXPECT_EQ(open_audio(nullptr, 24, "", "Data\\Effects", nullptr, 1), 0);
        EXPECT_TRUE(Logged("...open_audio() failed, no paths"));
        EXPECT_FALSE(audio_is_open());
    }
    AudioRig rig("no_music", false);
    EXPECT_EQ(open_audio(nullptr, 24, "Data\\Music", "Data\\Effects", "music0.wav", 1), 0);
    EXPECT_TRUE(Logged("...get_number_of_music_files() located 0 music files."));
    EXPECT_TRUE(Logged("...open_audio() failed, no music files found."));
    EXPECT_FALSE(audio_is_open());
    EXPECT_EQ(play_2d_sound("tone.wav"), 0);
    EXPECT_EQ(play_3d_sound("tone.wav", 10, 0, 1, 1), 0);
    EXPECT_EQ(play_music("music0.wav"), 0);
    EXPECT_FALSE(is_music_playing());
    EXPECT_EQ(update_3d_sound(1, 10, 0, 1), 0);
    EXPECT_EQ(stop_all_sounds(), 0);
    EXPECT_EQ(keep_music_playing(), 0);
    EXPECT_EQ(close_audio(), 0);
}

TEST(AudioSlots, TheSeventhInterfaceSoundWithinASecondFindsNoSlot) {
    AudioRig rig("seven_2d");
    ASSERT_TRUE(rig.Open());
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(play_2d_sound("long.wav"), 1) << i;
        rig.Clock().AdvanceMs(100);
    }
    EXPECT_EQ(play_2d_sound("blip.wav"), 0);
    // A second on, the slots still play: still none.
    rig.Clock().AdvanceMs(1000);
    EXPECT_EQ(play_2d_sound("blip.wav"), 0);
    // Emptied, they are free at once.
    stop_all_sounds();
    EXPECT_EQ(play_2d_sound("blip.wav"), 1);
    // Slot 24 comes after the music in 0 and the positioned slots 1 to 23; volume 0 means no
    // attenuation.
    EXPECT_EQ(audio_slot(24).volume, 0);
}

TEST(AudioSlots, DistanceDropsFarOneShotsAndStealingTakesTheOldest) {
    AudioRig rig("stealing");
    ASSERT_TRUE(rig.Open());
    // The fourth argument decides here: with 0, a sound beyond 500 units is dropped even though
    // the fifth allows stealing; with 1, as two lines below, 5000 units still gets a slot.
    EXPECT_EQ(play_3d_sound("tone.wav", 501, 0, 0, 1), kNoSlot);
    EXPECT_EQ(play_3d_sound("tone.wav", 500, 0, 0, 0), 1);
    EXPECT_EQ(play_3d_sound("long.wav", 5000, 0, 1, 0), 2);
    EXPECT_EQ(audio_slot(2).volume, -60000);
    EXPECT_TRUE(is_segment_playing(2));  // silent, yet playing
    clear_segment(1);
    clear_segment(2);
    // Fill all 23: slot i started at tick i x 10, the oldest is slot 1.
    for (int i = 1; i <= 23; ++i) {
        EXPECT_EQ(play_3d_sound("long.wav", 10, 0, 1, 0), i);
        rig.Clock().AdvanceMs(10);
    }
    EXPECT_EQ(play_3d_sound("tone.wav", 10, 0, 0, 0), kNoSlot);
    const uint32_t newest = audio_slot(23).start_tick;
    EXPECT_EQ(play_3d_sound("tone.wav", 10, 0, 0, 1), 1);
    // The stolen slot is stamped anew, 230 ms after the fill began against 220 for slot 23, so it
    // is now the youngest.
    EXPECT_GT(audio_slot(1).start_tick, newest);
    // The next steal takes slot 2, now the oldest.
    EXPECT_EQ(play_3d_sound("tone.wav", 10, 0, 0, 1), 2);
}

TEST(AudioSlots, StealingOnATieTakesTheFirstAndStoppedSoundsFreeTheirSlotAfterASecond) {
    AudioRig rig("ties");
    ASSERT_TRUE(rig.Open(4));
    // The clock stands still, so slots 1 to 3 share one start tick and the steal below has to
    // settle a tie: the lowest number goes.
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(play_3d_sound("long.wav", 10, 0, 1, 0), i);
    EXPECT_EQ(play_3d_sound("long.wav", 10, 0, 1, 1), 1);
    // Stopped but younger than a second: taken only by stealing.
    stop_3d_sound(2);
    rig.Clock().AdvanceMs(500);
    EXPECT_EQ(play_3d_sound("long.wav", 10, 0, 1, 0), kNoSlot);
    // 500 + 501 = 1001 ms, just past the second; slots 1 and 3 are no younger but still play, so
    // only slot 2 is free.
    rig.Clock().AdvanceMs(501);
    EXPECT_EQ(play_3d_sound("long.wav", 10, 0, 1, 0), 2);
}

TEST(AudioSlots, SmallChangesAreIgnoredAndLargerOnesRecorded) {
    AudioRig rig("updates");
    ASSERT_TRUE(rig.Open());
    ASSERT_EQ(play_3d_sound("long.wav", 100, 500, 1, 0), 1);
    AudioRig::Log().clear();
    // A change of exactly 50 in volume and in pan still counts as small: the call succeeds, but
    // the slot keeps its old values.
    EXPECT_EQ(update_segment(1, -1200 + 50, 500 - 50, 1), 1);
    EXPECT_EQ(audio_slot(1).volume, -1200);
    EXPECT_EQ(audio_slot(1).pan, 500);
    EXPECT_FALSE(Logged("updated segment #1."));
    EXPECT_EQ(update_3d_sound(1, 105, 500, 1), 1);  // -1260: 60 more
    EXPECT_EQ(audio_slot(1).volume, -1260);
    EXPECT_TRUE(Logged("updated segment #1."));
    // keep 0 stops at the next beat; the record stays.
    EXPECT_EQ(update_3d_sound(1, 105, 500, 0), 1);
    EXPECT_EQ(audio_slot(1).volume, -1260);
}

TEST(AudioSlots, InvalidSlotsAndAudiopathsAreRefusedWithAWarning) {
    AudioRig rig("invalid");
    ASSERT_TRUE(rig.Open());
    EXPECT_EQ(update_segment(31, 0, 0, 1), 0);
    EXPECT_TRUE(Logged("Warning, invalid segment #31! (update_segment)"));
    EXPECT_EQ(clear_segment(-1), 0);
    EXPECT_TRUE(Logged("Warning, invalid segment #-1! (clear_segment)"));
    EXPECT_EQ(load_segment_wav_file("Data\\Effects", "tone.wav", 3, 24), 0);
    EXPECT_TRUE(Logged("Warning, invalid audiopath #24!"));
    // The slot is picked before the file is loaded, so the log names segment #1 although the
    // caller gets no slot.
    EXPECT_EQ(play_3d_sound("missing.wav", 10, 0, 1, 0), kNoSlot);
    EXPECT_TRUE(Logged("Could not create segment #1 from Data\\Effects\\missing.wav."));
    EXPECT_FALSE(is_segment_playing(30));
}

TEST(AudioMusic, IsPlayingForSixSecondsAfterItsStartAndKeptPlayingAfterwards) {
    AudioRig rig("music");
    ASSERT_TRUE(rig.Open());
    EXPECT_FALSE(is_music_playing());
    ASSERT_EQ(play_music("music0.wav"), 1);
    for (const char* line : {"play_music(music0.wav)", "Loading segment #0 with Data\\Music\\music0.wav.",
                             "...segment loaded", "...segment playing.", "...play_music() succeeded."})
        EXPECT_TRUE(Logged(line)) << line;
    EXPECT_TRUE(is_music_playing());
    rig.Clock().AdvanceMs(7000);
    EXPECT_TRUE(is_music_playing());  // the mixer plays it
    EXPECT_EQ(stop_music(), 1);
    EXPECT_FALSE(is_music_playing());
    EXPECT_EQ(play_music("missing.wav"), 0);
    EXPECT_TRUE(Logged("...could not load music segment."));
    EXPECT_TRUE(Logged("...play_music() failed."));
    // keep_music_playing starts the menu track only once music was started.
    EXPECT_EQ(keep_music_playing(), 1);
    EXPECT_FALSE(is_music_playing());
    ASSERT_EQ(play_music("music0.wav"), 1);
    // The track ends: after the grace, keep_music_playing starts it again.
    platform::audio::HaltMusic();
    rig.Clock().AdvanceMs(6001);
    EXPECT_FALSE(is_music_playing());
    // The first start logged the same line, so the log is emptied to prove a second one.
    AudioRig::Log().clear();
    EXPECT_EQ(keep_music_playing(), 1);
    EXPECT_TRUE(Logged("play_music(music0.wav)"));
    EXPECT_TRUE(is_music_playing());
    // The module's own answer is true for six seconds after a start whatever the mixer does, so
    // the mixer is asked as well.
    EXPECT_TRUE(platform::audio::MusicPlaying());
}

}  // namespace
