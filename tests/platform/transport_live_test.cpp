// The connection with the game's own time-outs: a side whose game thread
// does not update for 40 s (an inactive window, a long load) is not dropped,
// and a peer that leaves is reported within a second, one that dies within
// 35 s.
#include <atomic>
#include <thread>

#include "platform/testing/child_process.h"
#include "transport_support.h"

namespace {

using namespace platform;
using namespace transporttest;

// The game's own peer time-out, not a test's.
TEST(LiveConfig, TheGamesPeerTimeOutDropsADeadPeerWithin35Seconds) {
    const DpTransport::Config game;
    EXPECT_GT(game.peer_timeout_ms, 0u);
    EXPECT_LE(game.peer_timeout_ms, 31000u);
}

class Live : public testing::Test {
protected:
    void SetUp() override {
        folder = TestFolder();
        host = Started(folder, "host", nullptr);
        client = Started(folder, "client", nullptr);
    }
    void HostAndJoin() {
        ASSERT_TRUE(HostOnAFreePort(*host, "", host_reports.Callback()));
        ASSERT_TRUE(JoinServiced(*client, *host, "Monty", host->HostPort()));
        client->client_set_callback(client_reports.Callback());
        ASSERT_TRUE(Within(10000, [&] { return host_reports.Count(kNetClientJoined) == 1; }, [&] {
            host->dp_update();
            client->dp_update();
        }));
    }
    // The departures a side has reported: a player who left or a lost connection.
    static int Departures(const Reports& r) { return r.Count(kNetPlayerLeft) + r.Count(kNetConnectionLost); }

    std::string folder;
    std::unique_ptr<DpTransport> host, client;
    Reports host_reports, client_reports;
};

// The join itself needs nobody to service the host: its service thread does.
TEST_F(Live, AJoinIsAnsweredWhileTheHostsGameThreadDoesNothing) {
    ASSERT_TRUE(HostOnAFreePort(*host, "", host_reports.Callback()));
    EXPECT_TRUE(client->client_join("Monty", "127.0.0.1", host->HostPort()));
}

struct Leaving {
    const char* name;
    bool host_leaves;
};

class OrderlyLeave : public Live, public testing::WithParamInterface<Leaving> {};

// The other machine hears a departure within a second: the client hears
// its host's end as a lost connection (code 3), the host its client's as a
// player who left (code 2). What the leaver sent before still arrives.
TEST_P(OrderlyLeave, IsReportedWithinASecond) {
    HostAndJoin();
    const uint8_t last[8] = {0x42};
    DpTransport& leaver = GetParam().host_leaves ? *host : *client;
    DpTransport& stayer = GetParam().host_leaves ? *client : *host;
    Reports& reports = GetParam().host_leaves ? client_reports : host_reports;
    ASSERT_TRUE(GetParam().host_leaves ? host->server_send_all(last, 8) : client->client_send(last, 8));
    const uint64_t start = ElapsedMs();
    leaver.dp_shutdown();
    const int expected = GetParam().host_leaves ? kNetConnectionLost : kNetPlayerLeft;
    ASSERT_TRUE(Within(1000 - uint32_t(ElapsedMs() - start), [&] { return reports.Count(expected) == 1; },
                       [&] { stayer.dp_update(); }))
        << "after " << ElapsedMs() - start << " ms";
    EXPECT_EQ(Departures(reports), 1);
    ReceivedMessage m;
    ASSERT_TRUE(GetParam().host_leaves ? client->client_receive(0, m) : host->server_receive(0, m));
    EXPECT_EQ(m.first_byte, 0x42);
    if (GetParam().host_leaves) {
        EXPECT_FALSE(client->client_is_connected());
        EXPECT_FALSE(client->dp_is_connected());
    } else {
        EXPECT_EQ(host->ServerPlayers().size(), 1u);
    }
    // Reported once.
    for (int i = 0; i < 20; ++i) {
        stayer.dp_update();
        SleepMs(5);
    }
    EXPECT_EQ(Departures(reports), 1);
}

INSTANTIATE_TEST_SUITE_P(Sides, OrderlyLeave,
                         testing::Values(Leaving{"HostLeaves", true}, Leaving{"ClientLeaves", false}),
                         [](const testing::TestParamInfo<Leaving>& i) { return std::string(i.param.name); });

class Asleep : public Live, public testing::WithParamInterface<Leaving> {};

// One side's game thread does not update for 40 s while the other's goes on
// and sends now and then: neither drops the other, and afterwards what was
// sent meanwhile comes out in order and both still reach each other.
TEST_P(Asleep, AGameThreadThatDoesNotUpdateFor40SecondsIsNotDropped) {
    HostAndJoin();
    const bool host_sleeps = GetParam().host_leaves;
    DpTransport& sleeper = host_sleeps ? *host : *client;
    DpTransport& waker = host_sleeps ? *client : *host;
    Reports& waker_reports = host_sleeps ? client_reports : host_reports;
    Reports& sleeper_reports = host_sleeps ? host_reports : client_reports;
    auto send = [&](DpTransport& from, uint8_t byte) {
        const uint8_t bytes[8] = {byte};
        return &from == host.get() ? host->server_send_all(bytes, 8) : client->client_send(bytes, 8);
    };
    auto take = [&](DpTransport& at, ReceivedMessage& m) {
        return &at == host.get() ? host->server_receive(0, m) : client->client_receive(0, m);
    };
    std::atomic<bool> done{false};
    std::atomic<int> sent{0};
    std::thread awake([&] {
        uint64_t next_send = ElapsedMs() + 2000;
        while (!done) {
            waker.dp_update();
            if (ElapsedMs() >= next_send && sent < 10) {
                if (send(waker, uint8_t(0x10 + sent))) ++sent;
                next_send += 4000;
            }
            SleepMs(10);
        }
    });
    SleepMs(40000);
    done = true;
    awake.join();
    EXPECT_EQ(Departures(waker_reports), 0) << "the sleeper was dropped";
    ASSERT_EQ(sent, 10);

    sleeper.dp_update();
    EXPECT_EQ(Departures(sleeper_reports), 0);
    std::vector<int> got;
    ReceivedMessage m;
    while (take(sleeper, m)) got.push_back(m.first_byte);
    ASSERT_EQ(got.size(), 10u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(got[size_t(i)], 0x10 + i);

    ASSERT_TRUE(send(sleeper, 0x77));
    ASSERT_TRUE(Within(3000, [&] { return take(waker, m); }, [&] {
        waker.dp_update();
        sleeper.dp_update();
    }));
    EXPECT_EQ(m.first_byte, 0x77);
    EXPECT_EQ(Departures(waker_reports), 0);
}

INSTANTIATE_TEST_SUITE_P(Sides, Asleep,
                         testing::Values(Leaving{"HostAsleep", true}, Leaving{"ClientAsleep", false}),
                         [](const testing::TestParamInfo<Leaving>& i) { return std::string(i.param.name); });

class Killed : public Live, public testing::WithParamInterface<Leaving> {};

// The other machine is another program, killed: the survivor, updating as
// the game does, reports it within 35 s.
TEST_P(Killed, APeerThatDiesIsReportedWithin35Seconds) {
    const bool host_dies = GetParam().host_leaves;
    ChildProcess peer;
    std::string line;
    if (host_dies) {
        ASSERT_TRUE(peer.Start(HG_TRANSPORT_PEER, {"host", folder}));
        ASSERT_TRUE(peer.ReadLine(&line, 10000));
        ASSERT_EQ(line.rfind("port ", 0), 0u) << line;
        ASSERT_TRUE(client->client_join("Monty", "127.0.0.1", std::atoi(line.c_str() + 5)));
        client->client_set_callback(client_reports.Callback());
    } else {
        ASSERT_TRUE(HostOnAFreePort(*host, "", host_reports.Callback()));
        ASSERT_TRUE(peer.Start(HG_TRANSPORT_PEER, {"join", std::to_string(host->HostPort()), folder}));
        ASSERT_TRUE(Within(10000, [&] { return host_reports.Count(kNetClientJoined) == 1; },
                           [&] { host->dp_update(); }));
    }
    ASSERT_TRUE(peer.ReadLine(&line, 10000));
    ASSERT_EQ(line, "joined");
    DpTransport& survivor = host_dies ? *client : *host;
    Reports& reports = host_dies ? client_reports : host_reports;
    // A little traffic first, as a game has.
    for (int i = 0; i < 100; ++i) {
        survivor.dp_update();
        SleepMs(10);
    }
    ASSERT_EQ(Departures(reports), 0);
    EXPECT_EQ(peer.Wait(0), -1) << "killed";  // SIGKILL
    const uint64_t start = ElapsedMs();
    ASSERT_TRUE(Within(35000, [&] { return Departures(reports) == 1; }, [&] {
        survivor.dp_update();
        SleepMs(10);
    })) << "not reported";
    EXPECT_EQ(reports.codes.back(), host_dies ? kNetConnectionLost : kNetPlayerLeft);
    // Given up for silence, not at once: the time-out is the game's.
    EXPECT_GE(ElapsedMs() - start, 20000u);
}

INSTANTIATE_TEST_SUITE_P(Sides, Killed,
                         testing::Values(Leaving{"HostDies", true}, Leaving{"ClientDies", false}),
                         [](const testing::TestParamInfo<Leaving>& i) { return std::string(i.param.name); });

}  // namespace
