// Two copies of a program play one network game on 127.0.0.1, directly and
// through a relay that loses, doubles, delays and reorders datagrams: both
// execute the same events on the same turns; a cut line ends the session on
// both with the connection-lost box.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "battle_support.h"
#include "platform/testing/child_process.h"
#include "platform/testing/udp_relay.h"
#include "steady_ms.h"

namespace {

namespace fs = std::filesystem;

using nettest::NowMs;

// One machine: its process, its folder and every line it printed.
struct Peer {
    std::string folder;
    platform::ChildProcess process;
    std::vector<std::string> lines;

    bool Start(bool host, int port, const std::string& seed, const std::string& tick_ms, int turns) {
        return process.Start(HG_NET_PEER, {host ? "host" : "join", "--port", std::to_string(port), "--data",
                                           battletest::DataDir(), "--folder", folder, "--seed", seed, "--tick-ms",
                                           tick_ms, "--turns", std::to_string(turns)});
    }
    // Takes what it printed meanwhile; true once a line starts with `prefix`.
    bool Saw(const std::string& prefix) {
        std::string line;
        while (process.ReadLine(&line, 1)) lines.push_back(line);
        for (const std::string& l : lines)
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }
    std::vector<std::string> Executed() const {
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if (l.rfind("exec ", 0) == 0) out.push_back(l);
        return out;
    }
    void Touch(const std::string& name) const { std::ofstream(folder + "/" + name) << "x"; }
    // What it printed, kept beside its log for a look after a failure.
    void Keep() const {
        std::ofstream out(folder + "/output.txt");
        for (const std::string& l : lines) out << l << "\n";
    }
    std::string Tail() const {
        std::string out;
        for (size_t i = lines.size() > 15 ? lines.size() - 15 : 0; i < lines.size(); ++i) out += lines[i] + "\n";
        return out;
    }
};

class TwoProcesses : public testing::Test {
protected:
    void SetUp() override {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        const std::string root =
            std::string(HG_BINARY_DIR) + "/test-output/net/" + info->test_suite_name() + "." + info->name();
        fs::remove_all(root);
        host.folder = root + "/host";
        client.folder = root + "/client";
        fs::create_directories(host.folder);
        fs::create_directories(client.folder);
    }
    void TearDown() override {
        host.Keep();
        client.Keep();
    }
    // Both print `prefix` within the time (generous: the machine may be loaded).
    bool BothSaw(const std::string& prefix, uint32_t ms) {
        const uint64_t end = NowMs() + ms;
        bool h = false, c = false;
        while (!(h && c) && NowMs() < end) {
            h = host.Saw(prefix);
            c = client.Saw(prefix);
            if (host.process.Ended() && client.process.Ended()) break;
        }
        return (h || host.Saw(prefix)) && (c || client.Saw(prefix));
    }
    // The host's port, once it printed it.
    int HostPort() {
        const uint64_t end = NowMs() + 30000;
        while (NowMs() < end && !host.Saw("port ")) {
        }
        for (const std::string& l : host.lines)
            if (l.rfind("port ", 0) == 0) return std::atoi(l.c_str() + 5);
        return 0;
    }
    // Both executed the same events on the same turns; each may have gone a
    // frame or two further than the other when they stopped.
    void ExpectSameGame(size_t at_least) {
        const std::vector<std::string> a = host.Executed(), b = client.Executed();
        const size_t common = std::min(a.size(), b.size());
        ASSERT_GE(common, at_least) << "host:\n" << host.Tail() << "client:\n" << client.Tail();
        for (size_t i = 0; i < common; ++i) ASSERT_EQ(a[i], b[i]) << "line " << i;
        // Every message class was among them.
        for (const char* name : {"ScenarioData", "FileXfer", "TaskForceData", "DataSync", "MedalData", "Chat",
                                 "EventPauseGame", "OrderMove", "SeedRandom", "EventFileMissing"}) {
            bool seen = false;
            for (size_t i = 0; i < common && !seen; ++i) seen = a[i].find(std::string(" ") + name + " ") != std::string::npos;
            EXPECT_TRUE(seen) << name;
        }
        std::string sent, written;
        ASSERT_TRUE(platform::ReadWholeFile(battletest::DataDir() + "/game/battles/Ridge.scn", &sent));
        ASSERT_TRUE(platform::ReadWholeFile(client.folder + "/game/save/received/Ridge.scn", &written));
        EXPECT_EQ(written, sent);
        EXPECT_FALSE(fs::exists(client.folder + "/game/battles/Ridge.scn"));
    }

    Peer host, client;
};

TEST_F(TwoProcesses, PlayTheSameGameOnLoopback) {
    ASSERT_TRUE(host.Start(true, 0, "11", "1", 2500));
    const int port = HostPort();
    ASSERT_NE(port, 0) << host.Tail();
    ASSERT_TRUE(client.Start(false, port, "11", "3", 2500));
    ASSERT_TRUE(BothSaw("done", 180000)) << "host:\n" << host.Tail() << "client:\n" << client.Tail();
    host.Touch("stop");
    client.Touch("stop");
    EXPECT_EQ(host.process.Wait(30000), 0);
    EXPECT_EQ(client.process.Wait(30000), 0);
    host.Saw("");
    client.Saw("");
    ExpectSameGame(200);
}

TEST_F(TwoProcesses, PlayTheSameGameThroughALossyLineUntilItIsCut) {
    ASSERT_TRUE(host.Start(true, 0, "23", "2", 400));
    const int port = HostPort();
    ASSERT_NE(port, 0) << host.Tail();
    platform::UdpRelay::Faults faults;
    faults.seed = 4242;
    platform::UdpRelay relay(port, faults);
    ASSERT_NE(relay.Port(), 0);
    ASSERT_TRUE(client.Start(false, relay.Port(), "23", "1", 400));
    ASSERT_TRUE(BothSaw("done", 240000)) << "host:\n" << host.Tail() << "client:\n" << client.Tail();
    const platform::UdpRelay::Counts counts = relay.GetCounts();
    EXPECT_GT(counts.dropped, 0u);
    EXPECT_GT(counts.duplicated, 0u);

    // The line goes silent: both machines' pings find the peer gone.
    relay.BlackHole(true);
    host.Touch("blackhole");
    client.Touch("blackhole");
    ASSERT_TRUE(BothSaw("box ", 60000)) << "host:\n" << host.Tail() << "client:\n" << client.Tail();
    EXPECT_TRUE(host.Saw("box Connection lost. Press OK to abort."));
    EXPECT_TRUE(client.Saw("box Connection lost. Press OK to abort."));
    EXPECT_EQ(host.process.Wait(30000), 0);
    EXPECT_EQ(client.process.Wait(30000), 0);
    host.Saw("");
    client.Saw("");
    ExpectSameGame(100);
}

}  // namespace
