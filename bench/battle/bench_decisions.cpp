// The decisions' share of the battle step, headless on one core through the
// golden runner (fixed seed, 50 ms ticks).
//
// The generated battles from their load, their groups sent toward the enemy
// on the first turn by their scripts; then the four kinds of battle the
// decisions must carry at 20, 70, 140 and 280 units, each from a copy of a
// generated battle that keeps, in order, the groups bringing each side
// nearest half the men:
//   standoff   - the lines 150 apart on the open Meadow, no further orders;
//   firefight  - the lines about 140 apart among Bocage's hedgerows, every
//                group firing on the group across, and a strike a side;
//   mass-move  - every group of the Meadow sent 240 across on one turn;
//   search     - the lines 240 apart on the Meadow, every man spotted and
//                every group alerted with no target group: the target search
//                at its most.
// Per battle: mean, p50, p95, p99 and max of the tick (the game update, the
// battle step within it), the same for the ticks of the group phase apart,
// and per tick the unit decisions, the decisions' sight tests, every
// `can_see` call, the paths planned and the path search's expansions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "battle/battle_state.h"
#include "battle/bound_state.h"
#include "battle/decisions.h"
#include "battle/group.h"
#include "battle/line_of_sight.h"
#include "battle/movement.h"
#include "battle/path_finder.h"
#include "battle/records.h"
#include "battle/scenario.h"
#include "battle/soldier.h"
#include "battle/spotting.h"
#include "runner.h"

namespace fs = std::filesystem;

namespace {

std::string DataFolder() {
    const char* env = std::getenv("HEDGEROW_DATA_DIR");
    return env && *env ? env : HG_DATA_DIR;
}

RunnerOptions Case(const std::string& scenario, const std::string& script, int ticks) {
    RunnerOptions o;
    o.scenario = scenario;
    o.seed = 1;
    o.tick_ms = 50;
    o.ticks = ticks;
    o.orders = script;
    o.data = DataFolder();
    return o;
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void Report(benchmark::State& state, const char* prefix, const std::vector<double>& seconds) {
    const std::string p = prefix;
    const double mean = seconds.empty() ? 0.0 : std::accumulate(seconds.begin(), seconds.end(), 0.0) / double(seconds.size());
    state.counters[p + "mean_ms"] = mean * 1000.0;
    state.counters[p + "p50_ms"] = Percentile(seconds, 0.50) * 1000.0;
    state.counters[p + "p95_ms"] = Percentile(seconds, 0.95) * 1000.0;
    state.counters[p + "p99_ms"] = Percentile(seconds, 0.99) * 1000.0;
    state.counters[p + "max_ms"] = Percentile(seconds, 1.0) * 1000.0;
}

constexpr int kTicks = 2400;  // two minutes of game time

void Measure(benchmark::State& state, RunnerOptions o) {
    for (auto _ : state) {
        std::vector<double> seconds, cpu;
        std::vector<int> group_ticks;
        int64_t groups_before = 0, plans_before = path_plans_made();
        int64_t plans = 0;
        const int64_t sights_before = can_see_calls(), expansions_before = path_expansions_made();
        const SightMemoCounts memo_before = sight_memo_counts();
        int units = 0;
        o.update_seconds = &seconds;
        o.update_cpu_seconds = &cpu;
        const auto load = o.on_load;
        o.on_load = [&] {
            if (load) load();
            units = 0;
            for (int i = 0; i < kBattleRecords; ++i)
                if (g_soldiers[i] && g_soldiers[i]->fit_or_wounded()) ++units;
        };
        const auto tick = o.on_tick;
        o.on_tick = [&](int t) {
            const DecisionCounts& c = decision_counts();
            if (c.group_decisions != groups_before) group_ticks.push_back(t);
            groups_before = c.group_decisions;
            plans += path_plans_made() - plans_before;
            plans_before = path_plans_made();
            if (tick) tick(t);
        };
        DecisionCounts end;
        o.on_end = [&] { end = decision_counts(); };
        std::ostringstream out, err;
        if (RunBattleCase(o, out, err) != 0) {
            state.SkipWithError(err.str().c_str());
            return;
        }
        std::vector<double> unit_phase, group_phase, cpu_unit_phase, cpu_group_phase;
        size_t g = 0;
        for (size_t t = 0; t < seconds.size(); ++t) {
            const bool group_tick = g < group_ticks.size() && group_ticks[g] == int(t);
            (group_tick ? group_phase : unit_phase).push_back(seconds[t]);
            if (t < cpu.size()) (group_tick ? cpu_group_phase : cpu_unit_phase).push_back(cpu[t]);
            if (group_tick) ++g;
        }
        const double ticks = double(std::max<size_t>(seconds.size(), 1));
        Report(state, "", seconds);
        Report(state, "group_phase_", group_phase);
        state.counters["unit_phase_p95_ms"] = Percentile(unit_phase, 0.95) * 1000.0;
        // The same in processor time: what the tick costs on a busy machine.
        Report(state, "cpu_", cpu);
        Report(state, "cpu_group_phase_", cpu_group_phase);
        state.counters["cpu_unit_phase_p95_ms"] = Percentile(cpu_unit_phase, 0.95) * 1000.0;
        state.counters["units"] = units;
        state.counters["decisions_per_tick"] = double(end.unit_decisions) / ticks;
        state.counters["sight_tests_per_tick"] = double(end.sight_tests) / ticks;
        state.counters["plans_per_tick"] = double(plans) / ticks;
        state.counters["can_see_per_tick"] = double(can_see_calls() - sights_before) / ticks;
        const SightMemoCounts memo = sight_memo_counts();
        state.counters["walks_per_tick"] = double(memo.walked - memo_before.walked) / ticks;
        state.counters["remembered_per_tick"] = double(memo.remembered - memo_before.remembered) / ticks;
        state.counters["expansions_per_tick"] = double(path_expansions_made() - expansions_before) / ticks;
    }
}

void RunCase(benchmark::State& state, const char* scenario, const char* script) {
    Measure(state, Case(scenario, std::string(HG_SOURCE_DIR) + "/tests/golden/battle/" + script, kTicks));
}

void BM_DecisionsCourse(benchmark::State& state) { RunCase(state, "Course", "course.orders"); }
BENCHMARK(BM_DecisionsCourse)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DecisionsCrossroads(benchmark::State& state) { RunCase(state, "Crossroads", "crossroads.orders"); }
BENCHMARK(BM_DecisionsCrossroads)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DecisionsBocage280(benchmark::State& state) { RunCase(state, "Bocage", "bocage.orders"); }
BENCHMARK(BM_DecisionsBocage280)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- by size

// A data folder of the benchmark's own: the data set linked, its battles
// folder made of links, beside which the trimmed battles are written.
class Folder {
public:
    Folder() {
        root_ = fs::temp_directory_path() / ("hg_bench_decisions_" + std::to_string(getpid()));
        fs::remove_all(root_);
        const fs::path data = DataFolder();
        LinkAllBut(data, root_, "game");
        LinkAllBut(data / "game", root_ / "game", "battles");
        LinkAllBut(data / "game" / "battles", root_ / "game" / "battles", "");
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    std::string Path() const { return root_.string(); }

    // The battle keeping, of each side's groups in order, those that bring
    // its men nearest `men` (at least one group), as NAME<men x 2>; its
    // companion file is the original's. Sets the groups kept a side.
    std::string Trimmed(const std::string& name, int men, int kept[2]) {
        const std::string made = name + std::to_string(2 * men);
        const fs::path battles = root_ / "game" / "battles";
        std::ifstream in(fs::path(DataFolder()) / "game" / "battles" / (name + ".scn"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        // Each side's group ids, then how many of them to keep.
        int side = -1;
        std::vector<int> ids[2];
        for (const std::string& line : lines) {
            if (line.rfind("[GROUPS_", 0) == 0) side = line[8] - '0';
            else if (line.rfind("[", 0) == 0) side = -1;
            else if (side >= 0 && side < 2 && line.rfind("GROUP_ID_", 0) == 0)
                ids[side].push_back(std::atoi(line.c_str() + line.find('=') + 1));
        }
        for (int s = 0; s < 2; ++s) {
            int sum = 0, n = 0;
            for (int id : ids[s]) {
                const int size = GroupSize(id);
                if (n > 0 && std::abs(sum + size - men) >= std::abs(sum - men)) break;
                sum += size;
                ++n;
            }
            kept[s] = std::max(n, 1);
        }
        if (fs::exists(battles / (made + ".scn"))) return made;
        std::ofstream out(battles / (made + ".scn"));
        side = -1;
        for (const std::string& line : lines) {
            if (line.rfind("[GROUPS_", 0) == 0) side = line[8] - '0';
            else if (line.rfind("[", 0) == 0) side = -1;
            const bool in_groups = side >= 0 && side < 2;
            out << (in_groups && line.rfind("NUM_GROUPS = ", 0) == 0 ? "NUM_GROUPS = " + std::to_string(kept[side])
                                                                     : line)
                << "\n";
        }
        const fs::path ext = fs::path(DataFolder()) / "game" / "battles" / (name + ".ext");
        if (fs::exists(ext)) fs::create_symlink(ext, battles / (made + ".ext"));
        return made;
    }
    // An order script written into the folder.
    std::string Script(const std::string& name, const std::string& text) {
        const fs::path p = root_ / (name + ".orders");
        std::ofstream(p) << text;
        return p.string();
    }

private:
    // A group type's men, from the data's group tables ("Key" and "Size").
    int GroupSize(int key) {
        if (sizes_.empty())
            for (const char* file : {"US_Groups.txt", "GE_Groups.txt"}) {
                std::ifstream in(fs::path(DataFolder()) / "Data" / "Base" / file);
                std::vector<std::string> heads;
                int key_at = -1, size_at = -1;
                for (std::string line; std::getline(in, line);) {
                    std::vector<std::string> cells;
                    std::istringstream cut(line);
                    for (std::string c; std::getline(cut, c, '\t');) cells.push_back(c);
                    if (key_at < 0) {
                        for (size_t i = 0; i < cells.size(); ++i) {
                            if (cells[i] == "Key") key_at = int(i);
                            if (cells[i] == "Size") size_at = int(i);
                        }
                        continue;
                    }
                    if (size_at >= 0 && size_t(size_at) < cells.size())
                        sizes_[std::atoi(cells[size_t(key_at)].c_str())] = std::atoi(cells[size_t(size_at)].c_str());
                }
            }
        const auto it = sizes_.find(key);
        return it == sizes_.end() ? 9 : it->second;
    }

    static void LinkAllBut(const fs::path& from, const fs::path& to, const std::string& skip) {
        fs::create_directories(to);
        for (const auto& e : fs::directory_iterator(from)) {
            if (e.path().filename() == skip) continue;
            if (e.is_directory()) fs::create_directory_symlink(e.path(), to / e.path().filename());
            else fs::create_symlink(e.path(), to / e.path().filename());
        }
    }
    fs::path root_;
    std::map<int, int> sizes_;
};

Folder& Data() {
    static Folder folder;
    return folder;
}

// Side 0's groups 0..n0-1 in a line at z0, side 1's n0..n0+n1-1 at z1,
// spread across the map, deployed on turn 0.
std::string Lines(const int n[2], float z0, float z1) {
    std::ostringstream s;
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < n[side]; ++i)
            s << "0 " << side << " move " << side * n[0] + i << " 3 " << 30 + (300 * (i + 1)) / (n[side] + 1)
              << " 0 " << (side == 0 ? z0 : z1) << "\n";
    return s.str();
}

// A battle of about `units` men, half a side.
RunnerOptions Sized(benchmark::State& state, const char* battle, const char* kind, int n[2],
                    const std::function<std::string(const int n[2])>& script) {
    Folder& f = Data();
    const std::string name = f.Trimmed(battle, int(state.range(0)) / 2, n);
    RunnerOptions o = Case(name, f.Script(kind + std::to_string(state.range(0)), script(n)), kTicks);
    o.data = f.Path();
    return o;
}

void BM_Standoff(benchmark::State& state) {
    int n[2];
    Measure(state, Sized(state, "Meadow", "standoff", n, [](const int k[2]) { return Lines(k, 105, 255); }));
}

void BM_Firefight(benchmark::State& state) {
    int n[2];
    Measure(state, Sized(state, "Bocage", "firefight", n, [](const int k[2]) {
        std::ostringstream s;
        s << Lines(k, 110, 250);
        const int pairs = std::min(k[0], k[1]);
        for (int turn : {40, 400, 800, 1200})
            for (int i = 0; i < pairs; ++i) {
                s << turn << " 0 attack-group " << i << " 0 " << k[0] + i << "\n";
                s << turn << " 1 attack-group " << k[0] + i << " 0 " << i << "\n";
            }
        s << "60 0 support 0 180 0 250\n60 1 support 0 180 0 110\n";
        return s.str();
    }));
}

void BM_MassMove(benchmark::State& state) {
    int n[2];
    Measure(state, Sized(state, "Meadow", "massmove", n, [](const int k[2]) {
        std::ostringstream s;
        s << Lines(k, 60, 300);
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < k[side]; ++i)
                s << "1 " << side << " move " << side * k[0] + i << " 1 " << 30 + (300 * (i + 1)) / (k[side] + 1)
                  << " 0 " << (side == 0 ? 300 : 60) << "\n";
        return s.str();
    }));
}

void BM_TargetSearch(benchmark::State& state) {
    int n[2];
    RunnerOptions o = Sized(state, "Meadow", "search", n, [](const int k[2]) { return Lines(k, 60, 300); });
    // Every man spotted and every group alerted, again after each tick:
    // each man searches both groups' lists and tests his sight each time.
    o.on_tick = [](int) {
        for (int i = 0; i < kBattleRecords; ++i)
            if (soldier* u = g_soldiers[i]) u->spotted = 1;
        if (!g_scenario) return;
        for (full_group* g = g_scenario->group_list; g; g = g->next) {
            g->alerted = 1;
            g->alert_time = int32_t(decision_now());
        }
    };
    Measure(state, o);
}

#define BY_SIZE(fn) BENCHMARK(fn)->Arg(20)->Arg(70)->Arg(140)->Arg(280)->Iterations(1)->Unit(benchmark::kMillisecond)
BY_SIZE(BM_Standoff);
BY_SIZE(BM_Firefight);
BY_SIZE(BM_MassMove);
BY_SIZE(BM_TargetSearch);

}  // namespace

BENCHMARK_MAIN();
