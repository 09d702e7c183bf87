// sounds.cpp -- the list of sound files and their writing.
#include "hgcontent/sounds.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <thread>

#include "hgcontent/pictures.h"
#include "hgcontent/sound_recipes.h"
#include "hgcontent/speech.h"
#include "platform/mathf.h"
#include "platform/paths.h"
#include "platform/rand.h"
#include "world/sound_system.h"

namespace content::sounds {

namespace {

using synth::Wave;
namespace r = recipes;

// Low byte first, whatever the byte order of the machine: 0x1234 is stored as 0x34, 0x12. Bits
// above the lowest 16 are dropped.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// The low half goes first as well, so the four bytes run from lowest to highest.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFFu);
    Put16(out, v >> 16);
}

// The array type only accepts four characters and their closing zero, so a tag of the wrong length
// does not compile. The zero is not written.
void PutTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));
}

using Maker = std::function<bool(const std::string&, std::vector<int16_t>*)>;

// Turns a recipe into a Maker. The recipe is stored, not run, so building the tables costs little
// and the samples are computed when the Maker is called. It ignores the scratch folder and always
// reports success.
Maker Make(std::function<Wave()> f) {
    return [f](const std::string&, std::vector<int16_t>* out) {
        *out = synth::Pcm(f());
        return true;
    };
}

// What the soldiers say over the radio, by sound kind: three variants for
// the kinds with three numbers, the first for those with one.
struct ScriptLine {
    // Counted within one side; KindSounds adds kKindsPerSide to reach the German rows of the
    // table.
    int kind;
    const char* english[3];
    const char* german[3];
};

// Kinds 13 and 14 are left out because they are cries, made by KindSounds without speech. Where a
// row gives a single text the other two pointers are null, and KindSounds falls back to the first.
const ScriptLine kLines[] = {
    {1, {"Moving out.", "On our way.", "Roger, moving."}, {"Abmarsch.", "Wir gehen vor.", "Jawohl, vorwärts."}},
    {2, {"On the double!", "Double time, let's go!", "Moving fast!"},
     {"Marsch, marsch!", "Schnell, vorwärts!", "Im Laufschritt!"}},
    {3, {"Keep your heads down, moving up.", "Crawling forward.", "Staying low."},
     {"Tief bleiben, vorwärts.", "Kriechen, vorwärts.", "Köpfe runter, wir gehen vor."}},
    {4, {"Digging in.", "We'll hold here.", "Holding this position."},
     {"Wir graben uns ein.", "Stellung halten.", "Wir halten hier."}},
    {5, {"Engaging!", "Open fire!", "Attacking now!"}, {"Angriff!", "Feuer frei!", "Feind bekämpfen!"}},
    {6, {"Suppressing fire!", "Fire on that area!", "Covering fire!"},
     {"Flächenfeuer!", "Feuer auf das Gebiet!", "Sperrfeuer!"}},
    {7, {"Roger."}, {"Verstanden."}},
    {8, {"Understood."}, {"Jawohl."}},
    {9, {"Affirmative."}, {"Zu Befehl."}},
    {10, {"Wilco."}, {"Wird gemacht."}},
    {11, {"Running low on ammo!", "We need ammunition!", "Ammo's getting low!"},
     {"Munition wird knapp!", "Brauchen Munition!", "Wenig Munition!"}},
    {12, {"I'm out of ammo!", "No more ammunition!", "We're out, we're out!"},
     {"Keine Munition mehr!", "Munition alle!", "Ich bin leer!"}},
    {15, {"Fall back!", "Pull back, pull back!", "Fall back to cover!"},
     {"Zurückfallen!", "Absetzen!", "Zurück in Deckung!"}},
    {16, {"Retreat! Get out of here!", "Everybody back!", "Retreat!"},
     {"Rückzug!", "Alles zurück!", "Rückzug, schnell!"}},
    {17, {"Position secure.", "All quiet here.", "Situation under control."},
     {"Stellung gesichert.", "Alles ruhig.", "Lage unter Kontrolle."}},
    {18, {"Close in! Move up!", "Press the attack!", "Get in there!"},
     {"Ran an den Feind!", "Vorrücken!", "Nachstoßen!"}},
    {19, {"We give up! Don't shoot!", "We surrender!", "Hold your fire, we give up!"},
     {"Wir ergeben uns!", "Nicht schießen!", "Kamerad, nicht schießen!"}},
    {20, {"Enemy spotted!"}, {"Feind gesichtet!"}},
    {21, {"Tank! Tank!"}, {"Panzer!"}},
    {22, {"Sniper!"}, {"Scharfschütze!"}},
    {23, {"Medic!"}, {"Sanitäter!"}},
    {24, {"Man down!"}, {"Mann getroffen!"}},
    {25, {"Grenade!"}, {"Handgranate!"}},
    {26, {"Cease fire!"}, {"Feuer einstellen!"}},
    {27, {"Incoming artillery! Take cover!"}, {"Artillerie! In Deckung!"}},
    {28, {"Fire mission, rounds on the way."}, {"Feuerauftrag, Granaten unterwegs."}},
    {29, {"Aircraft! Get down!"}, {"Flieger! Deckung!"}},
    {30, {"Air support on the way."}, {"Luftunterstützung ist unterwegs."}},
    {31, {"Naval guns! Heads down!"}, {"Schiffsartillerie! Köpfe runter!"}},
    {32, {"Naval gunfire requested."}, {"Schiffsgeschütze feuern."}},
};

// Picked by variant number, so the three variants of a line are spoken by three different voices.
const speech::VoiceSpec kEnglish[3] = {{"en-us+m3", 42, 168}, {"en-us+m1", 35, 160}, {"en-us+m7", 50, 175}};
const speech::VoiceSpec kGerman[3] = {{"de+m2", 40, 160}, {"de+m4", 34, 155}, {"de+m6", 48, 170}};

// The voice is copied into the Maker but the text is kept as a bare pointer. It must outlive the
// Maker, which the literals in kLines do.
Maker Spoken(const char* text, const speech::VoiceSpec& voice, uint32_t seed) {
    return [text, voice, seed](const std::string& scratch, std::vector<int16_t>* out) {
        Wave line;
        // On failure the samples are left as they were, and the false result makes WriteSounds
        // skip the file.
        if (!speech::Say(text, voice, scratch, &line)) return false;
        *out = synth::Pcm(speech::Radio(line, seed));
        return true;
    };
}

// This function hides the struct's short name, so the type is written r::Shot from here on.
r::Shot Shot(uint32_t seed, float crack, float body_hz, float tau, float weight, float length) {
    return {seed, crack, body_hz, tau, weight, length};
}

// The weapon tables' fire and impact sounds, by number.
std::map<int, Maker> WeaponSounds() {
    std::map<int, Maker> m;
    // The lambda copies the Shot, since the Maker runs long after this function has returned. Each
    // number stands twice in a row below, as the key and as the seed; keep them equal so that no
    // two guns share a noise sequence.
    auto gun = [&m](int n, r::Shot s) { m[n] = Make([s] { return r::Gunshot(s); }); };
    gun(101, Shot(101, 0.8f, 140, 0.060f, 0.45f, 0.9f));   // M1 Garand
    gun(102, Shot(102, 0.6f, 170, 0.045f, 0.30f, 0.7f));   // M1 Carbine
    gun(103, Shot(103, 0.3f, 190, 0.035f, 0.35f, 0.5f));   // Thompson
    gun(104, Shot(104, 0.8f, 130, 0.055f, 0.55f, 0.6f));   // BAR
    gun(105, Shot(105, 0.7f, 125, 0.045f, 0.60f, 0.45f));  // .30 MG
    gun(106, Shot(106, 0.9f, 95, 0.070f, 0.95f, 0.6f));    // .50 MG
    gun(107, Shot(107, 0.2f, 210, 0.030f, 0.10f, 0.5f));   // M1911
    gun(110, Shot(110, 0.9f, 135, 0.070f, 0.50f, 1.0f));   // Springfield
    gun(112, Shot(112, 0.3f, 200, 0.032f, 0.30f, 0.45f));  // grease gun
    gun(121, Shot(121, 0.9f, 138, 0.070f, 0.50f, 1.0f));   // Karabiner 98k
    gun(122, Shot(122, 0.3f, 205, 0.032f, 0.30f, 0.45f));  // MP 40
    gun(123, Shot(123, 0.7f, 135, 0.030f, 0.55f, 0.35f));  // MG 42: short and hard
    gun(124, Shot(124, 0.7f, 128, 0.040f, 0.60f, 0.4f));   // MG 34
    gun(125, Shot(125, 0.2f, 215, 0.028f, 0.10f, 0.5f));   // P 38
    gun(127, Shot(127, 0.8f, 142, 0.060f, 0.45f, 0.9f));   // Gewehr 43
    gun(128, Shot(128, 0.5f, 160, 0.040f, 0.40f, 0.5f));   // StG 44
    gun(129, Shot(129, 0.9f, 136, 0.075f, 0.50f, 1.0f));   // Karabiner 98k ZF
    gun(423, Shot(423, 0.9f, 90, 0.060f, 1.00f, 0.6f));    // 2cm KwK
    gun(460, Shot(460, 0.9f, 95, 0.050f, 0.95f, 0.5f));    // P-47 strafing
    gun(470, Shot(470, 0.9f, 100, 0.045f, 0.90f, 0.5f));   // Fw 190 strafing
    gun(471, Shot(471, 0.9f, 85, 0.070f, 1.00f, 0.7f));    // Fw 190 cannon
    // The sound number doubles as the seed, so two guns of equal size, such as 421 and 424, still
    // differ a little.
    auto cannon = [&m](int n, float size) { m[n] = Make([n, size] { return r::Cannon(uint32_t(n), size); }); };
    cannon(420, 0.15f);  // 37mm
    cannon(421, 0.45f);  // 75mm
    cannon(422, 0.7f);   // 90mm
    cannon(424, 0.45f);  // 7.5cm
    cannon(425, 0.75f);  // 8.8cm
    // A cannon heard from far off: the same recipe with its highs filtered away. The filter also
    // takes some of the level, so the wave is normalised again.
    auto far_gun = [&m](int n, float size) {
        m[n] = Make([n, size] {
            Wave w = r::Cannon(uint32_t(n), size);
            synth::Biquad::LowPass(700.0f).Apply(w);
            synth::Normalise(w, 0.7f);
            return w;
        });
    };
    // Numbers 465 and 476 get the larger size, 0.9; the others get 0.7.
    for (int n : {462, 463, 465, 466, 472, 473, 476}) far_gun(n, n == 465 || n == 476 ? 0.9f : 0.7f);
    auto mortar = [&m](int n, float size) {
        // A mortar is a gunshot with no crack, and a larger tube has a lower thump. Size 0.2 gives
        // 228 Hz and size 0.8 gives 192.
        m[n] = Make([n, size] { return r::Gunshot(Shot(uint32_t(n), 0.0f, 240.0f - 60.0f * size, 0.05f, 0.8f, 0.9f)); });
    };
    mortar(108, 0.2f);
    mortar(109, 0.5f);
    mortar(126, 0.45f);
    mortar(464, 0.8f);
    mortar(474, 0.8f);
    // The four launchers share one recipe and differ only through their seeds.
    for (int n : {111, 130, 131, 461}) m[n] = Make([n] { return r::Rocket(uint32_t(n)); });
    m[475] = Make([] { return r::Whoosh(475, 2.2f, 600.0f, 1900.0f); });  // the rocket launcher's howl
    m[201] = Make([] { return r::BulletImpact(201, false); });
    m[202] = Make([] { return r::BulletImpact(202, true); });
    m[203] = Make([] { return r::SmokePop(203); });
    m[301] = Make([] { return r::Scuffle(301, false); });
    m[302] = Make([] { return r::Whoosh(302, 0.45f, 500.0f, 1600.0f); });  // a grenade thrown
    // Leaves the far argument at its default, so these are near blasts with crack and debris.
    auto blast = [&m](int n, float size) { m[n] = Make([n, size] { return r::Explosion(uint32_t(n), size); }); };
    blast(401, 0.15f);  // hand grenade
    blast(402, 0.2f);   // incendiary grenade
    blast(403, 0.3f);   // 60mm
    blast(404, 0.4f);   // 81mm, 8cm
    blast(405, 0.35f);  // anti-tank rocket
    blast(406, 0.25f);  // small shell
    blast(407, 0.5f);   // 75mm
    blast(408, 0.6f);   // 88 and 90mm
    blast(451, 0.85f);  // a vehicle blows up
    blast(455, 1.0f);   // bomb
    blast(456, 0.7f);   // aircraft rockets
    blast(457, 0.7f);   // 105mm, heavy mortars
    blast(458, 0.85f);  // 150mm, naval
    blast(459, 0.95f);  // 8 inch, rocket salvo
    return m;
}

// Aircraft, engines, metal and hand to hand.
std::map<int, Maker> FixedSounds() {
    std::map<int, Maker> m;
    m[601] = Make([] { return r::Aircraft(601, true); });
    m[602] = Make([] { return r::Aircraft(602, false); });
    // Engines come in pairs, moving and then idling, from the same firing rate and weight.
    // EngineLoop raises the rate by half when moving, so 28 Hz becomes 42.
    m[604] = Make([] { return r::EngineLoop(604, 28.0f, 0.8f, true); });
    m[605] = Make([] { return r::EngineLoop(605, 28.0f, 0.8f, false); });
    m[606] = Make([] { return r::EngineLoop(606, 36.0f, 0.4f, true); });
    m[607] = Make([] { return r::EngineLoop(607, 36.0f, 0.4f, false); });
    m[703] = Make([] { return r::Ricochet(703, true); });
    m[704] = Make([] { return r::Clank(704); });
    m[705] = Make([] { return r::Ricochet(705, false); });
    m[801] = Make([] { return r::Scuffle(801, true); });
    // A vehicle hit, heard at the camera, by family (first, second, third):
    // a station knocked out rings the armour, an immobilised one clanks, a
    // knocked-out one blows up.
    for (int n : {9, 25}) m[n] = Make([n] { return r::Ricochet(uint32_t(n), true); });
    for (int n : {8, 24, 20}) m[n] = Make([n] { return r::Clank(uint32_t(n)); });
    // Number 21 gets a smaller blast than the other two, 0.5 against 0.8.
    for (int n : {10, 26, 21}) m[n] = Make([n] { return r::Explosion(uint32_t(n), n == 21 ? 0.5f : 0.8f); });
    return m;
}

// The files of the sound-kind table's numbers: the radio lines, the cries.
std::map<int, Maker> KindSounds() {
    std::map<int, Maker> m;
    // Side 0 speaks English and side 1 German.
    for (int side = 0; side < 2; ++side) {
        for (const ScriptLine& line : kLines) {
            // Three entries are read from each row, also for kinds with a single text, so every
            // row must hold at least three.
            const int* row = SoundSystemClass::KindRow(line.kind + SoundSystemClass::kKindsPerSide * side);
            for (int v = 0; v < 3; ++v) {
                const int number = row[v];
                // The first text to claim a number keeps it. When a row repeats one number, the
                // file gets the first variant in the first voice, and later repeats are skipped.
                if (m.count(number)) continue;
                const char* const* texts = side ? line.german : line.english;
                // A missing variant falls back to the first text but still uses the voice of its
                // own position.
                m[number] = Spoken(texts[v] ? texts[v] : texts[0], (side ? kGerman : kEnglish)[v], uint32_t(number));
            }
        }
        // The wounded and the dying: kinds 14 and 13, three voices.
        for (int kind : {13, 14}) {
            const int* row = SoundSystemClass::KindRow(kind + SoundSystemClass::kKindsPerSide * side);
            for (int v = 0; v < 3; ++v) {
                const int number = row[v];
                // Gives 118, 140 and 162 Hz on the first side and 124, 146 and 168 on the second,
                // so the six voices all differ.
                const float pitch = 118.0f + 22.0f * float(v) + 6.0f * float(side);
                // Assigned without the check used for spoken lines, so a cry replaces whatever was
                // stored under the same number before.
                m[number] = Make([number, kind, pitch] { return r::Cry(uint32_t(number), kind == 13, pitch); });
            }
        }
    }
    return m;
}

// Does the same as Make; the separate name only sets the music apart in SoundList.
Maker Music(std::function<Wave()> f) { return Make(std::move(f)); }

}  // namespace

// Builds a whole mono 16-bit WAV file in memory, a 44-byte header followed by the samples. For
// 1000 samples the data size is 2000, the RIFF size 2036 and the file 2044 bytes.
std::vector<uint8_t> WavBytes(const std::vector<int16_t>& samples, int sample_rate) {
    const uint32_t data_bytes = uint32_t(samples.size()) * 2u;
    std::vector<uint8_t> out;
    out.reserve(44 + data_bytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out the tag and the size field themselves, so it is the file length
    // minus 8.
    Put32(out, 36 + data_bytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    // The length of the format block: the six fields that follow take 16 bytes together.
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, uint32_t(sample_rate));
    Put32(out, uint32_t(sample_rate) * 2u);  // bytes per second
    Put16(out, 2);                           // bytes per sample frame
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, data_bytes);
    // The cast keeps the bit pattern, so negative samples are stored in two's complement: -1
    // becomes 0xFF, 0xFF.
    for (int16_t s : samples) Put16(out, uint16_t(s));
    return out;
}

// Builds its click directly, with its own generator and level, instead of going through the synth
// helpers. The seed is fixed, so each call returns the same samples.
std::vector<int16_t> ButtonClick() {
    constexpr float kRate = float(kSampleRate);
    // 52 ms of sound. Multiplying before dividing keeps the integer result from losing most of its
    // precision.
    const int n = kSampleRate * 52 / 1000;
    std::vector<float> mix(size_t(n), 0.0f);
    platform::Lcg noise(1944);
    // One contact of the switch: a burst of noise gone within a couple of
    // milliseconds, and the ring of the housing at two pitches.
    auto contact = [&](int start, float gain, float pitch) {
        for (int i = start; i < n; ++i) {
            const float t = float(i - start) / kRate;
            // Scales the generator's integers to the range -1 to 1: 0 maps to -1 and 32767 to 1.
            const float white = float(noise.Next()) / 16383.5f - 1.0f;
            const float attack = std::min(1.0f, float(i - start + 1) / 6.0f);
            const float burst = white * hgm::exp(-t / 0.0012f);
            const float ring = 0.55f * hgm::sin(2.0f * hgm::kPiF * 2650.0f * pitch * t) * hgm::exp(-t / 0.0045f) +
                               0.30f * hgm::sin(2.0f * hgm::kPiF * 1180.0f * pitch * t) * hgm::exp(-t / 0.009f);
            // Adds to the mix, because the press is still ringing when the release begins.
            mix[size_t(i)] += gain * attack * (burst + ring);
        }
    };
    contact(0, 1.0f, 1.0f);                          // pressed
    contact(int(0.024f * kRate), 0.45f, 1.12f);      // let go: softer, a little higher
    // The last 4 ms fade to silence, so the sound ends without a step.
    const int tail = kSampleRate * 4 / 1000;
    // Walks backwards from the last sample, which is multiplied by 0, with the gain rising towards
    // 1 at the start of the tail.
    for (int i = 0; i < tail; ++i) mix[size_t(n - 1 - i)] *= float(i) / float(tail);
    float peak = 0.0f;
    for (float v : mix) peak = std::max(peak, std::fabs(v));
    // The loudest sample lands at 70 percent of full scale, about 22937, so the conversion below
    // cannot overflow. An all-silent mix gets a scale of 0 instead of a division by zero.
    const float scale = peak > 0.0f ? 0.7f * 32767.0f / peak : 0.0f;
    std::vector<int16_t> samples(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) samples[size_t(i)] = int16_t(std::lround(mix[size_t(i)] * scale));
    return samples;
}

// Only builds the table and reads its keys, so no sound is made. The map keeps its keys sorted, so
// the numbers come out ascending.
std::vector<int> FixedSoundNumbers() {
    std::vector<int> numbers;
    for (const auto& [number, make] : FixedSounds()) numbers.push_back(number);
    return numbers;
}

std::vector<SoundFile> SoundList() {
    std::vector<SoundFile> list;
    std::map<int, Maker> numbered = WeaponSounds();
    // Assignment overwrites, so where tables share a number the later one wins: fixed sounds over
    // weapons, and the radio lines and cries over both.
    for (auto& [n, make] : FixedSounds()) numbered[n] = make;
    for (auto& [n, make] : KindSounds()) numbered[n] = make;
    // Each number appears once in the list, in ascending order, after the overwriting above is
    // done.
    for (auto& [n, make] : numbered) list.push_back({"Data/Effects/" + SoundSystemClass::FileNameOf(n), make});
    const struct {
        const char* name;
        uint32_t seed;
        float pitch, release, seconds, weight;
    } clicks[] = {
        {"ClickA.wav", 11, 0.8f, 0.026f, 0.06f, 0.5f},
        {"ClickB.wav", 12, 1.25f, 0.02f, 0.05f, 0.2f},
        {"ClickC.wav", 13, 0.95f, 0.014f, 0.045f, 0.3f},
        {"ClickF.wav", 14, 0.65f, 0.03f, 0.07f, 0.9f},
        {"MouseClick.wav", 15, 1.6f, 0.0f, 0.025f, 0.0f},
    };
    // The row is captured by value because the table is local to this function while the Makers
    // live on in the returned list.
    for (const auto& c : clicks)
        list.push_back({std::string("Data/Effects/") + c.name,
                        Make([c] { return r::Click(c.seed, c.pitch, c.release, c.seconds, c.weight); })});
    // ButtonClick already returns 16-bit samples, so it bypasses Make, which expects a Wave to
    // convert.
    list.push_back({"Data/Effects/ClickD.wav", [](const std::string&, std::vector<int16_t>* out) {
                        *out = ButtonClick();
                        return true;
                    }});
    list.push_back({"Data/Effects/highbeep.wav", Make([] { return r::Beep(1760.0f, 0.12f); })});
    list.push_back({"Data/Effects/quickstatic.wav", Make([] { return r::Static(16, 0.3f); })});
    list.push_back({"Data/Music/music0.wav", Music(r::MarchTheme)});
    list.push_back({"Data/Music/birds.wav", Music([] { return r::Birds(17); })});
    list.push_back({"Data/Music/amb_gunshotsnobirds(lower).wav", Music([] { return r::DistantFire(18); })});
    return list;
}

// Returns true only if every file was made and written. A failure does not undo the files already
// written, and the remaining ones are still tried.
bool WriteSounds(const std::string& out) {
    const std::vector<SoundFile> list = SoundList();
    const std::string scratch = out + "/.speech";
    if (!platform::MakeFolders(scratch)) return false;
    // Independent files: a few at a time.
    std::atomic<size_t> next{0};
    // Shared by all the threads. It only ever goes from true to false, so the order in which they
    // finish does not matter.
    std::atomic<bool> ok{true};
    auto work = [&] {
        // The atomic increment hands each index to exactly one thread, so no file is made twice
        // and no lock is needed. A thread stops once the index passes the end of the list.
        for (size_t i = next++; i < list.size(); i = next++) {
            std::vector<int16_t> samples;
            // One failed sound, such as a line that could not be spoken, marks the run as failed
            // but does not stop the others.
            if (!list[i].make(scratch, &samples)) {
                ok = false;
                continue;
            }
            const std::vector<uint8_t> bytes = WavBytes(samples, kSampleRate);
            // Built from both iterators, so the many zero bytes in the file do not cut the string
            // short.
            if (!pictures::WriteText(out + "/" + list[i].path, std::string(bytes.begin(), bytes.end()))) ok = false;
        }
    };
    std::vector<std::thread> threads;
    // All four threads call Makers at once with the same scratch folder, so a new Maker must not
    // rely on shared state or on being the only one at work there.
    for (int t = 0; t < 4; ++t) threads.emplace_back(work);
    // The threads hold references to the locals above, so they must all end before this function
    // returns.
    for (std::thread& t : threads) t.join();
    // Only after the joins, because the speech Makers are handed this folder while they run.
    std::filesystem::remove_all(scratch);
    return ok;
}

}  // namespace content::sounds
