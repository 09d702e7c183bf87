// sound_system.cpp -- sound numbers, kinds, distance and pan.
#include "world/sound_system.h"

#include <cmath>
#include <cstdio>

#include "platform/mathf.h"
#include "platform/rand.h"
#include "util/audio.h"
#include "world/math_helpers.h"

namespace {

// Turns a sound number, or a kind and side, into a file name, a distance and a pan, and passes
// them to the audio functions. PlaySoundOfKind picks a number from the kind table and goes on
// through PlayNumberedSound; UpdateSound works out distance and pan again for a slot already
// playing. Camera, clock, screen and options are read through this one shared link, which must
// outlive its use here or be withdrawn first.
SoundListenerLink* g_listener = nullptr;

// The variants' generator: this machine's alone.
platform::Lcg g_variants(1);

// One entry per sector of 22.5 degrees. Positive values favour the right speaker, in hundredths of
// a decibel, and the two halves of the circle mirror each other.
constexpr int kPans[16] = {0, 500, 500, 1000, 1000, 500, 500, 0, 0, -500, -500, -1000, -1000, -500, -500, 0};

// Rows of three numbers: kind + 36 x side.
struct KindTable {
    // Rows that the constructor does not fill, such as 0 and 36, stay 0, a number without a file.
    int rows[SoundSystemClass::kKindRows][3] = {};
    KindTable() {
        auto three = [this](int row, int first) {
            for (int v = 0; v < 3; ++v) rows[row][v] = first + v;
        };
        auto one = [this](int row, int number) { rows[row][0] = rows[row][1] = rows[row][2] = number; };
        for (int side = 0; side < 2; ++side) {
            const int base = side * SoundSystemClass::kKindsPerSide;
            const int add = side * 11000;
            // Kind 2 of side 1 is row 38 and gets 12003, 12004 and 12005.
            for (int k = 1; k <= 6; ++k) three(base + k, 1000 + add + 3 * (k - 1));
            for (int k = 7; k <= 10; ++k) one(base + k, 1100 + add + (k - 7));
            for (int k = 11; k <= 19; ++k) three(base + k, 1104 + add + 3 * (k - 11));
            for (int k = 20; k <= 26; ++k) one(base + k, 1131 + add + (k - 20));
            for (int k = 27; k <= 32; ++k) one(base + k, 1200 + add + (k - 27));
        }
        // The group-state acknowledgements reuse the state announcements.
        const int us[3][3] = {{1116, 1117, 1116}, {1119, 1120, 1119}, {1125, 1125, 1125}};
        // Rows 33 to 35 and 69 to 71 are kinds 33 to 35 of each side. A number listed twice in a
        // row comes up twice as often.
        const int ge[3][3] = {{12116, 12117, 12118}, {12119, 12120, 12121}, {12125, 12126, 12127}};
        for (int r = 0; r < 3; ++r) {
            for (int v = 0; v < 3; ++v) {
                rows[33 + r][v] = us[r][v];
                rows[69 + r][v] = ge[r][v];
            }
        }
        one(74, 15000);
    }
};

const KindTable& Kinds() {
    static const KindTable table;
    return table;
}

KitV3d Camera() { return g_listener ? g_listener->CameraPosition() : KitV3d{}; }
bool ClockRunning() { return g_listener && g_listener->BattleClockRunning(); }

// The larger of the two truncated ground differences.
int GroundDistance(const KitV3d& a, const float b[3]) {
    // Height is ignored, and the result can fall short of the true distance: differences of 30.9
    // and 40.2 give 40.
    const int dx = int(std::fabs(a.x - b[0]));
    const int dz = int(std::fabs(a.z - b[2]));
    return dx > dz ? dx : dz;
}

}  // namespace

void SetSoundListenerLink(SoundListenerLink* link) { g_listener = link; }

SoundListenerLink* GetSoundListenerLink() { return g_listener; }

std::string SoundSystemClass::FileNameOf(int number) {
    char name[32];
    if (number >= 1 && number <= 999) std::snprintf(name, sizeof(name), "Snd%03d.wav", number);
    else if (number >= 1000 && number <= kLastNumber) std::snprintf(name, sizeof(name), "%d.wav", number);
    else return {};
    return name;
}

// A row out of range yields three zeros, never null, so a caller can read three entries without a
// check.
const int* SoundSystemClass::KindRow(int row) {
    static const int kNone[3] = {0, 0, 0};
    return row >= 0 && row < kKindRows ? Kinds().rows[row] : kNone;
}

// The clock is tested first, so a bad number gives 0, not -1, while the clock stands.
int SoundSystemClass::PlayNumberedSound(int number, const float position[3], bool loop, bool steal) {
    if (!ClockRunning()) return 0;
    const std::string file = FileNameOf(number);
    if (file.empty()) return -1;
    return play_3d_sound(file.c_str(), GroundDistance(Camera(), position), GetPan(position), loop, steal);
}

int SoundSystemClass::PlaySoundOfKind(int kind, int side, const float position[3], bool loop) {
    if (!ClockRunning()) return 0;
    // Only the sum is checked, so a kind of 36 or more on side 0 lands in side 1's rows.
    const int row = kind + kKindsPerSide * side;
    if (row < 0 || row >= kKindRows) return -1;
    // Drawn after the checks, so a refused request does not advance the generator.
    const int variant = g_variants.Next() % 3;
    return PlayNumberedSound(Kinds().rows[row][variant], position, loop, true);
}

// Unlike the play calls this does not ask for a running clock.
void SoundSystemClass::UpdateSound(int slot, const float position[3], bool keep) {
    update_3d_sound(slot, GroundDistance(Camera(), position), GetPan(position), keep);
}

int SoundSystemClass::StopSound(int slot) {
    stop_3d_sound(slot);
    return 0;
}

bool SoundSystemClass::IsSoundPlaying(int slot) { return slot != kNoSlot && is_segment_playing(slot); }

int SoundSystemClass::GetPan(const float position[3]) const {
    const KitV3d camera = Camera();
    KitV3d to_camera{camera.x - position[0], camera.y - position[1], camera.z - position[2]};
    const float length = std::sqrt(to_camera.x * to_camera.x + to_camera.y * to_camera.y + to_camera.z * to_camera.z);
    // Also keeps the division below from dividing by zero.
    if (length == 0.0f) return 0;  // at the camera: no side
    to_camera = {to_camera.x / length, to_camera.y / length, to_camera.z / length};
    constexpr float kTwoPi = 2.0f * hgm::kPiF;
    float angle = (g_listener ? g_listener->CameraYaw() : 0.0f) - GetHeading(&to_camera);
    // One turn is enough while the difference stays within a turn either way.
    if (angle < 0.0f) angle += kTwoPi;
    else if (angle >= kTwoPi) angle -= kTwoPi;
    // An angle of 1.3 gives 3.31, so sector 3 and a pan of 1000. The clamps keep the table index
    // valid, for instance when rounding leaves the angle at a full turn and the sector at 16.
    int sector = int(angle / (hgm::kPiF / 8.0f));
    if (sector < 0) sector = 0;
    if (sector > 15) sector = 15;
    return kPans[sector];
}

void SoundSystemClass::Pause() {
    stop_music();
    stop_all_sounds();
}

// Positioned sounds that Pause stopped are not started again. The battle ambience does not depend
// on MusicOn, and an ambience other than 0 or 1 leaves silence.
void SoundSystemClass::Resume() {
    stop_music();
    if (!g_listener || is_music_playing()) return;
    if (g_listener->InBattleScreen()) {
        const int ambience = g_listener->AmbientSound();
        if (ambience == 0) play_music("birds.wav");
        else if (ambience == 1) play_music("amb_gunshotsnobirds(lower).wav");
    } else if (g_listener->MusicOn()) {
        play_music("music0.wav");
    }
}
