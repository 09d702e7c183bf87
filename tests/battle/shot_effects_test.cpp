// What the battle shows and sounds of its shots, rounds and casualties: a
// man's tracer from his weapon toward his aim point and his weapon's sound
// where he stands (loud ones taking a busy slot), a thrown grenade in the
// air, every burst's look and crater turn and its impact sound, the cries of
// the wounded, the downed and the dying, and the scuffle of hand to hand.
// The effects run on the environment of a started kit (the null device),
// the sounds on the audio module over SDL's disk driver with the generated
// data set's files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <type_traits>
#include <vector>

#include "battle/bound_state.h"
#include "battle/decisions.h"
#include "combat_fixture.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "util/audio.h"
#include "world/effects/grenade_explosions.h"
#include "world/effects/projectiles.h"
#include "world/effects/tracers.h"
#include "world/environment.h"
#include "world/math_helpers.h"
#include "world/sound_system.h"
#include "world_rig.h"

namespace battletest {
namespace {

// The audio module open on the data folder, a listener whose battle clock
// runs, and the sounds it was asked to start.
class Ears : public SoundListenerLink {
public:
    explicit Ears(const std::string& scratch) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (scratch + "/mix.raw").c_str(), 1);
        clock_.SetMs(100000);
        platform::SetClock(&clock_);
        platform::SetDebugHook([](const char* text) { Log() += text; });
        Log().clear();
        SetSoundListenerLink(this);
        open = open_audio(nullptr, 24, "Data\\Music", "Data\\Effects", nullptr, 1) == 1;
        Log().clear();
    }
    ~Ears() override {
        close_audio();
        SetSoundListenerLink(nullptr);
        platform::SetDebugHook(nullptr);
        platform::SetClock(nullptr);
        unsetenv("SDL_DISKAUDIOFILE");
    }
    bool BattleClockRunning() const override { return true; }
    KitV3d CameraPosition() const override { return camera; }
    float CameraYaw() const override { return 0.0f; }
    bool InBattleScreen() const override { return true; }
    int AmbientSound() const override { return -1; }
    bool MusicOn() const override { return false; }

    struct Heard {
        int slot;
        std::string file;
        int volume;  // x -12 is the distance from the camera
    };
    // The sounds started since the last call, in order.
    std::vector<Heard> Take() {
        std::vector<Heard> out;
        static const std::regex line(R"(Loading segment #(\d+) with Data\\Effects\\([^ ]+)\.\n\.\.\.segment loaded\n\.\.\.segment playing\.)");
        const std::string log = Log();
        for (std::sregex_iterator i(log.begin(), log.end(), line), end; i != end; ++i) {
            const int slot = std::stoi((*i)[1]);
            out.push_back({slot, (*i)[2], audio_slot(slot).volume});
        }
        Log().clear();
        return out;
    }
    void Advance(uint32_t ms) { clock_.AdvanceMs(ms); }

    KitV3d camera{600.0f, 10.0f, 640.0f};
    bool open = false;

private:
    static std::string& Log() {
        static std::string log;
        return log;
    }
    platform::FakeClock clock_;
};

// The volume of a sound at the point heard from the camera.
int VolumeAt(const Ears& ears, const float at[3]) {
    const int dx = int(std::fabs(ears.camera.x - at[0])), dz = int(std::fabs(ears.camera.z - at[2]));
    return (dx > dz ? dx : dz) * -12;
}

std::vector<std::string> KindFiles(int kind, int side) {
    const int* row = SoundSystemClass::KindRow(kind + SoundSystemClass::kKindsPerSide * side);
    std::vector<std::string> files;
    for (int v = 0; v < 3; ++v) files.push_back(SoundSystemClass::FileNameOf(row[v]));
    return files;
}

bool OneOf(const std::string& file, const std::vector<std::string>& files) {
    for (const std::string& f : files)
        if (f == file) return true;
    return false;
}

class ShotEffects : public Combat {
protected:
    // The rig starts the kit itself.
    static void SetUpTestSuite() { UnitTables::SetUpTestSuite(); }
    static void TearDownTestSuite() {}
    void SetUp() override {
        InGameBattle([&] {
            std::string error;
            ASSERT_TRUE(rig_.Start(64, 48, false, &error)) << error;
            ASSERT_TRUE(models::AttachModelPlugins());
            Combat::SetUp();
            scratch_ = ScratchDir();
            ears_ = std::make_unique<Ears>(scratch_);
            ASSERT_TRUE(ears_->open);
        });
    }
    void TearDown() override {
        InGameBattle([&] {
            ears_.reset();
            Combat::TearDown();
            rig_.Stop();
        });
    }

    // A man of the class at (600, 600) firing at the point (on the ground)
    // with his first weapon, his model in its standing fire clip.
    soldier& Shooter(int class_id, const float at[3]) {
        soldier& u = Man(600.0f, 600.0f, 0.0f, 2, class_id);
        u.scen_init_unit();
        u.set_animation(44);
        u.animate(0.0f);
        u.fire_delay = -1;
        EXPECT_TRUE(u.fire_at_point(at, false, 0)) << class_id;
        u.current_action = UNIT_ACT_FIRE;
        u.clear_actions();
        return u;
    }

    // A man of the class at (600, 600) about to throw a grenade at
    // (610, 0, 580).
    soldier& Thrower(int class_id) {
        soldier& u = Man(600.0f, 600.0f, 0.0f, 2, class_id);
        u.scen_init_unit();
        u.fire_delay = -1;
        const float at[3] = {610.0f, 0.0f, 580.0f};
        EXPECT_TRUE(u.fire_at_point(at, false, 1)) << class_id;
        EXPECT_EQ(u.firing_slot, kGrenadeSlot);
        u.current_action = UNIT_ACT_FIRE;
        u.clear_actions();
        return u;
    }

    // Each of a rifleman, a Thompson gunner and a German with his MG (which
    // fires through the machine-gun path) aiming at (600, 0, 500), with the
    // row of the weapon he fires.
    template <class Check>
    void ForEachShooter(Check check) {
        for (int class_id : {1000, 1016, 12002}) {
            SCOPED_TRACE(class_id);
            DiscardAll();
            const float at[3] = {600.0f, 0.0f, 500.0f};
            soldier& u = Shooter(class_id, at);
            check(u, u.get_weapon_row(u.firing_slot));
        }
    }

    // A round of the weapon's row and the kind, fired from the south-west at
    // the ground spot (x, 600) and flown until it lands.
    static void LandRound(int row, int kind, float x) {
        clear_projectiles();
        const float from[3] = {x - 30.0f, 0.0f, 630.0f}, to[3] = {x, 0.0f, 600.0f};
        projectile(row, from, to, kind, true, -1);
        while (!rounds_in_flight().empty()) update_projectiles(67);
    }

    // The active tracers, bursts and grenades in the air.
    template <class At>
    static auto Active(int pool, At at) {
        std::vector<std::decay_t<decltype(at(0))>> out;
        for (int s = 0; s < pool; ++s)
            if (at(s).active) out.push_back(at(s));
        return out;
    }
    static std::vector<TracerRound> Tracers() {
        return Active(TracerControllerClass::kPool, [](int s) { return EnvironmentTracers()->Round(s); });
    }
    static std::vector<GrenadeExplosion> Bursts() {
        return Active(GrenadeExplosionController::kPool,
                      [](int s) { return EnvironmentGrenadeExplosions()->Explosion(s); });
    }
    static std::vector<ThrownProjectile> Thrown() {
        return Active(ProjectileController::kPool, [](int s) { return EnvironmentProjectiles()->Projectile(s); });
    }

    worldtest::WorldRig rig_;
    std::string scratch_;
    std::unique_ptr<Ears> ears_;
};

TEST_F(ShotEffects, AMansShotSoundsHisWeaponWhereHeStands) {
    InGameBattle([&] {
        ForEachShooter([&](soldier& u, int row) {
            ears_->Take();
            ASSERT_TRUE(u.fire_shot_at_point());
            const std::vector<Ears::Heard> heard = ears_->Take();
            ASSERT_EQ(heard.size(), 1u);
            EXPECT_EQ(heard[0].file, SoundSystemClass::FileNameOf(weapon_word_of(row, weapon_word::kFireSound)));
            EXPECT_EQ(heard[0].volume, VolumeAt(*ears_, u.position));
        });
    });
}

TEST_F(ShotEffects, AMansShotStreaksFromHisWeaponTowardTheAimPoint) {
    InGameBattle([&] {
        ForEachShooter([&](soldier& u, int row) {
            float weapon[3] = {0, 0, 0};
            ASSERT_TRUE(weapon_frame_position(u, weapon));
            // The weapon is in his hands, not at his feet nor at the raised point.
            EXPECT_LT(std::fabs(weapon[0] - 600.0f), 1.5f);
            EXPECT_LT(std::fabs(weapon[2] - 600.0f), 1.5f);
            EXPECT_GT(weapon[1], 0.5f);
            EXPECT_LT(weapon[1], 2.0f);
            const size_t before = Tracers().size();
            ASSERT_TRUE(u.fire_shot_at_point());
            const std::vector<TracerRound> tracers = Tracers();
            ASSERT_EQ(tracers.size(), before + 1);
            const TracerRound& t = tracers.back();
            EXPECT_FLOAT_EQ(t.start.x, weapon[0]);
            EXPECT_FLOAT_EQ(t.start.y, weapon[1]);
            EXPECT_FLOAT_EQ(t.start.z, weapon[2]);
            EXPECT_FLOAT_EQ(t.end.x, u.aim_point[0]);
            EXPECT_FLOAT_EQ(t.end.z, u.aim_point[2]);
            EXPECT_EQ(t.type, weapon_word_of(row, weapon_word::kKind));
            EXPECT_EQ(t.source, u.weapon_slots[u.firing_slot]);
            EXPECT_EQ(t.impact_dirt, 1);
        });
        // An indirect shot leaves no tracer.
        DiscardAll();
        const float far[3] = {600.0f, 0.0f, 450.0f};
        soldier& mortar = Man(600.0f, 600.0f, 0.0f, 2, 1007);
        mortar.scen_init_unit();
        mortar.fire_delay = -1;
        ASSERT_TRUE(mortar.fire_at_point(far, false, 0));
        ASSERT_EQ(mortar.indirect, 1);
        mortar.current_action = UNIT_ACT_FIRE;
        const size_t before = Tracers().size();
        mortar.launch_round();
        EXPECT_EQ(Tracers().size(), before);
    });
}

TEST_F(ShotEffects, OnlyAWeaponSoundAbove400TakesTheSlotOfTheOldestWhenAllAreBusy) {
    InGameBattle([&] {
        const float at[3] = {600.0f, 0.0f, 500.0f};
        soldier& u = Shooter(1000, at);
        const int row = u.get_weapon_row(u.firing_slot);
        const int kept = weapon_table->rows[row][weapon_word::kFireSound];
        // Every positioned slot busy, the first the oldest.
        SoundSystemClass* sound = GetEnvironmentHandles(std::make_unique<EnvironmentHandles>().get())->sound;
        ASSERT_NE(sound, nullptr);
        for (int i = 1; i < 24; ++i) {
            ASSERT_EQ(sound->PlayNumberedSound(101, u.position, true, false), i);
            ears_->Advance(10);
        }
        ears_->Take();
        const struct {
            int number;
            int slot;  // 0: not heard
        } cases[] = {{101, 0}, {400, 0}, {401, 1}, {405, 2}};
        for (const auto& c : cases) {
            weapon_table->rows[row][weapon_word::kFireSound] = c.number;
            u.play_weapon_sound(false);
            const std::vector<Ears::Heard> heard = ears_->Take();
            if (c.slot == 0) {
                EXPECT_TRUE(heard.empty()) << c.number;
            } else {
                ASSERT_EQ(heard.size(), 1u) << c.number;
                EXPECT_EQ(heard[0].slot, c.slot) << c.number;
                EXPECT_EQ(heard[0].file, SoundSystemClass::FileNameOf(c.number));
            }
            ears_->Advance(10);
        }
        // The impact sound when asked for the other one.
        weapon_table->rows[row][weapon_word::kFireSound] = kept;
        u.play_weapon_sound(true);
        const std::vector<Ears::Heard> heard = ears_->Take();
        EXPECT_TRUE(heard.empty()) << "the rifle's impact sound is a quiet one";
    });
}

TEST_F(ShotEffects, AGrenadeSoundsWhereItLands) {
    InGameBattle([&] {
        soldier& thrower = Thrower(12000);
        ASSERT_FALSE(HasFailure());
        ears_->Take();
        ASSERT_TRUE(thrower.fire_shot_at_point());
        EXPECT_TRUE(ears_->Take().empty()) << "a throw makes no fire sound";
        ASSERT_EQ(rounds_in_flight().size(), 1u);
        const round_in_flight r = rounds_in_flight()[0];
        int ticks = 0;
        while (!rounds_in_flight().empty()) {
            EXPECT_TRUE(ears_->Take().empty()) << "nothing before it lands";
            update_projectiles(67);
            ++ticks;
        }
        const std::vector<Ears::Heard> heard = ears_->Take();
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard[0].file, SoundSystemClass::FileNameOf(weapon_word_of(r.weapon_row, weapon_word::kImpactSound)));
        EXPECT_EQ(heard[0].volume, VolumeAt(*ears_, r.impact));
        EXPECT_EQ(ticks, r.time_left / 67 + 1);
    });
}

TEST_F(ShotEffects, EveryRoundSoundsItsWeaponsImpactWhereItLands) {
    InGameBattle([&] {
        // A gun's high explosive, a signal pistol's smoke, a mortar bomb, a
        // phosphorus grenade, a vehicle blowing up and a bomb.
        const struct {
            int weapon_id, kind;
        } cases[] = {{1025, 1}, {1019, 3}, {1013, 1}, {1002, 0}, {1005, 1}, {1004, 1}};
        float x = 300.0f;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.weapon_id);
            const int row = weapon_index_from_id(c.weapon_id);
            ASSERT_GE(row, 0);
            x += 40.0f;
            ears_->Take();
            LandRound(row, c.kind, x);
            const std::vector<Ears::Heard> heard = ears_->Take();
            ASSERT_EQ(heard.size(), 1u);
            EXPECT_EQ(heard[0].file, SoundSystemClass::FileNameOf(weapon_word_of(row, weapon_word::kImpactSound)));
            const float at[3] = {x, 0.0f, 600.0f};
            EXPECT_EQ(heard[0].volume, VolumeAt(*ears_, at));
        }
    });
}

TEST_F(ShotEffects, AThrownGrenadeFliesInTheAirOfItsSideAndBurstsWhereTheRoundLands) {
    InGameBattle([&] {
        for (int class_id : {1000, 12000}) {
            SCOPED_TRACE(class_id);
            DiscardAll();
            clear_projectiles();
            soldier& thrower = Thrower(class_id);
            ASSERT_FALSE(HasFailure());
            const size_t in_air = Thrown().size();
            ASSERT_TRUE(thrower.fire_shot_at_point());
            ASSERT_EQ(rounds_in_flight().size(), 1u);
            const round_in_flight r = rounds_in_flight()[0];
            const std::vector<ThrownProjectile> thrown = Thrown();
            ASSERT_EQ(thrown.size(), in_air + 1);
            const ThrownProjectile& g = thrown.back();
            EXPECT_EQ(g.kind, thrower.side);
            EXPECT_FLOAT_EQ(g.position.y, thrower.position[1] + 1.5f);
            EXPECT_FLOAT_EQ(g.target.x, thrower.aim_point[0]);
            EXPECT_FLOAT_EQ(g.target.z, thrower.aim_point[2]);
            EXPECT_FLOAT_EQ(g.spin_rates.x, 0.873f);
            EXPECT_FLOAT_EQ(g.spin_rates.y, 1.396f);
            EXPECT_EQ(int(g.flight_time * 1000.0f), r.time_left) << "the grenade seen lands when the round does";
            while (!rounds_in_flight().empty()) update_projectiles(67);
            const std::vector<GrenadeExplosion> bursts = Bursts();
            ASSERT_FALSE(bursts.empty());
            const GrenadeExplosion& b = bursts.back();
            EXPECT_FLOAT_EQ(b.position.x, r.impact[0]);
            EXPECT_FLOAT_EQ(b.position.z, r.impact[2]);
            EXPECT_FLOAT_EQ(b.size, float(weapon_word_of(r.weapon_row, weapon_word::kExplosionSize)));
            EXPECT_EQ(b.kind, 2) << "a grenade (weapon kind 5) bursts in the second look";
        }
    });
}

TEST_F(ShotEffects, EveryBurstLooksLikeItsRoundAndItsCraterTurnsAlongTheFlight) {
    InGameBattle([&] {
        struct Case {
            int weapon_id, kind;
            int look;
        };
        // By the round's kind: a gun's high explosive and armour-piercing
        // round, a signal pistol's smoke; the thrown and lobbed (weapon kind 5)
        // and a vehicle blowing up or a bomb (14) whatever their kind.
        const Case cases[] = {{1025, 1, 1}, {1025, 0, 0}, {1019, 3, 3}, {1013, 1, 2},
                              {1013, 3, 2}, {1002, 0, 2}, {1005, 1, 2}, {1004, 1, 2}};
        float x = 300.0f;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.weapon_id);
            const int row = weapon_index_from_id(c.weapon_id);
            ASSERT_GE(row, 0);
            // From the south-west toward the north-east, each at its own spot.
            x += 40.0f;
            LandRound(row, c.kind, x);
            const std::vector<GrenadeExplosion> all = Bursts();
            const GrenadeExplosion* b = nullptr;
            for (const GrenadeExplosion& e : all)
                if (e.position.x == x && e.position.z == 600.0f) b = &e;
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->kind, c.look);
            EXPECT_EQ(b->size, float(weapon_word_of(row, weapon_word::kExplosionSize + c.kind)));
            const KitV3d flight{30.0f, 0.0f, -30.0f};
            EXPECT_EQ(b->crater_heading, int(GetHeading(&flight)));
            EXPECT_EQ(b->crater_flag, 1);
            EXPECT_FLOAT_EQ(b->frame_time, 0.0667f);
        }
    });
}

TEST_F(ShotEffects, TheWoundedCryTheDownedAndTheDyingCryAndHandToHandScuffles) {
    InGameBattle([&] {
        struct Case {
            int class_id, severity;
            int cry;  // the sound kind, -1 none
        };
        // A light wound cries as wounded, a second one downs the man with the
        // cry of the dying; a man killed outright cries when his death clip ends.
        const Case cases[] = {{1000, 1, kWoundedCry}, {12000, 1, kWoundedCry}, {1000, 2, kDeathCry},
                              {12000, 2, kDeathCry},   {1000, 3, -1}};
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.class_id << " severity " << c.severity);
            DiscardAll();
            soldier& u = Man(620.0f, 600.0f, 0.0f, 2, c.class_id);
            u.scen_init_unit();
            ears_->Take();
            u.take_wound(3, c.severity, nullptr);
            const std::vector<Ears::Heard> heard = ears_->Take();
            if (c.cry < 0) {
                EXPECT_TRUE(heard.empty());
                continue;
            }
            ASSERT_EQ(heard.size(), 1u);
            EXPECT_TRUE(OneOf(heard[0].file, KindFiles(c.cry, u.side))) << heard[0].file;
            EXPECT_EQ(heard[0].volume, VolumeAt(*ears_, u.position));
        }
        // The death clip's end.
        for (int class_id : {1000, 12000}) {
            soldier& d = Man(590.0f, 600.0f, 0.0f, 2, class_id);
            d.current_action = UNIT_ACT_DEATH;
            d.life_phase_target = 4;
            d.set_animation(clip_no::DEATH);
            ears_->Take();
            unit_anim::clip_end(d);
            const std::vector<Ears::Heard> heard = ears_->Take();
            ASSERT_EQ(heard.size(), 1u) << class_id;
            EXPECT_TRUE(OneOf(heard[0].file, KindFiles(kDeathCry, d.side))) << heard[0].file;
        }
        // Hand to hand starts with its scuffle at the man.
        soldier& h = Man(600.0f, 610.0f);
        h.clear_actions();
        h.add_action(UNIT_ACT_H2H, -1, 0, 0);
        ears_->Take();
        h.step_actions();
        ASSERT_EQ(h.current_action, UNIT_ACT_H2H);
        const std::vector<Ears::Heard> heard = ears_->Take();
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].file, "Snd801.wav");
        EXPECT_EQ(heard[0].volume, VolumeAt(*ears_, h.position));
    });
}

}  // namespace
}  // namespace battletest
