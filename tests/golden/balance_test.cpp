// The balance report's line (hgbattle --balance): read from the battle as
// it runs, it changes nothing the battle computes, and its figures agree
// with the battle's own state at the end.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "battle/bound_state.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "battle/soldier.h"
#include "runner.h"

namespace {

RunnerOptions Computer(const std::string& scenario, uint32_t seed, int ticks) {
    RunnerOptions o;
    o.scenario = scenario;
    o.seed = seed;
    o.tick_ms = 67;
    o.ticks = ticks;
    o.computer = o.until_end = true;
    o.data = HG_DATA_DIR;
    return o;
}

std::string PlayCase(const RunnerOptions& o) {
    std::ostringstream out, err;
    EXPECT_EQ(RunBattleCase(o, out, err), 0) << err.str();
    return out.str();
}

// Every line but the balance line.
std::string WithoutBalance(const std::string& text) {
    std::istringstream in(text);
    std::string kept;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("balance ", 0) != 0) kept += line + "\n";
    return kept;
}

// The balance line's fields: "a,b" as two numbers, a word as itself.
std::map<std::string, std::vector<std::string>> Fields(const std::string& text) {
    std::map<std::string, std::vector<std::string>> f;
    const size_t at = text.find("\nbalance ");
    if (at == std::string::npos) return f;
    std::istringstream words(text.substr(at + 9, text.find('\n', at + 1) - at - 9));
    for (std::string w; words >> w;) {
        const size_t eq = w.find('=');
        if (eq == std::string::npos) continue;
        std::istringstream values(w.substr(eq + 1));
        for (std::string v; std::getline(values, v, ',');) f[w.substr(0, eq)].push_back(v);
    }
    return f;
}

long long N(const std::map<std::string, std::vector<std::string>>& f, const std::string& key, size_t i = 0) {
    const auto it = f.find(key);
    return it != f.end() && i < it->second.size() ? std::stoll(it->second[i]) : -999;
}

}  // namespace

// The armoured battle for its first six minutes: vehicles are lost, both
// sides fire, and every tick's hash is that of the same run unwatched.
TEST(BalanceLine, ReportsTheArmouredBattleWithoutChangingIt) {
    RunnerOptions plain = Computer("Tanks", 3, 5400);
    RunnerOptions watched = plain;
    watched.balance = true;
    int men[2] = {}, lost[2] = {}, vehicles[2] = {}, wrecks[2] = {};
    watched.on_tick = [&](int) {
        // The men and wrecks as the battle stands after the tick: the last
        // tick's are those the line must report.
        for (int s = 0; s < 2; ++s) men[s] = lost[s] = vehicles[s] = wrecks[s] = 0;
        for (int i = 0; i < kBattleRecords; ++i) {
            if (const soldier* u = g_soldiers[i]; u && u->kind == 0 && (u->side == 0 || u->side == 1)) {
                ++men[u->side];
                lost[u->side] += (u->state != 1 && u->state != 2) || u->out_of_play;
            }
            if (const vehicle* v = g_vehicles[i]; v && g_soldiers[v->crew_unit]) {
                const int s = g_soldiers[v->crew_unit]->side;
                if (s != 0 && s != 1) continue;
                ++vehicles[s];
                wrecks[s] += v->disabled();
            }
        }
    };
    const std::string a = PlayCase(plain), b = PlayCase(watched);
    EXPECT_EQ(WithoutBalance(b), a);
    const auto f = Fields(b);
    ASSERT_FALSE(f.empty()) << "no balance line";
    EXPECT_EQ(f.at("scenario")[0], "Tanks");
    EXPECT_GT(N(f, "ms"), 0);
    for (size_t s = 0; s < 2; ++s) {
        SCOPED_TRACE("side " + std::to_string(s));
        EXPECT_GT(N(f, "men", s), 0);
        EXPECT_GT(N(f, "vehicles", s), 0);
        EXPECT_GT(N(f, "shots", s), 0);
        EXPECT_GE(N(f, "seen_shots", s), 0);
        EXPECT_LE(N(f, "seen_shots", s), N(f, "shots", s));
        const long long first = N(f, "first_vehicle_loss_ms", s), all = N(f, "all_vehicles_lost_ms", s);
        EXPECT_EQ(first < 0, N(f, "vehicles_lost", s) == 0);
        EXPECT_EQ(all >= 0, N(f, "vehicles_lost", s) == N(f, "vehicles", s));
        if (all >= 0) {
            EXPECT_LE(first, all);
        }
        EXPECT_LE(first, N(f, "ms"));
        EXPECT_EQ(N(f, "men", s), men[s]);
        EXPECT_EQ(N(f, "men_lost", s), lost[s]);
        EXPECT_EQ(N(f, "vehicles", s), vehicles[s]);
        EXPECT_EQ(N(f, "vehicles_lost", s), wrecks[s]);
    }
    EXPECT_GT(N(f, "vehicles_lost", 0) + N(f, "vehicles_lost", 1), 0) << "no vehicle lost in six minutes";
}

// In a training battle nobody is spotted: whatever goes off goes off at a
// point or an unseen man, never at a spotted enemy.
TEST(BalanceLine, NoShotAtASpottedEnemyWhereNobodyIsSeen) {
    RunnerOptions o = Computer("Firefight", 2, 3000);
    o.balance = true;
    o.training = true;
    const auto f = Fields(PlayCase(o));
    ASSERT_FALSE(f.empty()) << "no balance line";
    for (size_t s = 0; s < 2; ++s) EXPECT_EQ(N(f, "seen_shots", s), 0) << "side " << s;
}

// On the open meadow everyone sees everyone: nearly every shot goes at a
// spotted enemy, and the battle is decided by defeat with a winner.
TEST(BalanceLine, OnOpenGroundTheShotsGoAtSpottedEnemies) {
    RunnerOptions o = Computer("Meadow", 1, 27000);
    o.balance = true;
    const auto f = Fields(PlayCase(o));
    ASSERT_FALSE(f.empty()) << "no balance line";
    EXPECT_EQ(f.at("end")[0], "defeat");
    EXPECT_TRUE(N(f, "winner") == 0 || N(f, "winner") == 1);
    for (size_t s = 0; s < 2; ++s) {
        ASSERT_GT(N(f, "shots", s), 100) << "side " << s;
        EXPECT_GE(N(f, "seen_shots", s) * 10, N(f, "shots", s) * 9) << "side " << s;
    }
}
