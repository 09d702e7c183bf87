// Two battle runners, a host and a client over the transport on this
// computer, whose battles are made to differ by one man's position on one
// machine: both end the game, out of step, at the same frame soon after.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "battle_support.h"
#include "platform/testing/child_process.h"
#include "steady_ms.h"

namespace {

namespace fs = std::filesystem;

using nettest::NowMs;

struct Runner {
    std::string folder;
    platform::ChildProcess process;
    std::vector<std::string> lines;

    bool Start(const std::vector<std::string>& own) {
        std::vector<std::string> args = {"--scenario", "Duel", "--seed", "5", "--tick-ms", "67", "--ticks", "600",
                                         "--data", battletest::DataDir(), "--save", folder, "--wall-seconds", "240"};
        args.insert(args.end(), own.begin(), own.end());
        return process.Start(HG_RUNNER, args);
    }
    // Reads what it printed; the first line that starts with `prefix`.
    std::string Find(const std::string& prefix) {
        std::string line;
        while (process.ReadLine(&line, 1)) lines.push_back(line);
        for (const std::string& l : lines)
            if (l.rfind(prefix, 0) == 0) return l;
        return std::string();
    }
    void Keep() const {
        std::ofstream out(folder + "/output.txt");
        for (const std::string& l : lines) out << l << "\n";
    }
};

// "out-of-step TURN tick TICK phase PHASE turn TURN": the digests' turn and
// the tick this machine noticed on.
struct OutOfStepLine {
    long long turn = -1;
    int tick = -1;
    int phase = -1;
};

OutOfStepLine ParseOutOfStep(const std::string& line) {
    OutOfStepLine out;
    std::istringstream words(line);
    std::string key, tick_word, phase_word;
    words >> key >> out.turn >> tick_word >> out.tick >> phase_word >> out.phase;
    return out;
}

TEST(TwoRunners, BattlesThatDifferByOneMansPositionEndOutOfStepTogether) {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    const std::string root =
        std::string(HG_BINARY_DIR) + "/test-output/net/" + info->test_suite_name() + "." + info->name();
    fs::remove_all(root);
    Runner host, client;
    host.folder = root + "/host";
    client.folder = root + "/client";
    fs::create_directories(host.folder);
    fs::create_directories(client.folder);
    constexpr int kPerturbTick = 150;
    ASSERT_TRUE(host.Start({"--host", "--open-tick", "6"}));
    std::string port;
    for (const uint64_t end = NowMs() + 60000; port.empty() && NowMs() < end && !host.process.Ended();)
        port = host.Find("port ");
    ASSERT_FALSE(port.empty()) << "the host printed no port";
    ASSERT_TRUE(client.Start({"--join", port.substr(5), "--open-tick", "13", "--perturb",
                              "position:3:" + std::to_string(kPerturbTick)}));
    std::string h, c;
    for (const uint64_t end = NowMs() + 240000; (h.empty() || c.empty()) && NowMs() < end;) {
        if (h.empty()) h = host.Find("out-of-step ");
        if (c.empty()) c = client.Find("out-of-step ");
        if (host.process.Ended() && client.process.Ended()) break;
    }
    EXPECT_EQ(host.process.Wait(60000), 0);
    EXPECT_EQ(client.process.Wait(60000), 0);
    host.Find("");
    client.Find("");
    host.Keep();
    client.Keep();
    ASSERT_FALSE(h.empty()) << "the host did not find the machines out of step; see " << root;
    ASSERT_FALSE(c.empty()) << "the client did not hear of it; see " << root;
    const OutOfStepLine a = ParseOutOfStep(h), b = ParseOutOfStep(c);
    EXPECT_EQ(a.turn, b.turn) << h << " / " << c;
    EXPECT_EQ(a.phase, 4);
    // A byte of the digest goes each frame: the first frame after the
    // parting tells, a second one at worst (1 in 256), and the next frame
    // after that carries the news to both.
    EXPECT_GE(a.tick, kPerturbTick);
    EXPECT_LE(a.tick, kPerturbTick + 40) << h;
    EXPECT_LE(b.tick, kPerturbTick + 40) << c;
    EXPECT_LE(std::abs(a.tick - b.tick), 10) << "within a frame of each other: " << h << " / " << c;
    // Each wrote its state of that turn beside its log: the moved man's
    // position is where they first differ.
    auto read = [](const fs::path& file) {
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    };
    const std::string name = "-turn-" + std::to_string(a.turn) + ".txt";
    const std::vector<std::string> ours = read(fs::path(host.folder) / "game" / "save" / "outofstep" / ("host" + name));
    const std::vector<std::string> theirs =
        read(fs::path(client.folder) / "game" / "save" / "outofstep" / ("client" + name));
    ASSERT_FALSE(ours.empty()) << "the host wrote no state; see " << root;
    ASSERT_EQ(ours.size(), theirs.size());
    std::vector<std::string> differ;
    for (size_t i = 0; i < ours.size(); ++i)
        if (ours[i] != theirs[i]) differ.push_back(ours[i]);
    ASSERT_FALSE(differ.empty()) << "the two states are the same";
    EXPECT_TRUE(std::any_of(differ.begin(), differ.end(),
                            [](const std::string& l) { return l.rfind("unit[3].position", 0) == 0; }))
        << differ.front();
}

}  // namespace
