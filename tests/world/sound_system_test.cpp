// The sound front end: file names by number, the kind table, pans by
// sector, requests while the battle clock stands, the battle's generators
// untouched by sound variants, and the music it picks on resume.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "audio_rig.h"
#include "platform/mathf.h"
#include "platform/rand.h"
#include "util/audio.h"
#include "util/random_draws.h"
#include "world/sound_system.h"

namespace {

// Checks the sound system by its return values, the state of the audio slots and the audio layer's
// log, while a fake listener supplies the camera, the battle clock and the music settings. The
// listener links itself when built and clears the link when destroyed, so a test declares it
// before the SoundSystemClass and it outlives it. Tests change its public fields between calls,
// and the next request must go by the new values. Where sounds are really played, an AudioRig
// comes first and the tone files are written before it is opened.
class FakeListener : public SoundListenerLink {
public:
    FakeListener() { SetSoundListenerLink(this); }
    ~FakeListener() override { SetSoundListenerLink(nullptr); }
    bool BattleClockRunning() const override { return clock; }
    KitV3d CameraPosition() const override { return camera; }
    float CameraYaw() const override { return yaw; }
    bool InBattleScreen() const override { return battle_screen; }
    int AmbientSound() const override { return ambience; }
    bool MusicOn() const override { return music; }

    bool clock = true;
    KitV3d camera{100.0f, 20.0f, 100.0f};
    float yaw = 0.0f;
    bool battle_screen = true;
    int ambience = 1;
    bool music = true;
};

// Numbers below 1000 are padded to three digits behind "Snd"; from 1000 up the bare number is the
// name. Zero, negatives and numbers past 12205 give an empty name.
TEST(SoundNames, NumbersNameTheirFilesAndOthersAreRefused) {
    const struct {
        int number;
        const char* file;
    } cases[] = {{1, "Snd001.wav"},   {7, "Snd007.wav"},   {42, "Snd042.wav"}, {999, "Snd999.wav"},
                 {1000, "1000.wav"},  {12205, "12205.wav"}, {0, ""},          {-3, ""},
                 {12206, ""},         {15000, ""}};
    for (const auto& c : cases) EXPECT_EQ(SoundSystemClass::FileNameOf(c.number), c.file) << c.number;
}

TEST(SoundKinds, TheSeventyFiveRowsFollowTheirRule) {
    struct Row {
        int row, a, b, c;
    };
    // A row holds three file numbers. Rows 1 to 6 step by three, so row 1 + n starts at 1000 + 3n
    // and row 6 at 1015. A kind with one file repeats its number, as row 7 does, and rows 33 and
    // 34 use their first number again as the third.
    const Row rows[] = {
        {0, 0, 0, 0},           {1, 1000, 1001, 1002},  {6, 1015, 1016, 1017},  {7, 1100, 1100, 1100},
        {10, 1103, 1103, 1103}, {11, 1104, 1105, 1106}, {13, 1110, 1111, 1112}, {19, 1128, 1129, 1130},
        {20, 1131, 1131, 1131}, {26, 1137, 1137, 1137}, {27, 1200, 1200, 1200}, {32, 1205, 1205, 1205},
        {33, 1116, 1117, 1116}, {34, 1119, 1120, 1119}, {35, 1125, 1125, 1125}, {36, 0, 0, 0},
        {37, 12000, 12001, 12002}, {42, 12015, 12016, 12017}, {43, 12100, 12100, 12100},
        {55, 12128, 12129, 12130}, {56, 12131, 12131, 12131}, {63, 12200, 12200, 12200},
        {68, 12205, 12205, 12205}, {69, 12116, 12117, 12118}, {70, 12119, 12120, 12121},
        {71, 12125, 12126, 12127}, {72, 0, 0, 0}, {73, 0, 0, 0}, {74, 15000, 15000, 15000},
    };
    for (const Row& r : rows) {
        const int* got = SoundSystemClass::KindRow(r.row);
        EXPECT_EQ(got[0], r.a) << r.row;
        EXPECT_EQ(got[1], r.b) << r.row;
        EXPECT_EQ(got[2], r.c) << r.row;
    }
}

TEST(SoundPan, SixteenSectorsAroundTheCamera) {
    FakeListener listener;
    SoundSystemClass sound;
    // The camera faces -z (yaw 0); a sound at angle a clockwise from the
    // camera's view lies at camera + 50 (sin a, 0, -cos a): to the right
    // (a = 90) it pans right.
    const struct {
        float degrees;
        int pan;
    } cases[] = {
        {0, 0},     {20, 0},      {25, 500},    {60, 500},   {90, 1000},  {125, 500}, {170, 0},
        {180, 0},   {190, 0},     {210, -500},  {250, -1000}, {270, -1000}, {300, -500}, {340, 0},
    };
    // A sector spans 22.5 degrees: 20 lies in the first, with pan 0, and 25 in the second, with
    // pan 500. Left mirrors right with the sign turned, so 60 gives 500 and 300 gives -500. Behind
    // the camera the pan falls back to 0, as at 170.
    for (const auto& c : cases) {
        const float a = c.degrees * hgm::kPiF / 180.0f;
        const float p[3] = {100.0f + 50.0f * hgm::sin(a), 0.0f, 100.0f - 50.0f * hgm::cos(a)};
        EXPECT_EQ(sound.GetPan(p), c.pan) << c.degrees;
    }
    // At the camera there is no side.
    const float here[3] = {100.0f, 20.0f, 100.0f};
    EXPECT_EQ(sound.GetPan(here), 0);
    // The camera turned to face +x: a sound to the south (+z) is to its right.
    listener.yaw = hgm::kPiF / 2.0f;
    const float south[3] = {100.0f, 0.0f, 150.0f};
    EXPECT_EQ(sound.GetPan(south), 1000);
}

TEST(SoundRequests, NothingPlaysWhileTheBattleClockStands) {
    FakeListener listener;
    SoundSystemClass sound;
    const float p[3] = {110.0f, 0.0f, 100.0f};
    listener.clock = false;
    EXPECT_EQ(sound.PlayNumberedSound(42, p, false, true), 0);
    // 99999 is no valid number, yet the answer is 0 and not -1: the clock is asked before the
    // number is judged.
    EXPECT_EQ(sound.PlayNumberedSound(99999, p, false, true), 0);
    EXPECT_EQ(sound.PlaySoundOfKind(1, 0, p, false), 0);
    listener.clock = true;
    EXPECT_EQ(sound.PlayNumberedSound(12206, p, false, true), -1);
    EXPECT_EQ(sound.PlayNumberedSound(0, p, false, true), -1);
    // The row is 36 times the second argument plus the first: (0, 1) is row 36, (38, 1) is row 74
    // and (3, 2) is row 75, one past the end. Rows 0 and 36 hold zeros and 15000 has no file name,
    // so those are refused for their number; rows -1 and 75 are refused for lying outside the
    // table.
    EXPECT_EQ(sound.PlaySoundOfKind(0, 0, p, false), -1);   // a row of zeros
    EXPECT_EQ(sound.PlaySoundOfKind(0, 1, p, false), -1);
    EXPECT_EQ(sound.PlaySoundOfKind(38, 1, p, false), -1);  // row 74: 15000
    EXPECT_EQ(sound.PlaySoundOfKind(-1, 0, p, false), -1);
    EXPECT_EQ(sound.PlaySoundOfKind(3, 2, p, false), -1);   // row 75
    // The result of a request that got no slot can be handed back here and counts as not playing.
    EXPECT_FALSE(sound.IsSoundPlaying(kNoSlot));
}

TEST(SoundRequests, PositionedSoundsPlayAtTheirDistanceAndPanAndDrawNoBattleNumber) {
    audiotest::AudioRig rig("front_end");
    // Row 1 of the kind table names 1000, 1001 and 1002; all three must exist, since the loop
    // below may draw whichever variant.
    audiotest::WriteTone(rig.Root() / "Data/Effects/1000.wav", 440, 3);
    audiotest::WriteTone(rig.Root() / "Data/Effects/1001.wav", 440, 3);
    audiotest::WriteTone(rig.Root() / "Data/Effects/1002.wav", 440, 3);
    audiotest::WriteTone(rig.Root() / "Data/Effects/Snd042.wav", 440, 3);
    ASSERT_TRUE(rig.Open());
    FakeListener listener;
    SoundSystemClass sound;
    // 60 units east of a camera that faces north: to its right.
    const float east[3] = {160.0f, 0.0f, 104.0f};
    // The checks that follow read slot 1 directly, so the test ends here if the sound went
    // elsewhere.
    ASSERT_EQ(sound.PlayNumberedSound(42, east, true, false), 1);
    EXPECT_EQ(audio_slot(1).volume, -720);  // the larger difference, 60, x -12
    EXPECT_EQ(audio_slot(1).pan, 1000);
    EXPECT_TRUE(sound.IsSoundPlaying(1));
    // Moved closer and in front.
    const float ahead[3] = {100.0f, 0.0f, 90.0f};
    // Volume and pan are worked out again from the new position: 0 across and 10 ahead give 10 x
    // -12 = -120. The 20 units of height do not count, or the volume would be -240.
    sound.UpdateSound(1, ahead, true);
    EXPECT_EQ(audio_slot(1).volume, -120);
    EXPECT_EQ(audio_slot(1).pan, 0);
    EXPECT_EQ(sound.StopSound(1), 0);
    // A far one-shot is dropped.
    const float far[3] = {700.0f, 0.0f, 100.0f};
    // The number is valid and its file exists, so the answer at 600 units is kNoSlot, not the -1
    // of a refused number.
    EXPECT_EQ(sound.PlayNumberedSound(42, far, false, true), kNoSlot);

    // Kinds draw their variant from the sound's own generator: the battle's
    // generators and draw counts stay as they were.
    platform::crt_srand(77);
    platform::RpRandomSeed(78);
    // States and counters are both kept for comparison after the loop, so a draw from a battle
    // generator shows even if it went uncounted.
    const uint32_t crt = platform::CrtGenerator().State(), kit = platform::KitGenerator().State();
    const RandomDrawCounters before = g_random_draws;
    std::set<int> variants;
    // Thirty requests make it very unlikely that a variant is missed: with even odds the chance is
    // about 3 x (2/3)^30, or 1 in 64,000.
    for (int i = 0; i < 30; ++i) {
        const int slot = sound.PlaySoundOfKind(1, 0, ahead, false);
        ASSERT_GE(slot, 1);
        ASSERT_LT(slot, kNoSlot);
        variants.insert(slot);
    }
    EXPECT_EQ(platform::CrtGenerator().State(), crt);
    EXPECT_EQ(platform::KitGenerator().State(), kit);
    EXPECT_EQ(g_random_draws.first, before.first);
    EXPECT_EQ(g_random_draws.second, before.second);
    EXPECT_EQ(g_random_draws.kit, before.kit);
    const std::string log = audiotest::AudioRig::Log();
    for (const char* file : {"1000.wav", "1001.wav", "1002.wav"})
        EXPECT_NE(log.find(std::string("Data\\Effects\\") + file), std::string::npos) << file;
}

TEST(SoundMusic, PauseStopsEverythingAndResumePicksAmbienceOrMenuMusic) {
    audiotest::AudioRig rig("resume");
    audiotest::WriteTone(rig.Root() / "Data/Music/birds.wav", 500, 20);
    audiotest::WriteTone(rig.Root() / "Data/Music/amb_gunshotsnobirds(lower).wav", 600, 20);
    ASSERT_TRUE(rig.Open());
    FakeListener listener;
    SoundSystemClass sound;
    const float p[3] = {100.0f, 0.0f, 90.0f};
    // FileNameOf accepts 1, so a missing file gives kNoSlot where a refused number gives -1.
    ASSERT_EQ(sound.PlayNumberedSound(1, p, true, false), kNoSlot);  // no Snd001.wav: nothing plays
    // In battle the ambience number alone decides: 0 plays birds.wav even with music off, and -1
    // plays nothing even with music on. Outside battle the music switch decides and the ambience
    // is ignored.
    const struct {
        bool battle;
        int ambience;
        bool music;
        const char* expected;  // "" for nothing
    } cases[] = {
        {true, 1, true, "amb_gunshotsnobirds(lower).wav"},
        {true, 0, false, "birds.wav"},
        {true, -1, true, ""},
        {false, 1, true, "music0.wav"},
        {false, 1, false, ""},
    };
    for (const auto& c : cases) {
        listener.battle_screen = c.battle;
        listener.ambience = c.ambience;
        listener.music = c.music;
        // A 2D sound is started before each pause, so that Pause is seen to stop more than the
        // music.
        ASSERT_EQ(play_2d_sound("long.wav"), 1);
        sound.Pause();
        // In the second, third and fifth cases the music resumed by the case before was still
        // running until this Pause.
        EXPECT_FALSE(is_music_playing());
        EXPECT_FALSE(is_segment_playing(kFirst2dSlot));
        // Cleared after Pause, so that the log read below holds what Resume did and no earlier
        // play_music call can match.
        audiotest::AudioRig::Log().clear();
        sound.Resume();
        const std::string log = audiotest::AudioRig::Log();
        if (*c.expected) {
            EXPECT_NE(log.find(std::string("play_music(") + c.expected + ")"), std::string::npos) << c.expected;
            EXPECT_TRUE(is_music_playing());
        } else {
            // Searching for the bare call catches a start of whatever file, even one that failed
            // to play.
            EXPECT_EQ(log.find("play_music("), std::string::npos);
            EXPECT_FALSE(is_music_playing());
        }
    }
}

}  // namespace
