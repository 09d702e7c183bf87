// Two sessions in one process over the network on 127.0.0.1: the join, a
// game of orders from both sides in lockstep, the scenario transfer of the
// generated battles, the departure and the transport's log.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "battle_support.h"
#include "net/checksums.h"
#include "net/messages.h"
#include "net_support.h"
#include "platform/rand.h"
#include "platform/testing/udp_relay.h"
#include "steady_ms.h"

namespace {

using namespace HG_Net;
using nettest::TestMachine;

using nettest::NowMs;

std::vector<std::string> LogLines(const std::string& path) {
    std::string text;
    platform::ReadWholeFile(path, &text);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    return lines;
}

// Real milliseconds, for the sessions' ping clocks: the line between the
// machines runs in real time while the fixture steps them far faster than
// the game's 67 ms a turn. A ping clock moved by the steps took a few
// milliseconds of delay on the line (a relay thread kept waiting on a
// loaded machine) for the minute of silence that ends a session.
class RealClock final : public platform::Clock {
public:
    uint32_t TimeMs() override { return uint32_t(NowMs()); }
    uint64_t PerfCounter() override { return NowMs() * 1000; }
    uint64_t PerfFrequency() override { return 1000000; }
};

class Network : public nettest::DataTest {
protected:
    void SetUp() override {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        folder = std::string(HG_BINARY_DIR) + "/test-output/net/" + info->test_suite_name() + "." + info->name();
        std::filesystem::remove_all(folder);
        for (const char* sub : {"/client/game/battles", "/client/models", "/client/save", "/host"})
            std::filesystem::create_directories(folder + sub);
        // The client has the worlds: only the scenarios are missing.
        for (const char* world : {"crossroads.wld", "ridge.wld", "village.wld"})
            std::filesystem::copy_file(battletest::DataDir() + "/models/" + world, folder + "/client/models/" + world);
        host_net = std::make_unique<NetworkTransport>(0, Config("host"));
        host = std::make_unique<TestMachine>(host_net.get(), 1000, &line_clock);
        ASSERT_TRUE(host_net->Startup(&host->session->StartupResult()));
        ASSERT_TRUE(host->session->HostSession());
        host->Run(1);  // its own player
        MakeClient(host_net->HostPort());
    }
    void TearDown() override {
        platform::SetDataFolder(battletest::DataDir());
        platform::SetSaveFolder(battletest::DataDir());
    }

    // A relay in front of the host that holds each datagram up to
    // `max_delay_ms` and loses none, and the client joining through it.
    std::unique_ptr<platform::UdpRelay> ClientThroughRelay(int max_delay_ms) {
        platform::UdpRelay::Faults faults;
        faults.drop = 0.0;
        faults.duplicate = 0.0;
        faults.max_delay_ms = max_delay_ms;
        auto relay = std::make_unique<platform::UdpRelay>(host_net->HostPort(), faults);
        if (relay->Port() != 0) MakeClient(relay->Port());
        return relay;
    }
    // The client, joining on the port (the host's, or a relay's in front of it).
    void MakeClient(int port) {
        client.reset();
        client_net = std::make_unique<NetworkTransport>(port, Config("client"));
        client = std::make_unique<TestMachine>(client_net.get(), 5000, &line_clock);
        client->options.player_name = "Monty";
        ASSERT_TRUE(client_net->Startup(&client->session->StartupResult()));
    }

    platform::DpTransport::Config Config(const std::string& name) {
        platform::DpTransport::Config c;
        c.log_path = folder + "/" + name + ".log";
        c.bind_address = "127.0.0.1";
        c.shutdown_wait_ms = 300;
        return c;
    }
    // The join blocks: the host's network is serviced meanwhile.
    bool Join() {
        std::atomic<bool> done{false};
        std::thread pump([&] {
            while (!done) {
                host_net->Platform().Service();
                platform::SleepMs(1);
            }
        });
        const bool joined = client->session->JoinSession("127.0.0.1");
        done = true;
        pump.join();
        // The host is in its lobby from the start: the join is done once
        // its session has taken the client in.
        return joined && Until([&] {
                   return host->session->CurrentPhase() == kPhaseSetup && host->session->Networked() &&
                          client->session->CurrentPhase() == kPhaseSetup;
               });
    }
    // One tick on each machine, each in its own data and save folders.
    void Tick() {
        OnHost();
        host->Run(1);
        platform::SetDataFolder(folder + "/client");
        platform::SetSaveFolder(folder + "/client/save");
        client->Run(1);
    }
    void OnHost() {
        platform::SetDataFolder(battletest::DataDir());
        platform::SetSaveFolder(folder + "/host");
    }
    // Ticks until the condition holds, or 30 s of real time pass.
    template <class F>
    bool Until(F done) {
        const uint64_t end = NowMs() + 30000;
        while (!done()) {
            if (NowMs() > end) return false;
            Tick();
        }
        return true;
    }

    std::string folder;
    RealClock line_clock;  // outlives the machines that read it
    std::unique_ptr<NetworkTransport> host_net, client_net;
    std::unique_ptr<TestMachine> host, client;
};

TEST_F(Network, TheJoinNamesTheClientAndTheHostWelcomesIt) {
    ASSERT_TRUE(Join());
    EXPECT_TRUE(host->session->Networked());
    EXPECT_TRUE(client->session->Networked());
    EXPECT_TRUE(host_net->IsHost());
    EXPECT_FALSE(client_net->IsHost());
    EXPECT_EQ(host->players.GetPlayerName(1).str(), "Monty");
    ASSERT_TRUE(Until([&] { return client->players.GetPlayerName(0) == host->players.GetPlayerName(0); }));
    const std::vector<std::string> log = LogLines(folder + "/host.log");
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1], "DP: found TCP/IP Service Provider");
    EXPECT_EQ(log[2], "DP: Monty joined");
}

// A client that pressed BACK in the lobby while its line lost everything:
// its quit never reaches the host, whose line would hold the seat until its
// 30 s time-out. The next player to join takes the seat well before, and
// the host's lobby names who left and welcomes the newcomer.
TEST_F(Network, ASeatHeldByAClientGoneOnALosingLineGoesToTheNextJoin) {
    const auto relay = ClientThroughRelay(0);
    ASSERT_NE(relay->Port(), 0);
    ASSERT_TRUE(Join());
    ASSERT_EQ(host->players.GetPlayerName(1).str(), "Monty");
    relay->BlackHole(true);
    const uint64_t left = NowMs();
    client->session->Disconnect();  // the join lobby's BACK

    NetworkTransport third_net(host_net->HostPort(), Config("third"));
    TestMachine third(&third_net, 7000, &line_clock);
    third.options.player_name = "Patton";
    ASSERT_TRUE(third_net.Startup(&third.session->StartupResult()));
    // Knocks every two seconds (each refusal holds a peer of the host's a
    // while) until the seat is freed, well inside the line's time-out.
    bool joined = false;
    uint64_t knocked = 0;
    while (!joined && NowMs() - left < 20000) {
        if (knocked && NowMs() - knocked < 2000) {
            // A turn at a time, as the game runs them, while the host's
            // ping clock, in real time, is far from giving up on the
            // silent client (two pings unanswered, a minute).
            OnHost();
            host->Run(1);
            platform::SleepMs(uint32_t(host->session->MsPerTurn()));
            continue;
        }
        knocked = NowMs();
        std::atomic<bool> done{false};
        std::thread pump([&] {
            while (!done) {
                host_net->Platform().Service();
                platform::SleepMs(1);
            }
        });
        joined = third.session->JoinSession("127.0.0.1");
        done = true;
        pump.join();
        if (!joined) {
            EXPECT_EQ(third.session->LastConnectError(), kErrorSessionFull);
        }
    }
    ASSERT_TRUE(joined) << "refused for " << NowMs() - left << " ms";
    EXPECT_LT(NowMs() - left, 25000u) << "freed by the line's time-out, not for the newcomer";
    const uint64_t end = NowMs() + 20000;
    while (!(host->session->Networked() && host->players.GetPlayerName(1).str() == "Patton") && NowMs() < end) {
        OnHost();
        host->Run(1);
        third.Run(1);
    }
    EXPECT_TRUE(host->session->Networked());
    EXPECT_EQ(host->players.GetPlayerName(1).str(), "Patton");
    // The lobby still takes newcomers: a fourth is refused for want of a
    // seat, not as one who came to a begun game.
    NetworkTransport fourth_net(host_net->HostPort(), Config("fourth"));
    TestMachine fourth(&fourth_net, 9000);
    fourth.options.player_name = "Bradley";
    ASSERT_TRUE(fourth_net.Startup(&fourth.session->StartupResult()));
    {
        std::atomic<bool> done{false};
        std::thread pump([&] {
            while (!done) {
                host_net->Platform().Service();
                platform::SleepMs(1);
            }
        });
        EXPECT_FALSE(fourth.session->JoinSession("127.0.0.1"));
        done = true;
        pump.join();
    }
    EXPECT_EQ(fourth.session->LastConnectError(), kErrorSessionFull);
    const std::vector<std::string> log = LogLines(folder + "/host.log");
    EXPECT_NE(std::find(log.begin(), log.end(), "DP: Monty left"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "DP: Patton joined"), log.end());
}

// A line that holds each datagram up to 150 ms (some overtake others) is
// slow, not silent: the join through it comes through the lobby's phase
// change, and the lobby's frames go on, both machines executing the same
// seeds on the same turns.
TEST_F(Network, AJoinOverASlowLineGoesOnInStepThroughTheLobby) {
    const auto relay = ClientThroughRelay(150);
    ASSERT_NE(relay->Port(), 0);
    ASSERT_TRUE(Join());
    ASSERT_TRUE(Until([&] { return host->seeds.size() >= 6 && client->seeds.size() >= 6; }));
    EXPECT_TRUE(host->session->Networked());
    EXPECT_TRUE(client->session->Networked());
    EXPECT_EQ(host->session->CurrentPhase(), kPhaseSetup);
    EXPECT_EQ(client->session->CurrentPhase(), kPhaseSetup);
    const auto& a = host->recorder.executed;
    const auto& b = client->recorder.executed;
    const size_t common = std::min(a.size(), b.size());
    ASSERT_GE(common, 6u);
    for (size_t i = 0; i < common; ++i) ASSERT_EQ(a[i], b[i]) << "entry " << i;
}

// Each join's outcome is its own: a newcomer refused by a full game, whose
// next knock finds nobody there (the host gone), reads that no game
// answered, not that the game is full.
TEST_F(Network, ARefusalIsNotTheNextJoinsOutcome) {
    ASSERT_TRUE(Join());
    NetworkTransport third_net(host_net->HostPort(), Config("third"));
    TestMachine third(&third_net, 7000);
    third.options.player_name = "Patton";
    ASSERT_TRUE(third_net.Startup(&third.session->StartupResult()));
    auto knock = [&] {
        std::atomic<bool> done{false};
        std::thread pump([&] {
            while (!done) {
                if (host_net->IsConnected()) host_net->Platform().Service();
                platform::SleepMs(1);
            }
        });
        const bool joined = third.session->JoinSession("127.0.0.1");
        done = true;
        pump.join();
        return joined;
    };
    ASSERT_FALSE(knock());
    EXPECT_EQ(third.session->LastConnectError(), kErrorSessionFull);
    EXPECT_TRUE(third_net.JoinAnswered());
    host->session->Disconnect();
    ASSERT_FALSE(host_net->IsConnected());
    ASSERT_FALSE(knock());
    EXPECT_EQ(third.session->LastConnectError(), 0) << "not the earlier refusal";
    EXPECT_FALSE(third_net.JoinAnswered());
}

// Thousands of turns of orders, chat and pauses from both sides through
// real sockets: both machines execute the same, turn for turn.
TEST_F(Network, AGameOfOrdersRunsInLockstepAndEndsWithTheClientsDeparture) {
    for (int g = 0; g < 20; ++g) host->owners[g] = client->owners[g] = g < 10 ? 0 : 1;
    ASSERT_TRUE(Join());
    host->session->SetPhase(kPhaseBattle);
    client->session->SetPhase(kPhaseBattle);
    platform::Lcg rng(777);
    auto post = [&](TestMachine& m) {
        SessionManager& s = *m.session;
        const int32_t me = s.LocalPlayer();
        const int32_t group = (me == 0 ? 0 : 10) + rng.Next() % 10;
        const Point3 at{float(rng.Next() % 500), 0.0f, float(rng.Next() % 500)};
        switch (rng.Next() % 5) {
            case 0: s.PostOrder(new OrderMove(s, me, group, rng.Next() % 3, rng.Next() % 2, at)); break;
            case 1: s.PostOrder(new OrderAttackLocation(s, me, group, rng.Next() % 2, true, at)); break;
            case 2: s.Enqueue(new Chat(me, "line", kChatEveryPlayer)); break;
            case 3: s.PauseGame(); break;
            default: s.UnpauseGame(); break;
        }
    };
    ASSERT_TRUE(Until([&] {
        if (rng.Next() % 3 == 0) post(*host);
        if (rng.Next() % 3 == 0) post(*client);
        return host->session->CurrentPhase() == kPhaseBattle && host->session->CurrentTurn() >= 2000;
    }));
    const auto& a = host->recorder.executed;
    const auto& b = client->recorder.executed;
    const size_t common = std::min(a.size(), b.size());
    ASSERT_GT(common, 300u);
    for (size_t i = 0; i < common; ++i) ASSERT_EQ(a[i], b[i]) << "entry " << i;

    client->session->Disconnect();
    ASSERT_TRUE(Until([&] { return !host->session->Networked(); }));
    EXPECT_FALSE(host->players.IsNetworked());
    EXPECT_EQ(LogLines(folder + "/host.log").back(), "DP: Monty left");
    // The host plays on alone.
    const int64_t turn = host->session->CurrentTurn();
    for (int i = 0; i < 30; ++i) host->Run(1);
    EXPECT_GT(host->session->CurrentTurn(), turn);
}

// The generated battles' scenario files travel to a client that lacks them,
// with their companions, into its received folder.
TEST_F(Network, AMissingScenarioComesOverTheNetwork) {
    ASSERT_TRUE(Join());
    for (const char* name : {"Crossroads", "Ridge", "StAubin"}) {
        SCOPED_TRACE(name);
        std::string bytes;
        ASSERT_TRUE(platform::ReadWholeFile(battletest::DataDir() + "/game/battles/" + name + ".scn", &bytes));
        host->options.scenario_name = name;
        host->options.mission_type = 0;
        OnHost();
        client->session->SetScenarioFileReady(false);
        host->session->Enqueue(new ScenarioData(host->options, ChecksumBytes(bytes.data(), bytes.size())));
        ASSERT_TRUE(Until([&] { return client->session->ScenarioFileReady(); }));
        const std::string received = folder + "/client/save/game/save/received/" + name;
        std::string written, companion, own_companion;
        ASSERT_TRUE(platform::ReadWholeFile(received + ".scn", &written));
        EXPECT_EQ(written, bytes);
        ASSERT_TRUE(platform::ReadWholeFile(received + ".ext", &companion));
        ASSERT_TRUE(platform::ReadWholeFile(battletest::DataDir() + "/game/battles/" + name + ".ext", &own_companion));
        EXPECT_EQ(companion, own_companion);
        EXPECT_FALSE(std::filesystem::exists(folder + "/client/game/battles/" + std::string(name) + ".scn"));
    }
}

// The host's end reaches the client as a lost connection (or, were it
// missed, its next send finds none): the session ends as lost.
TEST_F(Network, TheHostsEndIsNoticedWhenTheClientSends) {
    ASSERT_TRUE(Join());
    client->options.mission_type = 1;  // the box shows outside a single battle
    host->session->Disconnect();
    ASSERT_TRUE(Until([&] { return !client->session->Networked(); }));
    EXPECT_EQ(client->recorder.box_text, "Connection lost. Press OK to abort.");
}

}  // namespace
