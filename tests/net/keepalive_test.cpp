// Two sessions over the network on 127.0.0.1 with the game's own transport
// time-outs: one machine's game does not step for 40 s, as in an inactive
// window in the battle or a window hidden during the battle's load, while
// the other steps on; afterwards both play on together in lockstep, and
// neither was told the connection was lost.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "net_support.h"
#include "steady_ms.h"

namespace {

using namespace HG_Net;
using nettest::NowMs;
using nettest::TestMachine;

class KeepAlive : public nettest::DataTest {
protected:
    void SetUp() override {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        folder = std::string(HG_BINARY_DIR) + "/test-output/net/" + info->test_suite_name() + "." + info->name();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        host_net = std::make_unique<NetworkTransport>(0, Config("host"));
        host = std::make_unique<TestMachine>(host_net.get(), 1000);
        ASSERT_TRUE(host_net->Startup(&host->session->StartupResult()));
        ASSERT_TRUE(host->session->HostSession());
        host->Run(1);
        client_net = std::make_unique<NetworkTransport>(host_net->HostPort(), Config("client"));
        client = std::make_unique<TestMachine>(client_net.get(), 5000);
        client->options.player_name = "Monty";
        client->options.mission_type = 1;  // a lost connection shows its box
        host->options.mission_type = 1;
        ASSERT_TRUE(client_net->Startup(&client->session->StartupResult()));
        // The join blocks: the host's network is serviced meanwhile.
        std::atomic<bool> joined{false};
        std::thread pump([&] {
            while (!joined) {
                host_net->Platform().Service();
                platform::SleepMs(1);
            }
        });
        const bool ok = client->session->JoinSession("127.0.0.1");
        joined = true;
        pump.join();
        ASSERT_TRUE(ok);
        ASSERT_TRUE(Until([&] {
            return host->session->CurrentPhase() == kPhaseSetup && client->session->CurrentPhase() == kPhaseSetup;
        }));
    }
    // The game's time-outs: only the log and the address are the test's.
    platform::DpTransport::Config Config(const std::string& name) const {
        platform::DpTransport::Config c;
        c.log_path = folder + "/" + name + ".log";
        c.bind_address = "127.0.0.1";
        c.shutdown_wait_ms = 300;
        return c;
    }
    void Tick() {
        host->Run(1);
        client->Run(1);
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
    // The sleeper's game does not step for 40 s of real time; the other's
    // steps every 20 ms meanwhile, its ping clock standing still (the
    // session's own ping rule is not what this is about).
    void SleepFortySeconds(TestMachine& sleeper) {
        TestMachine& awake = &sleeper == host.get() ? *client : *host;
        std::atomic<bool> done{false};
        std::thread stepping([&] {
            while (!done) {
                awake.session->Step();
                platform::SleepMs(20);
            }
        });
        platform::SleepMs(40000);
        done = true;
        stepping.join();
    }
    // Both play on together for a few hundred turns, executing the same.
    void BothPlayOn() {
        const int64_t host_turn = host->session->CurrentTurn(), client_turn = client->session->CurrentTurn();
        ASSERT_TRUE(Until([&] {
            return host->session->CurrentTurn() >= host_turn + 300 &&
                   client->session->CurrentTurn() >= client_turn + 300;
        })) << "host at "
            << host->session->CurrentTurn() << ", client at " << client->session->CurrentTurn();
        EXPECT_TRUE(host->session->Networked());
        EXPECT_TRUE(client->session->Networked());
        EXPECT_FALSE(host->recorder.box_showing) << host->recorder.box_text;
        EXPECT_FALSE(client->recorder.box_showing) << client->recorder.box_text;
        const auto& a = host->recorder.executed;
        const auto& b = client->recorder.executed;
        const size_t common = std::min(a.size(), b.size());
        ASSERT_GT(common, 20u);
        for (size_t i = 0; i < common; ++i) ASSERT_EQ(a[i], b[i]) << "entry " << i;
    }

    std::string folder;
    std::unique_ptr<NetworkTransport> host_net, client_net;
    std::unique_ptr<TestMachine> host, client;
};

TEST_F(KeepAlive, AHostInactiveFor40SecondsInTheBattlePlaysOnWithItsClient) {
    host->session->SetPhase(kPhaseBattle);
    client->session->SetPhase(kPhaseBattle);
    ASSERT_TRUE(Until([&] {
        return host->session->CurrentPhase() == kPhaseBattle && client->session->CurrentPhase() == kPhaseBattle &&
               host->session->CurrentTurn() > 100;
    }));
    SleepFortySeconds(*host);
    BothPlayOn();
}

// The pings stand still while the worlds load; the client's window is hidden.
TEST_F(KeepAlive, AClientHidden40SecondsDuringTheLoadPlaysOnWithItsHost) {
    host->session->EnablePing(false);
    client->session->EnablePing(false);
    ASSERT_TRUE(Until([&] { return host->session->CurrentTurn() > 100; }));
    SleepFortySeconds(*client);
    host->session->EnablePing(true);
    client->session->EnablePing(true);
    host->session->SetPhase(kPhaseBattle);
    client->session->SetPhase(kPhaseBattle);
    ASSERT_TRUE(Until([&] {
        return host->session->CurrentPhase() == kPhaseBattle && client->session->CurrentPhase() == kPhaseBattle;
    }));
    BothPlayOn();
}

// The other machine's ping clock runs 90 s while this one's game stands
// still but for its away loop: the pings are answered over the real
// network, and both play on.
TEST_F(KeepAlive, AGameAwayFromItsWindowAnswersTheOthersPings) {
    host->session->SetPhase(kPhaseBattle);
    client->session->SetPhase(kPhaseBattle);
    ASSERT_TRUE(Until([&] {
        return host->session->CurrentPhase() == kPhaseBattle && client->session->CurrentPhase() == kPhaseBattle &&
               host->session->CurrentTurn() > 100;
    }));
    for (int i = 0; i < 90000 / host->session->MsPerTurn(); ++i) {
        host->Run(1);
        client->session->AnswerWhileAway();
        platform::SleepMs(1);
    }
    EXPECT_TRUE(host->session->Stalled());
    EXPECT_TRUE(host->session->Networked());
    // The wait's own box, which goes when the client is back.
    EXPECT_NE(host->recorder.box_text.find(" has been away for 1 minute"), std::string::npos)
        << host->recorder.box_text;
    BothPlayOn();
}

}  // namespace
