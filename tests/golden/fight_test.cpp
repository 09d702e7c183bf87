// The golden fights played in this process and watched tick by tick: shots
// go off, men are wounded and killed, rounds burst, a man dies hand to hand,
// a group surrenders and another is wiped out, in the training battle
// nobody is spotted, in the armoured battle the station weapons' tracers
// and flashes go off and their rounds reach the vehicles, a car
// in a field set alight by white phosphorus burns out, and lines sent toward
// each other fight it out until the battle is decided.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "battle/battle_object.h"
#include "battle/bound_state.h"
#include "battle/decisions.h"
#include "battle/projectiles.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "runner.h"
#include "world/effects/muzzle_flashes.h"
#include "world/effects/tracers.h"
#include "world/environment.h"
#include "golden_dir.h"

namespace {

using golden_files::kDir;

struct FightCase {
    std::string name, script;
    RunnerOptions options;
    bool until_end = false;  // the battle must decide itself within the case's ticks
};

std::vector<FightCase> Fights() {
    std::vector<FightCase> cases;
    std::ifstream in(kDir + "/cases.txt");
    for (std::string line; std::getline(in, line);) {
        std::istringstream w(line);
        FightCase c;
        std::string mode;
        RunnerOptions& o = c.options;
        if (!(w >> c.name) || c.name[0] == '#') continue;
        w >> o.scenario >> o.seed >> o.tick_ms >> o.ticks >> c.script >> mode;
        if (o.scenario.rfind("Firefight", 0) != 0 && o.scenario != "Tanks") continue;
        o.orders = kDir + "/" + c.script;
        o.network = mode == "network";
        for (std::string x; w >> x;) {
            o.training = o.training || x == "--training";
            c.until_end = c.until_end || x == "--until-end";
        }
        o.until_end = c.until_end;
        o.data = HG_DATA_DIR;
        cases.push_back(c);
    }
    return cases;
}

struct Tally {
    int shots = 0, wounds = 0, deaths = 0, blasts = 0, melee_kills = 0, spotted = 0;
    int damaged = 0, stations_out = 0, immobilised = 0, abandoned = 0, destroyed = 0;
    int surrendered_group = -1, eliminated_group = -1;
    int burned_out = 0;  // soft vehicles destroyed on burning ground, their crews with them
    int smoke_clouds = 0;  // white clouds of smoke rounds
    int station_tracers = 0, flashes = 0;  // of the vehicles' station weapons
};

// The vehicle stands within a burning fire's reach of soft vehicles: its
// end size + 3.
bool NearAFire(const vehicle& v) {
    const BattleFires& fires = game_battle().state().fires;
    for (int slot = 0; slot < smoke::kPool; ++slot) {
        const SmokeEmitter& e = fires.Emitter(slot);
        const float at[3] = {e.position.x, e.position.y, e.position.z};
        if (e.active && e.kind == smoke::kFire && xz_distance(v.position, at) < int(e.end_size + 3.0f))
            return true;
    }
    return false;
}

class Fight : public testing::TestWithParam<int> {};

TEST_P(Fight, ShotsWoundsDeathsBlastsAndTheEnd) {
    const std::vector<FightCase> cases = Fights();
    ASSERT_LT(size_t(GetParam()), cases.size());
    const FightCase& c = cases[size_t(GetParam())];
    RunnerOptions o = c.options;
    Tally t;
    std::map<int, int> shots, states;
    using Key = std::tuple<float, float, float, int>;
    std::set<Key> flying;
    std::set<int> wrecks;
    std::set<std::pair<float, float>> clouds;
    std::set<std::tuple<int, float, float>> tracers;
    o.on_tick = [&](int) {
        std::set<int> stations;
        for (int i = 0; i < kBattleRecords; ++i)
            if (const vehicle* v = g_vehicles[i])
                for (int s = 0; s < vehicle::kStations; ++s)
                    if (v->station_weapon(s / 4, s % 4) >= 0) stations.insert(v->station_weapon(s / 4, s % 4));
        if (const TracerControllerClass* c = EnvironmentTracers())
            for (int slot = 0; slot < TracerControllerClass::kPool; ++slot) {
                const TracerRound& r = c->Round(slot);
                if (r.active && stations.count(r.source) && tracers.insert({r.source, r.start.x, r.end.x}).second)
                    ++t.station_tracers;
            }
        if (const MuzzleFlashController* c = TheMuzzleFlashController())
            for (int slot = 0; slot < MuzzleFlashController::kPool; ++slot)
                if (c->Flash(slot).active && c->Flash(slot).firing) ++t.flashes;
        for (int slot = 0; slot < smoke::kPool; ++slot) {
            const SmokeEmitter& e = game_battle().state().fires.Emitter(slot);
            if (e.active && e.kind == smoke::kWhite && clouds.insert({e.position.x, e.position.z}).second)
                ++t.smoke_clouds;
        }
        for (int i = 0; i < kBattleRecords; ++i) {
            const vehicle* v = g_vehicles[i];
            if (!v || !v->destroyed || wrecks.count(i)) continue;
            wrecks.insert(i);
            if (v->kind == 3 && v->crew_count == 0 && NearAFire(*v)) ++t.burned_out;
        }
        std::set<Key> now;
        for (const round_in_flight& r : rounds_in_flight()) now.insert({r.impact[0], r.impact[2], r.start[0], r.shooter});
        for (const Key& k : flying)
            if (!now.count(k)) ++t.blasts;
        flying = now;
        for (int i = 0; i < kBattleRecords; ++i) {
            const soldier* u = g_soldiers[i];
            if (!u) continue;
            if (u->shot_counter > shots[i]) t.shots += u->shot_counter - shots[i];
            shots[i] = u->shot_counter;
            t.spotted += u->spotted;
            const int before = states.count(i) ? states[i] : kFit;
            if (u->state >= kDown && before < kDown) {
                for (int j = 0; j < kBattleRecords; ++j) {
                    const soldier* s = g_soldiers[j];
                    if (s && s->target_unit == i && s->current_action == UNIT_ACT_H2H) {
                        ++t.melee_kills;
                        break;
                    }
                }
            }
            states[i] = u->state;
        }
    };
    bool decided = false;
    int64_t strikes = 0;
    std::vector<int> allowances[2];
    o.on_end = [&] {
        decided = g_scenario && g_scenario->decided;
        strikes = decision_counts().strikes;
        for (int player = 0; player < 2; ++player)
            for (int kind = 0; kind < 9; ++kind)
                allowances[player].push_back(g_scenario ? g_scenario->get_support_allowance(player, kind) : -9);
        for (int i = 0; i < kBattleRecords; ++i) {
            const soldier* u = g_soldiers[i];
            if (!u) continue;
            t.wounds += u->wounds;
            if (u->state == kDead) ++t.deaths;
        }
        for (int i = 0; i < kBattleRecords; ++i) {
            const vehicle* v = g_vehicles[i];
            if (!v) continue;
            t.damaged += v->damaged;
            for (uint8_t out : v->station_out) t.stations_out += out;
            t.immobilised += v->immobilised;
            t.abandoned += v->abandoned;
            t.destroyed += v->destroyed;
        }
        if (const full_group* g = g_groups[5]) t.surrendered_group = g->out_state;
        if (const full_group* g = g_groups[7]) {
            bool all_dead = true;
            g->for_each_unit([&](const soldier& u) { all_dead = all_dead && u.state == kDead; });
            t.eliminated_group = all_dead ? 1 : 0;
        }
    };
    std::ostringstream out, err;
    ASSERT_EQ(RunBattleCase(o, out, err), 0) << err.str();
    const std::string what = c.name + ": " + std::to_string(t.shots) + " shots, " + std::to_string(t.wounds) +
                             " wounds, " + std::to_string(t.deaths) + " dead, " + std::to_string(t.blasts) +
                             " bursts, " + std::to_string(t.melee_kills) + " down hand to hand";
    // The burning car's case fires only a few mortar rounds.
    EXPECT_GT(t.shots, c.script == "truck.orders" ? 1 : 10) << what;
    if (o.training) {
        EXPECT_EQ(t.spotted, 0) << what;
        return;
    }
    EXPECT_GT(t.spotted, 0) << what;
    if (o.scenario == "Tanks") {
        // Tanks: rounds get through to the vehicles; the first case shows a
        // station knocked out, a vehicle immobilised, a crew bailing out and
        // a vehicle knocked out, which blows up.
        const std::string armour = what + "; vehicles: " + std::to_string(t.damaged) + " damaged, " +
                                   std::to_string(t.stations_out) + " stations out, " +
                                   std::to_string(t.immobilised) + " immobilised, " + std::to_string(t.abandoned) +
                                   " abandoned, " + std::to_string(t.destroyed) + " knocked out";
        EXPECT_GT(t.damaged, 0) << armour;
        EXPECT_GT(t.deaths, 0) << armour;
        if (c.script == "truck.orders") {
            EXPECT_GT(t.smoke_clouds, 0) << armour;
            EXPECT_EQ(t.burned_out, 1) << armour;
            return;
        }
        // The station weapons' shots streak and flash.
        EXPECT_GT(t.station_tracers, 0) << armour;
        EXPECT_GT(t.flashes, 0) << armour;
        if (c.name == "tanks-s3") {
            EXPECT_GT(t.stations_out, 0) << armour;
            EXPECT_GT(t.immobilised, 0) << armour;
            EXPECT_GT(t.abandoned, 0) << armour;
            EXPECT_GT(t.destroyed, 0) << armour;
            EXPECT_GT(t.blasts, 0) << armour;
        }
        return;
    }
    EXPECT_GT(t.wounds + t.deaths, 0) << what;
    if (c.until_end) {
        EXPECT_TRUE(decided) << what;
    }
    if (c.script == "firefight.orders") {
        EXPECT_GT(t.deaths, 0) << what;
        EXPECT_GT(t.blasts, 0) << what;
        EXPECT_EQ(t.surrendered_group, 2) << what;
        EXPECT_EQ(t.eliminated_group, 1) << what;
    } else if (c.script == "melee.orders") {
        EXPECT_GT(t.melee_kills, 0) << what;
    } else if (c.script == "wheat.orders") {
        EXPECT_GT(t.blasts, 3) << what;
    } else if (c.script == "strikes.orders") {
        // Every strike the lists allow goes: the Americans' artillery twice
        // (kind 0, then the unending kind 2), their naval shoot and the air
        // strikes of kinds 5 to 8; the Germans' artillery once (their second
        // call finds none left), their naval shoot and two of the unending
        // kind 7. An unending kind counts down below -1 and stays there.
        EXPECT_EQ(strikes, 11) << what;
        EXPECT_EQ(allowances[0], (std::vector<int>{0, 0, -2, 0, 0, 0, 0, 0, 0})) << what;
        EXPECT_EQ(allowances[1], (std::vector<int>{0, 0, 0, 0, 0, 0, 0, -3, 0})) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Fight, testing::Range(0, int(Fights().size())));

}  // namespace
