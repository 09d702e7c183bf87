// The golden battle runs: every case of tests/golden/battle/cases.txt plays
// to its pinned output in this build tree (the sanitizer tree plays the first
// 1000 ticks against the same files, so -O0 and -O2, gcc and clang agree),
// two processes agree, a second load in one process computes what a fresh
// one does, and nothing machine-local changes a hash while a deliberate
// difference changes every hash from its tick on.
//
// A mismatch names the first tick whose hash differs and shows the fields
// that differ there: between two runs of this tree, or, against a pinned
// file, between this tree and the normal tree's runner when both exist.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "util/test_support.h"
#include "golden_dir.h"

namespace {

namespace fs = std::filesystem;

struct Case {
    std::string name, scenario, seed, tick_ms, script, mode;
    int ticks = 0;
    std::vector<std::string> extra;
};

using golden_files::kDir;

#ifdef HG_SANITIZED
constexpr int kTickLimit = 1000;
#else
constexpr int kTickLimit = 1 << 30;
#endif

std::vector<Case> ReadCases() {
    std::vector<Case> cases;
    std::ifstream in(kDir + "/cases.txt");
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        Case c;
        if (!(words >> c.name) || c.name[0] == '#') continue;
        words >> c.scenario >> c.seed >> c.tick_ms >> c.ticks >> c.script >> c.mode;
        for (std::string w; words >> w;) c.extra.push_back(w);
        cases.push_back(c);
    }
    return cases;
}

Case FindCase(const std::string& name) {
    for (const Case& c : ReadCases())
        if (c.name == name) return c;
    ADD_FAILURE() << "no case " << name;
    return {};
}

int TicksHere(const Case& c) { return std::min(c.ticks, kTickLimit); }

// A save folder of the running test's own: an operation's runner saves the
// force there between its battles, not in the shared data set.
std::string SaveFolder() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    const std::string dir = std::string(HG_BINARY_DIR) + "/test-output/golden-saves/" + info->test_suite_name() + "." +
                            info->name();
    fs::create_directories(dir + "/game/save/operations");
    return dir;
}

std::vector<std::string> Args(const Case& c, int ticks) {
    std::vector<std::string> a = {"--scenario", c.scenario, "--seed", c.seed, "--tick-ms", c.tick_ms, "--ticks",
                                  std::to_string(ticks), "--mode", c.mode, "--data", HG_DATA_DIR,
                                  "--save", SaveFolder()};
    if (c.script != "-") a.insert(a.end(), {"--orders", kDir + "/" + c.script});
    a.insert(a.end(), c.extra.begin(), c.extra.end());
    return a;
}

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char ch : s) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return q + "'";
}

std::string Command(const std::string& runner, const std::vector<std::string>& args, const std::string& out) {
    std::string cmd = Quote(runner);
    for (const std::string& a : args) cmd += " " + Quote(a);
    return cmd + " > " + Quote(out) + " 2> " + Quote(out + ".err");
}

std::string Scratch() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string dir = std::string(HG_BINARY_DIR) + "/test-output/golden/" + info->test_suite_name() + "." +
                      info->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

struct Output {
    int status = -1;
    std::vector<std::string> lines;
};

// Runs the runners side by side (one process each) and waits for all.
std::vector<Output> RunAll(const std::vector<std::pair<std::string, std::vector<std::string>>>& runs,
                           const std::string& dir) {
    std::string script;
    for (size_t i = 0; i < runs.size(); ++i) {
        const std::string out = dir + "/run" + std::to_string(i);
        script += "( " + Command(runs[i].first, runs[i].second, out) + "; echo $? > " + Quote(out + ".status") +
                  " ) & ";
    }
    script += "wait";
    std::system(("sh -c " + Quote(script)).c_str());
    std::vector<Output> outputs;
    for (size_t i = 0; i < runs.size(); ++i) {
        const std::string out = dir + "/run" + std::to_string(i);
        Output o;
        std::vector<std::string> status = Lines(out + ".status");
        o.status = status.empty() ? -1 : std::atoi(status[0].c_str());
        o.lines = Lines(out);
        outputs.push_back(o);
    }
    return outputs;
}

Output RunOne(const std::vector<std::string>& args, const std::string& dir) {
    return RunAll({{HG_RUNNER, args}}, dir)[0];
}

// The tick of a "TICK TURN MS HASH" line, -1 for any other line.
int TickOf(const std::string& line) {
    if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) return -1;
    return std::atoi(line.c_str());
}

// The dump of one tick from a run of these arguments: field -> value.
std::map<std::string, std::string> DumpAt(const std::string& runner, std::vector<std::string> args, int tick,
                                          const std::string& dir) {
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--ticks") args[i + 1] = std::to_string(tick + 1);
    args.insert(args.end(), {"--dump", std::to_string(tick)});
    Output o = RunAll({{runner, args}}, dir)[0];
    std::map<std::string, std::string> fields;
    bool in = false;
    for (const std::string& l : o.lines) {
        if (l.rfind("dump ", 0) == 0) in = true;
        else if (l == "end dump") in = false;
        else if (in && l.find(" = ") != std::string::npos) fields[l.substr(0, l.find(" = "))] = l.substr(l.find(" = ") + 3);
    }
    return fields;
}

std::string FieldDiff(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b) {
    std::string out;
    int shown = 0;
    std::set<std::string> keys;
    for (const auto& [k, v] : a) keys.insert(k);
    for (const auto& [k, v] : b) keys.insert(k);
    for (const std::string& k : keys) {
        auto x = a.find(k), y = b.find(k);
        const std::string va = x == a.end() ? "(none)" : x->second, vb = y == b.end() ? "(none)" : y->second;
        if (va == vb) continue;
        if (++shown <= 40) out += "  " + k + ": " + va + " | " + vb + "\n";
    }
    if (shown > 40) out += "  ... " + std::to_string(shown - 40) + " more\n";
    return shown ? out : "  (the dumps agree: the hash walk and the dump differ?)\n";
}

// The header and the first `ticks` tick lines of two outputs agree; the case
// line may differ in its tick count, the run line is compared only when both
// played every tick. On a difference: the first differing tick and the field
// diff of the two runs' dumps there.
struct Compared {
    bool same = true;
    int first_tick = -1;
    std::string why;
};

Compared Compare(const std::vector<std::string>& a, const std::vector<std::string>& b, int ticks, bool run_line) {
    Compared c;
    auto strip_ticks = [](std::string s) {
        const size_t at = s.find(" ticks=");
        if (at != std::string::npos) s.erase(at, s.find(' ', at + 1) - at);
        return s;
    };
    const size_t head = 3;  // version, case, load
    // A case run until its battle ends stops early: both runs must stop on
    // the same tick, and are compared up to it.
    auto played = [&](const std::vector<std::string>& l) {
        size_t n = 0;
        while (head + n < l.size() && l[head + n].rfind("decisions ", 0) != 0) ++n;
        return head + n < l.size() ? int(n) : -1;
    };
    const int played_a = played(a), played_b = played(b);
    if (played_a >= 0 && played_a < ticks && played_a == played_b) ticks = played_a;
    if (a.size() < head + size_t(ticks) || b.size() < head + size_t(ticks)) {
        c.same = false;
        c.why = "output too short: " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + " lines";
        return c;
    }
    for (size_t i = 0; i < head; ++i) {
        if ((i == 1 ? strip_ticks(a[i]) : a[i]) != (i == 1 ? strip_ticks(b[i]) : b[i])) {
            c.same = false;
            c.first_tick = i == 2 ? 0 : -1;
            c.why = "line " + std::to_string(i + 1) + ": " + a[i] + " | " + b[i];
            return c;
        }
    }
    for (int t = 0; t < ticks; ++t) {
        if (a[head + size_t(t)] != b[head + size_t(t)]) {
            c.same = false;
            c.first_tick = TickOf(a[head + size_t(t)]);
            c.why = "first differing tick " + std::to_string(c.first_tick) + ": " + a[head + size_t(t)] + " | " +
                    b[head + size_t(t)];
            return c;
        }
    }
    if (run_line && a[head + size_t(ticks)] != b[head + size_t(ticks)]) {
        c.same = false;
        c.why = "run line: " + a[head + size_t(ticks)] + " | " + b[head + size_t(ticks)];
    }
    return c;
}

class Golden : public testing::TestWithParam<std::string> {};

// Each case plays to its file.
TEST_P(Golden, CaseMatchesItsFile) {
    const Case c = FindCase(GetParam());
    const std::vector<std::string> pinned = Lines(kDir + "/" + c.name + ".hashes");
    ASSERT_FALSE(pinned.empty()) << c.name << ".hashes is missing: make golden writes it";
    const std::string dir = Scratch();
    const int ticks = TicksHere(c);
    const Output here = RunOne(Args(c, ticks), dir);
    ASSERT_EQ(here.status, 0) << "the runner failed; see " << dir;
    const Compared diff = Compare(pinned, here.lines, ticks, ticks == c.ticks);
    if (!diff.same) {
        std::string fields;
        if (diff.first_tick >= 0) {
            // The normal tree's runner beside this one, when it is another.
            const std::string reference = fs::path(HG_DATA_DIR).parent_path().string() + "/tools/hgbattle";
            if (fs::exists(reference) && !fs::equivalent(reference, HG_RUNNER))
                fields = "fields (normal tree | this tree):\n" +
                         FieldDiff(DumpAt(reference, Args(c, ticks), diff.first_tick, dir),
                                   DumpAt(HG_RUNNER, Args(c, ticks), diff.first_tick, dir));
            else if (diff.first_tick > 0)
                fields = "fields this run changed in that tick (tick before | tick):\n" +
                         FieldDiff(DumpAt(HG_RUNNER, Args(c, ticks), diff.first_tick - 1, dir),
                                   DumpAt(HG_RUNNER, Args(c, ticks), diff.first_tick, dir));
        }
        ADD_FAILURE() << c.name << " (pinned | here): " << diff.why << "\n"
                      << fields << "When the change is meant, `make golden` pins it again.";
    }
    // No model or clip fell back to a default, and no message box came up.
    // The computer's battles field vehicles, whose models are not generated
    // yet: their count stands pinned in the run line.
    const bool computer = std::find(c.extra.begin(), c.extra.end(), "--computer") != c.extra.end();
    if (ticks == c.ticks && !computer) {
        EXPECT_NE(here.lines.back().find(" fallbacks 0 boxes 0"), std::string::npos) << here.lines.back();
    }
}

std::vector<std::string> CaseNames() {
    std::vector<std::string> names;
    for (const Case& c : ReadCases()) names.push_back(c.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, testing::ValuesIn(CaseNames()), [](const auto& info) {
    std::string n = info.param;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// The variants below play the course's first stretch: the deployment, the
// start, the vault, the meeting in the gap.
constexpr int kVariantTicks = 420;

void ExpectSame(const Output& a, const Output& b, const std::vector<std::string>& args_a,
                const std::vector<std::string>& args_b, int ticks, const std::string& dir) {
    ASSERT_EQ(a.status, 0);
    ASSERT_EQ(b.status, 0);
    const Compared diff = Compare(a.lines, b.lines, ticks, true);
    if (diff.same) return;
    std::string fields;
    if (diff.first_tick >= 0)
        fields = FieldDiff(DumpAt(HG_RUNNER, args_a, diff.first_tick, dir), DumpAt(HG_RUNNER, args_b, diff.first_tick, dir));
    ADD_FAILURE() << diff.why << "\n" << fields;
}

TEST(GoldenVariants, TwoProcessesAtOnceAgree) {
    const std::string dir = Scratch();
    const std::vector<std::string> args = Args(FindCase("course-s1"), kVariantTicks);
    const std::vector<Output> both = RunAll({{HG_RUNNER, args}, {HG_RUNNER, args}}, dir);
    ExpectSame(both[0], both[1], args, args, kVariantTicks, dir);
}

TEST(GoldenVariants, ASecondLoadInOneProcessComputesWhatAFreshOneDoes) {
    const std::string dir = Scratch();
    const std::vector<std::string> fresh = Args(FindCase("course-s2"), kVariantTicks);
    std::vector<std::string> twice = fresh;
    twice.push_back("--reload");
    const std::vector<Output> runs = RunAll({{HG_RUNNER, fresh}, {HG_RUNNER, twice}}, dir);
    ExpectSame(runs[0], runs[1], fresh, twice, kVariantTicks, dir);
}

TEST(GoldenVariants, WhatOneMachineAloneHasChangesNothing) {
    const std::string dir = Scratch();
    const std::vector<std::string> plain = Args(FindCase("course-s1"), kVariantTicks);
    std::vector<std::string> local = plain;
    local.insert(local.end(), {"--local-side", "1", "--show-all", "--view-range", "40", "--sound", "--follow", "3"});
    const std::vector<Output> runs = RunAll({{HG_RUNNER, plain}, {HG_RUNNER, local}}, dir);
    ExpectSame(runs[0], runs[1], plain, local, kVariantTicks, dir);
}

// The spotting's shortcuts and its remembered sight lines give the answers
// the full angle and a fresh walk give: fights where men see, target and
// fire, through smoke, strikes and burning wheat, compute the same with
// them off.
TEST(GoldenVariants, TheSightShortcutsChangeNothing) {
    const std::string dir = Scratch();
    for (const char* name : {"fight-s2", "strikes-s1", "wheat-s2"}) {
        SCOPED_TRACE(name);
        constexpr int kTicks = 700;
        const std::vector<std::string> plain = Args(FindCase(name), kTicks);
        std::vector<std::string> full = plain;
        full.push_back("--plain-sight");
        const std::vector<Output> runs = RunAll({{HG_RUNNER, plain}, {HG_RUNNER, full}}, dir);
        ExpectSame(runs[0], runs[1], plain, full, kTicks, dir);
    }
}

// What the decisions did, as the pinned runs record it: every counter the
// runner keeps is above 0 in some pinned run, and the state changes pass
// through every state the machine can reach from its start.
TEST(GoldenVariants, EveryDecisionCounterIsAboveZeroInSomePinnedRun) {
    std::map<std::string, int64_t> most;
    std::set<std::string> pairs;
    for (const Case& c : ReadCases()) {
        for (const std::string& line : Lines(kDir + "/" + c.name + ".hashes")) {
            if (line.rfind("decisions ", 0) != 0) continue;
            std::istringstream words(line.substr(10));
            std::string key, value;
            words >> key;
            ASSERT_EQ(key, "states") << c.name;
            while (words >> key) {
                if (key.find('>') != std::string::npos) {
                    pairs.insert(key.substr(0, key.find(':')));
                    continue;
                }
                ASSERT_TRUE(words >> value) << c.name << ": " << line;
                most[key] = std::max<int64_t>(most[key], std::stoll(value));
            }
        }
    }
    for (const char* counter :
         {"handovers", "shares", "area_fire", "stance", "strikes", "unit_steps", "group_steps", "sight_tests"})
        EXPECT_GT(most[counter], 0) << counter;
    std::set<char> reached;
    for (const std::string& p : pairs) reached.insert(p.back());
    for (char state = '1'; state <= '5'; ++state) EXPECT_TRUE(reached.count(state)) << "no change into state " << state;
    EXPECT_GT(pairs.size(), 6u);
}

// Each pinned end case ends its battle the way its name says (end-hold by
// the victory hold, and so on): a change of the shipped battles that keeps
// a case from its end shows here rather than in a quietly re-pinned file.
TEST(GoldenVariants, EachEndCaseEndsAsItsNameSays) {
    int ends = 0;
    for (const Case& c : ReadCases()) {
        if (c.name.rfind("end-", 0) != 0) continue;
        ++ends;
        const std::string reason = c.name.substr(4);
        bool found = false;
        for (const std::string& line : Lines(kDir + "/" + c.name + ".hashes")) {
            std::istringstream words(line);
            std::string key, said;
            int tick = -1;
            if (words >> key >> tick >> said && key == "over") found = said == reason && tick < c.ticks;
        }
        EXPECT_TRUE(found) << c.name << " has no line \"over TICK " << reason << "\"";
    }
    EXPECT_GE(ends, 3);
}

// The computer playing both sides: a second load in one process and what
// one machine alone has (its side, its view, its camera) change nothing of
// its deployment, its first actions and its orders.
TEST(GoldenVariants, TheComputersBattleIsTheSameAfterAReloadAndOnEitherSide) {
    const std::string dir = Scratch();
    constexpr int kTicks = 900;
    const std::vector<std::string> plain = Args(FindCase("duel-s1"), kTicks);
    std::vector<std::string> twice = plain;
    twice.push_back("--reload");
    std::vector<std::string> local = plain;
    local.insert(local.end(), {"--local-side", "1", "--show-all", "--view-range", "40", "--follow", "3"});
    const std::vector<Output> runs = RunAll({{HG_RUNNER, plain}, {HG_RUNNER, twice}, {HG_RUNNER, local}}, dir);
    ExpectSame(runs[0], runs[1], plain, twice, kTicks, dir);
    ExpectSame(runs[0], runs[2], plain, local, kTicks, dir);
}

// Two machines of a network game: host and client runner processes over the
// transport on this computer. Both load on the same turn; their battle
// screens open 7 ticks apart on either side of a frame's turn, so each sets
// both players up alone and the host's deployments leave a frame before the
// client's; each gives its own player's scripted orders. Every tick's hash,
// and every order executed, is the same on both.
TEST(GoldenVariants, TwoMachinesOverTheTransportComputeEveryTickAlike) {
    const std::string dir = Scratch();
    constexpr int kTicks = 400;
    constexpr int kWaitMs = 300000;  // a loaded machine, a sanitizer build
    const auto args = [&](const std::string& who, std::vector<std::string> own) {
        fs::create_directories(dir + "/" + who);
        std::vector<std::string> a = {"--scenario", "Duel", "--seed", "5", "--tick-ms", "67", "--ticks",
                                      std::to_string(kTicks), "--data", HG_DATA_DIR, "--save", dir + "/" + who,
                                      "--orders", kDir + "/duel-network.orders"};
        a.insert(a.end(), own.begin(), own.end());
        return a;
    };
    const auto wait_for = [](const std::function<bool()>& done) {
        for (int waited = 0; waited < kWaitMs && !done(); waited += 50)
            std::system("sleep 0.05");
        return done();
    };
    // The host in the background; its first line names its port.
    const std::string host_out = dir + "/host.out";
    std::system(("sh -c " + Quote("( " + Command(HG_RUNNER, args("host", {"--host", "--open-tick", "6"}), host_out) +
                                   "; echo $? > " + Quote(host_out + ".status") + " ) &"))
                    .c_str());
    std::string port;
    ASSERT_TRUE(wait_for([&] {
        const std::vector<std::string> l = Lines(host_out);
        if (!l.empty() && l[0].rfind("port ", 0) == 0) port = l[0].substr(5);
        return !port.empty() || fs::exists(host_out + ".status");
    }));
    ASSERT_FALSE(port.empty()) << "the host printed no port; see " << dir;
    const Output client = RunOne(args("client", {"--join", port, "--open-tick", "13"}), dir);
    ASSERT_TRUE(wait_for([&] { return !Lines(host_out + ".status").empty(); })) << "the host did not end";
    ASSERT_EQ(std::atoi(Lines(host_out + ".status")[0].c_str()), 0) << "see " << dir;
    ASSERT_EQ(client.status, 0) << "see " << dir;

    // The same lines after the header (the host's port, the case's mode).
    std::vector<std::string> host = Lines(host_out);
    host.erase(host.begin(), host.begin() + 3);
    std::vector<std::string> joined = client.lines;
    ASSERT_GE(joined.size(), 2u);
    joined.erase(joined.begin(), joined.begin() + 2);
    ASSERT_EQ(host.size(), joined.size());
    int ticks = 0;
    for (size_t i = 0; i < host.size(); ++i) {
        ASSERT_EQ(host[i], joined[i]) << "line " << i + 3 << " of the host's output";
        if (TickOf(host[i]) >= 0) ++ticks;
    }
    EXPECT_EQ(ticks, kTicks);
    // Both set-ups deployed both players' groups, both players' scripted
    // orders ran, and the battle ran on after the pause.
    const auto executed = [&](const std::string& what) {
        return std::any_of(host.begin(), host.end(), [&](const std::string& l) {
            return l.rfind("exec ", 0) == 0 && l.find(what) != std::string::npos;
        });
    };
    for (const char* what : {"OrderMove p0 g0 a0 k3 ", "OrderMove p1 g9 a0 k3 ", "OrderMove p0 g3 a1 k1 ",
                             "OrderDefend p1 g10 ", "OrderSupport p0 ", "OrderSupport p1 ", "OrderAttackGroup p1 g13 "})
        EXPECT_TRUE(executed(what)) << what;
    std::istringstream last(host[host.size() - 2]);
    int tick = 0, phase = 0, turn = 0, ms = 0;
    last >> tick >> phase >> turn >> ms;
    EXPECT_EQ(phase, 4);
    EXPECT_GT(ms, 10000);
}

TEST(GoldenVariants, DrawingEveryTickInAWindowChangesNothing) {
    if (!std::getenv("DISPLAY")) HG_CANNOT_START("no display (make test runs under Xvfb)");
    const std::string dir = Scratch();
    constexpr int kTicks = 120;
    const std::vector<std::string> plain = Args(FindCase("crossroads-s1"), kTicks);
    std::vector<std::string> drawn = plain;
    drawn.push_back("--render");
    const std::vector<Output> runs = RunAll({{HG_RUNNER, plain}, {HG_RUNNER, drawn}}, dir);
    ExpectSame(runs[0], runs[1], plain, drawn, kTicks, dir);
}

// A heading nudged (unit 45, of side 1's MG team at Crossroads, which no
// order reaches), or one more draw, on a tick: every hash from that tick on
// differs, none before it.
TEST(GoldenVariants, ADeliberateDifferenceChangesTheHashFromItsTickOn) {
    const std::string dir = Scratch();
    const std::vector<std::string> plain = Args(FindCase("crossroads-s1"), kVariantTicks);
    for (const std::string& perturb : {std::string("heading:45:200"), std::string("rand:150")}) {
        SCOPED_TRACE(perturb);
        std::vector<std::string> nudged = plain;
        nudged.insert(nudged.end(), {"--perturb", perturb});
        const std::vector<Output> runs = RunAll({{HG_RUNNER, plain}, {HG_RUNNER, nudged}}, dir);
        ASSERT_EQ(runs[0].status, 0);
        ASSERT_EQ(runs[1].status, 0);
        const int from = std::atoi(perturb.substr(perturb.rfind(':') + 1).c_str());
        ASSERT_EQ(runs[0].lines.size(), runs[1].lines.size());
        for (size_t i = 0; i < runs[0].lines.size(); ++i) {
            const int tick = TickOf(runs[0].lines[i]);
            if (tick < 0) continue;
            if (tick < from) EXPECT_EQ(runs[0].lines[i], runs[1].lines[i]) << "tick " << tick;
            else EXPECT_NE(runs[0].lines[i], runs[1].lines[i]) << "tick " << tick;
        }
    }
}

// A wrong argument, an unreadable script or a battle that does not load:
// a message and exit status 1.
TEST(GoldenVariants, BadArgumentsAndFailedLoadsEndWithAMessage) {
    const std::string dir = Scratch();
    std::ofstream(dir + "/bad.orders") << "10 0 march 1 2 3\n";
    const std::vector<std::vector<std::string>> bad = {
        {"--scenario", "Course", "--seed", "1"},
        {"--scenario", "Course", "--seed", "1", "--ticks", "10", "--tick-ms", "60"},
        {"--scenario", "Course", "--seed", "x", "--ticks", "10"},
        {"--scenario", "Course", "--seed", "1", "--ticks", "10", "--perturb", "heading:3"},
        {"--scenario", "Course", "--seed", "1", "--ticks", "10", "--data", HG_DATA_DIR, "--orders", dir + "/bad.orders"},
        {"--scenario", "Nowhere", "--seed", "1", "--ticks", "10", "--data", HG_DATA_DIR},
        {"--scenario", "Course", "--seed", "1", "--ticks", "10", "--data", dir},
    };
    for (const auto& args : bad) {
        std::string joined;
        for (const std::string& a : args) joined += a + " ";
        SCOPED_TRACE(joined);
        const Output o = RunOne(args, dir);
        EXPECT_EQ(o.status, 1);
        EXPECT_TRUE(o.lines.empty()) << "printed " << o.lines.size() << " lines";
        bool said = false;
        for (const std::string& l : Lines(dir + "/run0.err")) said = said || l.rfind("hgbattle: ", 0) == 0;
        EXPECT_TRUE(said) << "no \"hgbattle: \" line on standard error";
    }
}

}  // namespace
