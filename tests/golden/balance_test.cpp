// The balance report's line (hgbattle --balance): read from the battle as
// it runs, it changes nothing the battle computes, and its figures agree
// with the battle's own state at the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "battle/bound_state.h"
#include "battle/group.h"
#include "battle/records.h"
#include "battle/roster.h"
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

namespace {

// The executed orders' lines ("exec TURN CLASS pP gG ...") to the groups given.
std::vector<std::string> OrdersTo(const std::string& text, const std::set<int>& groups) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("exec ", 0) != 0) continue;
        const size_t g = line.find(" g");
        if (g != std::string::npos && groups.count(std::atoi(line.c_str() + g + 2))) out.push_back(line);
    }
    return out;
}

std::set<int> GroupsOfSide(int side) {
    std::set<int> out;
    for (const full_group* g = g_scenario ? g_scenario->group_list : nullptr; g; g = g->next)
        if (g->side == side) out.insert(g->index);
    return out;
}

}  // namespace

// A player's plain play against the computer: player 0 takes the side
// named, gives each of its groups the one plain order once the battle runs
// and nothing more; the computer plays the other side alone, and both sides
// fire and hit.
TEST(BalanceLine, APlainPlayOrdersOneSideAndTheComputerTheOther) {
    struct Case {
        int side;
        RunnerOptions::Plain play;
        const char* word;
        const char* order;  // what player 0's every executed order starts with
    };
    const Case cases[] = {
        {0, RunnerOptions::Plain::March, "0:march", "OrderMove"},
        {1, RunnerOptions::Plain::Defend, "1:defend", "OrderDefend"},
        {0, RunnerOptions::Plain::Assault, "0:assault", "OrderMove"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        RunnerOptions o = Computer("Meadow", 1, 2700);
        o.balance = true;
        o.plain = c.play;
        o.plain_side = c.side;
        std::set<int> groups, enemies;
        o.on_load = [&] {
            groups = GroupsOfSide(c.side);
            enemies = GroupsOfSide(1 - c.side);
        };
        const std::string text = PlayCase(o);
        const auto f = Fields(text);
        ASSERT_FALSE(f.empty()) << "no balance line";
        EXPECT_EQ(f.at("plain")[0], c.word);
        // Both sides are deployed as the computer deploys (kind 3 moves):
        // beyond that the player's side gets its one order a group.
        std::vector<std::string> mine;
        for (const std::string& line : OrdersTo(text, groups))
            if (line.find(" k3 ") == std::string::npos) mine.push_back(line);
        ASSERT_FALSE(groups.empty());
        EXPECT_EQ(mine.size(), groups.size());
        for (const std::string& line : mine) {
            EXPECT_NE(line.find(std::string(" ") + c.order + " "), std::string::npos) << line;
            if (c.play == RunnerOptions::Plain::Assault) {
                EXPECT_NE(line.find(" k0 "), std::string::npos) << line;
            }
        }
        EXPECT_FALSE(OrdersTo(text, enemies).empty()) << "the computer gave no order";
        const size_t enemy = size_t(1 - c.side);
        EXPECT_GT(N(f, "shots", enemy), 0);
        EXPECT_GT(N(f, "hits", enemy), 0);
        for (size_t s = 0; s < 2; ++s) {
            EXPECT_LE(N(f, "hits", s), N(f, "shots", s)) << "side " << s;
            EXPECT_GE(N(f, "hits_by_none", s), 0) << "side " << s;
            EXPECT_GE(N(f, "men_out", s), 0) << "side " << s;
            EXPECT_LE(N(f, "men_out", s), N(f, "men_lost", s)) << "side " << s;
        }
    }
}

// --plain names a side and a play, and plays against the computer only.
TEST(BalanceLine, PlainWordsAreChecked) {
    const std::vector<std::string> base = {"--scenario", "Meadow", "--seed", "1", "--ticks", "10"};
    const struct {
        std::vector<std::string> more;
        bool ok;
    } cases[] = {
        {{"--balance", "--plain", "0:none"}, true},     {{"--balance", "--plain", "1:march"}, true},
        {{"--plain", "0:defend"}, false},               {{"--balance", "--plain", "2:defend"}, false},
        {{"--balance", "--plain", "0:charge"}, false},  {{"--balance", "--plain", "assault"}, false},
        {{"--balance", "--plain"}, false},              {{"--balance", "--plain", "0:none", "--unbought"}, true},
        {{"--balance", "--unbought"}, false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = base;
        args.insert(args.end(), c.more.begin(), c.more.end());
        RunnerOptions o;
        std::string error;
        EXPECT_EQ(ParseRunnerArguments(args, &o, &error), c.ok) << c.more.back() << ": " << error;
    }
}

// --unbought: the plain side as a new player has it, who presses START on
// the force purchase with nothing bought. His side brings only the force the
// battle gives and keeps its points; the computer's side buys as before.
TEST(BalanceLine, AnUnboughtPlainSideBuysNothingAndTheComputerStillBuys) {
    int points[2][2] = {}, groups[2][2] = {};
    std::map<std::string, std::vector<std::string>> f[2];
    for (int unbought = 0; unbought < 2; ++unbought) {
        SCOPED_TRACE(unbought ? "unbought" : "bought");
        RunnerOptions o = Computer("Sections", 1, 450);
        o.balance = true;
        o.plain = RunnerOptions::Plain::None;
        o.plain_side = 0;
        o.unbought = unbought == 1;
        o.on_load = [&] {
            for (int p = 0; p < 2; ++p) {
                points[unbought][p] = HG_Battle::g_player_manager->GetPurchasePoints(p);
                groups[unbought][p] = int(GroupsOfSide(HG_Battle::g_player_manager->GetPlayerSide(p)).size());
            }
        };
        f[unbought] = Fields(PlayCase(o));
        ASSERT_FALSE(f[unbought].empty()) << "no balance line";
        EXPECT_EQ(f[unbought].count("unbought"), size_t(unbought));
    }
    // The player's 300 points stay unspent, his side smaller.
    EXPECT_GT(points[1][0], points[0][0]);
    EXPECT_LT(groups[1][0], groups[0][0]);
    EXPECT_LT(N(f[1], "men", 0), N(f[0], "men", 0));
    // The computer's side is bought alike.
    EXPECT_EQ(points[1][1], points[0][1]);
    EXPECT_EQ(groups[1][1], groups[0][1]);
    EXPECT_EQ(N(f[1], "men", 1), N(f[0], "men", 1));
}
